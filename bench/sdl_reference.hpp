#pragma once
// The reference the compositor is measured and checked against: a frame's
// draw list replayed through SDL's software renderer, the calls the game's
// screen used to make (textures per source image, alpha modulation, SDL's own
// rotation for turned quads). Kept for the benchmark and the comparison test.
//
// Modulated alpha is the software renderer's slowest path. With
// Textures::per_alpha the reference does what a careful SDL user would: a
// texture per source image and alpha, its pixels' alpha multiplied once,
// drawn unmodulated, with SDL's draw batching on. The benchmark measures our
// drawing against the faster of the two.

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/drawing/draw_list.hpp"

namespace ombrast::bench {

class SdlReference {
public:
    enum class Textures { modulated, per_alpha };
    explicit SdlReference(Textures textures = Textures::modulated);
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
    // The source image's texture: per image, or per image and alpha (the
    // alpha then multiplied into the texture's own, key as 256 * pixels + alpha).
    SDL_Texture* texture_for(const platform::DrawCommand& c, int alpha);
    void upload(SDL_Texture* texture, const platform::DrawCommand& c, int alpha);

    Textures mode_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<std::uintptr_t, Cached> textures_;
    std::vector<platform::Pixel> faded_;  // a source image with its alpha multiplied
    std::vector<SDL_Point> points_;
};

}  // namespace ombrast::bench
