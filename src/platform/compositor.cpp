// The composing loops. Every draw is clipped to the target's rows first, so a
// band of the frame can be composed on its own with the same pixels.

#include "platform/compositor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Eight pixels at a time where the processor has AVX2, chosen at run time;
// the same integer steps as the SSE2 and plain loops, so the same pixels.
#define OMBRAST_AVX2_LOOPS 1
#endif

namespace ombrast::platform {
namespace {

// Source rows gathered for scaled and turned draws: never wider than the frame.
constexpr int max_row = 4096;

// round(x / 255) for 0 <= x <= 255 * 255, exactly.
inline unsigned div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

struct Span {
    int x0, x1, y0, y1;  // half open
};

// The part of the rectangle inside the target; empty when x0 >= x1 or y0 >= y1.
Span clip(const Target& t, long long x, long long y, long long w, long long h) {
    Span s;
    s.x0 = static_cast<int>(std::max<long long>(x, 0));
    s.y0 = static_cast<int>(std::max<long long>(y, t.first_row));
    s.x1 = static_cast<int>(std::min<long long>(x + w, t.width));
    s.y1 = static_cast<int>(std::min<long long>(y + h, t.last_row));
    return s;
}

bool empty(const Span& s) { return s.x0 >= s.x1 || s.y0 >= s.y1; }

Pixel* row_of(const Target& t, int y) { return t.pixels + static_cast<std::ptrdiff_t>(y) * t.width; }

// The part of the source image a draw may read: the asked part within the image.
bool valid_part(const Texels& src, const Rect& part) {
    return src.pixels != nullptr && part.w > 0 && part.h > 0 && part.x >= 0 && part.y >= 0 &&
           part.x + part.w <= src.width && part.y + part.h <= src.height;
}

const Pixel* texel_row(const Texels& src, int y) { return src.pixels + static_cast<std::ptrdiff_t>(y) * src.width; }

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

}  // namespace

// The frame's alpha stays 255 whatever is blended over it.
void blend_row_plain(Pixel* dst, const Pixel* src, int n, unsigned alpha) {
    for (int i = 0; i < n; ++i) {
        const Pixel s = src[i];
        const unsigned a = div255((s >> 24) * alpha);
        if (a == 0) continue;
        const Pixel d = dst[i];
        const unsigned ia = 255 - a;
        const unsigned r = div255(((s >> 16) & 0xff) * a + ((d >> 16) & 0xff) * ia);
        const unsigned g = div255(((s >> 8) & 0xff) * a + ((d >> 8) & 0xff) * ia);
        const unsigned b = div255((s & 0xff) * a + (d & 0xff) * ia);
        dst[i] = opaque_black | (r << 16) | (g << 8) | b;
    }
}

#if defined(__SSE2__)
template <bool full_alpha>
void blend_row_sse2(Pixel* dst, const Pixel* src, int n, unsigned alpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i draw_alpha = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(opaque_black));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i s_alpha = _mm_and_si128(s, alpha_mask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s_alpha, zero)) == 0xffff) continue;
        if (full_alpha && _mm_movemask_epi8(_mm_cmpeq_epi32(s_alpha, alpha_mask)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);  // opaque texels copy exactly
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = blend_wide<full_alpha>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), draw_alpha);
        const __m128i hi = blend_wide<full_alpha>(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), draw_alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), alpha_mask));
    }
    if (i + 2 <= n) {
        const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = blend_wide<full_alpha>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), draw_alpha);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, zero), alpha_mask));
        i += 2;
    }
    if (i < n) blend_row_plain(dst + i, src + i, n - i, alpha);
}
#endif

#if defined(OMBRAST_AVX2_LOOPS)
namespace {

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2") != 0;
    return yes;
}

__attribute__((target("avx2"))) inline __m256i div255_avx2(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

template <bool full_alpha>
__attribute__((target("avx2"))) inline __m256i blend_wide_avx2(__m256i s16, __m256i d16, __m256i draw_alpha) {
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xff), 0xff);
    if constexpr (!full_alpha) a = div255_avx2(_mm256_mullo_epi16(a, draw_alpha));
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return div255_avx2(_mm256_add_epi16(_mm256_mullo_epi16(s16, a), _mm256_mullo_epi16(d16, ia)));
}

