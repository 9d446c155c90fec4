// Small sprites blended from their weights: sparks, shots and enemies, nine
// in ten of all draws.

#include "platform/drawing/compositor.hpp"

#include <array>
#include <utility>

#include "platform/drawing/draw_list.hpp"
#include "platform/drawing/pixel_loops.hpp"

namespace ombrast::platform {

using namespace loops;

namespace {

// The header of a weighted sprite: its shape, then unused lanes.
constexpr std::size_t header_lanes = 8;
enum WeightedShape : std::uint16_t { any_shape = 0, spark_disc = 1 };

// A spark is a disc in a 10 x 10 box with its outermost ring empty: per row
// the first column and the count of the texels that may change the frame.
constexpr int disc_size = 10;
constexpr std::array<int, disc_size> disc_first{0, 2, 1, 1, 1, 1, 1, 1, 2, 0};
constexpr std::array<int, disc_size> disc_count{0, 6, 8, 8, 8, 8, 8, 8, 6, 0};
// The box within it that holds the disc: its first row and column, and its side.
constexpr int disc_inset = 1;
constexpr int disc_side = 8;

constexpr bool disc_within_its_box() {
    for (int r = 0; r < disc_size; ++r) {
        const auto i = static_cast<std::size_t>(r);
        if (disc_count[i] == 0) continue;
        const bool row_inside = r >= disc_inset && r < disc_inset + disc_side;
        if (!row_inside || disc_first[i] < disc_inset || disc_first[i] + disc_count[i] > disc_inset + disc_side) return false;
    }
    return true;
}
static_assert(disc_within_its_box(), "the look-ahead asks only for the disc's box");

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

// Eight pixels from their weights, stored.
__attribute__((target("avx2"), always_inline)) inline void weighted_eight_avx2(Pixel* dst, const std::uint16_t* w, __m256i spread,
                                                                                __m256i by_257) {
    const __m256i lo = weighted_four_avx2(dst, w, spread, by_257);
    const __m256i hi = weighted_four_avx2(dst + 4, w + 16, spread, by_257);
    // packing works within the halves: pixels 0, 1, 4, 5 | 2, 3, 6, 7
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xd8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_or_si256(packed, _mm256_set1_epi32(static_cast<int>(opaque_black))));
}

// fixed_width > 0: rows of exactly that many pixels (width and the cut
// span both), which the compiler then lays out without a loop or a branch.
template <int fixed_width>
__attribute__((target("avx2"))) void blend_weighted_avx2(const Target& target, const std::uint16_t* weights, int width,
                                                         const Span& s, int x, int y) {
    const Target t = target;  // a copy, which the frame's stores cannot alias
    if constexpr (fixed_width > 0) width = fixed_width;
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                                            6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i by_257 = _mm256_set1_epi16(257);
    const int n = fixed_width > 0 ? fixed_width : s.x1 - s.x0;
    for (int py = s.y0; py < s.y1; ++py) {
        if (fixed_width == 0 && py + rows_ahead < s.y1) prefetch_pixels(row_of(t, py + rows_ahead) + s.x0, n);
        const std::uint16_t* w = weights + (static_cast<std::size_t>(py - y) * width + (s.x0 - x)) * 4;
        Pixel* dst = row_of(t, py) + s.x0;
        int i = 0;
        for (; i + 8 <= n; i += 8, w += 32) weighted_eight_avx2(dst + i, w, spread, by_257);
        weighted_row(dst + i, w, n - i);  // at most seven
    }
}

// count pixels from their weights, laid out at compile time: eights, a four, a two.
template <int count>
__attribute__((target("avx2"), always_inline)) inline void weighted_run_avx2(Pixel* dst, const std::uint16_t* w,
                                                                              __m256i spread, __m256i by_257) {
    if constexpr (count >= 8) {
        weighted_eight_avx2(dst, w, spread, by_257);
        weighted_run_avx2<count - 8>(dst + 8, w + 32, spread, by_257);
    } else if constexpr (count >= 4) {
        const __m256i four = weighted_four_avx2(dst, w, spread, by_257);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(four, four), 0xd8);
        const __m256i opaque = _mm256_or_si256(packed, _mm256_set1_epi32(static_cast<int>(opaque_black)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(opaque));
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
    // A copy: the frame's pixels may alias an int, so the target's pitch
    // would otherwise be read again after every row's store.
    const std::ptrdiff_t pitch = pitch_of(t);
    (weighted_run_avx2<disc_count[rows]>(top + static_cast<std::ptrdiff_t>(rows) * pitch + disc_first[rows],
                                         lanes + (rows * disc_size + disc_first[rows]) * 4, spread, by_257),
     ...);
}
#endif

#if defined(OMBRAST_AVX512_LOOPS)
// Eight pixels from their weights in one register, as the AVX2 loops do
// four: only the pixels of lanes are read and written.
// (No intrinsics that start from an undefined register: flattened into
// weighted_commands_avx512, GCC 12 warns of them as unset.)
__attribute__((OMBRAST_AVX512_TARGET, always_inline)) inline void weighted_eight_avx512(Pixel* dst, const std::uint16_t* w,
                                                                                        __mmask8 lanes) {
    // bytes 6, 7 (lo) and 14, 15 (hi) of every 128-bit lane, each pixel's 255 - a
    const __m512i spread = _mm512_set4_epi64(0x0f0e0f0e0f0e0f0e, 0x0706070607060706, 0x0f0e0f0e0f0e0f0e, 0x0706070607060706);
    const __m512i d16 = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi32(lanes, dst));
    const __m512i wts = _mm512_maskz_loadu_epi64(lanes, w);
    const __m512i out = _mm512_mulhi_epu16(_mm512_add_epi16(wts, _mm512_mullo_epi16(d16, _mm512_shuffle_epi8(wts, spread))),
                                           _mm512_set1_epi16(257));
    // every lane holds at most 255 but the alpha lanes, which are overwritten
    const __m256i bytes = _mm512_maskz_cvtepi16_epi8(~__mmask32{0}, out);
    _mm256_mask_storeu_epi32(dst, lanes, _mm256_or_si256(bytes, _mm256_set1_epi32(static_cast<int>(opaque_black))));
}

// The lanes of disc row r within the disc's box (its column disc_inset is lane 0).
constexpr __mmask8 disc_lanes(std::size_t r) {
    return static_cast<__mmask8>(((1u << disc_count[r]) - 1u) << (disc_first[r] - disc_inset));
}

// A whole spark inside the target: the disc's box, a row of eight a register.
template <std::size_t... rows>
__attribute__((OMBRAST_AVX512_TARGET, always_inline)) inline void disc_avx512(const Target& t, const std::uint16_t* lanes,
                                                                              int x, int y, std::index_sequence<rows...>) {
    Pixel* const corner = row_of(t, y + disc_inset) + x + disc_inset;
    const std::ptrdiff_t pitch = pitch_of(t);  // a copy, not read again after every store
    const std::uint16_t* const first = lanes + (disc_inset * disc_size + disc_inset) * 4;
    (weighted_eight_avx512(corner + static_cast<std::ptrdiff_t>(rows) * pitch, first + rows * disc_size * 4,
                           disc_lanes(rows + disc_inset)),
     ...);
}

__attribute__((OMBRAST_AVX512_TARGET)) void blend_disc_avx512(const Target& t, const std::uint16_t* lanes, int x, int y) {
    disc_avx512(t, lanes, x, y, std::make_index_sequence<disc_side>{});
    _mm256_zeroupper();
}

// Any weighted draw's span s (x, y: where the sprite's part begins), eight
// pixels a register, the last one to seven masked. Kept out of the run of
// weighted blends, which is flattened: inlined there, wave 300 composed no
// faster (0.77 ms against 0.70 at best of twenty).
__attribute__((OMBRAST_AVX512_TARGET, noinline)) void blend_weighted_avx512(const Target& target, const std::uint16_t* weights,
                                                                  int width, const Span& s, int x, int y) {
    const Target t = target;  // a copy, which the frame's stores cannot alias
    const int n = s.x1 - s.x0;
    for (int py = s.y0; py < s.y1; ++py) {
        if (py + rows_ahead < s.y1) prefetch_pixels(row_of(t, py + rows_ahead) + s.x0, n);
        const std::uint16_t* w = weights + (static_cast<std::size_t>(py - y) * width + (s.x0 - x)) * 4;
        Pixel* dst = row_of(t, py) + s.x0;
        int i = 0;
        for (; i + 8 <= n; i += 8) weighted_eight_avx512(dst + i, w + i * 4, 0xff);
        if (i < n) weighted_eight_avx512(dst + i, w + i * 4, static_cast<__mmask8>((1u << (n - i)) - 1u));
    }
    _mm256_zeroupper();
}
#endif

}  // namespace

