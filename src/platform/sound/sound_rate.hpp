#pragma once
// The rate everything in the sound layer runs at.

namespace ombrast::platform {

constexpr int sound_rate = 44100;       // samples per second and channel
constexpr int samples_per_frame = 735;  // 44100 / 60: one frame of the game

}  // namespace ombrast::platform
