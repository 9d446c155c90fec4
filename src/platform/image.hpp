#pragma once
// A plain RGBA image in memory, and its PNG encoding and decoding.
// Pixels are stored row by row, four bytes each in the order R, G, B, A.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ombrast::platform {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Decodes a PNG held in memory into 8-bit RGBA, whatever its colour type.
// A corrupt or truncated file yields nothing; libpng's own checks guard every read.
std::optional<Image> png_decode(std::span<const std::uint8_t> bytes);

// Reads and decodes a PNG file; a missing or unreadable file yields nothing.
std::optional<Image> png_load(const std::string& path);

// Encodes the image as an 8-bit RGBA PNG (or RGB when drop_alpha is set).
std::optional<std::vector<std::uint8_t>> png_encode(const Image& image, bool drop_alpha = false);

// Writes the image as a PNG file; false when the file could not be written.
bool png_save(const std::string& path, const Image& image, bool drop_alpha = false);

}  // namespace ombrast::platform
