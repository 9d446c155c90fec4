/*
 * Tests the PNG encoder and decoder from two sides. Pictures made by the game's encoder go through
 * memory or a file and must come back pixel for pixel, and cut or altered copies of them must
 * fail. For forms that encoder does not make, a small writer assembles files from a plain
 * description: the rows are wrapped in zlib, every part is framed as a chunk, and the result goes
 * to the decoder. The writer checks nothing, so broken descriptions reach the decoder with correct
 * checksums.
 */
#include "platform/files/image.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace ombrast::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A tiny PNG writer for files the game's encoder never makes (grey, palette,
// 16-bit, broken headers): chunks with real CRCs, zlib with stored blocks.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

void put32(Bytes& out, std::uint32_t v) {
    // Highest byte first, the order PNG uses for its numbers and zlib for its checksum.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    // The length counts the data alone, while the CRC below covers the type and the data. That is
    // why the two are first joined in body.
    put32(out, static_cast<std::uint32_t>(data.size()));
    // Exactly four letters are taken; the literal's closing zero stays out.
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()));
}

Bytes zlib_stored(const Bytes& raw) {
    Bytes z{0x78, 0x01};
    std::size_t at = 0;
    // A stored block holds at most 65535 bytes, so 70000 bytes become blocks of 65535 and 4465.
    // The loop tests at its end so that empty input still gets one final block.
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        // The whole byte is the block header: bit 0 marks the last block and the zero type bits
        // mean stored.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        // The length is followed by its complement, both low byte first; a decoder compares the
        // two.
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 over the uncompressed bytes. For {1, 2}, a goes 1, 2, 4 and b goes 0, 2, 6, which
    // gives 0x00060004.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    return z;
}

// The tests fill this by position, so the order of the fields matters. The defaults describe a 1x1
// picture of 8-bit RGB, but its row must still be supplied.
struct Png {
    std::uint32_t width = 1, height = 1;
    std::uint8_t depth = 8, colour_type = 2;
    Bytes palette, transparency;
    Bytes scanlines;  // filter byte + row, per row
};

Bytes build(const Png& p) {
    Bytes out{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    Bytes ihdr;
    put32(ihdr, p.width);
    put32(ihdr, p.height);
    // The three zeros are the compression method, the filter method and no interlacing.
    ihdr.insert(ihdr.end(), {p.depth, p.colour_type, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    // The standard wants the palette before tRNS and both before the image data. An empty field
    // leaves its chunk out, which is how a palette picture without a palette is made.
    if (!p.palette.empty()) chunk(out, "PLTE", p.palette);
    if (!p.transparency.empty()) chunk(out, "tRNS", p.transparency);
    chunk(out, "IDAT", zlib_stored(p.scanlines));
    chunk(out, "IEND", {});
    return out;
}

Image pattern(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.at(x, y);
            // The channels follow different formulas, so swapped channels or swapped axes show.
            // Values wrap at 256: at (12, 6) blue is 360, stored as 104.
            p[0] = static_cast<std::uint8_t>(x * 19 + y);
            p[1] = static_cast<std::uint8_t>(y * 37);
            p[2] = static_cast<std::uint8_t>(x * y * 5);
            p[3] = static_cast<std::uint8_t>((x + y) * 23);
        }
    }
    return image;
}

std::array<int, 4> rgba_at(const Image& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(Png, EncodedImageDecodesToTheSamePixels) {
    const Image image = pattern(13, 7);
    const std::optional<Bytes> bytes = png_encode(image);
    ASSERT_TRUE(bytes);
    const std::optional<Image> back = png_decode(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 13);
    EXPECT_EQ(back->height, 7);
    EXPECT_EQ(back->rgba, image.rgba);
}

TEST(Png, DroppedAlphaDecodesOpaqueWithTheSameColours) {
    const Image image = pattern(5, 9);
    const std::optional<Bytes> bytes = png_encode(image, true);
    ASSERT_TRUE(bytes);
    const std::optional<Image> back = png_decode(*bytes);
    ASSERT_TRUE(back);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 5; ++x) {
            const auto want = rgba_at(image, x, y);
            // The extra parentheses keep the commas of the array type and its braces from
            // splitting the macro's arguments.
            EXPECT_EQ(rgba_at(*back, x, y), (std::array<int, 4>{want[0], want[1], want[2], 255}));
        }
    }
}

