// Music pattern files as anyone may have dropped them in: one that reads
// stays within the bounds, every step a note or a rest or a hold, and plays
// eight frames of finite samples (at most a few units a voice); one that is refused
// says why.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "platform/sound/music_pattern.hpp"
#include "platform/sound/sequencer.hpp"

using namespace ombrast;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto p = platform::parse_pattern(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!p) {
        fuzz::check(!error.empty(), "a refused file says why");
        return 0;
    }
    fuzz::check(!p->voices.empty() && p->voices.size() <= platform::max_pattern_voices, "voices within bounds");
    for (const platform::PatternVoice& v : p->voices) {
        fuzz::check(v.steps.size() <= platform::max_voice_steps, "steps within bounds");
        fuzz::check(v.layer >= 0 && v.layer < platform::music_layers, "a layer that exists");
        for (const std::int8_t s : v.steps) {
            fuzz::check(s == platform::step_rest || s == platform::step_hold || (s >= 12 && s <= 127), "a step is a note");
        }
    }
    platform::Sequencer sequencer;
    sequencer.start(&*p, platform::music_layers - 1, 0);
    std::vector<float> out(2 * 735 * 8, 0.0f);
    for (int f = 0; f < 8; ++f) sequencer.render(out.data() + 2 * 735 * f, 735);
    for (const float s : out) fuzz::check(std::isfinite(s) && std::abs(s) < 256.0f, "finite, bounded samples");
    return 0;
}
