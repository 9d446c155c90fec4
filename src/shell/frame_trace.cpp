/*
 * Turns the state of a game into one JSON object per line and writes the lines to a file. format
 * builds a line by passing one JsonWriter through the append helpers, which all add to the same
 * reused string; write puts a newline after it and hands it to the stream. The order is open, any
 * number of writes, then close. A failed write is remembered rather than reported, and close turns
 * it into an error. Links between entities go out as list positions, found through an index that
 * holds addresses and so lasts for one line.
 */
#include "shell/frame_trace.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>

#include "platform/encoding.hpp"

namespace ombrast {

namespace trace_detail {

// Appends JSON to a string. A comma is put in front of every key and array
// element that follows another one, at any depth.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // Clears the comma flag after the colon, so the value that follows is not separated from its
    // own key.
    void key(std::string_view name) {
        separate();
        out_ += '"';
        out_ += name;  // keys are plain ASCII names
        out_ += "\":";
        need_comma_ = false;
    }

    void integer(std::int64_t value) {
        separate();
        // Room enough for the longest value: -9223372036854775808 takes 20 characters.
        char digits[24];
        const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), value);
        out_.append(digits, end);
        need_comma_ = true;
    }

    // Shortest text that reads back to the same double; a '.0' marks whole
    // values as reals. JSON has no infinity or NaN: those become null.
    void real(double value) {
        separate();
        if (!std::isfinite(value)) {
            out_ += "null";
        } else {
            char digits[40];
            const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), value);
            const std::string_view text(digits, static_cast<std::size_t>(end - digits));
            out_ += text;
            // 3.0 comes out of to_chars as "3" and becomes "3.0"; 0.5 and 1e+20 already show that
            // they are reals and stay as they are.
            if (text.find_first_of(".e") == std::string_view::npos) out_ += ".0";
        }
        need_comma_ = true;
    }

    // text must be UTF-8.
    void string(std::string_view text) {
        separate();
        out_ += '"';
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    static constexpr char hex[] = "0123456789abcdef";
                    out_ += "\\u00";
                    out_ += hex[byte >> 4];
                    out_ += hex[byte & 0xf];
                } else {
                    out_ += c;
                }
            }
        }
        out_ += '"';
        need_comma_ = true;
    }

    void field(std::string_view name, std::int64_t value) {
        key(name);
        integer(value);
    }
    void field_real(std::string_view name, double value) {
        key(name);
        real(value);
    }

private:
    void separate() {
        if (need_comma_) out_ += ',';
    }
    void open(char bracket) {
        separate();
        out_ += bracket;
        need_comma_ = false;
    }
    // A closed object or array counts as an element of whatever encloses it, so the flag is set
    // even when it was empty. That is why one flag serves every depth: in [[],1] the inner bracket
    // sets it and the 1 gets its comma.
    void close(char bracket) {
        out_ += bracket;
        need_comma_ = true;
    }

    std::string& out_;
    bool need_comma_ = false;
};

}  // namespace trace_detail

using trace_detail::JsonWriter;

// Covers a trace that was never closed. close sets file_ to null, so the stream is not closed
// twice; an error at this point goes unreported.
FrameTrace::~FrameTrace() {
    if (file_ != nullptr) std::fclose(file_);
}

// The returned reference is to line_, which the next call overwrites and write extends by a
// newline; copy it to keep it.
const std::string& FrameTrace::format(const Game& game, std::int64_t frame) {
    line_.clear();
    // Entities may have been added or removed since the last line, so the old addresses and
    // positions cannot be reused.
    entity_indices_built_ = false;
    JsonWriter json(line_);
    json.begin_object();
    append_header(json, game, frame);
    append_boss(json, game);
    append_entities(json, game);
    append_shots(json, game);
    if (game.game_state == GameState::Highscores) append_highscores(json, game);
    json.end_object();
    return line_;
}

void FrameTrace::append_header(JsonWriter& json, const Game& game, std::int64_t frame) {
    json.field("frame", frame);
    json.field("game_state", static_cast<int>(game.game_state));
    json.field("level", game.level);
    json.field("endless_mode", game.endless_mode);
    json.field("life", game.life);
    json.field("score", game.score);
    json.field("mouse_x", game.input.mouse_x());
    json.field("mouse_y", game.input.mouse_y());
    json.field("mouse_button_frames", game.mouse_button_frames);
    json.field("menu_tile", game.menu_tile);
    json.field("banner_level", game.banner_level);
    json.field("banner_frame", game.banner_frame);
    json.key("result_title");
    json.string(title_utf8(game.result_title));
    // -1 stands for no ball held, since 0 is a valid position.
    json.field("held_ball", game.held_ball != nullptr ? game.shots.index_of(game.held_ball) : -1);
    json.field("particles", static_cast<std::int64_t>(game.particles.count()));
}

void FrameTrace::append_boss(JsonWriter& json, const Game& game) {
    json.key("boss");
    json.begin_object();
    json.field("active", game.boss_active);
    json.field("hp", game.boss_hp);
    json.field("hp_max", game.boss_hp_max);
    json.field("x", game.boss_x);
    json.field("y", game.boss_y);
    json.field("phase", game.boss_phase);
    json.field("angle", game.boss_angle);
    json.field("attack_timer", game.boss_attack_timer);
    json.field("death_frames", game.boss_death_frames);
    json.end_object();
}