// Sparks, nine in ten of all draws, are this wide.
[[maybe_unused]] constexpr int spark_width = 10;  // unused where there is no AVX2 (the browser)

namespace {

#if defined(OMBRAST_AVX512_LOOPS)
// The same on an AVX-512 processor.
[[gnu::always_inline]] inline void blend_one_avx512(const Target& t, const std::uint16_t* lanes, bool disc, int stride,
                                                    int w, int h, int x, int y) {
    const Span s = clip(t, x, y, w, h);
    if (empty(s)) return;
    const bool whole = s.x0 == x && s.y0 == y && s.x1 - s.x0 == w && s.y1 - s.y0 == h;
    if (whole && disc) {
        blend_disc_avx512(t, lanes, x, y);
    } else {
        blend_weighted_avx512(t, lanes, stride, s, x, y);
    }
}
#endif

#if defined(OMBRAST_AVX2_LOOPS)
// One draw of w x h pixels of the sprite (stride pixels a row, lanes at the
// first drawn pixel) on an AVX2 processor: its disc laid out at compile time
// when it is a whole spark, rows of ten for a spark cut at the side, any rows
// else. Inlined into its callers, which then call the loops directly.
[[gnu::always_inline]] inline void blend_one_avx2(const Target& t, const std::uint16_t* lanes, bool disc, int stride,
                                                  int w, int h, int x, int y) {
    const Span s = clip(t, x, y, w, h);
    if (empty(s)) return;
    const bool whole = s.x0 == x && s.y0 == y && s.x1 - s.x0 == w && s.y1 - s.y0 == h;
    if (whole && disc) {
        blend_disc_avx2(t, lanes, x, y, std::make_index_sequence<disc_size>{});
    } else if (stride == spark_width && s.x1 - s.x0 == spark_width) {
        blend_weighted_avx2<spark_width>(t, lanes, stride, s, x, y);
    } else {
        blend_weighted_avx2<0>(t, lanes, stride, s, x, y);
    }
}
#endif

#if defined(__wasm_simd128__)
// A whole spark inside the target: only its disc, every row laid out at
// compile time.
template <std::size_t... rows>
[[gnu::always_inline]] inline void blend_disc_wasm(const Target& t, const std::uint16_t* lanes, int x, int y, std::index_sequence<rows...>) {
    Pixel* const top = row_of(t, y) + x;
    const std::ptrdiff_t pitch = pitch_of(t);
    (wasm::weighted_run<disc_count[rows]>(top + static_cast<std::ptrdiff_t>(rows) * pitch + disc_first[rows],
                                          lanes + (rows * disc_size + disc_first[rows]) * 4),
     ...);
}

// One draw of w x h pixels of the sprite (stride pixels a row, lanes at the
// first drawn pixel) in the browser's build: its disc when it is a whole
// spark, any rows else.
[[gnu::always_inline]] inline void blend_one_wasm(const Target& target, const std::uint16_t* lanes, bool disc,
                                                  int stride, int w, int h, int x, int y) {
    const Target t = target;  // a copy, which the frame's stores cannot alias
    const Span s = clip(t, x, y, w, h);
    if (empty(s)) return;
    if (disc && s.x0 == x && s.y0 == y && s.x1 - s.x0 == w && s.y1 - s.y0 == h) {
        blend_disc_wasm(t, lanes, x, y, std::make_index_sequence<disc_size>{});
        return;
    }
    const int n = s.x1 - s.x0;
    for (int py = s.y0; py < s.y1; ++py) {
        const std::uint16_t* from = lanes + (static_cast<std::size_t>(py - y) * stride + (s.x0 - x)) * 4;
        wasm::weighted_row(row_of(t, py) + s.x0, from, n);
    }
}
#endif

// A run of sparks comes in no spatial order, each one's rows far from the
// last one's, so blend_weighted_at asks memory for every cache line of the
// rows of the draw this many ahead of the one it blends. In a busy minute the
// game's frame with ten rings a frame took 9 % less and wave 300 3-5 % (half
// that with each row's first line alone); in a quiet one nothing changed.
// One ahead is as good, four too many. Only draws wholly in the target and
// no taller than a shot are asked for.
constexpr std::size_t draws_ahead = 2;
constexpr int prefetched_height = 16;

// The part of a draw's box the sprite may change: a spark's disc, or all of it.
Rect changed_part(bool disc, int w, int h) {
    return disc ? Rect{disc_inset, disc_inset, disc_side, disc_side} : Rect{0, 0, w, h};
}

void prefetch_draw(const Target& t, Point at, const Rect& part) {
    if (part.h > prefetched_height) return;
    prefetch_box(t, static_cast<long long>(at.x) + part.x, static_cast<long long>(at.y) + part.y, part.w, part.h);
}

// The rows of the SSE2 (or plain) loops; a spark's whole box.
struct RowLoops {
    static void span(const Target& t, const std::uint16_t* lanes, int stride, const Span& s, int x, int y) {
        for (int py = s.y0; py < s.y1; ++py) {
            const std::uint16_t* from = lanes + (static_cast<std::size_t>(py - y) * stride + (s.x0 - x)) * 4;
            blend_weighted_row_sse2(row_of(t, py) + s.x0, from, s.x1 - s.x0);
        }
    }
    static void disc(const Target& t, const std::uint16_t* lanes, int x, int y) {
        span(t, lanes, disc_size, Span{x, x + disc_size, y, y + disc_size}, x, y);
    }
};

void blend_one_rows(const Target& t, const std::uint16_t* lanes, int stride, int w, int h, int x, int y) {
    const Span s = clip(t, x, y, w, h);
    if (!empty(s)) RowLoops::span(t, lanes, stride, s, x, y);
}

}  // namespace

