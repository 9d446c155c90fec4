// Turned draws: every covered frame pixel samples the texel under its centre
// turned back, the nearest one, as SDL's rotation does.

#include "platform/drawing/compositor.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/base/portable_math.hpp"
#include "platform/drawing/pixel_loops.hpp"

namespace ombrast::platform {

using namespace loops;

namespace {

// Sine and cosine of whole degrees in 16.16 fixed point.
struct TurnTable {
    std::array<std::int32_t, 360> sin{}, cos{};
    TurnTable() {
        for (int d = 0; d < 360; ++d) {
            const double r = d * (3.14159265358979323846 / 180.0);
            sin[static_cast<std::size_t>(d)] = static_cast<std::int32_t>(std::lround(math::sin(r) * 65536.0));
            cos[static_cast<std::size_t>(d)] = static_cast<std::int32_t>(std::lround(math::cos(r) * 65536.0));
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

// Whole degrees clockwise, 0..359.
int whole_turn(int degrees) { return ((degrees % 360) + 360) % 360; }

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

// n samples of a row from frame column s.x0 + lo on, the first at u, v
// (texel units in 32.32 fixed point).
struct RowSamples {
    int lo = 0;
    int n = 0;
    std::int64_t u = 0;
    std::int64_t v = 0;
};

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

    // Row py's samples inside the part (n <= 0: none).
    RowSamples row(int py) const {
        using Wide = __int128;  // a huge part drawn tiny must not overflow
        const std::int64_t dx2 = 2LL * s.x0 + 1 - cx2;
        const std::int64_t dy2 = 2LL * py + 1 - cy2;
        // Half a pixel back, as SDL's rotation samples: the texel whose corner is nearest.
        const std::int64_t u2 = dx2 * c + dy2 * sn + half_w - (1 << 16);  // doubled, 16.16, from the left edge
        const std::int64_t v2 = -dx2 * sn + dy2 * c + half_h - (1 << 16);
        const auto u0 = static_cast<std::int64_t>((Wide{u2} * kx) >> 16);  // texel units, 32.32
        const auto v0 = static_cast<std::int64_t>((Wide{v2} * ky) >> 16);
        int lo = 0;
        int hi = s.x1 - s.x0;
        inside_steps(u0, step_u, u_limit, hi, lo, hi);
        inside_steps(v0, step_v, v_limit, hi, lo, hi);
        return {lo, hi - lo, u0 + lo * step_u, v0 + lo * step_v};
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

// The samples of a row, eight at a time from their 32.32 positions.
struct EightSamples {
    __m256i pitch, u_step, v_step;
    __m256i ua_offsets, ub_offsets, va_offsets, vb_offsets;
    const int* base;
    __m256i ua, ub, va, vb;  // the positions of the next eight

    __attribute__((target("avx2"), always_inline)) explicit EightSamples(const TurnedWalk& w)
        : pitch(_mm256_set1_epi32(w.pitch)),
          u_step(_mm256_set1_epi64x(8 * w.step_u)),
          v_step(_mm256_set1_epi64x(8 * w.step_v)),
          ua_offsets(lane_offsets(w.step_u, 0)),
          ub_offsets(lane_offsets(w.step_u, 2)),
          va_offsets(lane_offsets(w.step_v, 0)),
          vb_offsets(lane_offsets(w.step_v, 2)),
          base(reinterpret_cast<const int*>(w.base)),
          ua(), ub(), va(), vb() {}

    __attribute__((target("avx2"), always_inline)) void start(const RowSamples& r) {
        ua = _mm256_add_epi64(_mm256_set1_epi64x(r.u), ua_offsets);
        ub = _mm256_add_epi64(_mm256_set1_epi64x(r.u), ub_offsets);
        va = _mm256_add_epi64(_mm256_set1_epi64x(r.v), va_offsets);
        vb = _mm256_add_epi64(_mm256_set1_epi64x(r.v), vb_offsets);
    }
    __attribute__((target("avx2"), always_inline)) __m256i at() const {
        return _mm256_add_epi32(_mm256_mullo_epi32(whole_parts(va, vb), pitch), whole_parts(ua, ub));
    }
    __attribute__((target("avx2"), always_inline)) __m256i next() {
        const __m256i where = at();
        ua = _mm256_add_epi64(ua, u_step);
        ub = _mm256_add_epi64(ub, u_step);
        va = _mm256_add_epi64(va, v_step);
        vb = _mm256_add_epi64(vb, v_step);
        return _mm256_i32gather_epi32(base, where, 4);
    }
    // The row's last one to seven: lanes past its end fetch no texel.
    __attribute__((target("avx2"), always_inline)) __m256i last(__m256i lanes) const {
        return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, at(), lanes, 4);
    }
};

// Eight samples fetched by one gather and blended at once, row after row.
template <bool full_alpha>
__attribute__((target("avx2"))) void turned_rows_avx2(const Target& target, const TurnedWalk& walk, unsigned alpha) {
    // Copies, which the frame's stores cannot alias: the frame's pixels may
    // alias the ints inside, which would otherwise be read again after every
    // store.
    const Target t = target;
    const TurnedWalk w = walk;
    const __m256i draw_alpha = _mm256_set1_epi16(static_cast<short>(alpha));
    EightSamples eight(w);
    for (int py = w.s.y0; py < w.s.y1; ++py) {
        const RowSamples r = w.row(py);
        if (r.n <= 0) continue;
        const int n = r.n;
        Pixel* const dst = row_of(t, py) + w.s.x0 + r.lo;
        const int room = t.width - (w.s.x0 + r.lo);  // pixels to the end of the frame's row
        eight.start(r);
        int i = 0;
        if (n >= 8) {
            // The next eight are fetched before these are blended: a gather
            // takes longer than the blend, and the blend's branches on what
            // was fetched would otherwise hold the next fetch back.
            __m256i s = eight.next();
            for (; i + 16 <= n; i += 8) {
                const __m256i following = eight.next();
                blend_eight_avx2<full_alpha>(dst + i, s, draw_alpha);
                s = following;
            }
            blend_eight_avx2<full_alpha>(dst + i, s, draw_alpha);
            i += 8;
        }
        if (i < n) {
            const __m256i lanes = first_lanes(n - i);
            blend_tail_avx2<full_alpha>(dst + i, eight.last(lanes), lanes, room - i, draw_alpha);
        }
    }
}

// A row's samples into out.
__attribute__((target("avx2"))) void gather_row_avx2(const TurnedWalk& w, const RowSamples& r, Pixel* out) {
    EightSamples eight(w);
    eight.start(r);
    int i = 0;
    for (; i + 8 <= r.n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), eight.next());
    if (i < r.n) {
        const __m256i lanes = first_lanes(r.n - i);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), lanes, eight.last(lanes));
    }
}
#endif

#if defined(OMBRAST_AVX512_LOOPS)
// A row's samples into out, sixteen a gather: the 32.32 positions of pixels
// 0..7 and 8..15 in two registers each, whose whole parts one permute puts
// in pixel order. first_shown and last_shown are the first and the last
// sample whose alpha is not 0 (first_shown > last_shown: none), found as
// they are gathered rather than in a pass over the row's transparent ends.
__attribute__((OMBRAST_AVX512_TARGET)) void gather_row_avx512(const TurnedWalk& w, const RowSamples& r, Pixel* out,
                                                              int& first_shown, int& last_shown) {
    const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    const std::int64_t su = w.step_u, sv = w.step_v;
    const __m512i u_lo = _mm512_add_epi64(_mm512_set1_epi64(r.u), _mm512_setr_epi64(0, su, 2 * su, 3 * su, 4 * su, 5 * su, 6 * su, 7 * su));
    const __m512i v_lo = _mm512_add_epi64(_mm512_set1_epi64(r.v), _mm512_setr_epi64(0, sv, 2 * sv, 3 * sv, 4 * sv, 5 * sv, 6 * sv, 7 * sv));
    const __m512i u_half = _mm512_set1_epi64(8 * w.step_u);
    const __m512i v_half = _mm512_set1_epi64(8 * w.step_v);
    const __m512i u_step = _mm512_set1_epi64(16 * w.step_u);
    const __m512i v_step = _mm512_set1_epi64(16 * w.step_v);
    const __m512i pitch = _mm512_set1_epi32(w.pitch);
    const __m512i alpha_mask = _mm512_set1_epi32(static_cast<int>(opaque_black));
    const int* const base = reinterpret_cast<const int*>(w.base);
    __m512i ua = u_lo, ub = _mm512_add_epi64(u_lo, u_half), va = v_lo, vb = _mm512_add_epi64(v_lo, v_half);
    first_shown = r.n;
    last_shown = -1;
    for (int i = 0; i < r.n; i += 16) {
        const __mmask16 lanes = r.n - i >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << (r.n - i)) - 1u);
        const __m512i where = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_permutex2var_epi32(va, odd, vb), pitch),
                                               _mm512_permutex2var_epi32(ua, odd, ub));
        const __m512i texels = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, where, base, 4);
        _mm512_mask_storeu_epi32(out + i, lanes, texels);
        const unsigned shown = _mm512_test_epi32_mask(texels, alpha_mask);
        if (shown != 0) {
            if (first_shown == r.n) first_shown = i + __builtin_ctz(shown);
            last_shown = i + 31 - __builtin_clz(shown);
        }
        ua = _mm512_add_epi64(ua, u_step);
        ub = _mm512_add_epi64(ub, u_step);
        va = _mm512_add_epi64(va, v_step);
        vb = _mm512_add_epi64(vb, v_step);
    }
    _mm256_zeroupper();
}
#endif

