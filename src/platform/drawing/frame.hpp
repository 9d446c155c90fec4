#pragma once
// The frame's size and the game's colours, shared by everything that draws.

#include <cstdint>

namespace ombrast::platform {

constexpr int screen_width = 1024;
constexpr int screen_height = 768;

// Pixels from one row of the frame to the next. A row of exactly 4 KB would
// put every pixel at the same low twelve address bits as the one below it,
// and the processor, matching loads against pending stores by those bits,
// would hold each row's loads of a blend until the row above is stored
// (sparks drawn over one another ran at half speed), and every row of a
// sprite would fall into the same few cache sets. Sixteen pixels more (one
// cache line) shift each row a line against the one above.
constexpr int frame_pitch = screen_width + 16;

// The game's colours are packed red + green*256 + blue*65536.
using Color = std::uint32_t;
constexpr Color magenta = 0xff00ff;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};
inline Rgb unpack(Color c) {
    return {static_cast<std::uint8_t>(c & 0xff), static_cast<std::uint8_t>((c >> 8) & 0xff),
            static_cast<std::uint8_t>((c >> 16) & 0xff)};
}
inline Color pack(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}

}  // namespace ombrast::platform