// Eight source pixels s over the frame pixels d. Unpacking and packing work
// within each 128-bit half, so pixels keep their places.
template <bool full_alpha>
__attribute__((target("avx2"), always_inline)) inline __m256i blend_eight_avx2_values(__m256i d, __m256i s, __m256i draw_alpha) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = blend_wide_avx2<full_alpha>(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), draw_alpha);
    const __m256i hi = blend_wide_avx2<full_alpha>(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), draw_alpha);
    return _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(static_cast<int>(opaque_black)));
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

template <bool full_alpha>
__attribute__((target("avx2"))) void blend_row_avx2(Pixel* dst, const Pixel* src, int n, unsigned alpha) {
    const __m256i draw_alpha = _mm256_set1_epi16(static_cast<short>(alpha));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        blend_eight_avx2<full_alpha>(dst + i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), draw_alpha);
    }
    // GCC leaves out the vzeroupper on this tail call, and legacy SSE code
    // entered with dirty upper halves stalls for hundreds of cycles on some
    // processors (a 10-pixel spark row took 120 ns instead of 10).
    _mm256_zeroupper();
    if (i < n) blend_row_sse2<full_alpha>(dst + i, src + i, n - i, alpha);
}

}  // namespace
#endif

void blend_row(Pixel* dst, const Pixel* src, int n, unsigned alpha) {
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        if (alpha >= 255) {
            blend_row_avx2<true>(dst, src, n, 255);
        } else {
            blend_row_avx2<false>(dst, src, n, alpha);
        }
        return;
    }
#endif
#if defined(__SSE2__)
    if (alpha >= 255) {
        blend_row_sse2<true>(dst, src, n, 255);
    } else {
        blend_row_sse2<false>(dst, src, n, alpha);
    }
#else
    blend_row_plain(dst, src, n, alpha);
#endif
}

namespace {

// The header of a weighted sprite: its shape, then unused lanes.
constexpr std::size_t header_lanes = 8;
enum WeightedShape : std::uint16_t { any_shape = 0, spark_disc = 1 };

// A spark is a disc in a 10 x 10 box: per row the first column and the count
// of the texels that may change the frame.
constexpr int disc_size = 10;
constexpr std::array<int, disc_size> disc_first{3, 2, 1, 0, 0, 0, 0, 1, 2, 3};
constexpr std::array<int, disc_size> disc_count{4, 6, 8, 10, 10, 10, 10, 8, 6, 4};

bool inside_disc(int x, int y) {
    const auto r = static_cast<std::size_t>(y);
    return x >= disc_first[r] && x < disc_first[r] + disc_count[r];
}

}  // namespace

void make_weights(const Texels& src, unsigned alpha, std::vector<std::uint16_t>& out) {
    const std::size_t n = static_cast<std::size_t>(src.width) * static_cast<std::size_t>(src.height);
    out.assign(header_lanes + n * 4, 0);
    bool disc = src.width == disc_size && src.height == disc_size;
    std::uint16_t* w = out.data() + header_lanes;
    for (std::size_t i = 0; i < n; ++i, w += 4) {
        const Pixel s = src.pixels[i];
        const unsigned a = div255((s >> 24) * std::min(alpha, 255u));
        w[0] = static_cast<std::uint16_t>((s & 0xff) * a + 128);
        w[1] = static_cast<std::uint16_t>(((s >> 8) & 0xff) * a + 128);
        w[2] = static_cast<std::uint16_t>(((s >> 16) & 0xff) * a + 128);
        w[3] = static_cast<std::uint16_t>(255 - a);
        const auto column = static_cast<int>(i % static_cast<std::size_t>(src.width));
        const auto row = static_cast<int>(i / static_cast<std::size_t>(src.width));
        if (disc && a > 0 && !inside_disc(column, row)) disc = false;
    }
    out[0] = disc ? spark_disc : any_shape;
}

