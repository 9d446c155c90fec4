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

// Keeps v in a local the loop carries: V8 neither hoists a vector constant
// nor a splat out of a loop but makes it again at every use (three
// instructions for a constant), so the loops hold theirs this way.
[[gnu::always_inline]] inline void hold(v128_t& v) { __asm__("" : "+r"(v)); }

// What the row blend uses in every group, held across the loop.
struct BlendConstants {
    v128_t opaque_lanes = opaque();
    v128_t lanes_255 = wasm_i16x8_const_splat(255);
    v128_t bias = wasm_i16x8_const_splat(128);  // div255's rounding
    v128_t draw_alpha;                           // 0..255 in every 16-bit lane

    explicit BlendConstants(unsigned alpha) : draw_alpha(wasm_i16x8_splat(static_cast<std::int16_t>(alpha))) {}
    [[gnu::always_inline]] void hold_all() {
        hold(opaque_lanes);
        hold(lanes_255);
        hold(bias);
        hold(draw_alpha);
    }
};

// Two pixels in 16-bit lanes: round((s * a + d * (255 - a)) / 255) per
// channel (at most 255 * 255 + 128 before the division), a the pixel's alpha
// in all four of its lanes.
[[gnu::always_inline]] inline v128_t blend_pair(v128_t s16, v128_t d16, v128_t a16, const BlendConstants& k) {
    const v128_t sa = wasm_i16x8_add(wasm_i16x8_mul(s16, a16), k.bias);
    return div255_biased(wasm_i16x8_add(sa, wasm_i16x8_mul(d16, wasm_i16x8_sub(k.lanes_255, a16))));
}

// Four source pixels s over the frame pixels d_lo (the first two, widened
// to 16 bits) and d_hi (the last two), the alpha 255. At full alpha each
// pixel's alpha comes from its own lane by a 16-bit shuffle (two
// instructions, no constant). Otherwise the four alphas are multiplied by
// the draw's and rounded at once, each in the low half of its pixel's 32-bit
// lane (the high half stays 0: 0 * alpha + 128 rounds to 0), doubled into
// both halves and spread over a pair's lanes by one 32-bit shuffle each.
template <bool full_alpha>
[[gnu::always_inline]] inline v128_t blended(v128_t d_lo, v128_t d_hi, v128_t s, const BlendConstants& k) {
    const v128_t s_lo = wasm_u16x8_extend_low_u8x16(s);
    const v128_t s_hi = wasm_u16x8_extend_high_u8x16(s);
    v128_t a_lo, a_hi;
    if constexpr (full_alpha) {
        a_lo = wasm_i16x8_shuffle(s_lo, s_lo, 3, 3, 3, 3, 7, 7, 7, 7);
        a_hi = wasm_i16x8_shuffle(s_hi, s_hi, 3, 3, 3, 3, 7, 7, 7, 7);
    } else {
        const v128_t a = div255_biased(wasm_i16x8_add(wasm_i16x8_mul(wasm_u32x4_shr(s, 24), k.draw_alpha), k.bias));
        const v128_t twice = wasm_v128_or(a, wasm_i32x4_shl(a, 16));
        a_lo = wasm_i32x4_shuffle(twice, twice, 0, 0, 1, 1);
        a_hi = wasm_i32x4_shuffle(twice, twice, 2, 2, 3, 3);
    }
    const v128_t lo = blend_pair(s_lo, d_lo, a_lo, k);
    const v128_t hi = blend_pair(s_hi, d_hi, a_hi, k);
    return wasm_v128_or(wasm_u8x16_narrow_i16x8(lo, hi), k.opaque_lanes);
}

// The same over the four frame pixels at dst, which widen as they load.
template <bool full_alpha>
[[gnu::always_inline]] inline v128_t blended_at(const Pixel* dst, v128_t s, const BlendConstants& k) {
    return blended<full_alpha>(wasm_u16x8_load8x8(dst), wasm_u16x8_load8x8(dst + 2), s, k);
}

// The same over frame pixels d held in the low lanes.
template <bool full_alpha>
[[gnu::always_inline]] inline v128_t blended_low(v128_t d, v128_t s, const BlendConstants& k) {
    return blended<full_alpha>(wasm_u16x8_extend_low_u8x16(d), wasm_u16x8_extend_high_u8x16(d), s, k);
}

// Whether any of the pixels' alpha bytes (held by alpha_bits) is not zero.
[[gnu::always_inline]] inline bool any_shows(v128_t alpha_bits) { return wasm_v128_any_true(alpha_bits); }

// Whether the texels and-ed together into joined were all opaque: no alpha
// bit is missing (an and-not and one test, where comparing each lane with
// opaque and testing all of them takes V8 five instructions).
[[gnu::always_inline]] inline bool all_opaque(v128_t joined, const BlendConstants& k) {
    return !wasm_v128_any_true(wasm_v128_andnot(k.opaque_lanes, joined));
}