// Entities go out in list order, so an element's place in this array is the number that segments
// uses to refer to it. Coordinates and speeds are written as reals even when whole, which keeps a
// field's type the same from line to line.
void FrameTrace::append_entities(JsonWriter& json, const Game& game) {
    json.key("entities");
    json.begin_array();
    for (const Entity& e : game.entities) {
        json.begin_object();
        json.field("kind", static_cast<int>(e.kind));
        json.field_real("x", e.x);
        json.field_real("y", e.y);
        json.field("angle", e.angle);
        json.field_real("speed", e.speed);
        json.field_real("turn", e.turn);
        json.field_real("cur_speed", e.cur_speed);
        json.field_real("vx", e.vx);
        json.field_real("vy", e.vy);
        json.field("cooldown", e.cooldown);
        json.field("counter", e.counter);
        json.field("radius", e.radius);
        json.field("hits", e.hits);
        json.field("hit", e.hit);
        json.field("alpha", e.alpha);
        json.field("flash", e.flash);
        json.field("active", e.active);
        json.field("shielded", e.shielded);
        json.field("shield_flash", e.shield_flash);
        json.field("exposed", e.exposed);
        json.field("aggressive", e.aggressive);
        json.field("dying", e.dying);
        json.field("target_x", e.target_x);
        json.field("target_y", e.target_y);
        json.key("segments");
        json.begin_array();
        // Empty places are written as -1 instead of being skipped, so the array keeps its five
        // elements and each segment its place in the chain.
        for (const Entity* segment : e.segments) json.integer(segment != nullptr ? entity_index(game, segment) : -1);
        json.end_array();
        json.end_object();
    }
    json.end_array();
}

void FrameTrace::append_shots(JsonWriter& json, const Game& game) {
    json.key("shots");
    json.begin_array();
    for (const Shot& s : game.shots) {
        json.begin_object();
        json.field("kind", static_cast<int>(s.kind));
        json.field_real("x", s.x);
        json.field_real("y", s.y);
        json.field_real("vx", s.vx);
        json.field_real("vy", s.vy);
        json.field("age", s.age);
        json.field("fade", s.fade);
        json.field("active", s.active);
        json.field("friendly", s.friendly);
        json.field("damage", s.damage);
        json.field("angle", s.angle);
        json.field("spin", s.spin);
        json.field("lifetime", s.lifetime);
        json.end_object();
    }
    json.end_array();
}

void FrameTrace::append_highscores(JsonWriter& json, const Game& game) {
    json.key("highscores");
    json.begin_array();
    for (const HighscoreEntry& entry : game.highscores) {
        json.begin_object();
        json.key("name");
        // The writer passes bytes from 0x80 up through unchanged, so a Windows-1252 name has to be
        // converted first.
        json.string(platform::cp1252_to_utf8(entry.name));
        json.field("score", entry.score);
        json.field("naming", entry.naming);
        json.end_object();
    }
    json.end_array();
}

// Builds the index at the first lookup of a line, so a line without segments to look up never pays
// for the sort. It holds pairs of address and list position, sorted by address: entities at 0x300
// and 0x100, in that list order, give (0x100, 1), (0x300, 0), and looking up 0x100 returns 1.
int FrameTrace::entity_index(const Game& game, const Entity* entity) {
    if (!entity_indices_built_) {
        entity_indices_.clear();
        int index = 0;
        for (const Entity& e : game.entities) entity_indices_.emplace_back(&e, index++);
        // std::less orders pointers to unrelated objects consistently, which the plain < operator
        // does not promise. The search below must use the same ordering.
        std::sort(entity_indices_.begin(), entity_indices_.end(),
                  [](const auto& a, const auto& b) { return std::less<const Entity*>()(a.first, b.first); });
        entity_indices_built_ = true;
    }
    const auto found = std::lower_bound(
        entity_indices_.begin(), entity_indices_.end(), entity,
        [](const auto& pair, const Entity* wanted) { return std::less<const Entity*>()(pair.first, wanted); });
    // A segment that is no longer in the list would be a dangling reference.
    return (found != entity_indices_.end() && found->first == entity) ? found->second : -1;
}

// Converts only when the title differs from the last one, as it is asked for on every line but
// seldom changes. The reference holds until a different title comes in.
const std::string& FrameTrace::title_utf8(const std::string& cp1252) {
    if (!title_known_ || cp1252 != title_cp1252_) {
        title_cp1252_ = cp1252;
        title_utf8_ = platform::cp1252_to_utf8(cp1252);
        title_known_ = true;
    }
    return title_utf8_;
}

// Binary mode keeps the line end a single byte on every platform, and an existing file is emptied.
// The buffer has to be set before anything is written to the stream.
bool FrameTrace::open(const std::string& path, std::string& error) {
    path_ = path;
    write_failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = path + ": cannot create the trace: " + std::strerror(errno);
        return false;
    }
    // Large writes: a trace line can be many kilobytes.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    return true;
}

// Does nothing without an open file. After a failure later lines are still tried, but the flag
// stays set, so the trace as a whole counts as failed.
void FrameTrace::write(const Game& game, std::int64_t frame) {
    if (file_ == nullptr) return;
    format(game, frame);
    line_ += '\n';
    if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) write_failed_ = true;
}

// Succeeds when nothing is open. The flush comes first because lines may still sit in the large
// buffer, and a full disk may show only when they are pushed out.
bool FrameTrace::close(std::string& error) {
    if (file_ == nullptr) return true;
    const bool flushed = std::fflush(file_) == 0;
    const bool failed = write_failed_ || !flushed || std::ferror(file_) != 0;
    const bool closed = std::fclose(file_) == 0;
    // The stream is gone even if fclose failed, so the pointer is dropped in both cases and the
    // destructor leaves it alone.
    file_ = nullptr;
    if (failed || !closed) {
        error = path_ + ": writing the trace failed";
        return false;
    }
    return true;
}

}  // namespace ombrast
