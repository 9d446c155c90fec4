#pragma once
// The browser's loop over the rows of a kept turn (turned_cache.cpp includes
// it, and only it): the whole entry in one function, the blend's constants
// held across all of its rows. Going row by row through blend_row cost a
// call, a dispatch and fresh constants per row, and a row's last one to seven
// pixels up to three blends (a four, a two and a one); here they are one or
// two blends of four, whose lanes past the row's end keep the frame's pixels
// exactly. The same integers as the plain loops, so the same pixels.

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

#include <algorithm>
#include <cstdint>

#include "platform/drawing/compositor.hpp"
#include "platform/drawing/pixel_loops.hpp"

namespace ombrast::platform::loops::wasm {

// The first count (1..3) of four source pixels at src, the others zero
// (transparent); nothing past the count is read.
[[gnu::always_inline]] inline v128_t first_of_four(const Pixel* src, int count) {
    if (count == 1) return wasm_v128_load32_zero(src);
    const v128_t two = wasm_v128_load64_zero(src);
    return count == 2 ? two : wasm_v128_load32_lane(src + 2, two, 2);
}

// All ones in the lanes of the first count (0..4) pixels.
[[gnu::always_inline]] inline v128_t lanes_before(int count) {
    return wasm_i32x4_gt(wasm_i32x4_splat(count), wasm_i32x4_make(0, 1, 2, 3));
}

// The first count (1..3) of four source pixels blended at dst, room frame
// pixels left in the row from dst on. With room for four, all four frame
// pixels are read and the ones past the count written back as they were.
template <bool full_alpha>
[[gnu::always_inline]] inline void blend_few(Pixel* dst, const Pixel* src, int count, int room, const BlendConstants& k) {
    const v128_t s = first_of_four(src, count);
    if (!any_shows(wasm_v128_and(s, k.opaque_lanes))) return;
    if (room >= 4) {
        const v128_t d = wasm_v128_load(dst);
        wasm_v128_store(dst, wasm_v128_bitselect(blended_low<full_alpha>(d, s, k), d, lanes_before(count)));
        return;
    }
    // the frame's last pixels: as many as there are, no more
    if (count >= 2) {
        wasm_v128_store64_lane(dst, blended_low<full_alpha>(wasm_v128_load64_zero(dst), s, k), 0);
    }
    if (count != 2) {
        const int last = count - 1;  // 0 or 2
        const v128_t one = wasm_v128_load32_zero(src + last);
        wasm_v128_store32_lane(dst + last, blended_low<full_alpha>(wasm_v128_load32_zero(dst + last), one, k), 0);
    }
}

// Four source pixels s blended at dst, unless all are transparent.
template <bool full_alpha>
[[gnu::always_inline]] inline void blend_four(Pixel* dst, v128_t s, const BlendConstants& k) {
    if (any_shows(wasm_v128_and(s, k.opaque_lanes))) wasm_v128_store(dst, blended_at<full_alpha>(dst, s, k));
}

// n kept samples at src blended at dst, room frame pixels left in the row:
// eights as blend_row takes them (blend_eight), then a four, then the last
// one to three.
template <bool full_alpha>
[[gnu::always_inline]] inline void blend_kept_row(Pixel* dst, const Pixel* src, int n, int room, BlendConstants& k) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        k.hold_all();
        blend_eight<full_alpha>(dst + i, src + i, k);
    }
    if (i + 4 <= n) {
        blend_four<full_alpha>(dst + i, wasm_v128_load(src + i), k);
        i += 4;
    }
    if (i < n) blend_few<full_alpha>(dst + i, src + i, n - i, room - i, k);
}

// A kept entry's rows (words: per row its first column and its count, then
// the rows' samples one after another) with the reach's top-left at x, y.
template <bool full_alpha>
inline void draw_kept(const Target& target, const std::uint32_t* words, int rows, int x, int y, unsigned alpha) {
    const Target t = target;  // a copy, which the frame's stores cannot alias
    BlendConstants k(alpha);
    const Pixel* s = words + 2 * rows;
    const int last = std::min(rows, t.last_row - y);
    for (int r = 0; r < last; s += words[2 * r + 1], ++r) {
        const int px = x + static_cast<int>(words[2 * r]);
        const int room = t.width - px;
        const int n = std::min(static_cast<int>(words[2 * r + 1]), room);
        if (y + r < t.first_row || n <= 0) continue;
        blend_kept_row<full_alpha>(row_of(t, y + r) + px, s, n, room, k);
    }
}

}  // namespace ombrast::platform::loops::wasm

#endif
