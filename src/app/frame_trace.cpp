/*
 * Writes the state of a Game as one line of JSON per frame. The helpers each turn one kind of
 * record into a JSON value, frame_json joins them, format dumps the result into line_, and write
 * appends that line to the file. Pointers become list indices, since addresses would differ
 * between two runs that are otherwise equal. A failed write does not stop the run; it is
 * remembered and reported by close, so a caller that wants the verdict must call open, write for
 * the frames, then close.
 */
#include "app/frame_trace.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

#include "app/sound_output.hpp"
#include "platform/base/encoding.hpp"

namespace ombrast {
namespace {

// Keys stay in the order they are written, so a trace reads like the record.
using Json = nlohmann::ordered_json;

// Written in every frame, with or without an active boss, so the key is there on both sides when
// traces are compared.
Json boss_json(const Game& game) {
    return Json{{"active", game.boss_active},   {"hp", game.boss_hp},         {"hp_max", game.boss_hp_max},
                {"x", game.boss_x},             {"y", game.boss_y},           {"phase", game.boss_phase},
                {"angle", game.boss_angle},     {"attack_timer", game.boss_attack_timer},
                {"death_frames", game.boss_death_frames}};
}

// Index of a segment in the entity list, -1 for an empty slot.
int segment_index(const Game& game, const Entity* segment) {
    // -1 cannot be mistaken for an entity, because list indices start at 0.
    return segment != nullptr ? game.entities.index_of(segment) : -1;
}

// Empty slots are written too, so the place in the array is the slot number: segments at list
// positions 3 and 4 in the first two of five slots give [3, 4, -1, -1, -1].
Json entity_json(const Game& game, const Entity& e) {
    Json segments = Json::array();
    for (const Entity* segment : e.segments) segments.push_back(segment_index(game, segment));
    return Json{{"kind", static_cast<int>(e.kind)},
                {"x", e.x},
                {"y", e.y},
                {"angle", e.angle},
                {"speed", e.speed},
                {"turn", e.turn},
                {"cur_speed", e.cur_speed},
                {"vx", e.vx},
                {"vy", e.vy},
                {"cooldown", e.cooldown},
                {"counter", e.counter},
                {"radius", e.radius},
                {"hits", e.hits},
                {"hit", e.hit},
                {"alpha", e.alpha},
                {"flash", e.flash},
                {"active", e.active},
                {"shielded", e.shielded},
                {"shield_flash", e.shield_flash},
                {"exposed", e.exposed},
                {"aggressive", e.aggressive},
                {"dying", e.dying},
                {"target_x", e.target_x},
                {"target_y", e.target_y},
                {"segments", std::move(segments)}};
}

// The kind is written as the enum's number, as for entities, so renumbering the enum makes older
// traces read differently.
Json shot_json(const Shot& s) {
    return Json{{"kind", static_cast<int>(s.kind)}, {"x", s.x},           {"y", s.y},
                {"vx", s.vx},                       {"vy", s.vy},         {"age", s.age},
                {"fade", s.fade},                   {"active", s.active}, {"friendly", s.friendly},
                {"damage", s.damage},               {"angle", s.angle},   {"spin", s.spin},
                {"lifetime", s.lifetime}};
}

// The conversion is needed because JSON strings must be UTF-8.
Json highscores_json(const Game& game) {
    Json rows = Json::array();
    for (const HighscoreEntry& entry : game.highscores) {
        rows.push_back(Json{{"name", platform::cp1252_to_utf8(entry.name)},
                            {"score", entry.score},
                            {"naming", entry.naming}});
    }
    return rows;
}

// Reads the list without emptying it, so the sounds are still there for other code after the
// trace.
Json sounds_json(const Game& game) {
    Json sounds = Json::array();
    for (const SoundEvent& e : game.sounds) {
        sounds.push_back(Json{{"sound", std::string(sound_name(e.sound))}, {"x", e.x}, {"times", e.times}});
    }
    return sounds;
}

// The order of the rows here, then of the assignments below, is the order of the keys in the line.
Json frame_json(const Game& game, std::int64_t frame) {
    Json j{{"frame", frame},
           {"game_state", static_cast<int>(game.game_state)},
           {"paused", game.paused},
           {"level", game.level},
           {"endless_mode", game.endless_mode},
           {"life", game.life},
           {"score", game.score},
           {"mouse_x", game.input.mouse_x()},
           {"mouse_y", game.input.mouse_y()},
           {"mouse_button_frames", game.mouse_button_frames},
           {"menu_tile", game.menu_tile},
           {"banner_level", game.banner_level},
           {"banner_frame", game.banner_frame},
           {"result_title", platform::cp1252_to_utf8(game.result_title)},
           {"held_ball", game.held_ball != nullptr ? game.shots.index_of(game.held_ball) : -1},
           {"particles", game.particles.count()},
           {"boss", boss_json(game)}};
    // ordered_json keeps its keys in a vector, so adding a key can move the values already there.
    // The entities reference must not be used once "shots" has been added.
    Json& entities = j["entities"] = Json::array();
    for (const Entity& e : game.entities) entities.push_back(entity_json(game, e));
    Json& shots = j["shots"] = Json::array();
    for (const Shot& s : game.shots) shots.push_back(shot_json(s));
    if (game.game_state == GameState::Highscores) j["highscores"] = highscores_json(game);
    // What the music plays follows from the state alone; named so a trace
    // shows it. The sounds stay the last key.
    const MusicCue cue = music_cue(game);
    j["music"] = Json{{"track", std::string(music_track_name(cue.track))}, {"layer", cue.layer}};
    j["sounds"] = sounds_json(game);
    return j;
}

}  // namespace

// Closes a file that close() was not called for; a write error at this point goes unreported.
FrameTrace::~FrameTrace() {
    if (file_ != nullptr) std::fclose(file_);
}

// Needs no open file, so a frame can be formatted without a trace being written. An indent of -1
// keeps the object on one line, and replace substitutes invalid UTF-8 where the default would
// throw.
const std::string& FrameTrace::format(const Game& game, std::int64_t frame) {
    // Not finite reals dump as null; names are UTF-8 converted from Windows-1252.
    line_ = frame_json(game, frame).dump(-1, ' ', false, Json::error_handler_t::replace);
    return line_;
}

bool FrameTrace::open(const std::string& path, std::string& error) {
    path_ = path;
    write_failed_ = false;
    // Empties a file that already exists. The buffer of 1 << 20 bytes (1 MiB) must be set before
    // the first write to the stream.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = path + ": cannot create the trace: " + std::strerror(errno);
        return false;
    }
    // Large writes: a trace line can be many kilobytes.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    return true;
}

void FrameTrace::write(const Game& game, std::int64_t frame) {
    // Lets the caller write each frame without asking whether a trace is open.
    if (file_ == nullptr) return;
    format(game, frame);
    line_ += '\n';
    // With so large a buffer an error may show only at a later write or at the flush in close.
    if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) write_failed_ = true;
}

bool FrameTrace::close(std::string& error) {
    if (file_ == nullptr) return true;
    // Flushing first brings out errors such as a full disk while ferror can still be asked; after
    // fclose the stream must not be touched.
    const bool flushed = std::fflush(file_) == 0;
    const bool failed = write_failed_ || !flushed || std::ferror(file_) != 0;
    const bool closed = std::fclose(file_) == 0;
    // Keeps the destructor from closing the file again and makes a second close return true.
    file_ = nullptr;
    if (failed || !closed) {
        error = path_ + ": writing the trace failed";
        return false;
    }
    return true;
}

}  // namespace ombrast
