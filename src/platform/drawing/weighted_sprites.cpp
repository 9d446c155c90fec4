// Small sprites blended from their weights: sparks, shots and enemies, nine
// in ten of all draws.

#include "platform/drawing/compositor.hpp"

#include <array>
#include <utility>

#include "platform/drawing/draw_list.hpp"
#include "platform/drawing/pixel_loops.hpp"
#include "platform/drawing/weighted_rows.hpp"

namespace ombrast::platform {

using namespace loops;
using namespace weighted_rows;

#if defined(__wasm_simd128__)
namespace {

// A spark's weights split as wasm::split_weighted_four takes them, appended
// after the rows' table. Texels inside the disc give the alpha lane 255
// whatever the frame held (65280 + d * 0), as the other loops' alpha; those
// of the box outside it are transparent and give the frame's pixel back,
// alpha too (128 + d * 255), as the other loops leave it.
void split_disc_weights(std::vector<std::uint16_t>& out) {
    const std::size_t first = out.size();
    out.resize(first + 2 * disc_side * split_lanes);
    for (int group = 0; group < 2 * disc_side; ++group) {
        const int row = disc_inset + group / 2;
        std::uint16_t* g = out.data() + first + static_cast<std::size_t>(group) * split_lanes;
        for (int k = 0; k < 4; ++k) {
            const int column = disc_inset + 4 * (group % 2) + k;
            const std::uint16_t* w = out.data() + header_lanes + static_cast<std::size_t>(row * disc_size + column) * 4;
            const bool inside = inside_disc(column, row);
            g[2 * k] = w[0];
            g[2 * k + 1] = w[2];
            g[8 + 2 * k] = w[1];
            g[8 + 2 * k + 1] = inside ? 65280 : 128;
            g[16 + 2 * k] = w[3];
            g[16 + 2 * k + 1] = w[3];
            g[24 + 2 * k] = w[3];
            g[24 + 2 * k + 1] = inside ? 0 : 255;
        }
    }
}

}  // namespace
#endif

void make_weights(const Texels& src, unsigned alpha, std::vector<std::uint16_t>& out) {
    const std::size_t n = static_cast<std::size_t>(src.width) * static_cast<std::size_t>(src.height);
    out.assign(header_lanes + n * 4 + 2 * static_cast<std::size_t>(src.height), 0);
    bool disc = src.width == disc_size && src.height == disc_size;
    std::uint16_t* w = out.data() + header_lanes;
    for (std::size_t i = 0; i < n; ++i, w += 4) {
        const std::array<std::uint16_t, 4> weights = texel_weights(src.pixels[i], std::min(alpha, 255u));
        std::copy(weights.begin(), weights.end(), w);
        const auto column = static_cast<int>(i % static_cast<std::size_t>(src.width));
        const auto row = static_cast<int>(i / static_cast<std::size_t>(src.width));
        if (disc && weights[3] < 255 && !inside_disc(column, row)) disc = false;  // it shows outside the disc
    }
    out[0] = disc ? spark_disc : any_shape;
#if defined(__wasm_simd128__)
    if (disc) split_disc_weights(out);
#endif
    if (src.width > 0xffff) return;  // too wide for the table's columns: blended whole (shown_columns_of)
    std::uint16_t* rows = out.data() + header_lanes + n * 4;
    const std::uint16_t* row = out.data() + header_lanes;
    for (int y = 0; y < src.height; ++y, rows += 2, row += static_cast<std::size_t>(src.width) * 4) {
        int first = 0, last = -1;
        for (int x = 0; x < src.width; ++x) {
            if (row[x * 4 + 3] == 255) continue;  // 255 - a: a transparent texel
            if (last < 0) first = x;
            last = x;
        }
        rows[0] = static_cast<std::uint16_t>(first);
        rows[1] = static_cast<std::uint16_t>(last + 1 - first);
    }
}

// Sparks, nine in ten of all draws, are this wide.
[[maybe_unused]] constexpr int spark_width = 10;  // unused where there is no AVX2 (the browser)

namespace {

#if defined(OMBRAST_AVX512_LOOPS)
// The same on an AVX-512 processor.
[[gnu::always_inline]] inline void blend_one_avx512(const Target& t, const std::uint16_t* lanes, bool disc, int stride,
                                                    int w, int h, int x, int y, ShownColumns shown) {
    const Span s = clip(t, x, y, w, h);
    if (empty(s)) return;
    const bool whole = s.x0 == x && s.y0 == y && s.x1 - s.x0 == w && s.y1 - s.y0 == h;
    if (whole && disc) {
        blend_disc_avx512(t, lanes, x, y);
    } else {
        blend_weighted_avx512(t, lanes, stride, s, x, y, shown);
    }
}
#endif

#if defined(OMBRAST_AVX2_LOOPS)
// One draw of w x h pixels of the sprite (stride pixels a row, lanes at the
// first drawn pixel) on an AVX2 processor: its disc laid out at compile time
// when it is a whole spark, rows of ten for a spark cut at the side, any rows
// else. Inlined into its callers, which then call the loops directly.
[[gnu::always_inline]] inline void blend_one_avx2(const Target& t, const std::uint16_t* lanes, bool disc, int stride,
                                                  int w, int h, int x, int y, ShownColumns shown) {
    const Span s = clip(t, x, y, w, h);
    if (empty(s)) return;
    const bool whole = s.x0 == x && s.y0 == y && s.x1 - s.x0 == w && s.y1 - s.y0 == h;
    if (whole && disc) {
        blend_disc_avx2(t, lanes, x, y, std::make_index_sequence<disc_size>{});
    } else if (stride == spark_width && s.x1 - s.x0 == spark_width) {
        blend_weighted_avx2<spark_width>(t, lanes, stride, s, x, y);
    } else {
        blend_weighted_avx2<0>(t, lanes, stride, s, x, y, shown);
    }
}
#endif

#if defined(__wasm_simd128__)
// A whole spark inside the target: the disc's box, its weights split
// (split_disc_weights), a row of two fours at a time in a loop. Laid out at
// compile time, V8 kept every row's address on the stack and read them back.
[[gnu::always_inline]] inline void blend_disc_wasm(const Target& t, const std::uint16_t* lanes, int x, int y) {
    const std::ptrdiff_t pitch = pitch_of(t);
    Pixel* dst = row_of(t, y + disc_inset) + x + disc_inset;
    const std::uint16_t* w = lanes + split_offset;
    const v128_t low_bytes = wasm::low_bytes_loaded();
#pragma clang loop unroll(disable)
    for (int r = 0; r < disc_side; ++r, dst += pitch, w += 2 * split_lanes) {
        wasm::split_weighted_four(dst, w, low_bytes);
        wasm::split_weighted_four(dst + 4, w + split_lanes, low_bytes);
    }
}

// The browser's loops for the run of weighted blends (compose_weighted_run):
// a whole spark's disc, and any span. Inlined there, as the other
// processors' loops are by flattening: a call per spark cost the browser's
// build a tenth of its sparks' time.
struct WasmLoops {
    [[gnu::always_inline]] static void disc(const Target& t, const std::uint16_t* lanes, int x, int y) {
        blend_disc_wasm(t, lanes, x, y);
    }
    [[gnu::always_inline]] static void span(const Target& t, const std::uint16_t* lanes, int stride, const Span& s, int x,
                                            int y, ShownColumns shown) {
        for (int py = s.y0; py < s.y1; ++py) {
            int lo = s.x0, hi = s.x1;
            if (!shown_in_row(shown, s, x, y, py, lo, hi)) continue;
            const std::uint16_t* from = lanes + (static_cast<std::size_t>(py - y) * stride + (lo - x)) * 4;
            wasm::weighted_row(row_of(t, py) + lo, from, hi - lo);
        }
    }
};

// One draw of w x h pixels of the sprite (stride pixels a row, lanes at the
// first drawn pixel) in the browser's build: its disc when it is a whole
// spark, any rows else.
[[gnu::always_inline]] inline void blend_one_wasm(const Target& target, const std::uint16_t* lanes, bool disc,
                                                  int stride, int w, int h, int x, int y, ShownColumns shown) {
    const Target t = target;  // a copy, which the frame's stores cannot alias
    const Span s = clip(t, x, y, w, h);
    if (empty(s)) return;
    if (disc && s.x0 == x && s.y0 == y && s.x1 - s.x0 == w && s.y1 - s.y0 == h) {
        WasmLoops::disc(t, lanes, x, y);
    } else {
        WasmLoops::span(t, lanes, stride, s, x, y, shown);
    }
}
#endif

// The rows of the SSE2 (or plain) loops; a spark's whole box.
struct RowLoops {
    static void span(const Target& t, const std::uint16_t* lanes, int stride, const Span& s, int x, int y,
                     ShownColumns shown = {}) {
        for (int py = s.y0; py < s.y1; ++py) {
            int lo = s.x0, hi = s.x1;
            if (!shown_in_row(shown, s, x, y, py, lo, hi)) continue;
            const std::uint16_t* from = lanes + (static_cast<std::size_t>(py - y) * stride + (lo - x)) * 4;
            blend_weighted_row_sse2(row_of(t, py) + lo, from, hi - lo);
        }
    }
    static void disc(const Target& t, const std::uint16_t* lanes, int x, int y) {
        span(t, lanes, disc_size, Span{x, x + disc_size, y, y + disc_size}, x, y);
    }
};

void blend_one_rows(const Target& t, const std::uint16_t* lanes, int stride, int w, int h, int x, int y, ShownColumns shown) {
    const Span s = clip(t, x, y, w, h);
    if (!empty(s)) RowLoops::span(t, lanes, stride, s, x, y, shown);
}

}  // namespace

void blend_weighted(const Target& t, const std::uint16_t* weights, int width, int height, int x, int y) {
    if (weights == nullptr || width <= 0 || height <= 0) return;
    const std::uint16_t* const lanes = weights + header_lanes;
    [[maybe_unused]] const ShownColumns shown = shown_columns_of(weights, width, height, {0, 0, width, height});
#if defined(OMBRAST_AVX512_LOOPS)
    if (has_avx512()) {
        blend_one_avx512(t, lanes, weights[0] == spark_disc, width, width, height, x, y, shown);
        return;
    }
#endif
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        blend_one_avx2(t, lanes, weights[0] == spark_disc, width, width, height, x, y, shown);
        return;
    }
#endif
#if defined(__wasm_simd128__)
    blend_one_wasm(t, lanes, weights[0] == spark_disc, width, width, height, x, y, shown);
    return;
#endif
    blend_one_rows(t, lanes, width, width, height, x, y, shown);
}

