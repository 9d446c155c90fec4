// PNG decoding and encoding through stb_image and stb_image_write, the
// browser's codec: Emscripten has no libpng of Debian's, and these two are
// plain headers. Decoding gives the same RGBA bytes as libpng does for every
// colour type the game reads (16-bit samples keep their high byte, palettes
// and tRNS become alpha, no gamma is applied).

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
#define STB_IMAGE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <cstring>
#include <memory>

#include "platform/files/image.hpp"

namespace ombrast::platform {
namespace {

static_assert(STBI_MAX_DIMENSIONS == max_image_side);

void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::optional<Image> png_decode(std::span<const std::uint8_t> bytes) {
    const auto size = png_header_size(bytes);
    if (!size || size->width > max_image_side || size->height > max_image_side || bytes.size() > INT_MAX) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4),
        stbi_image_free);
    if (pixels == nullptr || width <= 0 || height <= 0) return std::nullopt;
    Image image(width, height);
    std::memcpy(image.rgba.data(), pixels.get(), image.rgba.size());
    return image;
}

std::optional<std::vector<std::uint8_t>> png_encode(const Image& image, bool drop_alpha) {
    if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* pixels = image.rgba.data();
    int channels = 4;
    if (drop_alpha) {
        rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
        for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i) std::memcpy(&rgb[i * 3], &image.rgba[i * 4], 3);
        pixels = rgb.data();
        channels = 3;
    }
    std::vector<std::uint8_t> out;
    if (stbi_write_png_to_func(append_bytes, &out, image.width, image.height, channels, pixels,
                               image.width * channels) == 0) {
        return std::nullopt;
    }
    return out;
}

}  // namespace ombrast::platform
