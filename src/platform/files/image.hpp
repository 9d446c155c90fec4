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

// Images wider or taller than this are refused like corrupt ones, before any
// memory is reserved for their pixels: twice the largest picture the game draws.
constexpr int max_image_side = 4096;

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size a PNG's header states, read without decoding anything; nothing when
// the bytes do not start with a PNG signature and header.
std::optional<ImageSize> png_header_size(std::span<const std::uint8_t> bytes);

// Decodes a PNG held in memory into 8-bit RGBA, whatever its colour type.
// A corrupt or truncated file, or one above max_image_side on a side, yields
// nothing; libpng's own checks guard every read.
std::optional<Image> png_decode(std::span<const std::uint8_t> bytes);

// Reads and decodes a PNG file; a missing or corrupt file yields nothing. When
// the file is refused (not a regular file, too large a file or picture, or
// pixels of more than max_decoded_bytes), *refusal, if given, gets the reason.
std::optional<Image> png_load(const std::string& path, std::string* refusal = nullptr,
                              std::uint64_t max_decoded_bytes = UINT64_MAX);

// Encodes the image as an 8-bit RGBA PNG (or RGB when drop_alpha is set).
std::optional<std::vector<std::uint8_t>> png_encode(const Image& image, bool drop_alpha = false);

// Writes the image as a PNG file in one step (see replace_file): a failed write
// leaves no file behind. False when the file could not be written.
bool png_save(const std::string& path, const Image& image, bool drop_alpha = false);

}  // namespace ombrast::platform
