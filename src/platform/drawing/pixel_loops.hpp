#pragma once
// What the composing loops share (compositor.cpp, weighted_sprites.cpp and
// weighted_rows.hpp, turned_draws.cpp, turned_cache.cpp and frame_scaler.cpp,
// and only they include it):
// clipping to the target, the exact division by 255, and the vector blends
// of two, eight and sixteen pixels.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/drawing/compositor.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Eight pixels at a time where the processor has AVX2, chosen at run time;
// the same integer steps as the SSE2 and plain loops, so the same pixels.
#define OMBRAST_AVX2_LOOPS 1
// And sixteen (eight for weighted sprites) where it has AVX-512 with byte
// and word lanes, again the same integer steps.
#define OMBRAST_AVX512_LOOPS 1
#endif
#include "platform/drawing/pixel_loops_wasm.hpp"  // the browser's build: wasm SIMD

namespace ombrast::platform::loops {

// Source rows gathered for scaled and turned draws: never wider than the frame.
inline constexpr int max_row = 4096;

// round(x / 255) for 0 <= x <= 255 * 255, exactly.
inline unsigned div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// A texel's weights at the draw's alpha (0..255), as the weighted loops
// blend them: s * a + 128 for blue, green and red, then 255 - a, where a is
// the texel's alpha drawn at the draw's. A frame pixel d then becomes
// round((s * a + d * (255 - a)) / 255) in one multiply and the division.
inline std::array<std::uint16_t, 4> texel_weights(Pixel s, unsigned alpha) {
    const unsigned a = div255((s >> 24) * alpha);
    return {static_cast<std::uint16_t>((s & 0xff) * a + 128), static_cast<std::uint16_t>(((s >> 8) & 0xff) * a + 128),
            static_cast<std::uint16_t>(((s >> 16) & 0xff) * a + 128), static_cast<std::uint16_t>(255 - a)};
}

struct Span {
    int x0, x1, y0, y1;  // half open
};

// The part of the rectangle inside the target; empty when x0 >= x1 or y0 >= y1.
inline Span clip(const Target& t, long long x, long long y, long long w, long long h) {
    Span s;
    s.x0 = static_cast<int>(std::max<long long>(x, 0));
    s.y0 = static_cast<int>(std::max<long long>(y, t.first_row));
    s.x1 = static_cast<int>(std::min<long long>(x + w, t.width));
    s.y1 = static_cast<int>(std::min<long long>(y + h, t.last_row));
    return s;
}

inline bool empty(const Span& s) { return s.x0 >= s.x1 || s.y0 >= s.y1; }

inline std::ptrdiff_t pitch_of(const Target& t) { return t.pitch > 0 ? t.pitch : t.width; }

inline Pixel* row_of(const Target& t, int y) { return t.pixels + static_cast<std::ptrdiff_t>(y) * pitch_of(t); }

// A part of at least one pixel wholly within an image of width x height.
inline bool part_within(const Rect& part, int width, int height) {
    return part.w > 0 && part.h > 0 && part.x >= 0 && part.y >= 0 && part.x + part.w <= width && part.y + part.h <= height;
}

// The part of the source image a draw may read: the asked part within the image.
inline bool valid_part(const Texels& src, const Rect& part) {
    return src.pixels != nullptr && part_within(part, src.width, src.height);
}

// The loops ask memory for nothing ahead. Asking for the frame lines of the
// rows below, or of the draws to come, once measured with the asks really
// made, composed waves and rings 40-55 % slower: the processor's own fetches
// of the frame's lines set the pace, and the asks only crowd them.

inline const Pixel* texel_row(const Texels& src, int y) { return src.pixels + static_cast<std::ptrdiff_t>(y) * src.width; }

#if defined(__SSE2__)
// round(x / 255) in every 16-bit lane, for 0 <= x <= 255 * 255: (x + 128) * 257 >> 16.
[[gnu::always_inline]] inline __m128i div255_wide(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Two pixels widened to 16 bits per channel: the same integers as blend_row_plain.
template <bool full_alpha>
inline __m128i blend_wide(__m128i s16, __m128i d16, __m128i draw_alpha) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);  // each pixel's alpha in its 4 lanes
    if constexpr (!full_alpha) a = div255_wide(_mm_mullo_epi16(a, draw_alpha));
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return div255_wide(_mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, ia)));
}
#endif

#if defined(OMBRAST_AVX2_LOOPS)

