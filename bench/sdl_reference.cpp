/*
 * Turns a draw list into pixels in a memory surface through an SDL software renderer. Each command
 * of a replay becomes a fill, a set of points or a textured quad, the quads taking their textures
 * from a cache that lasts between replays. Pixels are uploaded only when a command's version
 * differs from the cached one. The constructor may fail, so ok() must hold before a replay.
 */
#include "sdl_reference.hpp"

#include <algorithm>

namespace ombrast::bench {

using platform::DrawCommand;

SdlReference::SdlReference(Textures textures) : mode_(textures) {
    // The hint is global to the process, so it is cleared again once the renderer has been made.
    if (mode_ == Textures::per_alpha) SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_ != nullptr) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (mode_ == Textures::per_alpha) SDL_SetHint(SDL_HINT_RENDER_BATCHING, nullptr);
}

SdlReference::~SdlReference() {
    // Textures go first because destroying the renderer frees them too, and the surface last
    // because the renderer draws into it.
    for (auto& [pixels, cached] : textures_) SDL_DestroyTexture(cached.texture);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

void SdlReference::upload(SDL_Texture* texture, const DrawCommand& c, int alpha) {
    if (alpha >= 255) {
        SDL_UpdateTexture(texture, nullptr, c.src.pixels, c.src.width * 4);
        return;
    }
    faded_.assign(c.src.pixels, c.src.pixels + static_cast<std::size_t>(c.src.width) * c.src.height);
    for (platform::Pixel& p : faded_) {
        // Rounds to nearest: a pixel alpha of 201 at alpha 128 gives (25728 + 127) / 255 = 101,
        // where plain division gives 100. The colour stays unmultiplied, since blending applies
        // the alpha itself.
        const unsigned a = ((p >> 24) * static_cast<unsigned>(alpha) + 127) / 255;
        p = (p & 0x00ffffffu) | (a << 24);
    }
    SDL_UpdateTexture(texture, nullptr, faded_.data(), c.src.width * 4);
}

// One texture per source image (and alpha), uploaded again when its pixels changed.
SDL_Texture* SdlReference::texture_for(const DrawCommand& c, int alpha) {
    // Alpha fills the low eight bits, so it must stay within 0 to 255 or it would run into the
    // next address's keys.
    const auto key = reinterpret_cast<std::uintptr_t>(c.src.pixels) * 256 + static_cast<std::uintptr_t>(alpha);
    Cached& cached = textures_[key];
    int w = 0;
    int h = 0;
    if (cached.texture != nullptr) SDL_QueryTexture(cached.texture, nullptr, nullptr, &w, &h);
    // An address can come back with an image of another size, which the old texture cannot hold.
    if (cached.texture == nullptr || w != c.src.width || h != c.src.height) {
        if (cached.texture != nullptr) SDL_DestroyTexture(cached.texture);
        cached.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           c.src.width, c.src.height);
        SDL_SetTextureScaleMode(cached.texture, SDL_ScaleModeNearest);
        cached.version = 0;
    }
    if (cached.version != c.version) {
        upload(cached.texture, c, alpha);
        cached.version = c.version;
    }
    return cached.texture;
}

void SdlReference::replay(const platform::DrawList& list) {
    for (const DrawCommand& c : list.commands) {
        const SDL_Rect dst{c.dst.x, c.dst.y, c.dst.w, c.dst.h};
        const SDL_Rect part{c.part.x, c.part.y, c.part.w, c.part.h};
        const std::uint32_t colour = c.colour;
        switch (c.kind) {
            case DrawCommand::Kind::fill:
            case DrawCommand::Kind::clear_cells:
            case DrawCommand::Kind::points:
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                // The casts keep the low byte of each shift: 0xff204060 gives 0x20, 0x40, 0x60,
                // and the colour's own alpha is ignored.
                SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                                       static_cast<Uint8>(colour), 255);
                if (c.kind == DrawCommand::Kind::fill) {
                    SDL_RenderFillRect(renderer_, &dst);
                } else if (c.kind == DrawCommand::Kind::clear_cells) {
                    // SDL's renderer knows nothing of what the frame before
                    // drew, so it clears the whole frame, as the game would.
                    SDL_RenderFillRect(renderer_, nullptr);
                } else {
                    points_.clear();
                    for (int i = 0; i < c.point_count; ++i) {
                        const platform::Point p = list.points[static_cast<std::size_t>(c.first_point + i)];
                        points_.push_back({p.x, p.y});
                    }
                    SDL_RenderDrawPoints(renderer_, points_.data(), c.point_count);
                }
                break;
            case DrawCommand::Kind::copy:
            case DrawCommand::Kind::blend:
            case DrawCommand::Kind::text:
            case DrawCommand::Kind::turned: {
                const int alpha = c.kind == DrawCommand::Kind::copy ? 255 : std::clamp(c.alpha, 0, 255);
                const bool prepared = mode_ == Textures::per_alpha;
                SDL_Texture* t = texture_for(c, prepared ? alpha : 255);
                // Leaves only the switch: a quad without a texture is skipped and the list goes
                // on.
                if (t == nullptr) break;
                SDL_SetTextureBlendMode(t, c.kind == DrawCommand::Kind::copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                // Set for every quad, as a cached texture keeps the last one's modulation. At
                // alpha 128 a prepared texture is drawn with 255, a shared one with 128.
                SDL_SetTextureAlphaMod(t, static_cast<Uint8>(prepared ? 255 : alpha));
                if (c.kind == DrawCommand::Kind::turned) {
                    SDL_RenderCopyEx(renderer_, t, &part, &dst, c.degrees, nullptr, SDL_FLIP_NONE);
                } else {
                    SDL_RenderCopy(renderer_, t, &part, &dst);
                }
                break;
            }
        }
    }
    // Batched draws may still be queued, and pixels() reads the surface directly.
    SDL_RenderFlush(renderer_);
}

}  // namespace ombrast::bench
