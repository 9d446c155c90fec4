#include "platform/drawing/turned_cache.hpp"

#include <algorithm>
#include <cstring>

#include "platform/drawing/kept_rows_wasm.hpp"  // the browser's build: its kept rows
#include "platform/drawing/pixel_loops.hpp"

namespace ombrast::platform {

using namespace loops;

namespace {

// Sets of two entries: a few hundred turns in use a frame rarely meet in one.
constexpr std::size_t entry_sets = 2048;
constexpr std::size_t prepared_rows = 1536;

// The key's words folded into one, each bit of which depends on all of
// them (a multiply and shift in the way of splitmix64).
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h = (h ^ v) * 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 31);
}

// A row of kept samples on AVX2 machines: whole groups of eight, then the
// last one to seven loaded masked; room is what is left of the frame's row.
#if defined(OMBRAST_AVX2_LOOPS)
template <bool full_alpha>
__attribute__((target("avx2"))) void blend_kept_row_avx2(Pixel* dst, const Pixel* src, int n, int room, unsigned alpha) {
    const __m256i draw_alpha = _mm256_set1_epi16(static_cast<short>(alpha));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        blend_eight_avx2<full_alpha>(dst + i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), draw_alpha);
    }
    if (i < n) {
        const __m256i lanes = first_lanes(n - i);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), lanes);
        blend_tail_avx2<full_alpha>(dst + i, s, lanes, room - i, draw_alpha);
    }
}
#endif

// m kept samples blended at dst, room pixels left in the frame's row.
void blend_kept_row(Pixel* dst, const Pixel* s, int m, int room, unsigned alpha) {
#if defined(OMBRAST_AVX2_LOOPS)
    if (has_avx2()) {
        if (alpha >= 255) {
            blend_kept_row_avx2<true>(dst, s, m, room, 255);
        } else {
            blend_kept_row_avx2<false>(dst, s, m, room, alpha);
        }
        return;
    }
#endif
    (void)room;
    blend_row(dst, s, m, alpha);
}

#if defined(OMBRAST_AVX512_LOOPS)
// A kept entry's rows drawn with the reach's top-left at x, y, the whole
// entry in one loop of AVX-512 code: a large enemy's hundred rows are each
// a few groups of sixteen, and a call and a dispatch per row cost a fifth of
// its drawing.
template <bool full_alpha>
__attribute__((OMBRAST_AVX512_TARGET)) void draw_kept_avx512(const Target& target, const std::uint32_t* words, int rows,
                                                             int x, int y, unsigned alpha) {
    const Target t = target;  // a copy, which the vector stores cannot alias
    const __m512i draw_alpha = _mm512_set1_epi16(static_cast<short>(alpha));
    const Pixel* s = words + 2 * rows;
    const int last = std::min(rows, t.last_row - y);
    for (int r = 0; r < last; s += words[2 * r + 1], ++r) {
        const int px = x + static_cast<int>(words[2 * r]);
        const int m = std::min(static_cast<int>(words[2 * r + 1]), t.width - px);
        if (y + r < t.first_row || m <= 0) continue;
        Pixel* const dst = row_of(t, y + r) + px;
        int i = 0;
        for (; i + 16 <= m; i += 16) blend_sixteen_avx512<full_alpha>(dst + i, _mm512_loadu_si512(s + i), 0xffff, draw_alpha);
        if (i < m) {
            const __mmask16 lanes = first_of_sixteen(m - i);
            blend_sixteen_avx512<full_alpha>(dst + i, _mm512_maskz_loadu_epi32(lanes, s + i), lanes, draw_alpha);
        }
    }
    _mm256_zeroupper();
}
#endif

}  // namespace

// Room for as many samples whatever a sample takes.
TurnedCache::TurnedCache(std::size_t room) : room_(std::max<std::size_t>(room, 64) * words_per_sample) {}

void TurnedCache::prepare() {
    if (entries_.empty()) entries_.resize(entry_sets * 2);
    if (ring_.empty()) ring_ = LargeBuffer<std::uint32_t>(room_, 0);  // filled, so every page is touched
    // Kept reaches are clipped to the frame's 768 rows; twice that is room to spare.
    if (row_room_.size() < prepared_rows) row_room_.resize(prepared_rows);
}

TurnedCache::Entry* TurnedCache::set_of(const Key& key) {
    if (entries_.empty()) entries_.resize(entry_sets * 2);
    std::uint64_t h = mix(reinterpret_cast<std::uintptr_t>(key.pixels), key.version);
    h = mix(h, (static_cast<std::uint64_t>(key.turn) << 40) ^ (static_cast<std::uint64_t>(key.w) << 20) ^
                   static_cast<std::uint64_t>(key.h));
    h = mix(h, (static_cast<std::uint64_t>(key.part.x) << 48) ^ (static_cast<std::uint64_t>(key.part.y) << 32) ^
                   (static_cast<std::uint64_t>(key.part.w) << 16) ^ static_cast<std::uint64_t>(key.part.h));
    h = mix(h, static_cast<std::uint64_t>(key.alpha));
    h = mix(h, 0x94d049bb133111ebull);
    return &entries_[(h % entry_sets) * 2];
}

std::uint32_t* TurnedCache::take(std::size_t words, std::uint64_t& at) {
    if (ring_.empty()) ring_ = LargeBuffer<std::uint32_t>(room_, 0);
    at = head_;
    if (at % room_ + words > room_) at += room_ - at % room_;  // on from the ring's start
    head_ = at + words;
    return ring_.data() + at % room_;
}

