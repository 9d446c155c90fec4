#pragma once
// Game controllers through SDL's GameController API, turned into the same
// input of a frame as the mouse and the keys, so the game (and a recording)
// never knows a pad was there:
// - the left stick moves the pointer: past the dead zone its push, scaled
//   to 0..1 and squared (fine aim near the middle, speed at the edge), times
//   the top speed; the pointer goes on from where the mouse left it, and the
//   mouse takes over again as soon as it moves;
// - A or the right trigger is the left button (hold for a ball);
// - Start is P (pause), B and Back are Esc, X is Backspace, Y is Enter;
// - the d-pad is the arrow keys (menu tiles and buttons, options, the
//   letter row of a name).
// Pads come and go while the game runs; SDL's own mappings are used, with a
// gamecontrollerdb.txt among the player's files added to them.

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/base/input.hpp"

namespace ombrast::platform::sdl {

// Top speed of the pointer at pointer speed 100 %: pixels per frame.
constexpr double stick_top_speed = 34.0;

class Controllers {
public:
    Controllers() = default;
    ~Controllers();
    Controllers(const Controllers&) = delete;
    Controllers& operator=(const Controllers&) = delete;

    // Starts SDL's game-controller subsystem and adds the mappings of the
    // file, if there is one; false when the subsystem cannot start (the game
    // then simply has no pads).
    bool start(const std::string& mappings_path);
    // Hot-plug: opens a pad that came, closes one that went. True when the
    // event was a controller's.
    bool handle(const SDL_Event& event);
    // Lays the pads' state over the frame the mouse and the keys gave.
    void apply(InputFrame& frame);

    void set_feel(int speed_percent, int dead_zone_percent);
    void rumble(float strength, int milliseconds);
    int count() const { return static_cast<int>(pads_.size()); }

private:
    void open(int device_index);
    void close(SDL_JoystickID id);
    void move_pointer(InputFrame& frame, double ax, double ay);

    bool started_ = false;
    std::vector<SDL_GameController*> pads_;
    double speed_ = 0.5 * stick_top_speed;  // pixels per frame at full push
    double dead_zone_ = 0.15;               // of the stick's travel
    bool driving_ = false;                  // the stick, not the mouse, places the pointer
    double x_ = 0, y_ = 0;                  // the stick's pointer, logical pixels
    int mouse_x_ = -1, mouse_y_ = -1;       // where the mouse stood last frame
};

// The stick's push past the dead zone, 0..1, squared; axis: -1..1.
double stick_curve(double axis, double dead_zone);

}  // namespace ombrast::platform::sdl