// A row's samples into out, one by one.
void gather_row_plain(const TurnedWalk& w, const RowSamples& r, Pixel* out) {
    std::int64_t u = r.u;
    std::int64_t v = r.v;
    for (int i = 0; i < r.n; ++i, u += w.step_u, v += w.step_v) out[i] = w.base[(v >> 32) * w.pitch + (u >> 32)];
}

// The samples of each row gathered one by one, then blended by the row loop.
void turned_rows(const Target& t, const TurnedWalk& w, unsigned alpha, bool vector) {
    std::array<Pixel, max_row> gathered;
    for (int py = w.s.y0; py < w.s.y1; ++py) {
        const RowSamples r = w.row(py);
        if (r.n <= 0) continue;
        const int n = std::min(r.n, max_row);
        gather_row_plain(w, {r.lo, n, r.u, r.v}, gathered.data());
        Pixel* const dst = row_of(t, py) + w.s.x0 + r.lo;
        if (vector) {
            blend_row(dst, gathered.data(), n, alpha);
        } else {
            blend_row_plain(dst, gathered.data(), n, alpha);
        }
    }
}

void turned_quad(const Target& t, const Texels& src, Rect part, Rect dst, int degrees, int alpha, bool vector) {
    if (!valid_part(src, part) || dst.w <= 0 || dst.h <= 0 || alpha <= 0) return;
    const int turn = whole_turn(degrees);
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

// Row py of the walk's samples into out, less the transparent ones at
// either end; returns how many are kept.
std::size_t gather_row(const TurnedWalk& w, int py, TurnedRow& row, Pixel* out) {
    const RowSamples r = w.row(py);
    row = {};
    if (r.n <= 0) return 0;
#if defined(OMBRAST_AVX512_LOOPS)
    if (has_avx512()) {
        int first = 0, last = 0;
        gather_row_avx512(w, r, out, first, last);
        if (first > last) return 0;
        std::copy(out + first, out + last + 1, out);
        row = {r.lo + first, last + 1 - first};
        return static_cast<std::size_t>(row.n);
    }
#endif
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        gather_row_avx2(w, r, out);
    } else {
        gather_row_plain(w, r, out);
    }
#else
    gather_row_plain(w, r, out);
#endif
    int first = 0;
    int end = r.n;
    while (first < end && (out[first] >> 24) == 0) ++first;
    while (end > first && (out[end - 1] >> 24) == 0) --end;
    if (first == end) return 0;
    std::copy(out + first, out + end, out);
    row = {r.lo + first, end - first};
    return static_cast<std::size_t>(row.n);
}

}  // namespace

