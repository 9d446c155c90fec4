#pragma once
// When the browser shows the next game frame: exactly 60 game frames a
// second whatever the display's refresh rate. Each game frame is due one
// period after the one before (a fixed schedule, so the rate never drifts);
// at each animation frame of the display the game runs the frames that are
// due. A game behind its schedule catches up by running frames back to back,
// but once it is more than a few frames behind (a stall, a hidden tab) the
// time in between is dropped and the schedule starts afresh.
//
// Plain arithmetic on milliseconds, without the browser, so that it can be
// tried at any display rate.

namespace ombrast::platform::web {

class FrameClock {
public:
    static constexpr double period_ms = 1000.0 / 60.0;
    // A tick of the display this close before the due time runs the frame:
    // the display's ticks jitter by a millisecond or two, and a 60 Hz display
    // must show one game frame per tick, not every other one.
    static constexpr double early_ms = period_ms / 4;
    // Further behind than this and the time in between is dropped.
    static constexpr double drop_after_ms = 6 * period_ms;

    // Game frames run back to back to catch up before the browser gets a turn.
    static constexpr int most_in_a_row = 4;

    // A game frame was shown at now_ms: the next one is due a period later.
    // True when it may run at once (the game is catching up), false when the
    // display's next tick is to be waited for.
    bool shown(double now_ms) {
        due_ms_ = started_ ? due_ms_ + period_ms : now_ms + period_ms;
        started_ = true;
        if (now_ms > due_ms_ + drop_after_ms) due_ms_ = now_ms + period_ms;
        ++in_a_row_;
        return in_a_row_ < most_in_a_row && due(now_ms);
    }

    // A tick of the display (an animation frame) at now_ms: whether the next
    // game frame runs now.
    bool tick(double now_ms) {
        in_a_row_ = 0;
        return due(now_ms);
    }

private:
    bool due(double now_ms) const { return now_ms >= due_ms_ - early_ms; }

    double due_ms_ = 0;
    int in_a_row_ = 0;
    bool started_ = false;
};

}  // namespace ombrast::platform::web
