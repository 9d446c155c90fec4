#pragma once
// The browser's kept turns (turned_cache.cpp includes it, and only it). A
// kept sample is not the texel but its weights for the draw's alpha, as a
// small sprite's are (make_weights): s * a + 128 per channel and 255 - a, in
// 16-bit lanes, two words a sample. Blending them is one multiply and the
// division per pixel pair, where the texel took a widening, an alpha shuffle,
// two multiplies and the division; and every group is blended whole (a
// transparent sample gives the frame's pixel back, an opaque one its own),
// so no group is tested on its data. Each row's samples are padded to whole
// fours with transparent ones, so that a row is whole fours whose last one
// keeps the frame's pixels past the row's end exactly. The same integers as
// the plain loops, so the same pixels.

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/drawing/compositor.hpp"
#include "platform/drawing/pixel_loops.hpp"

namespace ombrast::platform::loops::wasm {

// Samples a kept row of n takes: n padded to whole fours.
[[gnu::always_inline]] inline int padded_samples(int n) { return (n + 3) & ~3; }

// One sample's weights at the draw's alpha (texel_weights) in two words,
// their lanes in the order the loops load them.
[[gnu::always_inline]] inline void weigh_sample(Pixel s, unsigned alpha, std::uint32_t* to) {
    const std::array<std::uint16_t, 4> w = texel_weights(s, alpha);
    to[0] = w[0] | (static_cast<std::uint32_t>(w[1]) << 16);
    to[1] = w[2] | (static_cast<std::uint32_t>(w[3]) << 16);
}

// A kept entry's samples (one word each, row after row, counts in words:
// per row its first column and its count) turned into their weights in
// place, each row padded to whole fours. Works from the last sample back,
// since the weights of a sample lie at or after twice its place, past the
// samples not yet read. Returns the samples written, padding counted; s has
// room for two words of each.
inline std::size_t weigh_kept(std::uint32_t* s, const std::uint32_t* words, int rows, unsigned alpha) {
    std::size_t from = 0, to = 0;
    for (int r = 0; r < rows; ++r) {
        from += words[2 * r + 1];
        to += static_cast<std::size_t>(padded_samples(static_cast<int>(words[2 * r + 1])));
    }
    const std::size_t written = to;
    for (int r = rows - 1; r >= 0; --r) {
        const int n = static_cast<int>(words[2 * r + 1]);
        const int p = padded_samples(n);
        from -= static_cast<std::size_t>(n);
        to -= static_cast<std::size_t>(p);
        for (int i = p - 1; i >= n; --i) weigh_sample(0, alpha, s + 2 * (to + static_cast<std::size_t>(i)));
        for (int i = n - 1; i >= 0; --i) {
            weigh_sample(s[from + static_cast<std::size_t>(i)], alpha, s + 2 * (to + static_cast<std::size_t>(i)));
        }
    }
    return written;
}

// All ones in the lanes of the first count (0..4) pixels.
[[gnu::always_inline]] inline v128_t lanes_before(int count) {
    return wasm_i32x4_gt(wasm_i32x4_splat(count), wasm_i32x4_make(0, 1, 2, 3));
}

// A row of n (1 or more) kept weights at w blended at dst, whose padded
// length the frame's row holds: whole fours, the last of which writes the
// frame's pixels past n back as they were.
[[gnu::always_inline]] inline void weighted_kept_row(Pixel* dst, const std::uint16_t* w, int n, v128_t opaque_lanes) {
    int i = 0;
    for (; i + 4 < n; i += 4, w += 16) wasm_v128_store(dst + i, weighted_four_values(dst + i, w, opaque_lanes));
    const v128_t d = wasm_v128_load(dst + i);
    const v128_t lo = weighted_pair(wasm_v128_load(w), wasm_u16x8_extend_low_u8x16(d));
    const v128_t hi = weighted_pair(wasm_v128_load(w + 8), wasm_u16x8_extend_high_u8x16(d));
    const v128_t blended = wasm_v128_or(wasm_u8x16_narrow_i16x8(lo, hi), opaque_lanes);
    wasm_v128_store(dst + i, wasm_v128_bitselect(blended, d, lanes_before(n - i)));
}

// The same where the frame's row ends first: its n pixels and no more.
inline void weighted_kept_row_to_edge(Pixel* dst, const std::uint16_t* w, int n, v128_t opaque_lanes) {
    int i = 0;
    for (; i + 4 <= n; i += 4, w += 16) wasm_v128_store(dst + i, weighted_four_values(dst + i, w, opaque_lanes));
    for (; i < n; ++i, w += 4) weighted_few<1>(dst + i, w);
}

// A kept entry's rows (words: per row its first column and its count, then
// the rows' weights one after another, each row padded to fours) with the
// reach's top-left at x, y.
inline void draw_kept(const Target& target, const std::uint32_t* words, int rows, int x, int y) {
    const Target t = target;  // a copy, which the frame's stores cannot alias
    v128_t opaque_lanes = opaque();
    const std::uint32_t* w = words + 2 * rows;
    const int last = std::min(rows, t.last_row - y);
    for (int r = 0; r < last; w += 2 * padded_samples(static_cast<int>(words[2 * r + 1])), ++r) {
        const int px = x + static_cast<int>(words[2 * r]);
        const int n = static_cast<int>(words[2 * r + 1]);
        const int room = t.width - px;
        if (y + r < t.first_row || n <= 0 || room <= 0) continue;
        hold(opaque_lanes);
        Pixel* const dst = row_of(t, y + r) + px;
        const auto* const lanes = reinterpret_cast<const std::uint16_t*>(w);
        if (room >= padded_samples(n)) {
            weighted_kept_row(dst, lanes, n, opaque_lanes);
        } else {
            weighted_kept_row_to_edge(dst, lanes, std::min(n, room), opaque_lanes);
        }
    }
}

}  // namespace ombrast::platform::loops::wasm

#endif
