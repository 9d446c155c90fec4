// The composing loops of rows, boxes, points, copies and scaled draws. Every
// draw is clipped to the target's rows first, so a band of the frame can be
// composed on its own with the same pixels.

#include "platform/drawing/compositor.hpp"

#include <array>

#include "platform/drawing/pixel_loops.hpp"

namespace ombrast::platform {

using namespace loops;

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
#if defined(OMBRAST_AVX512_LOOPS)
    if (has_avx512()) {
        if (alpha >= 255) {
            blend_row_avx512<true>(dst, src, n, 255);
        } else {
            blend_row_avx512<false>(dst, src, n, alpha);
        }
        return;
    }
#endif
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
#if defined(__wasm_simd128__)
    if (alpha >= 255) {
        wasm::blend_row<true>(dst, src, n, 255);
    } else {
        wasm::blend_row<false>(dst, src, n, alpha);
    }
#elif defined(__SSE2__)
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

#if defined(OMBRAST_AVX512_LOOPS)
// The span's rows filled a cache line's sixteen pixels a store (a cell of
// the frame's damage is one line wide), the last one to fifteen masked.
__attribute__((OMBRAST_AVX512_TARGET)) void fill_span_avx512(const Target& t, const Span& s, Pixel colour) {
    const __m512i c = _mm512_set1_epi32(static_cast<int>(colour));
    const int n = s.x1 - s.x0;
    const __mmask16 tail = first_of_sixteen(n % 16);
    for (int y = s.y0; y < s.y1; ++y) {
        Pixel* const dst = row_of(t, y) + s.x0;
        int i = 0;
        for (; i + 16 <= n; i += 16) _mm512_storeu_si512(dst + i, c);
        if (tail != 0) _mm512_mask_storeu_epi32(dst + i, tail, c);
    }
    _mm256_zeroupper();
}
#endif

#if defined(__wasm_simd128__)
// The span's rows filled four pixels a store, a cell of the frame's damage
// (sixteen pixels, one cache line) a step; a row's last one to three pixels
// are the last four stored again, over pixels just filled with the same
// colour. Through the SSE2 headers each row took twice the steps and its
// tail a pixel at a time.
void fill_span_wasm(const Target& t, const Span& s, Pixel colour) {
    const v128_t c = wasm_i32x4_splat(static_cast<std::int32_t>(colour));
    const int n = s.x1 - s.x0;
    Pixel* row = row_of(t, s.y0) + s.x0;
    const std::ptrdiff_t pitch = pitch_of(t);
    for (int y = s.y0; y < s.y1; ++y, row += pitch) {
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            wasm_v128_store(row + i, c);
            wasm_v128_store(row + i + 4, c);
            wasm_v128_store(row + i + 8, c);
            wasm_v128_store(row + i + 12, c);
        }
        for (; i + 4 <= n; i += 4) wasm_v128_store(row + i, c);
        if (i == n) continue;
        if (n >= 4) {
            wasm_v128_store(row + n - 4, c);
        } else {
            for (; i < n; ++i) row[i] = colour;
        }
    }
}
#endif

}  // namespace

void fill_rect(const Target& target, Rect r, Pixel colour) {
    const Target t = target;  // a copy, which the vector stores cannot alias
    const Span s = clip(t, r.x, r.y, r.w, r.h);
    if (empty(s)) return;
#if defined(OMBRAST_AVX512_LOOPS)
    if (has_avx512()) {
        fill_span_avx512(t, s, colour);
        return;
    }
#endif
#if defined(__wasm_simd128__)
    fill_span_wasm(t, s, colour);
    return;
#endif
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

}  // namespace ombrast::platform
