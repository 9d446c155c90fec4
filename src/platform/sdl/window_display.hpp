#pragma once
// The frame shown in an SDL window, and the devices read from it: pacing,
// presenting, focus, pointer confinement, the window's changes (full screen
// and back, the size that fits the desktop) and the keys by PC set-1 code.

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/banded_scaler.hpp"
#include "platform/facade/backend.hpp"
#include "platform/facade/window_fit.hpp"
#include "platform/sdl/controller.hpp"
#include "platform/sdl/session.hpp"
#include "platform/sdl/shm_presenter.hpp"

namespace ombrast::platform::sdl {

// The window manager draws the window's frame a moment after it is shown;
// until then its size is unknown, and the window is fitted again once it is.
constexpr std::uint32_t frame_wait_ms = 2000;
// Where a new window goes on the first display, before its frame is known.
Box first_windowed_area();

// The renderer that shows the frame in the window (renderer_choice.cpp).
SDL_Renderer* create_presenting_renderer(SDL_Window* window);

class WindowDisplay : public Display {
public:
    WindowDisplay() = default;
    ~WindowDisplay() override;
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    // Opens the window, full screen or a resizable 1024x768 window; false,
    // with the reason in error, when it cannot.
    bool open(bool windowed, std::string& error);

    void set_title(const std::string& title) override;
    void set_icon(const std::string& png_path) override;
    void set_frame_rate(int fps) override;
    void show(const Pixel* frame, int pitch) override;
    void show_unchanged(const Pixel* frame, int pitch) override;
    void show_changed(const Pixel* frame, int pitch, const CellRows& changed) override;
    bool active() const override { return focused() && !minimised(); }
    InputFrame poll() override;
    bool close_requested() const override { return close_; }
    void confine_pointer(bool confine) override;
    void toggle_fullscreen() override { switch_fullscreen(); }
    std::string keyboard_layout() const override;
    void set_pointer_feel(int speed, int dead_zone) override { controllers_.set_feel(speed, dead_zone); }
    void rumble(float strength, int milliseconds) override { controllers_.rumble(strength, milliseconds); }
    // Game controllers, with the player's extra mappings (a path; empty: none).
    void start_controllers(const std::string& mappings_path) override { controllers_.start(mappings_path); }

    // For benchmarks that need to give the window the focus themselves.
    SDL_Window* window() const { return window_; }
    // For benchmarks: how long after its deadline the last paced frame woke
    // (nanoseconds; 0 when it was not paced or the schedule started afresh).
    std::int64_t last_wake_late_ns() const { return wake_late_ns_; }

    // For benchmarks: moves into out the monotonic times (ns) at which the
    // X server reported each picture of ours copied into the window, the
    // moments the player sees them; false where the pictures do not go
    // through images of our own or their copies are not waited for.
    bool take_shown_ns(std::vector<std::int64_t>& out);

private:
    void pace();
    // changed: the cells that differ from the frame presented last; null: any.
    void present(const Pixel* frame, int pitch, const CellRows* changed);
    bool present_on_surface(const Pixel* frame, int pitch, const CellRows* changed);
    bool present_changed_parts(SDL_Surface* surface, const Pixel* frame, int pitch, const CellRows& changed);
    bool present_on_shared_image(const Pixel* frame, int pitch, const CellRows* changed);
    bool draw_shared_image(const Pixel* frame, int pitch, const CellRows* changed);
    void prepare_shared_images();
    void leave_shared_images();
    // Paces, then presents; a picture of our own is drawn before the wait
    // and only handed to the server at the deadline.
    void pace_and_present(const Pixel* frame, int pitch, const CellRows* changed);
    // A frame not presented: the window and every image of ours fall behind.
    void lose_picture();
    void present_texture(const Pixel* frame, int pitch);
    bool use_window_surface();
    void clear_bars(SDL_Surface* surface, const Box& shown);
    void handle_event(const SDL_Event& event);
    InputFrame device_frame();
    void update_grab();
    bool focused() const;
    bool minimised() const;
    void choose_vsync();
    void locate_pointer();
    // window changes (window_switch.cpp)
    void switch_fullscreen();
    void fit_windowed();
    void refit_to_frame();
    void keep_figure();
    void draw_arena_edge(const Box& shown, int out_w, int out_h);

    SessionHold session_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // the window's, showing the frame
    SDL_Texture* shown_ = nullptr;      // streaming texture the frame is copied into
    // Without a GPU the renderer is left out: our own scaler writes the
    // picture at the window's size straight into the window's surface.
    bool on_surface_ = false;
    std::unique_ptr<BandedScaler> scaler_;  // on the surface only
    Box picture_{};                     // where the picture lies in the window's surface
    const SDL_Surface* surface_ = nullptr;  // the surface picture_ was drawn into
    std::vector<Rect> parts_;           // of the frame, changed since the last present
    std::vector<Rect> reached_;         // of the picture, scaled again
    std::vector<SDL_Rect> sent_;        // of the window, presented again
    // On a local X server the picture goes through images of our own, each
    // drawn every other frame: what it holds is its own.
    std::unique_ptr<ShmPresenter> shm_;
    struct SharedPicture {
        bool known = false;             // holds a picture at picture_ (and bars around it)
        bool all_changed = true;        // since it was drawn last
        CellRows changed{};             // the frame's cells changed since it was drawn last
        bool edged = false;             // its bars hold the arena's edge (drawn in full screen only)
    };
    SharedPicture shared_[ShmPresenter::image_count];

    // pacing: frame n of the schedule is due at schedule_start_ + n / fps seconds
    int frame_rate_ = 0;                // 0: never paced
    std::int64_t schedule_start_ = 0;   // monotonic clock, nanoseconds; 0: not yet scheduled
    std::int64_t scheduled_frames_ = 0; // frames since schedule_start_
    std::int64_t wake_late_ns_ = 0;     // the last wait's end past its deadline
    bool vsync_ = false;
    bool picture_lost_ = true;          // the window's picture must be presented again (resized, exposed)

    // window state
    bool close_ = false;
    bool fullscreen_ = false;
    bool confine_wanted_ = false;
    bool grabbed_ = false;
    bool covering_ = false;             // full screen as a borderless window: no window manager
    std::uint32_t refit_until_ = 0;     // SDL ticks: the window's frame may still become known
    PointerHold pointer_hold_;          // the figure stays put when the window changes
    int figure_x_ = 0, figure_y_ = 0;   // logical position last handed to the game
    bool figure_shown_ = false;         // the game has been handed a position

    // devices
    int window_mouse_x_ = 0, window_mouse_y_ = 0;  // window coordinates
    std::uint8_t buttons_held_ = 0;
    std::uint8_t buttons_tapped_ = 0;   // went down since the last poll
    std::uint8_t buttons_ignored_ = 0;  // the focusing click, ignored until released
    std::uint32_t focus_gained_at_ = 0; // SDL ticks
    std::bitset<key_count> keys_held_;
    std::bitset<key_count> keys_tapped_;
    Controllers controllers_;           // laid over the mouse and the keys (controller.cpp)
};

// No window: SDL runs on its dummy driver, only for the fonts and for a quit
// request (Ctrl-C) to end a headless run as closing the window would.
class HeadlessDisplay : public NoDisplay {
public:
    bool open(std::string& error) { return session_.acquire(true, error); }
    InputFrame poll() override;
    bool close_requested() const override { return close_; }

private:
    SessionHold session_;
    bool close_ = false;
};

}  // namespace ombrast::platform::sdl