void blend_weighted_part(const Target& t, const std::uint16_t* weights, int width, int height, Rect part, int x, int y) {
    if (weights == nullptr || !part_within(part, width, height)) return;
    if (part.w == width && part.h == height) {
        blend_weighted(t, weights, width, height, x, y);
        return;
    }
    const std::uint16_t* const lanes =
        weights + header_lanes + (static_cast<std::size_t>(part.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(part.x)) * 4;
    [[maybe_unused]] const ShownColumns shown = shown_columns_of(weights, width, height, part);
#if defined(OMBRAST_AVX512_LOOPS)
    if (has_avx512()) {
        blend_one_avx512(t, lanes, false, width, part.w, part.h, x, y, shown);
        return;
    }
#endif
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        blend_one_avx2(t, lanes, false, width, part.w, part.h, x, y, shown);
        return;
    }
#endif
#if defined(__wasm_simd128__)
    blend_one_wasm(t, lanes, false, width, part.w, part.h, x, y, shown);
    return;
#endif
    blend_one_rows(t, lanes, width, part.w, part.h, x, y, shown);
}

void blend_weighted_at(const Target& t, const std::uint16_t* weights, int width, int height, const Point* at,
                       std::size_t count) {
    if (weights == nullptr || width <= 0 || height <= 0) return;
    const std::uint16_t* const lanes = weights + header_lanes;
    const bool disc = weights[0] == spark_disc;
    const ShownColumns shown = shown_columns_of(weights, width, height, {0, 0, width, height});
#if defined(OMBRAST_AVX512_LOOPS)
    if (has_avx512()) {
        for (std::size_t i = 0; i < count; ++i) blend_one_avx512(t, lanes, disc, width, width, height, at[i].x, at[i].y, shown);
        return;
    }
#endif
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        for (std::size_t i = 0; i < count; ++i) blend_one_avx2(t, lanes, disc, width, width, height, at[i].x, at[i].y, shown);
        return;
    }
