#pragma once
// The frame trace: one JSON object per frame (JSON Lines), written after the
// frame's flip, so two runs can be compared field by field.
//
// Names: frame, game_state (a number: 0 Menu, 1 Playing, 2 Highscores,
// 3 Controls, 4 Options), paused (true while P holds the game still), level,
// endless_mode, life, score, mouse_x, mouse_y, mouse_button_frames, menu_tile,
// banner_level, banner_frame, result_title (UTF-8), held_ball (index into
// shots, -1 for none), particles (their number),
// boss {active, hp, hp_max, x, y, phase, angle, attack_timer, death_frames},
// entities (list order; every field of the record, segments as five indices
// into the entity list, -1 for an empty slot), shots (list order; every field),
// and, only while game_state is Highscores, highscores: the eleven entries
// {name (UTF-8), score, naming}; last, sounds: the sounds started in the frame
// in the order first heard, {sound (its file name without ".wav"), x (pixels),
// times (starts in the frame)}. Integers are written as integers; reals in the
// shortest form that reads back to the same double, always with a '.' or an
// exponent; a real that is not finite is written as null.

#include <cstdint>
#include <cstdio>
#include <string>

#include "state/game.hpp"

namespace ombrast {

class FrameTrace {
public:
    FrameTrace() = default;
    FrameTrace(const FrameTrace&) = delete;
    FrameTrace& operator=(const FrameTrace&) = delete;
    ~FrameTrace();

    // The JSON object of one frame, without the line end. Valid until the next call.
    const std::string& format(const Game& game, std::int64_t frame);

    // False, with the reason in error, when the file cannot be created.
    bool open(const std::string& path, std::string& error);
    // Formats the frame and appends it as one line.
    void write(const Game& game, std::int64_t frame);
    // Flushes and closes; false, with the reason in error, when a write failed.
    bool close(std::string& error);

private:
    std::string line_;

    std::FILE* file_ = nullptr;
    std::string path_;
    bool write_failed_ = false;
};

}  // namespace ombrast
