/*
 * Adds the game controllers' state to an input frame: buttons set key scan codes, A or the right
 * trigger presses the left mouse button, and the left stick moves the pointer. Device events
 * passed to handle, after start, keep the list of open pads that apply and rumble walk. apply
 * expects the frame to hold the mouse's own position, because move_pointer compares it with the
 * previous call's to tell whether the mouse moved.
 */
#include "platform/sdl/controller.hpp"

#include <algorithm>
#include <cmath>

#include "platform/drawing/frame.hpp"

namespace ombrast::platform::sdl {
namespace {

constexpr double axis_full = 32767.0;
constexpr Sint16 trigger_down = 16384;  // half pulled

struct ButtonKey {
    SDL_GameControllerButton button;
    int key;  // PC set-1 scan code
};

constexpr ButtonKey button_keys[] = {
    {SDL_CONTROLLER_BUTTON_START, scan::p},         {SDL_CONTROLLER_BUTTON_B, scan::esc},
    {SDL_CONTROLLER_BUTTON_BACK, scan::esc},        {SDL_CONTROLLER_BUTTON_X, scan::backspace},
    {SDL_CONTROLLER_BUTTON_Y, scan::enter},         {SDL_CONTROLLER_BUTTON_DPAD_UP, scan::up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, scan::down},  {SDL_CONTROLLER_BUTTON_DPAD_LEFT, scan::left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, scan::right},
};

// SDL's axis runs from -32768 to 32767, so without the clamp the far end would fall just below -1.
double axis_of(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    return std::clamp(SDL_GameControllerGetAxis(pad, axis) / axis_full, -1.0, 1.0);
}

}  // namespace

// Rescales the push beyond the dead zone to 0..1 and squares it, so motion starts from zero at the
// edge and small pushes stay slow. With a dead zone of 0.2, an axis of -0.6 gives t = 0.5 and
// returns -0.25.
double stick_curve(double axis, double dead_zone) {
    const double push = std::abs(axis);
    if (push <= dead_zone || dead_zone >= 1.0) return 0.0;
    const double t = std::min(1.0, (push - dead_zone) / (1.0 - dead_zone));
    return std::copysign(t * t, axis);
}

Controllers::~Controllers() {
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Controllers::start(const std::string& mappings_path) {
    // A repeated call adds no mappings, even with another path.
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    started_ = true;
    // A file the player put there; none, or a bad one, leaves SDL's own mappings.
    if (!mappings_path.empty()) SDL_GameControllerAddMappingsFromFile(mappings_path.c_str());
    // Pads already plugged in arrive as "added" events, like new ones.
    return true;
}

void Controllers::open(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (pad == nullptr) return;
    if (std::find(pads_.begin(), pads_.end(), pad) != pads_.end()) {
        SDL_GameControllerClose(pad);  // announced twice: SDL counted a second open
        return;
    }
    pads_.push_back(pad);
}

// Removal events carry an instance id, unlike added events, which carry a device index.
void Controllers::close(SDL_JoystickID id) {
    const auto it = std::find_if(pads_.begin(), pads_.end(), [id](SDL_GameController* pad) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id;
    });
    if (it == pads_.end()) return;
    SDL_GameControllerClose(*it);
    pads_.erase(it);
}

bool Controllers::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: close(event.cdevice.which); return true;
    default: return false;
    }
}

void Controllers::move_pointer(InputFrame& frame, double ax, double ay) {
    const bool mouse_moved = frame.mouse_x != mouse_x_ || frame.mouse_y != mouse_y_;
    // Stored before the frame is overwritten below; otherwise the stick's own motion would look
    // like the mouse moving.
    mouse_x_ = frame.mouse_x;
    mouse_y_ = frame.mouse_y;
    if (mouse_moved) driving_ = false;  // the mouse takes over
    const double vx = stick_curve(ax, dead_zone_) * speed_;
    const double vy = stick_curve(ay, dead_zone_) * speed_;
    if (vx != 0.0 || vy != 0.0) {
        if (!driving_) {
            x_ = frame.mouse_x;
            y_ = frame.mouse_y;
            driving_ = true;
        }
        // The position keeps its fractions, so pushes worth less than a pixel a call still add up.
        x_ = std::clamp(x_ + vx, 0.0, static_cast<double>(screen_width - 1));
        y_ = std::clamp(y_ + vy, 0.0, static_cast<double>(screen_height - 1));
    }
    // With the stick at rest driving_ stays set, holding the pointer here instead of letting it
    // jump back to the mouse.
    if (!driving_) return;
    frame.mouse_x = static_cast<int>(std::lround(x_));  // within the screen, so it fits an int
    frame.mouse_y = static_cast<int>(std::lround(y_));
}

void Controllers::apply(InputFrame& frame) {
    double ax = 0, ay = 0;  // the strongest push of any pad's left stick
    for (SDL_GameController* pad : pads_) {
        const double x = axis_of(pad, SDL_CONTROLLER_AXIS_LEFTX);
        const double y = axis_of(pad, SDL_CONTROLLER_AXIS_LEFTY);
        if (std::abs(x) > std::abs(ax)) ax = x;
        if (std::abs(y) > std::abs(ay)) ay = y;
        const bool fire = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A) != 0 ||
                          SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= trigger_down;
        if (fire) frame.buttons |= button_left;
        // Keys are set and not cleared, so B and BACK can share esc.
        for (const ButtonKey& b : button_keys) {
            if (SDL_GameControllerGetButton(pad, b.button) != 0) frame.keys.set(static_cast<std::size_t>(b.key));
        }
    }
    move_pointer(frame, ax, ay);
}

void Controllers::set_feel(int speed_percent, int dead_zone_percent) {
    speed_ = std::clamp(speed_percent, 0, 100) / 100.0 * stick_top_speed;
    // The cap of 95 keeps stick_curve's divisor well above zero.
    dead_zone_ = std::clamp(dead_zone_percent, 0, 95) / 100.0;
}

void Controllers::rumble(float strength, int milliseconds) {
    const auto level = static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 65535.0f));
    // A negative time would wrap to a huge unsigned one.
    const auto ms = static_cast<Uint32>(std::max(milliseconds, 0));
    for (SDL_GameController* pad : pads_) SDL_GameControllerRumble(pad, level, level, ms);  // no motor: nothing
}

}  // namespace ombrast::platform::sdl