namespace {

// div255 of x - 128: the weights carry div255's 128 already.
inline unsigned div255_biased(unsigned x) { return (x + (x >> 8)) >> 8; }

void blend_weighted_row_plain(Pixel* dst, const std::uint16_t* w, int n) {
    for (int i = 0; i < n; ++i, w += 4) {
        const Pixel d = dst[i];
        const unsigned ia = w[3];
        const unsigned b = div255_biased(w[0] + (d & 0xff) * ia);
        const unsigned g = div255_biased(w[1] + ((d >> 8) & 0xff) * ia);
        const unsigned r = div255_biased(w[2] + ((d >> 16) & 0xff) * ia);
        dst[i] = opaque_black | (r << 16) | (g << 8) | b;
    }
}

#if defined(__SSE2__)
// Four and two pixels blended from their weights. The alpha lane comes out as
// garbage and is overwritten with 255. Always inlined, so that in the AVX2
// loops they are VEX code too.
[[gnu::always_inline]] inline __m128i weighted_pair(__m128i weights, __m128i d16) {
    const __m128i ia = _mm_shufflehi_epi16(_mm_shufflelo_epi16(weights, 0xff), 0xff);
    return _mm_mulhi_epu16(_mm_add_epi16(weights, _mm_mullo_epi16(d16, ia)), _mm_set1_epi16(257));
}

[[gnu::always_inline]] inline void weighted_four(Pixel* dst, const std::uint16_t* w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i lo = weighted_pair(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = weighted_pair(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8)), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(opaque_black))));
}

[[gnu::always_inline]] inline void weighted_two(Pixel* dst, const std::uint16_t* w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst));
    const __m128i lo = weighted_pair(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), _mm_unpacklo_epi8(d, zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst),
                     _mm_or_si128(_mm_packus_epi16(lo, zero), _mm_set1_epi32(static_cast<int>(opaque_black))));
}

// Four, two, then one pixel at a time.
[[gnu::always_inline]] inline void weighted_row(Pixel* dst, const std::uint16_t* w, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4, w += 16) weighted_four(dst + i, w);
    if (i + 2 <= n) {
        weighted_two(dst + i, w);
        i += 2;
        w += 8;
    }
    if (i < n) blend_weighted_row_plain(dst + i, w, n - i);
}
#endif

void blend_weighted_row_sse2(Pixel* dst, const std::uint16_t* w, int n) {
#if defined(__SSE2__)
    weighted_row(dst, w, n);
#else
    blend_weighted_row_plain(dst, w, n);
#endif
}

#if defined(OMBRAST_AVX2_LOOPS)
// The whole sprite in one function, so that the constants stay in registers
// and the rows' tails (a spark is 8 + 2 pixels wide) stay in VEX code. Four
// pixels widen into each register in their order, and a byte shuffle spreads
// each pixel's 255 - a over its lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i weighted_four_avx2(const Pixel* dst, const std::uint16_t* w,
                                                                                  __m256i spread, __m256i by_257) {
    const __m256i d16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst)));
    const __m256i wts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
    return _mm256_mulhi_epu16(_mm256_add_epi16(wts, _mm256_mullo_epi16(d16, _mm256_shuffle_epi8(wts, spread))), by_257);
}

// fixed_width > 0: rows of exactly that many pixels (width and the cut
// span both), which the compiler then lays out without a loop or a branch.
template <int fixed_width>
__attribute__((target("avx2"))) void blend_weighted_avx2(const Target& t, const std::uint16_t* weights, int width,
                                                         const Span& s, int x, int y) {
    if constexpr (fixed_width > 0) width = fixed_width;
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                                            6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i by_257 = _mm256_set1_epi16(257);
    const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(opaque_black));
    const int n = fixed_width > 0 ? fixed_width : s.x1 - s.x0;
    for (int py = s.y0; py < s.y1; ++py) {
        const std::uint16_t* w = weights + (static_cast<std::size_t>(py - y) * width + (s.x0 - x)) * 4;
        Pixel* dst = row_of(t, py) + s.x0;
        int i = 0;
        for (; i + 8 <= n; i += 8, w += 32) {
            const __m256i lo = weighted_four_avx2(dst + i, w, spread, by_257);
            const __m256i hi = weighted_four_avx2(dst + i + 4, w + 16, spread, by_257);
            // packing works within the halves: pixels 0, 1, 4, 5 | 2, 3, 6, 7
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xd8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(packed, alpha_mask));
        }
        weighted_row(dst + i, w, n - i);  // at most seven
    }
}