#endif
#if defined(__wasm_simd128__)
    for (std::size_t i = 0; i < count; ++i) blend_one_wasm(t, lanes, disc, width, width, height, at[i].x, at[i].y, shown);
    return;
#endif
    for (std::size_t i = 0; i < count; ++i) blend_one_rows(t, lanes, width, width, height, at[i].x, at[i].y, shown);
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
// into functions of that target, never into a template of none.
template <class Loops>
inline std::size_t compose_weighted_run(const Target& target, const DrawCommand* c, std::size_t n) {
    const Target t = target;  // a copy, which the frame's stores cannot alias
    std::size_t i = 0;
    for (; i < n && weighted_blend(c[i]); ++i) {
        const DrawCommand& d = c[i];
        // A whole spark inside the target, nine in ten of the run: its disc,
        // without the cutting and checking below (a fifth of its instructions).
        const int x = d.dst.x, y = d.dst.y;
        if (d.weights[0] == spark_disc && d.src.width == disc_size && d.part.x == 0 && d.part.y == 0 &&
            d.part.w == disc_size && d.part.h == disc_size && x >= 0 && x <= t.width - disc_size && y >= t.first_row &&
            y <= t.last_row - disc_size) {
            Loops::disc(t, d.weights + header_lanes, x, y);
            continue;
        }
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
            Loops::span(t, lanes, width, s, d.dst.x, d.dst.y, shown_columns_of(d.weights, width, d.src.height, part));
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
                                                            const Span& s, int x, int y, ShownColumns shown) {
        blend_weighted_avx512(t, lanes, stride, s, x, y, shown);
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
                                                     int x, int y, ShownColumns shown) {
        if (stride == spark_width && s.x1 - s.x0 == spark_width) {
            blend_weighted_avx2<spark_width>(t, lanes, stride, s, x, y);
        } else {
            blend_weighted_avx2<0>(t, lanes, stride, s, x, y, shown);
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
#if defined(__wasm_simd128__)
    return compose_weighted_run<WasmLoops>(t, commands, count);
#elif defined(__SSE2__) && !defined(__wasm__)
    return weighted_commands_rows(t, commands, count);
#else
    // Elsewhere each draw goes through blend_weighted_part, which picks that
    // build's loops.
    std::size_t i = 0;
    for (; i < count && weighted_blend(commands[i]); ++i) {
        const DrawCommand& c = commands[i];
        blend_weighted_part(t, c.weights, c.src.width, c.src.height, c.part, c.dst.x, c.dst.y);
    }
    return i;
#endif
}

}  // namespace ombrast::platform
