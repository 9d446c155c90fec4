// Reading and writing PNG files; the codec is png_libpng.cpp on the desktop
// and png_stb.cpp in the browser, which has no libpng.
#include "platform/files/image.hpp"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/files/files.hpp"

namespace ombrast::platform {
namespace {

std::uint32_t big_endian_32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

constexpr std::uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool within_limits(const ImageSize& size) {
    return size.width <= max_image_side && size.height <= max_image_side;
}

}  // namespace

std::optional<ImageSize> png_header_size(std::span<const std::uint8_t> bytes) {
    // Signature (8 bytes), then the IHDR chunk: length 13, type, width, height.
    constexpr std::uint8_t ihdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), png_signature, 8) != 0 ||
        std::memcmp(bytes.data() + 8, ihdr, 8) != 0) {
        return std::nullopt;
    }
    return ImageSize{big_endian_32(bytes.data() + 16), big_endian_32(bytes.data() + 20)};
}

std::optional<Image> png_load(const std::string& path, std::string* refusal, std::uint64_t max_decoded_bytes) {
    // A missing image simply stays absent; one that is there but refused (too
    // large, a FIFO, a directory, a device) is worth naming.
    const OutsideFile file = read_outside_file(path, FileKind::Image);
    if (!file.read()) {
        if (refusal != nullptr && file.status == OutsideFile::Status::Refused) *refusal = "the file " + file.reason;
        return std::nullopt;
    }
    const std::string* text = &file.bytes;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    const auto size = png_header_size(bytes);
    if (size && !within_limits(*size)) {
        if (refusal != nullptr) {
            *refusal = "the image is " + std::to_string(size->width) + "x" + std::to_string(size->height) +
                       " pixels, more than " + std::to_string(max_image_side) + " on a side";
        }
        return std::nullopt;
    }
    if (size && std::uint64_t{size->width} * size->height * 4 > max_decoded_bytes) {
        if (refusal != nullptr) {
            *refusal = "its pixels would take more than the " + std::to_string(max_decoded_bytes >> 20) +
                       " MiB left for decoded images";
        }
        return std::nullopt;
    }
    return png_decode(bytes);
}

bool png_save(const std::string& path, const Image& image, bool drop_alpha) {
    const auto bytes = png_encode(image, drop_alpha);
    if (!bytes) {
        return false;
    }
    std::string error;
    return replace_file(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
}

}  // namespace ombrast::platform