void blend_weighted(const Target& t, const std::uint16_t* weights, int width, int height, int x, int y) {
    if (weights == nullptr || width <= 0 || height <= 0) return;
    const std::uint16_t* const lanes = weights + header_lanes;
#if defined(OMBRAST_AVX512_LOOPS)
    if (has_avx512()) {
        blend_one_avx512(t, lanes, weights[0] == spark_disc, width, width, height, x, y);
        return;
    }
#endif
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        blend_one_avx2(t, lanes, weights[0] == spark_disc, width, width, height, x, y);
        return;
    }
#endif
#if defined(__wasm_simd128__)
    blend_one_wasm(t, lanes, weights[0] == spark_disc, width, width, height, x, y);
    return;
#endif
    blend_one_rows(t, lanes, width, width, height, x, y);
}

void blend_weighted_part(const Target& t, const std::uint16_t* weights, int width, int height, Rect part, int x, int y) {
    if (weights == nullptr || !part_within(part, width, height)) return;
    if (part.w == width && part.h == height) {
        blend_weighted(t, weights, width, height, x, y);
        return;
    }
    const std::uint16_t* const lanes =
        weights + header_lanes + (static_cast<std::size_t>(part.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(part.x)) * 4;
#if defined(OMBRAST_AVX512_LOOPS)
    if (has_avx512()) {
        blend_one_avx512(t, lanes, false, width, part.w, part.h, x, y);
        return;
    }
#endif
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        blend_one_avx2(t, lanes, false, width, part.w, part.h, x, y);
        return;
    }
#endif
#if defined(__wasm_simd128__)
    blend_one_wasm(t, lanes, false, width, part.w, part.h, x, y);
    return;
#endif
    blend_one_rows(t, lanes, width, part.w, part.h, x, y);
}

