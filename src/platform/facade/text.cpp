// Fonts, and the caches of rendered and measured texts. The backend's
// rasteriser finds a face and renders it (drawing/font_rasteriser.hpp).
// Text is antialiased (blended); a text is rendered once per font, colour
// and content and then drawn from its pixels, so the menu's
// labels and the highscore rows cost one blend each per frame and no
// allocation. Nothing is rendered wider than the screen: a text is cut after
// the last character that fits, so a name of a megabyte costs a frame no more
// than a short one.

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

}  // namespace

void Screen::Impl::reserve_text_caches() {
    text_index.reserve(text_cache_capacity + 1);  // one more is added before the oldest goes
    text_sizes.reserve(size_cache_capacity);
}

const Font* Screen::Impl::current_font() const {
    if (font < 0 || font >= max_fonts) return nullptr;
    return fonts[static_cast<std::size_t>(font)].font.get();
}

const TextEntry* Screen::Impl::cached_text(const std::string& cp1252, Color colour) {
    const Font* f = current_font();
    if (f == nullptr || cp1252.empty()) return nullptr;
    const std::string_view drawn = std::string_view(cp1252).substr(0, max_drawn_chars);
    make_key(text_key, font, fonts[static_cast<std::size_t>(font)].generation, colour, drawn);
    if (auto found = text_index.find(text_key); found != text_index.end()) {
        text_lru.splice(text_lru.begin(), text_lru, found->second);
        return &*found->second;
    }
    std::string utf8 = cp1252_to_utf8(std::string(drawn));
    int fitting = 0;
    if (!f->fitting(utf8, screen_width, fitting)) return nullptr;
    utf8.resize(utf8_prefix(utf8, fitting));
    if (utf8.empty()) return nullptr;
    TextEntry entry{text_key, {}, 0, 0, 0};
    ++texts_rendered;
    if (!f->render(utf8, colour, entry.texels, entry.w, entry.h)) return nullptr;
    entry.version = ++versions;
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
    const Font* f = current_font();
    if (f == nullptr) return nullptr;
    make_key(text_key, font, fonts[static_cast<std::size_t>(font)].generation, 0, cp1252);
    if (auto found = text_sizes.find(text_key); found != text_sizes.end()) return &found->second;
    TextSize size;
    if (cp1252.empty()) {
        size.h = f->height();
    } else if (!f->measure(cp1252_to_utf8(cp1252), size.w, size.h)) {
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
    slot.font.reset();
    slot.generation = ++font_generations;  // texts of the old font are never hit again
}

void Screen::Impl::release_fonts() {
    for (FontSlot& slot : fonts) slot.font.reset();
}

bool Screen::font_load(int id, const std::string& face, int size) {
    if (id < 0 || id >= max_fonts) return false;
    impl_->forget_font(id);
    if (size <= 0 || face.empty()) return false;
    std::unique_ptr<Font> f = impl_->rasteriser->open(face, size);
    if (f == nullptr) return false;
    impl_->fonts[static_cast<std::size_t>(id)].font = std::move(f);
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

bool Screen::prepare_text(const std::string& text, Color colour) {
    const std::uint64_t before = impl_->texts_rendered;
    impl_->measured_text(text);
    impl_->cached_text(text, colour);
    return impl_->texts_rendered != before;
}

}  // namespace ombrast::platform
