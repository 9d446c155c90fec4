#include "platform/drawing/frame_scaler.hpp"

#include <algorithm>
#include <cstring>

#include "platform/drawing/frame.hpp"
#include "platform/drawing/pixel_loops.hpp"

namespace ombrast::platform {

using namespace loops;

namespace {

// Each channel (a * (1 - w) + b * w), w in 128ths, rounded; w = 0 gives a exactly.
Pixel mix(Pixel a, Pixel b, unsigned w) {
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned ca = (a >> shift) & 0xff;
        const unsigned cb = (b >> shift) & 0xff;
        out |= static_cast<Pixel>(((ca * (scale_weight_one - w) + cb * w + scale_weight_one / 2) >> 7) << shift);
    }
    return out;
}

void across_plain(const Pixel* src, const std::int32_t* index, const std::int32_t* weight, int from, int n, Pixel* out) {
    for (int i = 0; i < n; ++i) {
        const int x = index[i];
        out[i] = mix(src[x], src[std::min(x + 1, from - 1)], static_cast<unsigned>(weight[i]));
    }
}

void down_plain(const Pixel* a, const Pixel* b, unsigned w, int n, Pixel* out) {
    for (int i = 0; i < n; ++i) out[i] = mix(a[i], b[i], w);
}

#if defined(OMBRAST_AVX2_LOOPS)
// Channels widened to 16 bits, mixed by a weight in each lane: at most
// 255 * 128 + 64, so no lane overflows.
__attribute__((target("avx2"), always_inline)) inline __m256i mix_wide(__m256i a16, __m256i b16, __m256i w) {
    const __m256i one = _mm256_set1_epi16(scale_weight_one);
    const __m256i half = _mm256_set1_epi16(scale_weight_one / 2);
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a16, _mm256_sub_epi16(one, w)), _mm256_mullo_epi16(b16, w));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, half), 7);
}

// Eight pixels a and b mixed by eight weights (one per 32-bit lane), the
// same integers as mix. Unpacking works within each 128-bit half, and so
// does the weights' unpacking, so every pixel meets its own weight.
__attribute__((target("avx2"), always_inline)) inline __m256i mix_eight(__m256i a, __m256i b, __m256i w32) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w16 = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));  // the weight in both halves
    const __m256i lo = mix_wide(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi32(w16, w16));
    const __m256i hi = mix_wide(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi32(w16, w16));
    return _mm256_packus_epi16(lo, hi);
}

__attribute__((target("avx2"))) void across_avx2(const Pixel* src, const std::int32_t* index, const std::int32_t* weight,
                                                 int from, int n, Pixel* out) {
    const auto* base = reinterpret_cast<const int*>(src);
    const __m256i last = _mm256_set1_epi32(from - 1);
    const __m256i step = _mm256_set1_epi32(1);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i));
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + i));
        const __m256i a = _mm256_i32gather_epi32(base, x, 4);
        const __m256i b = _mm256_i32gather_epi32(base, _mm256_min_epi32(_mm256_add_epi32(x, step), last), 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), mix_eight(a, b, w));
    }
    across_plain(src, index + i, weight + i, from, n - i, out + i);
}

// Growing, eight output pixels read at most eight source pixels from their
// group's first: one load of them (and one of the pixels after each) and a
// permutation instead of two gathers. first: per group, its first source
// pixel; offsets: per output pixel, its source pixel less the group's first.
__attribute__((target("avx2"))) void across_grown_avx2(const Pixel* src, const std::int32_t* first,
                                                       const std::int32_t* offsets, const std::int32_t* index,
                                                       const std::int32_t* weight, int from, int n, Pixel* out) {
    int i = 0;
    for (int g = 0; i + 8 <= n && first[g] + 9 <= from; i += 8, ++g) {
        const __m256i rel = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + i));
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + i));
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + first[g]));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + first[g] + 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            mix_eight(_mm256_permutevar8x32_epi32(here, rel), _mm256_permutevar8x32_epi32(next, rel), w));
    }
    across_avx2(src, index + i, weight + i, from, n - i, out + i);
}

__attribute__((target("avx2"))) void down_avx2(const Pixel* a, const Pixel* b, unsigned w, int n, Pixel* out) {
    const __m256i weights = _mm256_set1_epi32(static_cast<int>(w));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), mix_eight(pa, pb, weights));
    }
    down_plain(a + i, b + i, w, n - i, out + i);
}
#endif

}  // namespace

