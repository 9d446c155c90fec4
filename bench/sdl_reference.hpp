#pragma once
// The reference the compositor is measured and checked against: a frame's
// draw list replayed through SDL's software renderer, the calls the game's
// screen used to make (textures per source image, alpha modulation, SDL's own
// rotation for turned quads). Kept for the benchmark and the comparison test.

#include <SDL.h>

#include <cstdint>
#include <unordered_map>

#include "platform/drawing/draw_list.hpp"

namespace ombrast::bench {

class SdlReference {
public:
    SdlReference();
    ~SdlReference();
    SdlReference(const SdlReference&) = delete;
    SdlReference& operator=(const SdlReference&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    void replay(const platform::DrawList& list);
    // The 1024x768 result, 0xAARRGGBB like the frame (alpha meaningless).
    const std::uint32_t* pixels() const { return static_cast<const std::uint32_t*>(surface_->pixels); }
    int pitch_pixels() const { return surface_->pitch / 4; }

private:
    struct Cached {
        std::uint64_t version = 0;
        SDL_Texture* texture = nullptr;
    };
    SDL_Texture* texture_for(const platform::DrawCommand& c);

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<const platform::Pixel*, Cached> textures_;
    std::vector<SDL_Point> points_;
};

}  // namespace ombrast::bench