// count pixels from their weights, laid out at compile time: eights, a four, a two.
template <int count>
__attribute__((target("avx2"), always_inline)) inline void weighted_run_avx2(Pixel* dst, const std::uint16_t* w,
                                                                              __m256i spread, __m256i by_257) {
    const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(opaque_black));
    if constexpr (count >= 8) {
        const __m256i lo = weighted_four_avx2(dst, w, spread, by_257);
        const __m256i hi = weighted_four_avx2(dst + 4, w + 16, spread, by_257);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xd8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_or_si256(packed, alpha_mask));
        weighted_run_avx2<count - 8>(dst + 8, w + 32, spread, by_257);
    } else if constexpr (count >= 4) {
        const __m256i four = weighted_four_avx2(dst, w, spread, by_257);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(four, four), 0xd8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(_mm256_or_si256(packed, alpha_mask)));
        weighted_run_avx2<count - 4>(dst + 4, w + 16, spread, by_257);
    } else if constexpr (count >= 2) {
        weighted_two(dst, w);
        weighted_run_avx2<count - 2>(dst + 2, w + 8, spread, by_257);
    } else if constexpr (count == 1) {
        blend_weighted_row_plain(dst, w, 1);
    }
}

// A whole spark inside the target: only its disc, every row laid out at
// compile time, so there is no loop and no branch at all.
template <std::size_t... rows>
__attribute__((target("avx2"))) void blend_disc_avx2(const Target& t, const std::uint16_t* lanes, int x, int y,
                                                     std::index_sequence<rows...>) {
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                                            6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i by_257 = _mm256_set1_epi16(257);
    Pixel* const top = row_of(t, y) + x;
    (weighted_run_avx2<disc_count[rows]>(top + static_cast<std::ptrdiff_t>(rows) * t.width + disc_first[rows],
                                         lanes + (rows * disc_size + disc_first[rows]) * 4, spread, by_257),
     ...);
}
#endif

}  // namespace

// Sparks, nine in ten of all draws, are this wide.
constexpr int spark_width = 10;

void blend_weighted(const Target& t, const std::uint16_t* weights, int width, int height, int x, int y) {
    if (weights == nullptr || width <= 0 || height <= 0) return;
    const Span s = clip(t, x, y, width, height);
    if (empty(s)) return;
    const std::uint16_t* const lanes = weights + header_lanes;
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        const bool whole = s.x0 == x && s.y0 == y && s.x1 - s.x0 == width && s.y1 - s.y0 == height;
        if (whole && weights[0] == spark_disc) {
            blend_disc_avx2(t, lanes, x, y, std::make_index_sequence<disc_size>{});
        } else if (width == spark_width && s.x1 - s.x0 == spark_width) {
            blend_weighted_avx2<spark_width>(t, lanes, width, s, x, y);
        } else {
            blend_weighted_avx2<0>(t, lanes, width, s, x, y);
        }
        return;
    }
#endif
    for (int py = s.y0; py < s.y1; ++py) {
        const std::uint16_t* from = lanes + (static_cast<std::size_t>(py - y) * width + (s.x0 - x)) * 4;
        blend_weighted_row_sse2(row_of(t, py) + s.x0, from, s.x1 - s.x0);
    }
}

namespace {

// std::fill stores one pixel at a time unless the compiler vectorises, which
// it does not at -O2: three times slower on a cleared frame.
void fill_row(Pixel* dst, int n, Pixel colour) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), c);
    }
    if (i + 4 <= n) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), c);
        i += 4;
    }
#endif
    for (; i < n; ++i) dst[i] = colour;
}

}  // namespace

void fill_rect(const Target& t, Rect r, Pixel colour) {
    const Span s = clip(t, r.x, r.y, r.w, r.h);
    if (empty(s)) return;
    for (int y = s.y0; y < s.y1; ++y) fill_row(row_of(t, y) + s.x0, s.x1 - s.x0, colour);
}

