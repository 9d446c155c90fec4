// PNG decoding and encoding through libpng, the desktop's codec (the
// browser build uses png_stb.cpp instead).

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "platform/files/image.hpp"

namespace ombrast::platform {
namespace {

constexpr png_uint_32 max_dimension = max_image_side;

bool within_limits(const ImageSize& size) {
    return size.width <= max_dimension && size.height <= max_dimension;
}

struct ReadCursor {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // The offset never passes the size, so this difference cannot wrap, while offset + length
    // could. With 10 bytes and offset 8, a request for 4 finds 2 left and png_error jumps out
    // before the copy.
    if (cursor->bytes.size() - cursor->offset < length) {
        png_error(png, "truncated PNG data");
    }
    std::memcpy(out, cursor->bytes.data() + cursor->offset, length);
    cursor->offset += length;
}

void write_to_vector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed explicitly because libpng replaces a null flush function with its own, which takes the io
// pointer for a FILE; here it is a vector.
void flush_nothing(png_structp) {}

// libpng reports through longjmp; neither its errors nor its warnings are
// worth a message in a game (a broken image simply stays absent).
void silent_warning(png_structp, png_const_charp) {}
// Must not return: libpng relies on its error function to leave. The jump lands in the setjmp of
// the running decode or encode, which frees the structs.
[[noreturn]] void silent_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

std::optional<Image> png_decode(std::span<const std::uint8_t> bytes) {
    const auto size = png_header_size(bytes);
    if (!size || !within_limits(*size)) {
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, silent_error, silent_warning);
    if (png == nullptr) {
        return std::nullopt;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    ReadCursor cursor{bytes, 0};
    // Declared before setjmp so that longjmp leaves it in a defined state.
    auto image = std::make_unique<Image>();
    std::vector<png_bytep> rows;
    // Gives 0 when set up and 1 when silent_error jumps back, so the libpng failures below share
    // this one cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &cursor, read_from_memory);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A fuzzer cannot forge checksums: without this every changed byte would
    // stop at the first chunk and the decoder behind it would go untried.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_user_limits(png, max_dimension, max_dimension);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colour_type = png_get_color_type(png, info);
    const int bit_depth = png_get_bit_depth(png, info);

    // From here the stored format is turned into four 8-bit channels, while colour_type keeps the
    // file's own type. A 16-bit sample 0x12FF becomes 0x12, a 2-bit grey 3 becomes 255, and an
    // 8-bit grey 7 without transparency ends as 7, 7, 7, 255.
    if (bit_depth == 16) png_set_strip_16(png);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // An opaque fourth byte is added only where neither an alpha channel nor a tRNS chunk supplies
    // one. Both tests are needed, since a palette image with tRNS has no alpha bit in its type.
    if (!(colour_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Has to follow the png_set calls above: it makes png_get_rowbytes report the converted
    // layout, 40 bytes for 10 pixels, not the stored one.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        png_error(png, "unexpected row layout");
    }

    *image = Image(static_cast<int>(width), static_cast<int>(height));
    // The row pointers lead straight into the image, so libpng decodes in place; the check above
    // keeps it from writing past a row's end.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = image->at(0, static_cast<int>(y));
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return std::move(*image);
}

std::optional<std::vector<std::uint8_t>> png_encode(const Image& image, bool drop_alpha) {
    // The row pointers below assume exactly four bytes a pixel: 2 by 3 pixels need 24.
    if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return std::nullopt;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, silent_error, silent_warning);
    if (png == nullptr) {
        return std::nullopt;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    auto out = std::make_unique<std::vector<std::uint8_t>>();
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, out.get(), write_to_vector, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 drop_alpha ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The header already promises three channels while the rows still hold four bytes a pixel;
    // without the filler call libpng would take alpha bytes for colour.
    if (drop_alpha) {
        png_set_filler(png, 0, PNG_FILLER_AFTER);  // tells libpng to skip the fourth byte of each pixel
    }
    for (int y = 0; y < image.height; ++y) {
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(image.at(0, y));
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::move(*out);
}

}  // namespace ombrast::platform