// Eight source pixels blended over eight frame pixels (full_alpha: the
// draw's alpha is 255): a group all transparent leaves the frame alone and
// one all opaque at full alpha is copied, and any other is blended whole,
// which gives transparent and opaque texels the same pixels.
template <bool full_alpha>
[[gnu::always_inline]] inline void blend_eight(Pixel* dst, const Pixel* src, const BlendConstants& k) {
    const v128_t s0 = wasm_v128_load(src);
    const v128_t s1 = wasm_v128_load(src + 4);
    const v128_t a0 = wasm_v128_and(s0, k.opaque_lanes);
    const v128_t a1 = wasm_v128_and(s1, k.opaque_lanes);
    if (!any_shows(wasm_v128_or(a0, a1))) return;
    if (full_alpha && all_opaque(wasm_v128_and(s0, s1), k)) {
        wasm_v128_store(dst, s0);  // opaque texels copy exactly
        wasm_v128_store(dst + 4, s1);
        return;
    }
    wasm_v128_store(dst, blended_at<full_alpha>(dst, s0, k));
    wasm_v128_store(dst + 4, blended_at<full_alpha>(dst + 4, s1, k));
}

// Sixteen source pixels at the alpha 255 over sixteen frame pixels: a run of
// them all transparent or all opaque (a large keyed sprite's rows, the
// boss's, are long such runs) is passed over or copied on one test each,
// where groups of eight take twice the branches; any other is two groups of
// eight.
[[gnu::always_inline]] inline void blend_sixteen_opaque(Pixel* dst, const Pixel* src, const BlendConstants& k) {
    const v128_t s0 = wasm_v128_load(src);
    const v128_t s1 = wasm_v128_load(src + 4);
    const v128_t s2 = wasm_v128_load(src + 8);
    const v128_t s3 = wasm_v128_load(src + 12);
    const v128_t a0 = wasm_v128_and(s0, k.opaque_lanes);
    const v128_t a1 = wasm_v128_and(s1, k.opaque_lanes);
    const v128_t a2 = wasm_v128_and(s2, k.opaque_lanes);
    const v128_t a3 = wasm_v128_and(s3, k.opaque_lanes);
    if (!any_shows(wasm_v128_or(wasm_v128_or(a0, a1), wasm_v128_or(a2, a3)))) return;
    if (all_opaque(wasm_v128_and(wasm_v128_and(s0, s1), wasm_v128_and(s2, s3)), k)) {
        wasm_v128_store(dst, s0);  // opaque texels copy exactly
        wasm_v128_store(dst + 4, s1);
        wasm_v128_store(dst + 8, s2);
        wasm_v128_store(dst + 12, s3);
        return;
    }
    blend_eight<true>(dst, src, k);
    blend_eight<true>(dst + 8, src + 8, k);
}

// One row of n source pixels blended over n frame pixels: at full alpha
// sixteens first, then eights, a four, and a two and a one loaded into the
// low lanes (the others zero, transparent).
template <bool full_alpha>
inline void blend_row(Pixel* dst, const Pixel* src, int n, unsigned alpha) {
    BlendConstants k(alpha);
    int i = 0;
    if constexpr (full_alpha) {
        for (; i + 16 <= n; i += 16) {
            k.hold_all();
            blend_sixteen_opaque(dst + i, src + i, k);
        }
    }
    for (; i + 8 <= n; i += 8) {
        k.hold_all();
        blend_eight<full_alpha>(dst + i, src + i, k);
    }
    if (i + 4 <= n) {
        const v128_t s = wasm_v128_load(src + i);
        if (any_shows(wasm_v128_and(s, k.opaque_lanes))) {
            wasm_v128_store(dst + i, blended_at<full_alpha>(dst + i, s, k));
        }
        i += 4;
    }
    if (i + 2 <= n) {
        const v128_t s = wasm_v128_load64_zero(src + i);
        if (any_shows(wasm_v128_and(s, k.opaque_lanes))) {
            wasm_v128_store64_lane(dst + i, blended_low<full_alpha>(wasm_v128_load64_zero(dst + i), s, k), 0);
        }
        i += 2;
    }
    if (i < n) {
        const v128_t s = wasm_v128_load32_zero(src + i);
        if (any_shows(wasm_v128_and(s, k.opaque_lanes))) {
            wasm_v128_store32_lane(dst + i, blended_low<full_alpha>(wasm_v128_load32_zero(dst + i), s, k), 0);
        }
    }
}