void plot_points(const Target& t, const Point* points, int count, Pixel colour) {
    for (int i = 0; i < count; ++i) {
        const Point p = points[i];
        if (p.x >= 0 && p.x < t.width && p.y >= t.first_row && p.y < t.last_row) row_of(t, p.y)[p.x] = colour;
    }
}

void copy_opaque(const Target& t, const Texels& src, Rect part, int x, int y) {
    if (!valid_part(src, part)) return;
    const Span s = clip(t, x, y, part.w, part.h);
    if (empty(s)) return;
    for (int py = s.y0; py < s.y1; ++py) {
        const Pixel* from = texel_row(src, part.y + py - y) + part.x + (s.x0 - x);
        Pixel* to = row_of(t, py) + s.x0;
        for (int px = 0; px < s.x1 - s.x0; ++px) to[px] = from[px] | opaque_black;
    }
}

// Nearest sample as SDL's scaling blitters take it: steps of w / dw in 16.16
// fixed point, starting half a step in.
void blend_scaled(const Target& t, const Texels& src, Rect part, Rect dst, int alpha) {
    if (!valid_part(src, part) || dst.w <= 0 || dst.h <= 0 || alpha <= 0) return;
    const unsigned a = static_cast<unsigned>(std::min(alpha, 255));
    const Span s = clip(t, dst.x, dst.y, dst.w, dst.h);
    if (empty(s)) return;
    if (part.w == dst.w && part.h == dst.h) {
        for (int py = s.y0; py < s.y1; ++py) {
            const Pixel* from = texel_row(src, part.y + py - dst.y) + part.x + (s.x0 - dst.x);
            blend_row(row_of(t, py) + s.x0, from, s.x1 - s.x0, a);
        }
        return;
    }
    const std::uint64_t inc_x = (static_cast<std::uint64_t>(part.w) << 16) / static_cast<std::uint64_t>(dst.w);
    const std::uint64_t inc_y = (static_cast<std::uint64_t>(part.h) << 16) / static_cast<std::uint64_t>(dst.h);
    std::array<Pixel, max_row> gathered;
    const int n = std::min(s.x1 - s.x0, max_row);
    for (int py = s.y0; py < s.y1; ++py) {
        const std::uint64_t sy = (inc_y / 2 + inc_y * static_cast<std::uint64_t>(py - dst.y)) >> 16;
        const Pixel* from = texel_row(src, part.y + static_cast<int>(std::min<std::uint64_t>(sy, part.h - 1))) + part.x;
        std::uint64_t pos = inc_x / 2 + inc_x * static_cast<std::uint64_t>(s.x0 - dst.x);
        for (int i = 0; i < n; ++i, pos += inc_x) gathered[static_cast<std::size_t>(i)] = from[std::min<std::uint64_t>(pos >> 16, part.w - 1)];
        blend_row(row_of(t, py) + s.x0, gathered.data(), n, a);
    }
}

namespace {

// Sine and cosine of whole degrees in 16.16 fixed point.
struct TurnTable {
    std::array<std::int32_t, 360> sin{}, cos{};
    TurnTable() {
        for (int d = 0; d < 360; ++d) {
            const double r = d * (3.14159265358979323846 / 180.0);
            sin[static_cast<std::size_t>(d)] = static_cast<std::int32_t>(std::lround(std::sin(r) * 65536.0));
            cos[static_cast<std::size_t>(d)] = static_cast<std::int32_t>(std::lround(std::cos(r) * 65536.0));
        }
    }
};

const TurnTable& turn_table() {
    static const TurnTable table;
    return table;
}

std::int64_t floor_div(std::int64_t n, std::int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }  // d > 0
std::int64_t ceil_div(std::int64_t n, std::int64_t d) { return -floor_div(-n, d); }

// The steps i in [lo, hi) of a row where 0 <= p0 + i * step < limit, within [0, n).
void inside_steps(std::int64_t p0, std::int64_t step, std::int64_t limit, int n, int& lo, int& hi) {
    std::int64_t first = 0;
    std::int64_t end = n;
    if (step > 0) {
        first = ceil_div(-p0, step);
        end = ceil_div(limit - p0, step);
    } else if (step < 0) {
        first = floor_div(p0 - limit, -step) + 1;
        end = floor_div(p0, -step) + 1;
    } else if (p0 < 0 || p0 >= limit) {
        end = 0;
    }
    lo = static_cast<int>(std::clamp<std::int64_t>(std::max<std::int64_t>(first, lo), 0, n));
    hi = static_cast<int>(std::clamp<std::int64_t>(std::min<std::int64_t>(end, hi), 0, n));
}

}  // namespace