// The widest loops OMBRAST_VECTOR_LOOPS allows: "sse2" keeps to the SSE2
// loops and "avx2" to the AVX2 ones, so that a machine with wider vectors
// can test the narrower loops; anything else allows all.
enum class VectorLoops { sse2, avx2, avx512 };
inline VectorLoops widest_loops_allowed() {
    const char* asked = std::getenv("OMBRAST_VECTOR_LOOPS");
    if (asked != nullptr && std::strcmp(asked, "sse2") == 0) return VectorLoops::sse2;
    if (asked != nullptr && std::strcmp(asked, "avx2") == 0) return VectorLoops::avx2;
    return VectorLoops::avx512;
}

inline bool has_avx2() {
    static const bool yes = widest_loops_allowed() >= VectorLoops::avx2 && __builtin_cpu_supports("avx2") != 0;
    return yes;
}

__attribute__((target("avx2"))) inline __m256i div255_avx2(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// The byte shuffle control that puts each pixel's alpha (its byte 3) in both
// of its 16-bit lanes, the high bytes zero (0x80): for pixels 0 and 1, and 2
// and 3, of each 128-bit quarter.
inline constexpr long long alpha_of_pixels01 = static_cast<long long>(0x8007800780038003ull);
inline constexpr long long alpha_of_pixels23 = static_cast<long long>(0x800f800f800b800bull);

// One channel of each pixel in each 16-bit lane (blue and red, or green and
// alpha) over the frame's, a each pixel's alpha, at the draw's alpha, in both
// of its lanes.
__attribute__((target("avx2"))) inline __m256i blend_wide_avx2(__m256i s16, __m256i d16, __m256i a) {
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return div255_avx2(_mm256_add_epi16(_mm256_mullo_epi16(s16, a), _mm256_mullo_epi16(d16, ia)));
}

// Eight source pixels s over the frame pixels d, each channel widened in its
// own pixel's place: the bytes 0 and 2 masked, 1 and 3 shifted down.
template <bool full_alpha>
__attribute__((target("avx2"), always_inline)) inline __m256i blend_eight_avx2_values(__m256i d, __m256i s, __m256i draw_alpha) {
    const __m256i low_bytes = _mm256_set1_epi16(0x00ff);
    __m256i a = _mm256_shuffle_epi8(s, _mm256_set_epi64x(alpha_of_pixels23, alpha_of_pixels01, alpha_of_pixels23, alpha_of_pixels01));
    if constexpr (!full_alpha) a = div255_avx2(_mm256_mullo_epi16(a, draw_alpha));
    const __m256i blue_red = blend_wide_avx2(_mm256_and_si256(s, low_bytes), _mm256_and_si256(d, low_bytes), a);
    const __m256i green_alpha = blend_wide_avx2(_mm256_srli_epi16(s, 8), _mm256_srli_epi16(d, 8), a);
    return _mm256_or_si256(_mm256_or_si256(blue_red, _mm256_slli_epi16(green_alpha, 8)),
                           _mm256_set1_epi32(static_cast<int>(opaque_black)));
}

// Eight source pixels s blended into the frame at dst.
template <bool full_alpha>
__attribute__((target("avx2"), always_inline)) inline void blend_eight_avx2(Pixel* dst, __m256i s, __m256i draw_alpha) {
    const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(opaque_black));
    const __m256i s_alpha = _mm256_and_si256(s, alpha_mask);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(s_alpha, _mm256_setzero_si256())) == -1) return;
    if (full_alpha && _mm256_movemask_epi8(_mm256_cmpeq_epi32(s_alpha, alpha_mask)) == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), s);  // opaque texels copy exactly
        return;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), blend_eight_avx2_values<full_alpha>(d, s, draw_alpha));
}