std::size_t turned_samples(const Texels& src, Rect part, Rect dst, int degrees, TurnedRow* rows, Pixel* out) {
    const int turn = whole_turn(degrees);
    if (!valid_part(src, part) || dst.w <= 0 || dst.h <= 0 || turn == 0) return 0;
    // A target that cuts nothing of the reach (it holds no pixels: only the
    // walk is taken from it).
    const Box box = turned_box(dst, turn_table().cos[static_cast<std::size_t>(turn)], turn_table().sin[static_cast<std::size_t>(turn)]);
    if (box.x0 < 0) return 0;
    const Target whole{nullptr, static_cast<int>(box.x1), 0, static_cast<int>(box.y0), static_cast<int>(box.y1)};
    TurnedWalk walk{};
    if (!turned_walk(whole, src, part, dst, turn, walk)) return 0;
    std::size_t written = 0;
    for (int py = walk.s.y0; py < walk.s.y1; ++py) {
        TurnedRow& row = rows[py - walk.s.y0];
        written += gather_row(walk, py, row, out + written);
    }
    return written;
}

void blend_turned(const Target& t, const Texels& src, Rect part, Rect dst, int degrees, int alpha) {
    turned_quad(t, src, part, dst, degrees, alpha, true);
}

void turned_reach(Rect dst, int degrees, long long& x0, long long& y0, long long& x1, long long& y1) {
    const int turn = whole_turn(degrees);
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