void FrameScaler::across_row(const Pixel* src, Pixel* out, int x0, int x1) const {
    const int n = x1 - x0;
    const std::int32_t* index = column_index_.data() + x0;
    const std::int32_t* weight = column_weight_.data() + x0;
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        if (grown_) {
            across_grown_avx2(src, group_first_.data() + x0 / 8, column_offset_.data() + x0, index, weight,
                              screen_width, n, out);
        } else {
            across_avx2(src, index, weight, screen_width, n, out);
        }
        return;
    }
#endif
    across_plain(src, index, weight, screen_width, n, out);
}

namespace {

void down_row(const Pixel* a, const Pixel* b, unsigned w, int n, Pixel* out) {
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        down_avx2(a, b, w, n, out);
        return;
    }
#endif
    down_plain(a, b, w, n, out);
}

}  // namespace

// Output pixel i covers source [i * from / to, (i + 1) * from / to); what
// reaches past source pixel index's right edge is the next pixel's weight.
// Counted in units of 1 / to source pixels, so the arithmetic is exact.
std::vector<ScaleTap> scale_taps(int from, int to) {
    std::vector<ScaleTap> taps(static_cast<std::size_t>(std::max(to, 0)));
    if (from <= 0) return taps;
    for (int i = 0; i < to; ++i) {
        const long long start = static_cast<long long>(i) * from;
        const long long end = start + from;
        const long long index = std::min<long long>(start / to, from - 1);
        const long long edge = (index + 1) * to;
        long long weight = 0;
        if (end > edge && index + 1 < from) {
            weight = ((end - edge) * scale_weight_one + from / 2) / from;
            weight = std::clamp<long long>(weight, 0, scale_weight_one);
        }
        taps[static_cast<std::size_t>(i)] = {static_cast<std::int32_t>(index), static_cast<std::int32_t>(weight)};
    }
    return taps;
}

namespace {

// For each of `from` source pixels, the output pixels whose taps read it:
// [reach_from, reach_to). Both run up with the source pixel, as the taps do,
// so the output pixels reading a run of source pixels are one range too.
void reach_of_taps(const std::vector<ScaleTap>& taps, int from, std::vector<std::int32_t>& reach_from,
                   std::vector<std::int32_t>& reach_to) {
    const auto n = static_cast<std::int32_t>(taps.size());
    reach_from.assign(static_cast<std::size_t>(from), n);
    reach_to.assign(static_cast<std::size_t>(from), 0);
    for (std::int32_t i = 0; i < n; ++i) {
        const ScaleTap t = taps[static_cast<std::size_t>(i)];
        const int last = t.weight > 0 ? std::min(t.index + 1, from - 1) : t.index;
        for (int x = t.index; x <= last; ++x) {
            reach_from[static_cast<std::size_t>(x)] = std::min(reach_from[static_cast<std::size_t>(x)], i);
            reach_to[static_cast<std::size_t>(x)] = std::max(reach_to[static_cast<std::size_t>(x)], i + 1);
        }
    }
    for (int x = from - 2; x >= 0; --x) {  // untaken: starts where the next one starts
        auto& f = reach_from[static_cast<std::size_t>(x)];
        f = std::min(f, reach_from[static_cast<std::size_t>(x) + 1]);
    }
    for (int x = 1; x < from; ++x) {  // and ends where the one before ends
        auto& t = reach_to[static_cast<std::size_t>(x)];
        t = std::max(t, reach_to[static_cast<std::size_t>(x) - 1]);
    }
}

}  // namespace

void FrameScaler::resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    const std::vector<ScaleTap> columns = scale_taps(screen_width, width);
    column_index_.resize(columns.size());
    column_weight_.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        column_index_[i] = columns[i].index;
        column_weight_[i] = columns[i].weight;
    }
    // Groups of eight columns, each within eight source pixels of its first.
    group_first_.assign(columns.size() / 8 + 1, 0);
    column_offset_.assign(columns.size(), 0);
    grown_ = true;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::int32_t first = column_index_[i / 8 * 8];
        group_first_[i / 8] = first;
        column_offset_[i] = column_index_[i] - first;
        if (column_offset_[i] > 7) grown_ = false;
    }
    same_size_ = width == screen_width && height == screen_height;
    rows_ = scale_taps(screen_height, height);
    reach_of_taps(columns, screen_width, column_from_, column_to_);
    reach_of_taps(rows_, screen_height, row_from_, row_to_);
    for (std::vector<Pixel>& row : scaled_rows_) row.assign(static_cast<std::size_t>(width), 0);
}