// The lanes of a row's last one to seven pixels: those before n.
__attribute__((target("avx2"), always_inline)) inline __m256i first_lanes(int n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// A row's last one to seven source pixels s (the lanes past its end
// transparent) blended at dst, with room frame pixels left in the row from
// dst on. Transparent lanes leave their frame pixels exactly as they were,
// so where the row has room for eight a whole group is blended, cheaper than
// masked loads and stores.
template <bool full_alpha>
__attribute__((target("avx2"), always_inline)) inline void blend_tail_avx2(Pixel* dst, __m256i s, __m256i lanes,
                                                                           int room, __m256i draw_alpha) {
    if (room >= 8) {
        blend_eight_avx2<full_alpha>(dst, s, draw_alpha);
        return;
    }
    int* const d = reinterpret_cast<int*>(dst);
    const __m256i blended = blend_eight_avx2_values<full_alpha>(_mm256_maskload_epi32(d, lanes), s, draw_alpha);
    _mm256_maskstore_epi32(d, lanes, blended);
}
#endif

#if defined(OMBRAST_AVX512_LOOPS)

#define OMBRAST_AVX512_TARGET target("avx512f,avx512bw,avx512vl")

inline bool has_avx512() {
    static const bool yes = widest_loops_allowed() == VectorLoops::avx512 && __builtin_cpu_supports("avx512f") != 0 &&
                            __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0;
    return yes;
}

__attribute__((OMBRAST_AVX512_TARGET, always_inline)) inline __m512i div255_avx512(__m512i x) {
    return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

// As blend_wide_avx2, a the alpha already drawn at the draw's alpha.
__attribute__((OMBRAST_AVX512_TARGET, always_inline)) inline __m512i blend_wide_avx512(__m512i s16, __m512i d16, __m512i a) {
    const __m512i ia = _mm512_sub_epi16(_mm512_set1_epi16(255), a);
    return div255_avx512(_mm512_add_epi16(_mm512_mullo_epi16(s16, a), _mm512_mullo_epi16(d16, ia)));
}

// The lanes of the first n of sixteen pixels (n <= 16).
__attribute__((OMBRAST_AVX512_TARGET, always_inline)) inline __mmask16 first_of_sixteen(int n) {
    return static_cast<__mmask16>((1u << n) - 1u);
}

// Sixteen source pixels s (those outside lanes transparent) blended into the
// frame at dst, only the pixels of lanes read and written. As in
// blend_eight_avx2, a group wholly transparent leaves the frame alone and one
// wholly opaque at full alpha is copied.
template <bool full_alpha>
__attribute__((OMBRAST_AVX512_TARGET, always_inline)) inline void blend_sixteen_avx512(Pixel* dst, __m512i s, __mmask16 lanes,
                                                                                       __m512i draw_alpha) {
    const __m512i alpha_mask = _mm512_set1_epi32(static_cast<int>(opaque_black));
    const __mmask16 shown = _mm512_test_epi32_mask(s, alpha_mask) & lanes;
    if (shown == 0) return;
    if (full_alpha && _mm512_cmpeq_epi32_mask(_mm512_and_si512(s, alpha_mask), alpha_mask) == lanes) {
        _mm512_mask_storeu_epi32(dst, lanes, s);  // opaque texels copy exactly
        return;
    }
    const __m512i d = _mm512_maskz_loadu_epi32(lanes, dst);
    // each channel widened in its own pixel's place, as in blend_eight_avx2_values
    const __m512i low_bytes = _mm512_set1_epi16(0x00ff);
    __m512i a = _mm512_shuffle_epi8(s, _mm512_set4_epi64(alpha_of_pixels23, alpha_of_pixels01, alpha_of_pixels23, alpha_of_pixels01));
    if constexpr (!full_alpha) a = div255_avx512(_mm512_mullo_epi16(a, draw_alpha));
    const __m512i blue_red = blend_wide_avx512(_mm512_and_si512(s, low_bytes), _mm512_and_si512(d, low_bytes), a);
    const __m512i green_alpha = blend_wide_avx512(_mm512_srli_epi16(s, 8), _mm512_srli_epi16(d, 8), a);
    _mm512_mask_storeu_epi32(dst, lanes, _mm512_or_si512(_mm512_or_si512(blue_red, _mm512_slli_epi16(green_alpha, 8)), alpha_mask));
}

// A row of n source pixels blended at dst, sixteen at a time, the last one to
// fifteen masked.
template <bool full_alpha>
__attribute__((OMBRAST_AVX512_TARGET)) inline void blend_row_avx512(Pixel* dst, const Pixel* src, int n, unsigned alpha) {
    const __m512i draw_alpha = _mm512_set1_epi16(static_cast<short>(alpha));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        blend_sixteen_avx512<full_alpha>(dst + i, _mm512_loadu_si512(src + i), 0xffff, draw_alpha);
    }
    if (i < n) {
        const __mmask16 lanes = first_of_sixteen(n - i);
        blend_sixteen_avx512<full_alpha>(dst + i, _mm512_maskz_loadu_epi32(lanes, src + i), lanes, draw_alpha);
    }
    _mm256_zeroupper();  // the callers' SSE code would stall on dirty upper halves
}

#endif

}  // namespace ombrast::platform::loops
