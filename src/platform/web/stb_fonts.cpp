/*
 * Opens a font by mapping the face to a file, loading that file once per rasteriser and handing
 * its shared bytes to a Font that works through stb_truetype. Measuring, fitting and rendering all
 * start from the same layout pass, so their widths agree. These calls are const but overwrite the
 * font's scratch buffers, so one Font must not be used from two threads at once.
 */
#include "platform/web/stb_fonts.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>

namespace ombrast::platform::web {
namespace {

// The face is written in lower case, because font_file lowers the requested name before comparing.
struct Substitute {
    const char* face;
    const char* file;  // metric-compatible, same widths as the face
};

constexpr std::array<Substitute, 6> substitutes{{
    {"arial", "LiberationSans-Regular.ttf"},
    {"liberation sans", "LiberationSans-Regular.ttf"},
    {"courier new", "LiberationMono-Regular.ttf"},
    {"liberation mono", "LiberationMono-Regular.ttf"},
    {"times new roman", "LiberationSerif-Regular.ttf"},
    {"liberation serif", "LiberationSerif-Regular.ttf"},
}};

// The page's data first, then Debian's folder (the build under Node reads the real disk).
constexpr std::array<const char*, 2> font_dirs{"/Fonts/", "/usr/share/fonts/truetype/liberation/"};

// Only whole names match: "Arial" gives LiberationSans-Regular.ttf, "Arial Bold" gives an empty
// string, on which open() gives up.
std::string font_file(const std::string& face) {
    std::string name(face);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 0x7F can be as plain char.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Substitute& s : substitutes) {
        if (name == s.face) return s.file;
    }
    return {};
}

// The next code point of UTF-8 text at i (advanced past it); a broken byte
// stands for itself so that no text is ever cut short.
int next_code_point(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The lead byte tells how many continuation bytes follow. A stray continuation byte (0x80 to
    // 0xBF) gets 0 and is returned as it is.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text is read as a single byte, so the loop below stays
    // inside the text.
    if (i + static_cast<std::size_t>(extra) >= text.size()) extra = 0;
    // The mask keeps the lead's payload bits. For C3 BC, extra is 1 and C3 & 0x1F is 3; the loop
    // then makes (3 << 6) | 0x3C = 252, which is ü.
    int cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + static_cast<std::size_t>(k));
        if ((c & 0xC0) != 0x80) {
            // Only the lead is consumed, so the byte that broke the sequence is read afresh by the
            // next call.
            extra = 0;
            cp = lead;
            break;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

struct Placed {
    int glyph;
    float x;  // pen position, pixels
};

class StbFont : public Font {
public:
    // info points into the font's bytes, so both must come from the same file.
    StbFont(std::shared_ptr<const std::vector<unsigned char>> bytes, const stbtt_fontinfo& info, int size)
        : bytes_(std::move(bytes)), info_(info), scale_(stbtt_ScaleForMappingEmToPixels(&info_, static_cast<float>(size))) {
        int ascent = 0;
        int descent = 0;
        int gap = 0;
        stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
        ascent_ = static_cast<int>(std::ceil(static_cast<float>(ascent) * scale_));
        // The descent is negative below the baseline, so subtracting it adds its depth. With
        // ascent 900, descent -200 and scale 1/64 the height is 17.19, rounded up to 18.
        height_ = static_cast<int>(std::ceil(static_cast<float>(ascent - descent) * scale_));
    }

    int height() const override { return height_; }

    bool measure(const std::string& utf8, int& width, int& height) const override {
        width = static_cast<int>(std::ceil(layout(utf8, placed_)));
        height = height_;
        return true;
    }

    // Counts leading code points, not bytes, whose advance ends within max_width. With unkerned
    // advances of 10 pixels and a limit of 25, the ends are 10, 20 and 30, so the answer is 2.
    bool fitting(const std::string& utf8, int max_width, int& characters) const override {
        layout(utf8, placed_);
        characters = 0;
        for (std::size_t k = 0; k < placed_.size(); ++k) {
            int advance = 0;
            stbtt_GetGlyphHMetrics(&info_, placed_[k].glyph, &advance, nullptr);
            if (placed_[k].x + static_cast<float>(advance) * scale_ > static_cast<float>(max_width)) break;
            ++characters;
        }
        return true;
    }

    bool render(const std::string& utf8, Color colour, std::vector<Pixel>& texels, int& width,
                int& height) const override {
        // At least one column, so empty text still yields a transparent strip rather than an image
        // without pixels.
        width = std::max(1, static_cast<int>(std::ceil(layout(utf8, placed_))));
        height = height_;
        // Cleared for each text, because draw_glyph adds to what is there.
        coverage_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        for (const Placed& p : placed_) draw_glyph(p, width);
        const Pixel rgb = colour & 0x00FFFFFFu;
        texels.resize(coverage_.size());
        // Coverage becomes the alpha; the colour's own top byte was dropped above.
        for (std::size_t k = 0; k < coverage_.size(); ++k) texels[k] = (Pixel{coverage_[k]} << 24) | rgb;
        return true;
    }

private:
    // Places the glyphs of the text; returns the pen's end, pixels.
    float layout(const std::string& utf8, std::vector<Placed>& out) const {
        out.clear();
        float x = 0;
        int previous = 0;
        for (std::size_t i = 0; i < utf8.size();) {
            const int glyph = stbtt_FindGlyphIndex(&info_, next_code_point(utf8, i));
            // Kerning moves the pen before the glyph is placed. The first glyph has none, nor has
            // one that follows glyph 0, which stands for a missing character.
            if (previous != 0) x += static_cast<float>(stbtt_GetGlyphKernAdvance(&info_, previous, glyph)) * scale_;
            out.push_back({glyph, x});
            int advance = 0;
            stbtt_GetGlyphHMetrics(&info_, glyph, &advance, nullptr);
            x += static_cast<float>(advance) * scale_;
            previous = glyph;
        }
        return x;
    }

    // Adds the glyph's coverage to the text's, clipped to the text's box.
    void draw_glyph(const Placed& p, int width) const {
        // The bitmap goes to a whole pixel and the rest into its shape: a pen at 12.25 gives
        // column 12 and shift 0.25. floor keeps the shift from going negative when x is.
        const float pen = std::floor(p.x);
        const float shift = p.x - pen;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&info_, p.glyph, scale_, scale_, shift, 0, &x0, &y0, &x1, &y1);
        const int w = x1 - x0;
        const int h = y1 - y0;
        // Glyphs without ink, such as the space, have an empty box.
        if (w <= 0 || h <= 0) return;
        glyph_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        stbtt_MakeGlyphBitmapSubpixel(&info_, glyph_.data(), w, h, w, scale_, scale_, shift, 0, p.glyph);
        const int left = static_cast<int>(pen) + x0;
        // y0 counts down from the baseline, which lies ascent_ rows below the top.
        const int top = ascent_ + y0;
        for (int y = 0; y < h; ++y) {
            const int ty = top + y;
            if (ty < 0 || ty >= height_) continue;
            for (int x = 0; x < w; ++x) {
                const int tx = left + x;
                if (tx < 0 || tx >= width) continue;
                unsigned char& cell = coverage_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
                                                static_cast<std::size_t>(tx)];
                // Neighbouring glyphs may overlap. The sum is an int so that 200 + 100 stops at
                // 255 instead of wrapping to 44.
                const int sum = cell + glyph_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                              static_cast<std::size_t>(x)];
                cell = static_cast<unsigned char>(std::min(sum, 255));
            }
        }
    }

