// The mix to Web Audio: each 1/60 s block goes to the page (web/page.js),
// which hands it to its audio worklet's small ring buffer. The worklet plays
// what it has and keeps at most about 50 ms queued, so the sound never lags
// the picture; before the player's first click, or where the browser refuses
// audio, the page drops the blocks and the game plays silently.

#include <emscripten.h>

#include "platform/web/backend.hpp"

namespace ombrast::platform::web {
namespace {

EM_JS(void, page_play_block, (const std::int16_t* samples, int count), {
    Module.ombrastPage.playBlock(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});

class PageSoundCard : public SoundCard {
public:
    void play(const Mixer::Block& block) override {
        page_play_block(block.data(), static_cast<int>(block.size()));
    }
};

}  // namespace

std::unique_ptr<SoundCard> open_sound_card() { return std::make_unique<PageSoundCard>(); }

}  // namespace ombrast::platform::web
