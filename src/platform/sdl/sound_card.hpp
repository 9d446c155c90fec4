#pragma once
// The sound card through SDL's audio queue.

#include <cstdint>
#include <memory>

#include "platform/facade/backend.hpp"

namespace ombrast::platform::sdl {

// The default sound card, or nullptr when there is none: no card is no
// fault, the game is silent then and says nothing.
std::unique_ptr<SoundCard> open_sound_card();

// How late the mix is heard: for each block heard, what is queued ahead of
// it (the queue kept, and any silence put before it) plus the device's own
// buffer, in milliseconds. All counted from
// the moment the card first takes sound; before that, only start_ms and
// dropped_at_start.
struct SoundQueueFigures {
    int blocks = 0;           // blocks played
    double median_ms = 0, p99_ms = 0, max_ms = 0;
    int underruns = 0;        // the queue was found empty
    int dropped_blocks = 0;   // blocks never heard: only when the card stopped taking sound
    int stale_clears = 0;     // times the card came back after stopping and its stale queue was cleared
    int far_off_blocks = 0;   // blocks resampled by the strong steering (up to 3 %), not the fine one
    double longest_stall_ms = 0;  // the longest the card was seen taking nothing (to within a frame)
    double card_clock = 0;    // samples the card took per second, over the nominal 44 100
    double start_ms = 0;      // from the first block until the card took sound
    int dropped_at_start = 0; // blocks never heard until then
};
// The figures of a card open_sound_card made; all zero for any other.
SoundQueueFigures sound_queue_figures(const SoundCard& card);

}  // namespace ombrast::platform::sdl
