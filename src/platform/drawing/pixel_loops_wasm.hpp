#pragma once
// The composing loops' vector steps in WebAssembly SIMD, for the browser's
// build (pixel_loops.hpp includes it, and only it). Written in wasm's own
// instructions: through Emscripten's SSE2 headers a 16-bit high multiply
// becomes two widening multiplies and a shuffle, and every 16-bit shuffle a
// general one. Here each pixel's alpha spreads over its bytes in one byte
// shuffle, the products come widened straight from the bytes, and the
// division by 255 is two shifts and two adds. The same integers as the plain
// loops, so the same pixels.

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

#include <cstdint>

#include "platform/drawing/compositor.hpp"

namespace ombrast::platform::loops::wasm {

[[gnu::always_inline]] inline v128_t opaque() { return wasm_i32x4_const_splat(static_cast<std::int32_t>(opaque_black)); }

// round(x / 255) in every 16-bit lane from t = x + 128, for 0 <= x <= 255 * 255
// (t + (t >> 8) stays below 65536): what div255 computes.
[[gnu::always_inline]] inline v128_t div255_biased(v128_t t) {
    return wasm_u16x8_shr(wasm_i16x8_add(t, wasm_u16x8_shr(t, 8)), 8);
}

// Each of four pixels' alpha byte in all four of its bytes.
[[gnu::always_inline]] inline v128_t alpha_bytes(v128_t s) {
    return wasm_i8x16_shuffle(s, s, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
}

// Each of four pixels' alpha times the draw's alpha (draw_alpha: 0..255 in
// every 32-bit lane), divided by 255 and rounded, in all four of its bytes.
[[gnu::always_inline]] inline v128_t drawn_alpha_bytes(v128_t s, v128_t draw_alpha) {
    const v128_t t = wasm_i32x4_add(wasm_i32x4_mul(wasm_u32x4_shr(s, 24), draw_alpha), wasm_i32x4_const_splat(128));
    const v128_t a = wasm_u32x4_shr(wasm_i32x4_add(t, wasm_u32x4_shr(t, 8)), 8);
    return wasm_i8x16_shuffle(a, a, 0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
}

// Four source pixels s over the frame pixels d, a holding each pixel's
// alpha in all four of its bytes: round((s * a + d * (255 - a)) / 255) per
// channel (at most 255 * 255 + 128 before the division), the alpha 255.
[[gnu::always_inline]] inline v128_t blend_four_values(v128_t d, v128_t s, v128_t a) {
    const v128_t ia = wasm_v128_not(a);  // 255 - a in every byte
    const v128_t bias = wasm_i16x8_const_splat(128);
    const v128_t lo = wasm_i16x8_add(wasm_i16x8_add(wasm_u16x8_extmul_low_u8x16(s, a), bias),
                                     wasm_u16x8_extmul_low_u8x16(d, ia));
    const v128_t hi = wasm_i16x8_add(wasm_i16x8_add(wasm_u16x8_extmul_high_u8x16(s, a), bias),
                                     wasm_u16x8_extmul_high_u8x16(d, ia));
    return wasm_v128_or(wasm_u8x16_narrow_i16x8(div255_biased(lo), div255_biased(hi)), opaque());
}

template <bool full_alpha>
[[gnu::always_inline]] inline v128_t blended(v128_t d, v128_t s, v128_t draw_alpha) {
    if constexpr (full_alpha) {
        return blend_four_values(d, s, alpha_bytes(s));
    } else {
        return blend_four_values(d, s, drawn_alpha_bytes(s, draw_alpha));
    }
}

// Four source pixels blended into the frame at dst (draw_alpha as for
// drawn_alpha_bytes; full_alpha: it is 255). A group all transparent leaves
// the frame alone, one all opaque at full alpha is copied.
template <bool full_alpha>
[[gnu::always_inline]] inline void blend_four(Pixel* dst, v128_t s, v128_t draw_alpha) {
    const v128_t mask = opaque();
    const v128_t s_alpha = wasm_v128_and(s, mask);
    if (!wasm_v128_any_true(s_alpha)) return;
    if (full_alpha && wasm_i32x4_all_true(wasm_i32x4_eq(s_alpha, mask))) {
        wasm_v128_store(dst, s);
        return;
    }
    wasm_v128_store(dst, blended<full_alpha>(wasm_v128_load(dst), s, draw_alpha));
}

// One row of n source pixels blended over n frame pixels: fours, then a two
// and a one loaded into the low lanes (the others zero, transparent).
template <bool full_alpha>
inline void blend_row(Pixel* dst, const Pixel* src, int n, unsigned alpha) {
    const v128_t draw_alpha = wasm_i32x4_splat(static_cast<std::int32_t>(alpha));
    int i = 0;
    for (; i + 4 <= n; i += 4) blend_four<full_alpha>(dst + i, wasm_v128_load(src + i), draw_alpha);
    if (i + 2 <= n) {
        const v128_t s = wasm_v128_load64_zero(src + i);
        if (wasm_v128_any_true(wasm_v128_and(s, opaque()))) {
            wasm_v128_store64_lane(dst + i, blended<full_alpha>(wasm_v128_load64_zero(dst + i), s, draw_alpha), 0);
        }
        i += 2;
    }
    if (i < n) {
        const v128_t s = wasm_v128_load32_zero(src + i);
        if (wasm_v128_any_true(wasm_v128_and(s, opaque()))) {
            wasm_v128_store32_lane(dst + i, blended<full_alpha>(wasm_v128_load32_zero(dst + i), s, draw_alpha), 0);
        }
    }
}

// Frame pixels d under the weights (make_weights) of four sprite pixels,
// w0 holding the first two and w1 the last two: round((s * a + d * (255 -
// a)) / 255) from s * a + 128 and 255 - a, the alpha 255. The low byte of
// each pixel's last lane, 255 - a, multiplies all of its bytes.
[[gnu::always_inline]] inline v128_t weighted_four_values(v128_t d, v128_t w0, v128_t w1) {
    const v128_t ia = wasm_i8x16_shuffle(w0, w1, 6, 6, 6, 6, 14, 14, 14, 14, 22, 22, 22, 22, 30, 30, 30, 30);
    const v128_t lo = div255_biased(wasm_i16x8_add(w0, wasm_u16x8_extmul_low_u8x16(d, ia)));
    const v128_t hi = div255_biased(wasm_i16x8_add(w1, wasm_u16x8_extmul_high_u8x16(d, ia)));
    return wasm_v128_or(wasm_u8x16_narrow_i16x8(lo, hi), opaque());
}

// count (1..4) frame pixels at dst blended from their weights at w.
template <int count>
[[gnu::always_inline]] inline void weighted_few(Pixel* dst, const std::uint16_t* w) {
    static_assert(count >= 1 && count <= 4);
    if constexpr (count == 4) {
        wasm_v128_store(dst, weighted_four_values(wasm_v128_load(dst), wasm_v128_load(w), wasm_v128_load(w + 8)));
    } else if constexpr (count == 3) {
        weighted_few<2>(dst, w);
        weighted_few<1>(dst + 2, w + 8);
    } else if constexpr (count == 2) {
        const v128_t w0 = wasm_v128_load(w);
        wasm_v128_store64_lane(dst, weighted_four_values(wasm_v128_load64_zero(dst), w0, w0), 0);
    } else {
        const v128_t w0 = wasm_v128_load64_zero(w);
        wasm_v128_store32_lane(dst, weighted_four_values(wasm_v128_load32_zero(dst), w0, w0), 0);
    }
}

// A row of count pixels laid out at compile time: fours, then a two, a one.
template <int count>
[[gnu::always_inline]] inline void weighted_run(Pixel* dst, const std::uint16_t* w) {
    if constexpr (count >= 4) {
        weighted_few<4>(dst, w);
        weighted_run<count - 4>(dst + 4, w + 16);
    } else if constexpr (count > 0) {
        weighted_few<count>(dst, w);
    }
}

// A row of n pixels blended from their weights.
[[gnu::always_inline]] inline void weighted_row(Pixel* dst, const std::uint16_t* w, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4, w += 16) weighted_few<4>(dst + i, w);
    if (i + 2 <= n) {
        weighted_few<2>(dst + i, w);
        i += 2;
        w += 8;
    }
    if (i < n) weighted_few<1>(dst + i, w);
}

// Four pixels of colour at dst.
[[gnu::always_inline]] inline void fill_four(Pixel* dst, Pixel colour) {
    wasm_v128_store(dst, wasm_i32x4_splat(static_cast<std::int32_t>(colour)));
}

}  // namespace ombrast::platform::loops::wasm

#endif
