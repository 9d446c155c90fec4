// Fonts by face name through fontconfig, and the caches of rendered and
// measured texts. Text is antialiased (blended); a text is rendered once per
// font, colour and content and then drawn from its pixels, so the menu's
// labels and the highscore rows cost one blend each per frame and no
// allocation. Nothing is rendered wider than the screen: a text is cut after
// the last character that fits, so a name of a megabyte costs a frame no more
// than a short one.

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/base/encoding.hpp"
#include "platform/facade/screen_internal.hpp"

namespace ombrast::platform {
namespace {

// Enough for every text one screen shows, with room for a typed name changing.
constexpr std::size_t text_cache_capacity = 256;
constexpr std::size_t size_cache_capacity = 1024;  // measured texts; emptied when full
// Texts are cut to this many characters before anything else: no glyph of a
// face the game loads is narrower than a pixel, so more never fits on the screen.
constexpr std::size_t max_drawn_chars = 4 * screen_width;

struct Substitute {
    const char* face;
    const char* family;  // metric-compatible, same widths as the face
    const char* file;
};

constexpr std::array<Substitute, 6> substitutes{{
    {"arial", "Liberation Sans", "LiberationSans-Regular.ttf"},
    {"liberation sans", "Liberation Sans", "LiberationSans-Regular.ttf"},
    {"courier new", "Liberation Mono", "LiberationMono-Regular.ttf"},
    {"liberation mono", "Liberation Mono", "LiberationMono-Regular.ttf"},
    {"times new roman", "Liberation Serif", "LiberationSerif-Regular.ttf"},
    {"liberation serif", "Liberation Serif", "LiberationSerif-Regular.ttf"},
}};

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

const Substitute* substitute_for(const std::string& face) {
    const std::string name = lower(face);
    for (const Substitute& s : substitutes) {
        if (name == s.face) return &s;
    }
    return nullptr;
}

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
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return {};
    std::string file;
    FcChar8* path = nullptr;
    const bool accepted = has_family(match, face) || (substitute != nullptr && has_family(match, substitute->family));
    if (accepted && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
    return file;
}

std::string liberation_file(const Substitute& s) {
    for (const char* dir : {"/usr/share/fonts/truetype/liberation/", "/usr/share/fonts/truetype/liberation2/",
                            "/usr/share/fonts/liberation/", "/usr/share/fonts/liberation-fonts/"}) {
        std::error_code ec;
        const std::filesystem::path p = std::filesystem::path(dir) / s.file;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

// font, generation and colour as bytes, then the text: built in place, so a
// lookup allocates nothing once the key has reached its size.
void make_key(std::string& key, int font, int generation, Color colour, std::string_view text) {
    key.clear();
    for (const int v : {font, generation, static_cast<int>(colour)}) {
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    key.append(text);
}

// Byte length of the first n characters of UTF-8 text.
std::size_t utf8_prefix(const std::string& utf8, int n) {
    std::size_t i = 0;
    for (int c = 0; c < n && i < utf8.size(); ++c) {
        ++i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xc0) == 0x80) ++i;
    }
    return i;
}

// The rendered surface as frame-ready pixels: the colour with the coverage as alpha.
bool surface_texels(SDL_Surface* surface, std::vector<Pixel>& out) {
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) return false;
    out.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
    for (int y = 0; y < argb->h; ++y) {
        std::memcpy(out.data() + static_cast<std::size_t>(y) * argb->w,
                    static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch,
                    static_cast<std::size_t>(argb->w) * 4);
    }
    if (argb != surface) SDL_FreeSurface(argb);
    return true;
}

}  // namespace

std::string find_font_file(const std::string& face) {
    if (face.empty()) return {};
    const Substitute* substitute = substitute_for(face);
    std::string file = fontconfig_file(face, substitute);
    if (file.empty() && substitute != nullptr) file = liberation_file(*substitute);
    return file;
}

TTF_Font* Screen::Impl::current_font() const {
    if (font < 0 || font >= max_fonts) return nullptr;
    return fonts[static_cast<std::size_t>(font)].font;
}

const TextEntry* Screen::Impl::cached_text(const std::string& cp1252, Color colour) {
    TTF_Font* f = current_font();
    if (f == nullptr || cp1252.empty()) return nullptr;
    const std::string_view drawn = std::string_view(cp1252).substr(0, max_drawn_chars);
    make_key(text_key, font, fonts[static_cast<std::size_t>(font)].generation, colour, drawn);
    if (auto found = text_index.find(text_key); found != text_index.end()) {
        text_lru.splice(text_lru.begin(), text_lru, found->second);
        return &*found->second;
    }
    std::string utf8 = cp1252_to_utf8(std::string(drawn));
    int extent = 0;
    int fitting = 0;
    if (TTF_MeasureUTF8(f, utf8.c_str(), screen_width, &extent, &fitting) != 0) return nullptr;
    utf8.resize(utf8_prefix(utf8, fitting));
    if (utf8.empty()) return nullptr;
    const Rgb c = unpack(colour);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{c.r, c.g, c.b, 255});
    if (surface == nullptr) return nullptr;
    TextEntry entry{text_key, {}, surface->w, surface->h, ++versions};
    const bool made = surface_texels(surface, entry.texels);
    SDL_FreeSurface(surface);
    if (!made) return nullptr;
    text_lru.push_front(std::move(entry));
    text_index[text_key] = text_lru.begin();
    while (text_lru.size() > text_cache_capacity) {
        finish_drawing();  // a pending draw may still read the text let go
        text_index.erase(text_lru.back().key);
        text_lru.pop_back();
    }
    return &text_lru.front();
}