// Frame pixels d (widened to 16 bits) under the weights (make_weights) of
// two sprite pixels w: round((s * a + d * (255 - a)) / 255) from s * a + 128
// and 255 - a, whose lane multiplies all four of its pixel's lanes.
[[gnu::always_inline]] inline v128_t weighted_pair(v128_t w, v128_t d16) {
    const v128_t ia = wasm_i16x8_shuffle(w, w, 3, 3, 3, 3, 7, 7, 7, 7);
    return div255_biased(wasm_i16x8_add(w, wasm_i16x8_mul(d16, ia)));
}

// The four frame pixels at dst (widened to 16 bits as they load) under the
// weights at w of four sprite pixels; the alpha 255 (opaque_lanes: opaque()).
[[gnu::always_inline]] inline v128_t weighted_four_values(const Pixel* dst, const std::uint16_t* w, v128_t opaque_lanes) {
    const v128_t lo = weighted_pair(wasm_v128_load(w), wasm_u16x8_load8x8(dst));
    const v128_t hi = weighted_pair(wasm_v128_load(w + 8), wasm_u16x8_load8x8(dst + 2));
    return wasm_v128_or(wasm_u8x16_narrow_i16x8(lo, hi), opaque_lanes);
}

// The same for two pixels (or one), in the low lanes.
[[gnu::always_inline]] inline v128_t weighted_two_values(v128_t d, v128_t w) {
    const v128_t lo = weighted_pair(w, wasm_u16x8_extend_low_u8x16(d));
    return wasm_v128_or(wasm_u8x16_narrow_i16x8(lo, lo), opaque());
}

// Four frame pixels at dst blended from the split weights at w (a spark's,
// make_weights): the frame's bytes B, R in the even bytes and G, A in the odd
// ones are blended as two sets of eight 16-bit lanes, w[0..7] and w[8..15]
// their weights, w[16..23] and w[24..31] the 255 - a that multiply them, and
// joined again (G, A never leave the high bytes). Nothing is widened,
// narrowed or shuffled: those steps share the units the shifts of the
// division need, which were what the sparks waited on. The weights give the
// alpha lanes 255 (or the frame's own alpha where the texel is outside the
// disc), so no alpha is set after.
[[gnu::always_inline]] inline void split_weighted_four(Pixel* dst, const std::uint16_t* w, v128_t low_bytes) {
    const v128_t d = wasm_v128_load(dst);
    const v128_t even = wasm_v128_and(d, low_bytes);
    const v128_t odd = wasm_u16x8_shr(d, 8);
    const v128_t b_r = div255_biased(wasm_i16x8_add(wasm_v128_load(w), wasm_i16x8_mul(even, wasm_v128_load(w + 16))));
    const v128_t t = wasm_i16x8_add(wasm_v128_load(w + 8), wasm_i16x8_mul(odd, wasm_v128_load(w + 24)));
    // div255_biased's last shift and the shift back up: the high bytes kept
    const v128_t g_a_high = wasm_v128_andnot(wasm_i16x8_add(t, wasm_u16x8_shr(t, 8)), low_bytes);
    wasm_v128_store(dst, wasm_v128_or(b_r, g_a_high));
}

// 0x00ff in every 16-bit lane, read from memory: Chromium's V8 sees through
// hold() and builds a constant again at every use in a loop (three
// instructions each), which it cannot do with a value it has to load.
[[gnu::always_inline]] inline v128_t low_bytes_loaded() {
    alignas(16) static const volatile v128_t low_bytes = wasm_i16x8_const_splat(0xff);
    return low_bytes;
}

// count (1..4) frame pixels at dst blended from their weights at w.
template <int count>
[[gnu::always_inline]] inline void weighted_few(Pixel* dst, const std::uint16_t* w) {
    static_assert(count >= 1 && count <= 4);
    if constexpr (count == 4) {
        wasm_v128_store(dst, weighted_four_values(dst, w, opaque()));
    } else if constexpr (count == 3) {
        weighted_few<2>(dst, w);
        weighted_few<1>(dst + 2, w + 8);
    } else if constexpr (count == 2) {
        wasm_v128_store64_lane(dst, weighted_two_values(wasm_v128_load64_zero(dst), wasm_v128_load(w)), 0);
    } else {
        wasm_v128_store32_lane(dst, weighted_two_values(wasm_v128_load32_zero(dst), wasm_v128_load64_zero(w)), 0);
    }
}

// A row of n pixels blended from their weights.
[[gnu::always_inline]] inline void weighted_row(Pixel* dst, const std::uint16_t* w, int n) {
    int i = 0;
    v128_t opaque_lanes = opaque();
    for (; i + 4 <= n; i += 4, w += 16) {
        hold(opaque_lanes);
        wasm_v128_store(dst + i, weighted_four_values(dst + i, w, opaque_lanes));
    }
    if (i + 2 <= n) {
        weighted_few<2>(dst + i, w);
        i += 2;
        w += 8;
    }
    if (i < n) weighted_few<1>(dst + i, w);
}

}  // namespace ombrast::platform::loops::wasm

#endif