void blend_weighted_at(const Target& t, const std::uint16_t* weights, int width, int height, const Point* at,
                       std::size_t count) {
    if (weights == nullptr || width <= 0 || height <= 0) return;
    const std::uint16_t* const lanes = weights + header_lanes;
    const bool disc = weights[0] == spark_disc;
    const Rect changed = changed_part(disc, width, height);
#if defined(OMBRAST_AVX512_LOOPS)
    if (has_avx512()) {
        for (std::size_t i = 0; i < count; ++i) {
            if (i + draws_ahead < count) prefetch_draw(t, at[i + draws_ahead], changed);
            blend_one_avx512(t, lanes, disc, width, width, height, at[i].x, at[i].y);
        }
        return;
    }
#endif
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        for (std::size_t i = 0; i < count; ++i) {
            if (i + draws_ahead < count) prefetch_draw(t, at[i + draws_ahead], changed);
            blend_one_avx2(t, lanes, disc, width, width, height, at[i].x, at[i].y);
        }
        return;
    }
#endif
#if defined(__wasm_simd128__)
    for (std::size_t i = 0; i < count; ++i) blend_one_wasm(t, lanes, disc, width, width, height, at[i].x, at[i].y);
    return;
#endif
    for (std::size_t i = 0; i < count; ++i) {
        if (i + draws_ahead < count) prefetch_draw(t, at[i + draws_ahead], changed);
        blend_one_rows(t, lanes, width, width, height, at[i].x, at[i].y);
    }
}

