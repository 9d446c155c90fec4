#pragma once
// Turned draws kept for the frames that follow. The samples of a sprite
// turned by an angle at a size do not depend on where it is drawn, and an
// enemy keeps its angle for many frames (a wave of three hundred draws about
// 250 different turns a frame, three in four of them drawn the frame before),
// so most turned draws blend samples taken earlier instead of walking every
// pixel back through the turn. The pixels are blend_turned's either way.
//
// The samples live in one ring of fixed size: a new entry overwrites the
// oldest, and an entry drawn again once it has grown old is moved to the
// front, so the entries in use stay. Nothing is allocated once the ring is.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/drawing/compositor.hpp"
#include "platform/drawing/large_buffer.hpp"

namespace ombrast::platform {

class TurnedCache {
public:
    // Words (one per sample, two per row) the ring holds: 16 MB. Waves of a
    // hundred and of three hundred then find 94 % and 97 % of their turns
    // kept (85 % and 90 % with half of it, 78 % and 83 % with a quarter).
    static constexpr std::size_t default_room = std::size_t{1} << 22;

    // The ring is allocated at the first draw it keeps, or by prepare.
    explicit TurnedCache(std::size_t room = default_room);

    // Allocates and touches the ring and the entries now, so that the first
    // turned draw of a game does not wait for 16 MB of fresh pages.
    void prepare();

    // blend_turned, from kept samples where there are some. version names
    // src's pixels: it changes whenever they change.
    void blend(const Target& t, const Texels& src, std::uint64_t version, Rect part, Rect dst, int degrees, int alpha);

    // Draws that found their samples kept, and draws that kept them anew.
    std::uint64_t hits() const { return hits_; }
    std::uint64_t misses() const { return misses_; }

private:
    // The browser's build keeps a sample as its weights for the draw's alpha
    // (two words, kept_rows_wasm.hpp), the others the texel, for any alpha.
#if defined(__wasm_simd128__)
    static constexpr bool kept_as_weights = true;
#else
    static constexpr bool kept_as_weights = false;
#endif
    static constexpr std::size_t words_per_sample = kept_as_weights ? 2 : 1;

    struct Key {
        const Pixel* pixels = nullptr;
        std::uint64_t version = 0;
        Rect part;
        int w = 0, h = 0;  // drawn size
        int turn = 0;      // 1..359 degrees clockwise
        int alpha = 255;   // the draw's where the samples are weights made for it, else 255
        bool operator==(const Key& o) const {
            return pixels == o.pixels && version == o.version && part.x == o.part.x && part.y == o.part.y &&
                   part.w == o.part.w && part.h == o.part.h && w == o.w && h == o.h && turn == o.turn &&
                   alpha == o.alpha;
        }
    };
    struct Entry {
        Key key;
        bool used = false;
        std::uint64_t at = 0;      // ring position of its first word, counted from the ring's start ever
        std::size_t words = 0;     // rows, then samples
        int rows = 0;
    };

    // The two entries the key may sit in.
    Entry* set_of(const Key& key);
    bool live(const Entry& e) const { return e.used && e.at + room_ >= head_; }
    // Room for words at the ring's front, which never wraps inside an entry;
    // at is where it starts. Entries it reaches over are no longer live.
    std::uint32_t* take(std::size_t words, std::uint64_t& at);
    void renew(Entry& e);
    // Takes the samples of the draw into e; the reach's height and width.
    void keep(Entry& e, const Key& key, const Texels& src, Rect dst, int rows, int columns);
    // e's samples blended with the reach's top-left at x, y (where the reach
    // lies depends on dst alone).
    void draw(const Target& t, const Entry& e, int x, int y, unsigned alpha) const;

    std::size_t room_;
    LargeBuffer<std::uint32_t> ring_;
    std::uint64_t head_ = 0;  // ring position the next entry starts at, counted ever
    std::vector<Entry> entries_;  // two ways per set, chosen by the key's hash
    std::vector<TurnedRow> row_room_;  // the rows of an entry being kept
    std::uint64_t hits_ = 0;
    std::uint64_t misses_ = 0;
};

}  // namespace ombrast::platform