const Pixel* FrameScaler::across(const Pixel* source, int pitch, int y, int slot, int x0, int x1) {
    std::vector<Pixel>& row = scaled_rows_[slot];
    if (scaled_row_of_[slot] != y) {
        across_row(source + static_cast<std::ptrdiff_t>(y) * pitch, row.data() + x0, x0, x1);
        scaled_row_of_[slot] = y;
    }
    return row.data() + x0;
}

void FrameScaler::scale(const Pixel* source, int pitch, Pixel* dst, int dst_pitch) {
    scale_block(source, pitch, dst, dst_pitch, 0, width_, 0, height_);
}

Rect FrameScaler::reach(const Rect& part) const {
    const int sx0 = std::clamp(part.x, 0, screen_width);
    const int sy0 = std::clamp(part.y, 0, screen_height);
    const int sx1 = std::clamp(part.x + std::max(part.w, 0), sx0, screen_width);
    const int sy1 = std::clamp(part.y + std::max(part.h, 0), sy0, screen_height);
    if (sx0 == sx1 || sy0 == sy1 || width_ == 0) return {};
    // Whole groups of eight columns, as the grown loop reads them.
    const int x0 = column_from_[static_cast<std::size_t>(sx0)] / 8 * 8;
    const int x1 = std::min((column_to_[static_cast<std::size_t>(sx1 - 1)] + 7) / 8 * 8, width_);
    const int y0 = row_from_[static_cast<std::size_t>(sy0)];
    const int y1 = row_to_[static_cast<std::size_t>(sy1 - 1)];
    if (x0 >= x1 || y0 >= y1) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect FrameScaler::scale_part(const Pixel* source, int pitch, Pixel* dst, int dst_pitch, const Rect& part) {
    return scale_part(source, pitch, dst, dst_pitch, part, 0, height_);
}

Rect FrameScaler::scale_part(const Pixel* source, int pitch, Pixel* dst, int dst_pitch, const Rect& part,
                             int first_row, int last_row) {
    Rect r = reach(part);
    const int y0 = std::max(r.y, first_row);
    const int y1 = std::min(r.y + r.h, last_row);
    if (r.w <= 0 || y0 >= y1) return {};
    scale_block(source, pitch, dst, dst_pitch, r.x, r.x + r.w, y0, y1);
    r.y = y0;
    r.h = y1 - y0;
    return r;
}

// Output rows run down the source rows in order, so each source row is
// scaled across once and kept while the rows below still need it; the two
// slots hold an even and an odd source row.
void FrameScaler::scale_block(const Pixel* source, int pitch, Pixel* dst, int dst_pitch, int x0, int x1, int y0, int y1) {
    scaled_row_of_[0] = scaled_row_of_[1] = -1;
    const int n = x1 - x0;
    const std::size_t row_bytes = static_cast<std::size_t>(n) * sizeof(Pixel);
    if (same_size_) {  // every tap is its own pixel
        for (int y = y0; y < y1; ++y) {
            std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * dst_pitch + x0,
                        source + static_cast<std::ptrdiff_t>(y) * pitch + x0, row_bytes);
        }
        return;
    }
    for (int y = y0; y < y1; ++y) {
        const ScaleTap tap = rows_[static_cast<std::size_t>(y)];
        Pixel* out = dst + static_cast<std::ptrdiff_t>(y) * dst_pitch + x0;
        const Pixel* upper = across(source, pitch, tap.index, tap.index & 1, x0, x1);
        if (tap.weight == 0) {
            std::memcpy(out, upper, row_bytes);
        } else {
            const int next = std::min(tap.index + 1, screen_height - 1);
            down_row(upper, across(source, pitch, next, next & 1, x0, x1), static_cast<unsigned>(tap.weight), n, out);
        }
    }
}

}  // namespace ombrast::platform