    // Keeps alive the data that info_ points into, even after the rasteriser is gone.
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
    // Must stay declared before scale_, whose initialiser reads it.
    stbtt_fontinfo info_;
    float scale_;
    int ascent_ = 0;
    int height_ = 0;
    // scratch, kept between calls so that steady drawing allocates nothing
    mutable std::vector<Placed> placed_;
    mutable std::vector<unsigned char> coverage_;
    mutable std::vector<unsigned char> glyph_;
};

// The first folder with a non-empty copy wins; null when neither has one.
std::shared_ptr<const std::vector<unsigned char>> read_font(const std::string& file) {
    for (const char* dir : font_dirs) {
        std::ifstream in(std::string(dir) + file, std::ios::binary);
        if (!in) continue;
        auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                                  std::istreambuf_iterator<char>());
        if (!bytes->empty()) return bytes;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<Font> StbRasteriser::open(const std::string& face, int size) {
    const std::string file = font_file(face);
    if (file.empty() || size <= 0) return nullptr;
    std::shared_ptr<const std::vector<unsigned char>> bytes;
    // Keyed by file, not face, so "arial" and "liberation sans" share one copy.
    for (const auto& [name, loaded] : files_) {
        if (name == file) bytes = loaded;
    }
    if (bytes == nullptr) {
        bytes = read_font(file);
        // A failed read is not remembered, so the next open tries the disk again.
        if (bytes == nullptr) return nullptr;
        files_.emplace_back(file, bytes);
    }
    stbtt_fontinfo info{};
    if (stbtt_InitFont(&info, bytes->data(), stbtt_GetFontOffsetForIndex(bytes->data(), 0)) == 0) return nullptr;
    return std::make_unique<StbFont>(bytes, info, size);
}

}  // namespace ombrast::platform::web