TEST(Png, FileRoundTripAndMissingFiles) {
    const auto dir = testing::make_temp_dir("png");
    const std::string path = (dir / "a.png").string();
    ASSERT_TRUE(png_save(path, pattern(3, 3)));
    const std::optional<Image> back = png_load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, pattern(3, 3).rgba);
    EXPECT_FALSE(png_load((dir / "none.png").string()));
    EXPECT_FALSE(png_load(dir.string()));  // a directory
    EXPECT_FALSE(png_save((dir / "no" / "such" / "dir.png").string(), pattern(3, 3)));
    EXPECT_FALSE(png_encode(Image()));
    std::filesystem::remove_all(dir);
}

TEST(Png, EveryTruncationIsRejected) {
    const Bytes whole = *png_encode(pattern(16, 16));
    // The longest part lacks just the last byte, which belongs to the CRC of IEND, so the decoder
    // has to demand a complete end chunk.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(png_decode(part)) << "first " << n << " bytes";
    }
}

TEST(Png, EveryFlippedBitIsRejected) {
    const Bytes whole = *png_encode(pattern(6, 5));
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // Tries bits 0, 3 and 6 of each byte. A chunk's CRC covers its type and data; the
        // signature and the length fields lie outside it and have to be caught in another way.
        for (int bit = 0; bit < 8; bit += 3) {
            Bytes bad = whole;
            bad[i] = static_cast<std::uint8_t>(bad[i] ^ (1u << bit));
            EXPECT_FALSE(png_decode(bad)) << "byte " << i << " bit " << bit;
        }
    }
}