// Sizes are of the whole text, however long; the font's height for no text.
const TextSize* Screen::Impl::measured_text(const std::string& cp1252) {
    TTF_Font* f = current_font();
    if (f == nullptr) return nullptr;
    make_key(text_key, font, fonts[static_cast<std::size_t>(font)].generation, 0, cp1252);
    if (auto found = text_sizes.find(text_key); found != text_sizes.end()) return &found->second;
    TextSize size;
    if (cp1252.empty()) {
        size.h = TTF_FontHeight(f);
    } else if (TTF_SizeUTF8(f, cp1252_to_utf8(cp1252).c_str(), &size.w, &size.h) != 0) {
        size = {};
    }
    if (text_sizes.size() >= size_cache_capacity) text_sizes.clear();
    return &text_sizes.emplace(text_key, size).first->second;
}

void Screen::Impl::clear_text_cache() {
    finish_drawing();
    text_lru.clear();
    text_index.clear();
    text_sizes.clear();
}

void Screen::Impl::forget_font(int id) {
    FontSlot& slot = fonts[static_cast<std::size_t>(id)];
    if (slot.font != nullptr) TTF_CloseFont(slot.font);
    slot.font = nullptr;
    slot.generation = ++font_generations;  // texts of the old font are never hit again
}

void Screen::Impl::release_fonts() {
    for (FontSlot& slot : fonts) {
        if (slot.font != nullptr) TTF_CloseFont(slot.font);
        slot.font = nullptr;
    }
}

bool Screen::font_load(int id, const std::string& face, int size) {
    if (id < 0 || id >= max_fonts) return false;
    impl_->forget_font(id);
    if (size <= 0) return false;
    const std::string file = find_font_file(face);
    if (file.empty()) return false;
    // SDL_ttf renders at 72 dpi, so the point size is the size in pixels.
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (f == nullptr) return false;
    impl_->fonts[static_cast<std::size_t>(id)].font = f;
    return true;
}

void Screen::draw_font(int id) { impl_->font = id; }

int Screen::text_width(const std::string& text) {
    if (text.empty()) return 0;
    const TextSize* size = impl_->measured_text(text);
    return size != nullptr ? size->w : 0;
}

int Screen::text_height(const std::string& text) {
    const TextSize* size = impl_->measured_text(text);
    return size != nullptr ? size->h : 0;
}

}  // namespace ombrast::platform