namespace {

struct Box {
    std::int64_t x0, y0, x1, y1;  // half open
};

// The whole pixels that the rectangle dst turned by (cos, sin) in 16.16 about
// its centre reaches.
Box turned_box(const Rect& dst, std::int64_t c, std::int64_t sn) {
    const std::int64_t ext_x2 = std::abs(dst.w * c) + std::abs(dst.h * sn);  // twice the half width, 16.16
    const std::int64_t ext_y2 = std::abs(dst.w * sn) + std::abs(dst.h * c);
    const std::int64_t cx2 = 2LL * dst.x + dst.w;  // doubled centre
    const std::int64_t cy2 = 2LL * dst.y + dst.h;
    return {floor_div((cx2 << 16) - ext_x2, 2LL << 16), floor_div((cy2 << 16) - ext_y2, 2LL << 16),
            -floor_div(-((cx2 << 16) + ext_x2), 2LL << 16), -floor_div(-((cy2 << 16) + ext_y2), 2LL << 16)};
}

// A frame pixel (X, Y) shows the texel under its centre turned back about the
// centre (cx, cy) of dst: u = dX cos + dY sin, v = -dX sin + dY cos, in dst
// units from dst's top-left, then scaled to the part. Coordinates are doubled
// so that every pixel centre and the centre of an odd size are whole, and the
// texel position is kept in 32.32 fixed point.
struct TurnedWalk {
    Span s;                 // the turned box cut to the target
    const Pixel* base;      // the part's top-left texel
    int pitch;              // the source's width
    std::int64_t cx2, cy2;  // dst's doubled centre
    std::int64_t c, sn;     // cos and sin, 16.16
    std::int64_t kx, ky;    // texels per doubled dst unit, 32.32
    std::int64_t half_w, half_h;
    std::int64_t step_u, step_v;  // per frame pixel to the right, texel units in 32.32
    std::int64_t u_limit, v_limit;