namespace {

// Whether the command is a blend from weights (one of a run for blend_weighted_commands).
[[gnu::always_inline]] inline bool weighted_blend(const DrawCommand& c) {
    return c.kind == DrawCommand::Kind::blend && c.weights != nullptr;
}

// The run of weighted blends from c on, up to n: nine in ten of a busy
// frame's draws, for which going through run_command, blend_weighted_part
// and the vector dispatch each time cost a third of the drawing. Written once
// for every processor's loops; Loops supplies
//   Loops::disc(t, lanes, x, y): a whole spark inside the target, and
//   Loops::span(t, lanes, stride, s, x, y): the span s of any draw (x, y:
//   where its part begins, lanes at the part's first texel).
// Each instance is flattened into a function of its processor's target, so
// that its loops are inlined there: GCC inlines a target's functions only
// into functions of that target, never into a template of none. Each draw
// asks for the frame lines of the one commands_ahead on, whose first line a
// spark otherwise waits for.
template <class Loops>
inline std::size_t compose_weighted_run(const Target& target, const DrawCommand* c, std::size_t n) {
    const Target t = target;  // a copy, which the frame's stores cannot alias
    constexpr std::size_t commands_ahead = 2;
    std::size_t i = 0;
    for (; i < n && weighted_blend(c[i]); ++i) {
        if (i + commands_ahead < n && weighted_blend(c[i + commands_ahead])) {
            const DrawCommand& next = c[i + commands_ahead];
            const bool whole = next.part.w == next.src.width && next.part.h == next.src.height;
            prefetch_draw(t, {next.dst.x, next.dst.y}, changed_part(whole && next.weights[0] == spark_disc, next.part.w, next.part.h));
        }
        const DrawCommand& d = c[i];
        const Rect part = d.part;
        const int width = d.src.width;
        if (!part_within(part, width, d.src.height)) continue;
        const Span s = clip(t, d.dst.x, d.dst.y, part.w, part.h);
        if (empty(s)) continue;
        const std::uint16_t* const lanes =
            d.weights + header_lanes + (static_cast<std::size_t>(part.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(part.x)) * 4;
        const bool whole = part.w == width && part.h == d.src.height && s.x0 == d.dst.x && s.y0 == d.dst.y &&
                           s.x1 - s.x0 == part.w && s.y1 - s.y0 == part.h;
        if (whole && d.weights[0] == spark_disc) {
            Loops::disc(t, lanes, d.dst.x, d.dst.y);
        } else {
            Loops::span(t, lanes, width, s, d.dst.x, d.dst.y);
        }
    }
    return i;
}

#if defined(OMBRAST_AVX512_LOOPS)
struct Avx512Loops {
    __attribute__((OMBRAST_AVX512_TARGET)) static void disc(const Target& t, const std::uint16_t* lanes, int x, int y) {
        disc_avx512(t, lanes, x, y, std::make_index_sequence<disc_side>{});
    }
    __attribute__((OMBRAST_AVX512_TARGET)) static void span(const Target& t, const std::uint16_t* lanes, int stride,
                                                            const Span& s, int x, int y) {
        blend_weighted_avx512(t, lanes, stride, s, x, y);
    }
};

__attribute__((OMBRAST_AVX512_TARGET, flatten)) std::size_t weighted_commands_avx512(const Target& t, const DrawCommand* c,
                                                                                     std::size_t n) {
    const std::size_t run = compose_weighted_run<Avx512Loops>(t, c, n);
    _mm256_zeroupper();
    return run;
}
#endif

#if defined(OMBRAST_AVX2_LOOPS)
struct Avx2Loops {
    __attribute__((target("avx2"))) static void disc(const Target& t, const std::uint16_t* lanes, int x, int y) {
        blend_disc_avx2(t, lanes, x, y, std::make_index_sequence<disc_size>{});
    }
    // rows of ten, laid out at compile time, for a spark cut at the side
    __attribute__((target("avx2"))) static void span(const Target& t, const std::uint16_t* lanes, int stride, const Span& s,
                                                     int x, int y) {
        if (stride == spark_width && s.x1 - s.x0 == spark_width) {
            blend_weighted_avx2<spark_width>(t, lanes, stride, s, x, y);
        } else {
            blend_weighted_avx2<0>(t, lanes, stride, s, x, y);
        }
    }
};

__attribute__((target("avx2"), flatten)) std::size_t weighted_commands_avx2(const Target& t, const DrawCommand* c,
                                                                             std::size_t n) {
    return compose_weighted_run<Avx2Loops>(t, c, n);
}
#endif

#if defined(__SSE2__) && !defined(__wasm__)
[[gnu::flatten]] std::size_t weighted_commands_rows(const Target& t, const DrawCommand* c, std::size_t n) {
    return compose_weighted_run<RowLoops>(t, c, n);
}
#endif

}  // namespace

std::size_t blend_weighted_commands(const Target& t, const DrawCommand* commands, std::size_t count) {
#if defined(OMBRAST_AVX512_LOOPS)
    if (has_avx512()) return weighted_commands_avx512(t, commands, count);
#endif
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) return weighted_commands_avx2(t, commands, count);
#endif
#if defined(__SSE2__) && !defined(__wasm__)
    return weighted_commands_rows(t, commands, count);
#else
    // Elsewhere (the browser, whose SSE2 is made of wasm's own vectors) each
    // draw goes through blend_weighted_part, which picks that build's loops.
    std::size_t i = 0;
    for (; i < count && weighted_blend(commands[i]); ++i) {
        const DrawCommand& c = commands[i];
        blend_weighted_part(t, c.weights, c.src.width, c.src.height, c.part, c.dst.x, c.dst.y);
    }
    return i;
#endif
}

}  // namespace ombrast::platform
