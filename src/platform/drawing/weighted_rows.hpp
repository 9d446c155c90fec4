#pragma once
// The loops that blend a weighted sprite's rows into the frame, one set per
// processor (plain, SSE2, AVX2, AVX-512), and the layout of a spark's disc
// they share. Only weighted_sprites.cpp includes it: its dispatch and its
// run loop inline these loops into functions of each processor's target.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/drawing/compositor.hpp"
#include "platform/drawing/pixel_loops.hpp"

namespace ombrast::platform::weighted_rows {

using namespace loops;


// The header of a weighted sprite: its shape, then unused lanes.
constexpr std::size_t header_lanes = 8;
enum WeightedShape : std::uint16_t { any_shape = 0, spark_disc = 1 };

// After the texels each row of the sprite keeps, in two lanes, the first
// column and the count of its texels that change the frame (alpha above 0),
// so that large sprites blend only those: an enemy's glow leaves a third of
// its box transparent, and the texels outside leave the frame as it is.
// rows: the table at the drawn part's first row, part_x: the part's first
// column; rows == nullptr blends every span whole.
struct ShownColumns {
    const std::uint16_t* rows = nullptr;
    int part_x = 0;
};

// The table of a sprite of width x height from the part's first row; none
// for sprites too wide for 16-bit columns, which make_weights leaves without.
inline ShownColumns shown_columns_of(const std::uint16_t* weights, int width, int height, const Rect& part) {
    if (width > 0xffff) return {};
    const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return {weights + header_lanes + texels * 4 + 2 * static_cast<std::size_t>(part.y), part.x};
}

// The frame columns lo..hi - 1 of row py of span s that the draw (its
// part's top-left at x, y) changes; false when there are none.
[[gnu::always_inline]] inline bool shown_in_row(const ShownColumns& c, const Span& s, int x, int y, int py, int& lo, int& hi) {
    lo = s.x0;
    hi = s.x1;
    if (c.rows == nullptr) return true;
    const std::uint16_t* const r = c.rows + 2 * static_cast<std::ptrdiff_t>(py - y);
    const int first = x + static_cast<int>(r[0]) - c.part_x;
    lo = std::max(lo, first);
    hi = std::min(hi, first + static_cast<int>(r[1]));
    return lo < hi;
}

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
static_assert(disc_within_its_box(), "the disc loops draw only the disc's box");

inline bool inside_disc(int x, int y) {
    const auto r = static_cast<std::size_t>(y);
    return x >= disc_first[r] && x < disc_first[r] + disc_count[r];
}

#if defined(__wasm_simd128__)
// The browser's build keeps a spark's weights once more, split for its loop
// (wasm::split_weighted_four): the disc's box in groups of four texels, two
// a row, split_lanes lanes a group, right after the rows' table.
constexpr std::size_t split_lanes = 32;
constexpr std::size_t split_offset = disc_size * disc_size * 4 + 2 * disc_size;  // lanes on from the texels' weights
#endif

// div255 of x - 128: the weights carry div255's 128 already.
inline unsigned div255_biased(unsigned x) { return (x + (x >> 8)) >> 8; }

inline void blend_weighted_row_plain(Pixel* dst, const std::uint16_t* w, int n) {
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

inline void blend_weighted_row_sse2(Pixel* dst, const std::uint16_t* w, int n) {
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
                                                         const Span& s, int x, int y, ShownColumns shown = {}) {
    const Target t = target;  // a copy, which the frame's stores cannot alias
    if constexpr (fixed_width > 0) width = fixed_width;
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                                            6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i by_257 = _mm256_set1_epi16(257);
    for (int py = s.y0; py < s.y1; ++py) {
        int lo = s.x0, hi = s.x1;
        if (fixed_width == 0 && !shown_in_row(shown, s, x, y, py, lo, hi)) continue;
        const int n = fixed_width > 0 ? fixed_width : hi - lo;
        const std::uint16_t* w = weights + (static_cast<std::size_t>(py - y) * width + (lo - x)) * 4;
        Pixel* dst = row_of(t, py) + lo;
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

__attribute__((OMBRAST_AVX512_TARGET)) inline void blend_disc_avx512(const Target& t, const std::uint16_t* lanes, int x, int y) {
    disc_avx512(t, lanes, x, y, std::make_index_sequence<disc_side>{});
    _mm256_zeroupper();
}

// Any weighted draw's span s (x, y: where the sprite's part begins), eight
// pixels a register, the last one to seven masked. Kept out of the run of
// weighted blends, which is flattened: inlined there, wave 300 composed no
// faster (0.77 ms against 0.70 at best of twenty).
__attribute__((OMBRAST_AVX512_TARGET, noinline)) inline void blend_weighted_avx512(const Target& target, const std::uint16_t* weights,
                                                                  int width, const Span& s, int x, int y, ShownColumns shown) {
    const Target t = target;  // a copy, which the frame's stores cannot alias
    for (int py = s.y0; py < s.y1; ++py) {
        int lo = s.x0, hi = s.x1;
        if (!shown_in_row(shown, s, x, y, py, lo, hi)) continue;
        const int n = hi - lo;
        const std::uint16_t* w = weights + (static_cast<std::size_t>(py - y) * width + (lo - x)) * 4;
        Pixel* dst = row_of(t, py) + lo;
        int i = 0;
        for (; i + 8 <= n; i += 8) weighted_eight_avx512(dst + i, w + i * 4, 0xff);
        if (i < n) weighted_eight_avx512(dst + i, w + i * 4, static_cast<__mmask8>((1u << (n - i)) - 1u));
    }
    _mm256_zeroupper();
}
#endif


}  // namespace ombrast::platform::weighted_rows
