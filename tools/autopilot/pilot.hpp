#pragma once
// The autopilot's hands during a game. The player stands wherever the mouse
// is, so the pilot may jump anywhere each frame. It strikes by clicking on an
// enemy: the ball made where the button goes down is let go at rest in the
// next frame, when the button comes up, and strikes what it touches at once.
// Between two clicks it stands where no shot can reach it in the coming frame.

#include "platform/base/input.hpp"
#include "state/game.hpp"
#include "threats.hpp"

namespace ombrast::autopilot {

enum class Stance {
    Fight,      // dodge and strike
    Surrender,  // walk into the shots; strike only while none is flying, so waves still come
    Press,      // as Fight, but after a while without a safe strike it strikes where it may be hit,
                // so that an enemy circling through fire (a hunter) cannot hold a wave up forever
};

class Pilot {
public:
    // The input for the coming frame of a running game.
    platform::InputFrame next(const Game& game, Stance stance);

    // The pointer stands here (where the last input put it).
    void place(Vec at) {
        at_ = at;
        pressed_ = false;
    }

private:
    // The best spot to click for a strike in the coming frame; false when no
    // enemy can be struck safely.
    // With risk_it, a spot where the player may be hit will do.
    bool strike_point(const Game& game, const Threats& threats, bool risk_it, Vec& click, bool& on_boss) const;
    // Where to stand: here if it is safe enough, else the safest spot near by.
    Vec rest_point(const Threats& threats) const;

    Vec at_{512, 600};
    bool pressed_ = false;  // the button went down in the last frame
    int frames_ = 0;                  // frames this pilot has played
    int last_boss_strike_ = -1000;    // frame of the last click on the boss
    int last_strike_ = 0;             // frame of the last click on anything
};

// Turns a point into the pointer position of an input frame.
platform::InputFrame pointer_at(Vec at, bool button);

}  // namespace ombrast::autopilot
