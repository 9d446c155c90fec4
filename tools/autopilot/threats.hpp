#pragma once
// What can hit the player in the coming frame: every hostile shot where its
// next move takes it, and around each enemy (and the boss) that may fire in
// that frame, where its new shots land after their first move.

#include <vector>

#include "state/game.hpp"

namespace ombrast::autopilot {

struct Vec {
    double x = 0, y = 0;
};

double length(Vec v);
double distance(Vec a, Vec b);

// Heading of a whole-degree angle: 0 up, clockwise.
Vec heading(int angle);

// The centre of an entity one frame on, as its behaviour moves it.
Vec step_ahead(const Entity& e);

class Threats {
public:
    // Built from the game as it stands before the coming frame.
    explicit Threats(const Game& game);

    // How far the player at p stays outside every threat in the coming frame,
    // in pixels; below 0 he may be hit.
    double clearance(Vec p) const;

    bool empty() const { return discs_.empty() && homing_.empty(); }

    // Where a straight shot will be after its next move (for a player who
    // wants to be hit); false when there is none.
    bool first_shot(Vec& where) const;

private:
    struct Disc {
        Vec centre;
        double radius;  // the player must stay at least this far from the centre
    };
    struct Homing {
        Vec position, velocity;
    };
    void add_shot(const Shot& s);
    void add_enemy_fire(const Entity& e);
    void add_boss_fire(const Game& game);

    std::vector<Disc> discs_;
    std::vector<Homing> homing_;
    std::vector<Vec> straight_;
};

}  // namespace ombrast::autopilot