// An entry in the older half of the ring moves to the front before newer
// entries overwrite it; memmove, since the front may reach over it.
void TurnedCache::renew(Entry& e) {
    const std::uint32_t* from = ring_.data() + e.at % room_;
    std::uint64_t at = 0;
    std::uint32_t* to = take(e.words, at);
    std::memmove(to, from, e.words * sizeof(std::uint32_t));
    e.at = at;
}

void TurnedCache::keep(Entry& e, const Key& key, const Texels& src, Rect dst, int rows, int columns) {
    // weights: each row padded to whole fours (wasm::weigh_kept)
    const std::size_t samples_most = static_cast<std::size_t>(columns) + (kept_as_weights ? 3 : 0);
    const std::size_t most = static_cast<std::size_t>(rows) * (2 + words_per_sample * samples_most);
    if (row_room_.size() < static_cast<std::size_t>(rows)) row_room_.resize(static_cast<std::size_t>(rows));
    // Rows the sampling leaves alone stay empty, never a former entry's.
    std::fill_n(row_room_.begin(), rows, TurnedRow{});
    std::uint64_t at = 0;
    std::uint32_t* const words = take(most, at);
    const std::size_t samples = turned_samples(src, key.part, dst, key.turn, row_room_.data(), words + 2 * rows);
    for (int r = 0; r < rows; ++r) {
        words[2 * r] = static_cast<std::uint32_t>(row_room_[static_cast<std::size_t>(r)].first);
        words[2 * r + 1] = static_cast<std::uint32_t>(row_room_[static_cast<std::size_t>(r)].n);
    }
#if defined(__wasm_simd128__)
    const std::size_t used = 2 * static_cast<std::size_t>(rows) +
                             2 * wasm::weigh_kept(words + 2 * rows, words, rows, static_cast<unsigned>(key.alpha));
    (void)samples;
#else
    const std::size_t used = 2 * static_cast<std::size_t>(rows) + samples;
#endif
    head_ = at + used;  // the room taken beyond what was written goes back
    e = {key, true, at, used, rows};
}

void TurnedCache::draw(const Target& target, const Entry& e, int x, int y, unsigned alpha) const {
    const Target t = target;  // a copy, which the vector stores cannot alias
    const std::uint32_t* const words = ring_.data() + e.at % room_;
#if defined(OMBRAST_AVX512_LOOPS)
    if (has_avx512()) {
        if (alpha >= 255) {
            draw_kept_avx512<true>(t, words, e.rows, x, y, 255);
        } else {
            draw_kept_avx512<false>(t, words, e.rows, x, y, alpha);
        }
        return;
    }
#endif
#if defined(__wasm_simd128__)
    wasm::draw_kept(t, words, e.rows, x, y);  // the weights hold the alpha (the key's)
    (void)alpha;
    return;
#endif
    const Pixel* s = words + 2 * e.rows;
    for (int r = 0; r < e.rows; ++r) {
        const int first = static_cast<int>(words[2 * r]);
        const int n = static_cast<int>(words[2 * r + 1]);
        const int py = y + r;
        if (py >= t.last_row) break;
        const int px = x + first;
        const int room = t.width - px;
        if (py >= t.first_row && n > 0 && room > 0) blend_kept_row(row_of(t, py) + px, s, std::min(n, room), room, alpha);
        s += n;
    }
}

void TurnedCache::blend(const Target& t, const Texels& src, std::uint64_t version, Rect part, Rect dst, int degrees,
                        int alpha) {
    const int turn = ((degrees % 360) + 360) % 360;
    if (turn == 0 || alpha <= 0 || dst.w <= 0 || dst.h <= 0 || !valid_part(src, part)) {
        blend_turned(t, src, part, dst, degrees, alpha);
        return;
    }
    long long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    turned_reach(dst, turn, x0, y0, x1, y1);
    if (y1 <= t.first_row || y0 >= t.last_row || x0 >= t.width || x1 <= 0) return;  // nothing of it shows
    const long long rows = y1 - y0;
    const long long columns = x1 - x0;
    // The frame's left edge changes the samples of the rows it cuts; a reach
    // large beside the ring would push out everything else.
    if (x0 < 0 || rows * (columns + 2) * static_cast<long long>(words_per_sample) > static_cast<long long>(room_ / 4)) {
        blend_turned(t, src, part, dst, degrees, alpha);
        return;
    }
    const Key key{src.pixels, version, part, dst.w, dst.h, turn, kept_as_weights ? std::min(alpha, 255) : 255};
    Entry* const set = set_of(key);
    Entry* e = nullptr;
    for (int way = 0; way < 2 && e == nullptr; ++way) {
        if (live(set[way]) && set[way].key == key) e = &set[way];
    }
    if (e != nullptr) {
        ++hits_;
        if (e->at + room_ / 2 < head_) renew(*e);
    } else {
        ++misses_;
        e = !live(set[0]) ? &set[0] : !live(set[1]) ? &set[1] : set[0].at < set[1].at ? &set[0] : &set[1];
        keep(*e, key, src, dst, static_cast<int>(rows), static_cast<int>(columns));
    }
    draw(t, *e, static_cast<int>(x0), static_cast<int>(y0), static_cast<unsigned>(std::min(alpha, 255)));
}

}  // namespace ombrast::platform
