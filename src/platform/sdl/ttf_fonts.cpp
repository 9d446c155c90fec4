// Faces by name through fontconfig, rasterised by SDL_ttf.

#include "platform/sdl/ttf_fonts.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace ombrast::platform::sdl {
namespace {

struct Substitute {
    const char* face;
    const char* family;  // metric-compatible, same widths as the face
    const char* file;
};

// The Liberation names have rows of their own, so asking for one directly also reaches the fixed
// directories when fontconfig fails to find it.
constexpr std::array<Substitute, 6> substitutes{{
    {"arial", "Liberation Sans", "LiberationSans-Regular.ttf"},
    {"liberation sans", "Liberation Sans", "LiberationSans-Regular.ttf"},
    {"courier new", "Liberation Mono", "LiberationMono-Regular.ttf"},
    {"liberation mono", "Liberation Mono", "LiberationMono-Regular.ttf"},
    {"times new roman", "Liberation Serif", "LiberationSerif-Regular.ttf"},
    {"liberation serif", "Liberation Serif", "LiberationSerif-Regular.ttf"},
}};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes of 128 and up would be where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The whole name has to match, in any case: "Arial" finds its row, "Arial Bold" finds none. The
// pointer leads into the static table, so it never dangles.
const Substitute* substitute_for(const std::string& face) {
    const std::string name = lower(face);
    for (const Substitute& s : substitutes) {
        if (name == s.face) return &s;
    }
    return nullptr;
}

// A font can carry several family names, so each index is tried until fontconfig reports no
// further one.
bool has_family(FcPattern* font, const std::string& wanted) {
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (lower(reinterpret_cast<const char*>(family)) == lower(wanted)) return true;
    }
    return false;
}

// fontconfig always answers with some font; it counts only if it is the face asked for.
std::string fontconfig_file(const std::string& face, const Substitute* substitute) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions have to come before FcFontMatch, which expects a pattern already
    // completed by the configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return {};
    std::string file;
    FcChar8* path = nullptr;
    // For "Arial", a match on Liberation Sans is accepted through the substitute, while one on
    // DejaVu Sans leaves the result empty, so that find_font_file goes on to its next source.
    const bool accepted = has_family(match, face) || (substitute != nullptr && has_family(match, substitute->family));
    if (accepted && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to the match, so it is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
    return file;
}

// Passing the error code keeps a missing or unreadable directory from throwing; it just counts as
// not found.
std::string liberation_file(const Substitute& s) {
    for (const char* dir : {"/usr/share/fonts/truetype/liberation/", "/usr/share/fonts/truetype/liberation2/",
                            "/usr/share/fonts/liberation/", "/usr/share/fonts/liberation-fonts/"}) {
        std::error_code ec;
        const std::filesystem::path p = std::filesystem::path(dir) / s.file;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}


// The rendered surface as frame-ready pixels: the colour with the coverage as alpha.
bool surface_texels(SDL_Surface* surface, std::vector<Pixel>& out) {
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) return false;
    out.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
    for (int y = 0; y < argb->h; ++y) {
        // Rows are copied singly because a surface's pitch may exceed its width in bytes, while
        // the output is packed. At 10 pixels wide with a pitch of 48, 40 bytes are taken and 8
        // skipped. This relies on Pixel being 4 bytes.
        std::memcpy(out.data() + static_cast<std::size_t>(y) * argb->w,
                    static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch,
                    static_cast<std::size_t>(argb->w) * 4);
    }
    // Only a converted copy is freed here; the caller still owns the surface it passed in.
    if (argb != surface) SDL_FreeSurface(argb);
    return true;
}


// Owns the TTF_Font and closes it once, hence no copying. It has to be destroyed before SDL_ttf is
// shut down.
class TtfFont : public Font {
public:
    explicit TtfFont(TTF_Font* font) : font_(font) {}
    ~TtfFont() override { TTF_CloseFont(font_); }
    TtfFont(const TtfFont&) = delete;
    TtfFont& operator=(const TtfFont&) = delete;

    int height() const override { return TTF_FontHeight(font_); }

    bool measure(const std::string& utf8, int& width, int& height) const override {
        return TTF_SizeUTF8(font_, utf8.c_str(), &width, &height) == 0;
    }

    // The count is in characters, not bytes, so an accented letter of two UTF-8 bytes counts once.
    // The extent is measured too but dropped.
    bool fitting(const std::string& utf8, int max_width, int& characters) const override {
        int extent = 0;
        return TTF_MeasureUTF8(font_, utf8.c_str(), max_width, &extent, &characters) == 0;
    }

    // Width and height are set before the pixels are converted, so they may have changed even when
    // this returns false.
    bool render(const std::string& utf8, Color colour, std::vector<Pixel>& texels, int& width,
                int& height) const override {
        const Rgb c = unpack(colour);
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font_, utf8.c_str(), SDL_Color{c.r, c.g, c.b, 255});
        if (surface == nullptr) return false;
        width = surface->w;
        height = surface->h;
        const bool made = surface_texels(surface, texels);
        SDL_FreeSurface(surface);
        return made;
    }

private:
    TTF_Font* font_;
};

}  // namespace

// Fontconfig is asked first; the fixed directories serve only faces in the table. An empty result
// means no acceptable file.
std::string find_font_file(const std::string& face) {
    if (face.empty()) return {};
    const Substitute* substitute = substitute_for(face);
    std::string file = fontconfig_file(face, substitute);
    if (file.empty() && substitute != nullptr) file = liberation_file(*substitute);
    return file;
}


std::unique_ptr<Font> TtfRasteriser::open(const std::string& face, int size) {
    const std::string file = find_font_file(face);
    if (file.empty()) return nullptr;
    // SDL_ttf renders at 72 dpi, so the point size is the size in pixels.
    TTF_Font* font = TTF_OpenFont(file.c_str(), size);
    if (font == nullptr) return nullptr;
    return std::make_unique<TtfFont>(font);
}

}  // namespace ombrast::platform::sdl
