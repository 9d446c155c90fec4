// Fonts by face name through fontconfig, and the cache of rendered texts.
// Text is antialiased (blended); a text is rendered once per font, colour and
// content and then drawn from its texture, so the menu's labels and the
// highscore rows cost one copy each per frame.

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "platform/encoding.hpp"
#include "platform/screen_internal.hpp"

namespace ombrast::platform {
namespace {

// Enough for every text one screen shows, with room for a typed name changing.
constexpr std::size_t text_cache_capacity = 256;

// A face name in lower case, the family accepted in its place, and the file tried when fontconfig
// gives neither.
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

// Compares without regard to case; the result points into the constant table, so it stays valid,
// and is null for a face not listed.
const Substitute* substitute_for(const std::string& face) {
    const std::string name = lower(face);
    for (const Substitute& s : substitutes) {
        if (name == s.face) return &s;
    }
    return nullptr;
}

// A font can carry several family names, so the index runs until fontconfig has no more.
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
    // Both substitutions have to come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return {};
    std::string file;
    FcChar8* path = nullptr;
    // For Arial, a match of Liberation Sans is accepted through the substitute; another family is
    // refused, and the empty result sends find_font_file on to the fixed directories.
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

// The text comes last, so colons in it cannot be taken for separators: font 2, generation 5,
// colour 255 and text "A:B" give "2:5:255:A:B".
std::string cache_key(int font, int generation, Color colour, const std::string& text) {
    std::string key;
    key.reserve(text.size() + 16);
    key += std::to_string(font);
    key += ':';
    key += std::to_string(generation);
    key += ':';
    key += std::to_string(colour);
    key += ':';
    key += text;
    return key;
}

}  // namespace

std::string find_font_file(const std::string& face) {
    if (face.empty()) return {};
    const Substitute* substitute = substitute_for(face);
    std::string file = fontconfig_file(face, substitute);
    if (file.empty() && substitute != nullptr) file = liberation_file(*substitute);
    return file;
}

// The range is checked here because draw_font stores the id as it comes. On null, cached_text
// returns nothing to draw and the measuring functions return 0.
TTF_Font* Screen::Impl::current_font() const {
    if (font < 0 || font >= max_fonts) return nullptr;
    return fonts[static_cast<std::size_t>(font)].font;
}

// Finds the texture of a text in the current font and renders it only on a miss. The list runs
// from most to least recently used and the index holds iterators into it, so the two must change
// together. The entry belongs to the cache: its pointer is good until a later call evicts it or
// the cache is cleared. Null means no font, an empty text or a failed SDL call.
const TextEntry* Screen::Impl::cached_text(const std::string& cp1252, Color colour) {
    TTF_Font* f = current_font();
    if (f == nullptr || cp1252.empty()) return nullptr;
    const std::string key = cache_key(font, fonts[static_cast<std::size_t>(font)].generation, colour, cp1252);
    if (auto found = text_index.find(key); found != text_index.end()) {
        // Moves the entry to the front without copying it, so the iterator in the index stays
        // valid.
        text_lru.splice(text_lru.begin(), text_lru, found->second);
        return &*found->second;
    }
    const std::string utf8 = cp1252_to_utf8(cp1252);
    const Rgb c = unpack(colour);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{c.r, c.g, c.b, 255});
    if (surface == nullptr) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    const int w = surface->w;
    const int h = surface->h;
    SDL_FreeSurface(surface);
    if (texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    text_lru.push_front(TextEntry{key, texture, w, h});
    text_index[key] = text_lru.begin();
    // The 257th entry pushes out the one unused for longest. The index is erased first, since its
    // key is read from that entry; the new entry is at the front and stays.
    while (text_lru.size() > text_cache_capacity) {
        text_index.erase(text_lru.back().key);
        SDL_DestroyTexture(text_lru.back().texture);
        text_lru.pop_back();
    }
    return &text_lru.front();
}

// Belongs before the end of the renderer, since SDL destroys a renderer's textures with it and
// these pointers would then be stale.
void Screen::Impl::clear_text_cache() {
    for (TextEntry& e : text_lru) SDL_DestroyTexture(e.texture);
    text_lru.clear();
    text_index.clear();
}

// Cached textures of the old font stay in the list until they age out. The counter is shared by
// the slots, so two loads do not get the same number. The id must be checked by the caller, as
// font_load does.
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

// The slot is emptied before size and file are checked, so a failure with a valid id leaves no
// font there, while an invalid id changes nothing.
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

// Measures the same UTF-8 that cached_text renders, but without touching the cache, so measuring
// evicts nothing.
int Screen::text_width(const std::string& text) {
    TTF_Font* f = impl_->current_font();
    if (f == nullptr || text.empty()) return 0;
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(f, cp1252_to_utf8(text).c_str(), &w, &h) != 0) return 0;
    return w;
}

int Screen::text_height(const std::string& text) {
    TTF_Font* f = impl_->current_font();
    if (f == nullptr) return 0;
    // An empty text still has the height of a line, though text_width gives 0 for it.
    if (text.empty()) return TTF_FontHeight(f);
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(f, cp1252_to_utf8(text).c_str(), &w, &h) != 0) return 0;
    return h;
}

}  // namespace ombrast::platform