    // Row py's samples inside the part: n of them from frame column s.x0 +
    // lo on, the first at u, v. False when there are none.
    bool row(int py, int& lo, int& n, std::int64_t& u, std::int64_t& v) const {
        using Wide = __int128;  // a huge part drawn tiny must not overflow
        const std::int64_t dx2 = 2LL * s.x0 + 1 - cx2;
        const std::int64_t dy2 = 2LL * py + 1 - cy2;
        // Half a pixel back, as SDL's rotation samples: the texel whose corner is nearest.
        const std::int64_t u2 = dx2 * c + dy2 * sn + half_w - (1 << 16);  // doubled, 16.16, from the left edge
        const std::int64_t v2 = -dx2 * sn + dy2 * c + half_h - (1 << 16);
        const auto u0 = static_cast<std::int64_t>((Wide{u2} * kx) >> 16);  // texel units, 32.32
        const auto v0 = static_cast<std::int64_t>((Wide{v2} * ky) >> 16);
        lo = 0;
        int hi = s.x1 - s.x0;
        inside_steps(u0, step_u, u_limit, hi, lo, hi);
        inside_steps(v0, step_v, v_limit, hi, lo, hi);
        n = hi - lo;
        u = u0 + lo * step_u;
        v = v0 + lo * step_v;
        return n > 0;
    }
};

// The walk of dst turned by turn degrees (1..359) over the target; false
// when it misses the target.
bool turned_walk(const Target& t, const Texels& src, Rect part, Rect dst, int turn, TurnedWalk& w) {
    using Wide = __int128;
    w.c = turn_table().cos[static_cast<std::size_t>(turn)];
    w.sn = turn_table().sin[static_cast<std::size_t>(turn)];
    const Box box = turned_box(dst, w.c, w.sn);
    w.s = clip(t, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    if (empty(w.s)) return false;
    w.base = texel_row(src, part.y) + part.x;
    w.pitch = src.width;
    w.cx2 = 2LL * dst.x + dst.w;
    w.cy2 = 2LL * dst.y + dst.h;
    // Texel x per doubled dst unit: part.w / (2 dst.w), in 32.32 with the 16.16 trig.
    w.kx = (static_cast<std::int64_t>(part.w) << 32) / (2LL * dst.w);
    w.ky = (static_cast<std::int64_t>(part.h) << 32) / (2LL * dst.h);
    w.half_w = static_cast<std::int64_t>(dst.w) << 16;  // doubled half size, 16.16
    w.half_h = static_cast<std::int64_t>(dst.h) << 16;
    w.step_u = static_cast<std::int64_t>((Wide{2 * w.c} * w.kx) >> 16);
    w.step_v = static_cast<std::int64_t>((Wide{-2 * w.sn} * w.ky) >> 16);
    w.u_limit = static_cast<std::int64_t>(part.w) << 32;
    w.v_limit = static_cast<std::int64_t>(part.h) << 32;
    return true;
}

#if defined(OMBRAST_AVX2_LOOPS)
// The whole parts of eight 32.32 positions held as pixels 0, 1, 4, 5 in a and
// 2, 3, 6, 7 in b: their high halves, which one shuffle puts in pixel order.
__attribute__((target("avx2"), always_inline)) inline __m256i whole_parts(__m256i a, __m256i b) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

// Steps first, first + 1, first + 4 and first + 5 along a row.
__attribute__((target("avx2"), always_inline)) inline __m256i lane_offsets(std::int64_t step, int first) {
    return _mm256_setr_epi64x(first * step, (first + 1) * step, (first + 4) * step, (first + 5) * step);
}

// Eight samples fetched by one gather and blended at once, row after row.
template <bool full_alpha>
__attribute__((target("avx2"))) void turned_rows_avx2(const Target& t, const TurnedWalk& w, unsigned alpha) {
    const __m256i draw_alpha = _mm256_set1_epi16(static_cast<short>(alpha));
    const __m256i pitch = _mm256_set1_epi32(w.pitch);
    const __m256i u_step = _mm256_set1_epi64x(8 * w.step_u);
    const __m256i v_step = _mm256_set1_epi64x(8 * w.step_v);
    const __m256i ua_offsets = lane_offsets(w.step_u, 0);
    const __m256i ub_offsets = lane_offsets(w.step_u, 2);
    const __m256i va_offsets = lane_offsets(w.step_v, 0);
    const __m256i vb_offsets = lane_offsets(w.step_v, 2);
    const auto* const base = reinterpret_cast<const int*>(w.base);
    for (int py = w.s.y0; py < w.s.y1; ++py) {
        int lo = 0;
        int n = 0;
        std::int64_t u = 0;
        std::int64_t v = 0;
        if (!w.row(py, lo, n, u, v)) continue;
        Pixel* const dst = row_of(t, py) + w.s.x0 + lo;
        const int room = t.width - (w.s.x0 + lo);  // pixels to the end of the frame's row
        __m256i ua = _mm256_add_epi64(_mm256_set1_epi64x(u), ua_offsets);
        __m256i ub = _mm256_add_epi64(_mm256_set1_epi64x(u), ub_offsets);
        __m256i va = _mm256_add_epi64(_mm256_set1_epi64x(v), va_offsets);
        __m256i vb = _mm256_add_epi64(_mm256_set1_epi64x(v), vb_offsets);
        const auto gather_next = [&]() __attribute__((target("avx2"))) {
            const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(whole_parts(va, vb), pitch), whole_parts(ua, ub));
            ua = _mm256_add_epi64(ua, u_step);
            ub = _mm256_add_epi64(ub, u_step);
            va = _mm256_add_epi64(va, v_step);
            vb = _mm256_add_epi64(vb, v_step);
            return _mm256_i32gather_epi32(base, at, 4);
        };
        int i = 0;
        if (n >= 8) {
            // The next eight are fetched before these are blended: a gather
            // takes longer than the blend, and the blend's branches on what
            // was fetched would otherwise hold the next fetch back.
            __m256i s = gather_next();
            for (; i + 16 <= n; i += 8) {
                const __m256i following = gather_next();
                blend_eight_avx2<full_alpha>(dst + i, s, draw_alpha);
                s = following;
            }
            blend_eight_avx2<full_alpha>(dst + i, s, draw_alpha);
            i += 8;
        }
        if (i < n) {
            // The last one to seven: lanes past the row's end fetch no texel.
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(whole_parts(va, vb), pitch), whole_parts(ua, ub));
            const __m256i s = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, at, mask, 4);
            if (i + 8 <= room) {
                // Transparent lanes leave their frame pixels exactly as they
                // were, and these are still this row's: a whole group is
                // cheaper than masked loads and stores.
                blend_eight_avx2<full_alpha>(dst + i, s, draw_alpha);
            } else {
                int* const d = reinterpret_cast<int*>(dst + i);
                _mm256_maskstore_epi32(d, mask, blend_eight_avx2_values<full_alpha>(_mm256_maskload_epi32(d, mask), s, draw_alpha));
            }
        }
    }
}
#endif

