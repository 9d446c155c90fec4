// Texture sprites loaded from files share one texture, so that consecutive
// quad draws use the same texture and the renderer can merge them into one
// batch. The
// atlas is rebuilt at the first draw after a sprite joined it. Sprites remade
// at run time have textures of their own, uploaded again when they change.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/screen_internal.hpp"

namespace ombrast::platform {
namespace {

// Transparent pixels around every atlas entry keep neighbours from bleeding in
// when a quad is scaled or turned.
constexpr int padding = 1;
constexpr int min_atlas_width = 64;

int atlas_width_for(const std::vector<PackItem>& items, int max_size) {
    long long area = 0;
    int widest = 0;
    for (const PackItem& it : items) {
        area += static_cast<long long>(it.w + 2 * padding) * (it.h + 2 * padding);
        widest = std::max(widest, it.w + 2 * padding);
    }
    // Square-ish: shelves waste some room, so aim a little wider than the square root.
    const int want = std::max(widest, static_cast<int>(std::sqrt(static_cast<double>(area)) * 1.25) + 1);
    int width = min_atlas_width;
    while (width < want && width < max_size) width *= 2;
    return std::min(width, max_size);
}

SDL_Texture* make_texture(SDL_Renderer* renderer, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (t == nullptr) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

}  // namespace

int shelf_pack(std::vector<PackItem>& items, int atlas_width, int max_height, int pad) {
    std::stable_sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) { return a.h > b.h; });
    int x = 0;
    int y = 0;
    int shelf = 0;
    for (PackItem& it : items) {
        it.x = it.y = -1;
        const int w = it.w + 2 * pad;
        const int h = it.h + 2 * pad;
        if (it.w <= 0 || it.h <= 0 || w > atlas_width) continue;
        if (x + w > atlas_width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        if (y + h > max_height) continue;
        it.x = x + pad;
        it.y = y + pad;
        x += w;
        shelf = std::max(shelf, h);
    }
    return y + shelf;
}

void Screen::Impl::rebuild_atlas() {
    atlas_dirty = false;
    if (atlas != nullptr) {
        SDL_DestroyTexture(atlas);
        atlas = nullptr;
    }
    std::vector<PackItem> items;
    for (int id = 0; id < max_sprites; ++id) {
        const SpriteSlot& s = sprites[static_cast<std::size_t>(id)];
        if (s.present && s.placement == Placement::atlas) items.push_back({id, s.image.width, s.image.height});
    }
    if (items.empty()) return;
    const int width = atlas_width_for(items, max_texture_size);
    const int height = shelf_pack(items, width, max_texture_size, padding);
    if (height > 0) atlas = make_texture(renderer, width, height);
    std::vector<std::uint8_t> pixels;
    if (atlas != nullptr) pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (const PackItem& it : items) {
        SpriteSlot& s = sprites[static_cast<std::size_t>(it.id)];
        if (atlas == nullptr || it.x < 0) {
            s.placement = Placement::own;  // too large for the atlas
            s.dirty = true;
            continue;
        }
        keyed_bgra(s.image, s.key, pixels.data() + (static_cast<std::size_t>(it.y) * width + it.x) * 4, width * 4);
        s.atlas_rect = {it.x, it.y, it.w, it.h};
        s.dirty = false;
    }
    if (atlas != nullptr) SDL_UpdateTexture(atlas, nullptr, pixels.data(), width * 4);
}

void Screen::Impl::upload_atlas_part(SpriteSlot& s) {
    std::vector<std::uint8_t> pixels(s.image.rgba.size());
    keyed_bgra(s.image, s.key, pixels.data(), s.image.width * 4);
    SDL_UpdateTexture(atlas, &s.atlas_rect, pixels.data(), s.image.width * 4);
    s.dirty = false;
}

void Screen::Impl::upload_own(SpriteSlot& s) {
    int w = 0;
    int h = 0;
    if (s.own_texture != nullptr) SDL_QueryTexture(s.own_texture, nullptr, nullptr, &w, &h);
    if (s.own_texture == nullptr || w != s.image.width || h != s.image.height) {
        if (s.own_texture != nullptr) SDL_DestroyTexture(s.own_texture);
        s.own_texture = make_texture(renderer, s.image.width, s.image.height);
        if (s.own_texture == nullptr) return;
    }
    std::vector<std::uint8_t> pixels(s.image.rgba.size());
    keyed_bgra(s.image, s.key, pixels.data(), s.image.width * 4);
    SDL_UpdateTexture(s.own_texture, nullptr, pixels.data(), s.image.width * 4);
    s.dirty = false;
}

SDL_Texture* Screen::Impl::texture_of(int id, SDL_Rect& whole) {
    SpriteSlot* s = sprite(id);
    if (s == nullptr || !s->present || s->image.empty()) return nullptr;
    if (atlas_dirty) rebuild_atlas();
    if (s->placement == Placement::atlas) {
        if (atlas == nullptr) return nullptr;
        if (s->dirty) upload_atlas_part(*s);
        whole = s->atlas_rect;
        return atlas;
    }
    if (s->dirty || s->own_texture == nullptr) upload_own(*s);
    whole = {0, 0, s->image.width, s->image.height};
    return s->own_texture;
}

}  // namespace ombrast::platform