TEST(Png, OtherColourTypesDecodeToRgba) {
    struct Case {
        const char* name;
        Png png;
        std::vector<std::array<int, 4>> pixels;  // row by row
    };
    // Each row starts with filter byte 0. In "grey 1" the top bits 1, 0, 1 are the pixels and the
    // other five are padding. 16-bit samples keep their high byte, so 0x1234 becomes 0x12. A tRNS
    // shorter than the palette leaves the remaining entries opaque, and the RGB key has two bytes
    // per channel.
    const std::vector<Case> cases{
        {"grey 8", {2, 1, 8, 0, {}, {}, {0, 0x10, 0xf0}}, {{0x10, 0x10, 0x10, 255}, {0xf0, 0xf0, 0xf0, 255}}},
        {"grey 1", {3, 1, 1, 0, {}, {}, {0, 0b10100000}}, {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"grey alpha", {1, 1, 8, 4, {}, {}, {0, 0x80, 0x40}}, {{0x80, 0x80, 0x80, 0x40}}},
        {"palette with tRNS",
         {2, 1, 8, 3, {255, 0, 255, 10, 20, 30}, {0}, {0, 0, 1}},
         {{255, 0, 255, 0}, {10, 20, 30, 255}}},
        {"rgb 16", {1, 1, 16, 2, {}, {}, {0, 0x12, 0x34, 0xab, 0xcd, 0xff, 0xff}}, {{0x12, 0xab, 0xff, 255}}},
        {"rgb with tRNS key", {2, 1, 8, 2, {}, {0, 1, 0, 2, 0, 3}, {0, 1, 2, 3, 4, 5, 6}},
         {{1, 2, 3, 0}, {4, 5, 6, 255}}},
    };
    for (const Case& c : cases) {
        const std::optional<Image> image = png_decode(build(c.png));
        ASSERT_TRUE(image) << c.name;
        ASSERT_EQ(image->width * image->height, static_cast<int>(c.pixels.size())) << c.name;
        // The cases are one row high, so y stays 0; the size check above keeps the index inside
        // pixels.
        for (int i = 0; i < image->width; ++i) EXPECT_EQ(rgba_at(*image, i, 0), c.pixels[static_cast<std::size_t>(i)]) << c.name;
    }
}

TEST(Png, BrokenHeadersAndShortDataAreRejected) {
    struct Case {
        const char* name;
        Png png;
    };
    // Two rows of 1 + 4 * 3 bytes make 26, where a 4x4 RGB picture needs 52.
    Bytes two_rows;
    for (int r = 0; r < 2; ++r) {
        two_rows.push_back(0);
        two_rows.insert(two_rows.end(), 12, 0x55);
    }
    const std::vector<Case> cases{
        {"rows missing", {4, 4, 8, 2, {}, {}, two_rows}},
        {"huge width", {100000, 1, 8, 2, {}, {}, {0, 1, 2, 3}}},
        {"huge height", {1, 100000, 8, 2, {}, {}, {0, 1, 2, 3}}},
        {"zero width", {0, 1, 8, 2, {}, {}, {0}}},
        {"bad depth", {1, 1, 7, 2, {}, {}, {0, 1, 2, 3}}},
        {"bad filter byte", {1, 1, 8, 2, {}, {}, {9, 1, 2, 3}}},
        {"palette missing", {1, 1, 8, 3, {}, {}, {0, 0}}},
    };
    for (const Case& c : cases) EXPECT_FALSE(png_decode(build(c.png))) << c.name;
    // Shows that the cases fail for their named fault and not because the writer makes unreadable
    // files.
    EXPECT_TRUE(png_decode(build({1, 1, 8, 2, {}, {}, {0, 1, 2, 3}})));  // the same file made well
}

// One-bit grey pictures: a side of thousands of pixels in a few hundred bytes.
Png grey_bits(std::uint32_t width, std::uint32_t height) {
    Png png{width, height, 1, 0, {}, {}, {}};
    // A filter byte plus the bits rounded up to whole bytes: a width of 4097 takes 1 + 513 = 514.
    const std::size_t row = 1 + (width + 7) / 8;
    png.scanlines.assign(row * height, 0);
    return png;
}

TEST(Png, PicturesAboveTheSideLimitAreRefusedBeforeDecoding) {
    constexpr std::uint32_t limit = max_image_side;
    struct Case {
        std::uint32_t width, height;
        bool accepted;
    };
    const std::vector<Case> cases{{limit, 1, true}, {1, limit, true}, {limit + 1, 1, false}, {1, limit + 1, false}};
    for (const Case& c : cases) {
        const Bytes file = build(grey_bits(c.width, c.height));
        // The header must give the size of refused pictures too, so a caller can learn it without
        // decoding.
        const auto size = png_header_size(file);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
        EXPECT_EQ(png_decode(file).has_value(), c.accepted) << c.width << "x" << c.height;
    }
    EXPECT_FALSE(png_header_size(Bytes{0x89, 'P', 'N', 'G'}));
}

TEST(Png, LoadTellsWhyAnOutsizedPictureIsRefusedButNotACorruptOne) {
    const auto dir = testing::make_temp_dir("png-limit");
    const auto write = [&](const std::string& name, const Bytes& bytes) {
        testing::write_file(dir / name, std::string(bytes.begin(), bytes.end()));
        return (dir / name).string();
    };
    std::string why;
    EXPECT_FALSE(png_load(write("wide.png", build(grey_bits(max_image_side + 1, 2))), &why));
    // The literal ties this test to a side limit of 4096; changing max_image_side means changing
    // it as well.
    EXPECT_NE(why.find("4097x2"), std::string::npos) << why;
    why.clear();
    Bytes corrupt = build(grey_bits(4, 4));
    // The last 20 bytes are the zlib checksum (4), the CRC of IDAT (4) and the whole of IEND (12),
    // so the cut falls inside the image data chunk.
    corrupt.resize(corrupt.size() - 20);
    EXPECT_FALSE(png_load(write("corrupt.png", corrupt), &why));
    EXPECT_FALSE(png_load((dir / "missing.png").string(), &why));
    EXPECT_EQ(why, "");
    EXPECT_TRUE(png_load(write("fine.png", build(grey_bits(max_image_side, 2))), &why));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrast::platform