// The samples of each row gathered one by one, then blended by the row loop.
void turned_rows(const Target& t, const TurnedWalk& w, unsigned alpha, bool vector) {
    std::array<Pixel, max_row> gathered;
    for (int py = w.s.y0; py < w.s.y1; ++py) {
        int lo = 0;
        int n = 0;
        std::int64_t u = 0;
        std::int64_t v = 0;
        if (!w.row(py, lo, n, u, v)) continue;
        n = std::min(n, max_row);
        for (int i = 0; i < n; ++i, u += w.step_u, v += w.step_v) {
            gathered[static_cast<std::size_t>(i)] = w.base[(v >> 32) * w.pitch + (u >> 32)];
        }
        Pixel* const dst = row_of(t, py) + w.s.x0 + lo;
        if (vector) {
            blend_row(dst, gathered.data(), n, alpha);
        } else {
            blend_row_plain(dst, gathered.data(), n, alpha);
        }
    }
}

void turned_quad(const Target& t, const Texels& src, Rect part, Rect dst, int degrees, int alpha, bool vector) {
    if (!valid_part(src, part) || dst.w <= 0 || dst.h <= 0 || alpha <= 0) return;
    const int turn = ((degrees % 360) + 360) % 360;
    if (turn == 0) {
        blend_scaled(t, src, part, dst, alpha);
        return;
    }
    TurnedWalk walk{};
    if (!turned_walk(t, src, part, dst, turn, walk)) return;
    const unsigned a = static_cast<unsigned>(std::min(alpha, 255));
#if defined(OMBRAST_AVX2_LOOPS)
    if (vector && has_avx2()) {
        if (a >= 255) {
            turned_rows_avx2<true>(t, walk, 255);
        } else {
            turned_rows_avx2<false>(t, walk, a);
        }
        return;
    }
#endif
    turned_rows(t, walk, a, vector);
}

}  // namespace

void blend_turned(const Target& t, const Texels& src, Rect part, Rect dst, int degrees, int alpha) {
    turned_quad(t, src, part, dst, degrees, alpha, true);
}

void turned_reach(Rect dst, int degrees, long long& x0, long long& y0, long long& x1, long long& y1) {
    const int turn = ((degrees % 360) + 360) % 360;
    const Box box = turned_box(dst, turn_table().cos[static_cast<std::size_t>(turn)], turn_table().sin[static_cast<std::size_t>(turn)]);
    x0 = box.x0;
    y0 = box.y0;
    x1 = box.x1;
    y1 = box.y1;
}

void blend_turned_plain(const Target& t, const Texels& src, Rect part, Rect dst, int degrees, int alpha) {
    turned_quad(t, src, part, dst, degrees, alpha, false);
}

}  // namespace ombrast::platform
