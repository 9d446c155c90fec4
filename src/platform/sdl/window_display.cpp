// The frame in an SDL window: opening it, pacing, presenting, focus, pointer
// confinement and the devices.
//
// Where a GPU renderer shows the window, the frame goes into one streaming
// texture per flip, copied to the window scaled to fit with black bars
// (linear filtering for this one copy only). Without one, SDL's software
// scaling would cost more than the whole game: our own scaler writes the
// picture at the window's size into the window's surface (or, on a local X
// server, into images shared with it), the bars are cleared only when the
// window's size changes, and only what changed is sent to the display
// (window_present.cpp).

#include <cstdlib>

#include <algorithm>

#include "platform/sdl/window_display.hpp"

#include "platform/drawing/frame.hpp"
#include "platform/sdl/monotonic_clock.hpp"
#include "platform/sdl/scancodes.hpp"

namespace ombrast::platform::sdl {
namespace {

constexpr int default_frame_rate = 60;
// More frames behind than this (a stall, a debugger) and the schedule starts
// afresh instead of racing to catch up.
constexpr std::uint64_t resync_frames = 3;
// A click within this time after the window got focus is the click that gave
// it focus, not an order to fire.
constexpr std::uint32_t focus_click_ms = 150;
// The sleep ends this long before the deadline, waited out awake: the
// kernel wakes a sleeper some tens of microseconds late.
constexpr std::int64_t spin_ns = 200'000;
constexpr std::int64_t ns_per_s = 1'000'000'000;
constexpr int f11_set1 = 87;

std::uint8_t button_bit(std::uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return button_left;
        case SDL_BUTTON_RIGHT: return button_right;
        case SDL_BUTTON_MIDDLE: return button_middle;
        default: return 0;
    }
}

}  // namespace

WindowDisplay::~WindowDisplay() {
    shm_.reset();  // before its window
    if (shown_ != nullptr) SDL_DestroyTexture(shown_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) {
        SDL_SetWindowGrab(window_, SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
        SDL_DestroyWindow(window_);
    }
}

bool WindowDisplay::open(bool windowed, std::string& error) {
    if (!session_.acquire(false, error)) return false;
    frame_rate_ = default_frame_rate;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Full screen starts at the desktop's own size, so the window covers the
    // screen even where no window manager honours the full-screen request.
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int w = screen_width;
    int h = screen_height;
    SDL_DisplayMode desktop;
    if (!windowed && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        x = y = 0;
        w = desktop.w;
        h = desktop.h;
    }
    if (windowed) {
        const Box area = first_windowed_area();  // fitted again once the window's frame is known
        x = area.x;
        y = area.y;
        w = area.w;
        h = area.h;
    }
    window_ = SDL_CreateWindow("Ombrast", x, y, w, h, flags);
    if (window_ == nullptr) {
        error = std::string("window: ") + SDL_GetError();
        return false;
    }
    fullscreen_ = !windowed;
    if (windowed) refit_until_ = SDL_GetTicks() + frame_wait_ms;
    renderer_ = create_presenting_renderer(window_);
    if (renderer_ == nullptr) {
        error = std::string("renderer: ") + SDL_GetError();
        return false;
    }
    if (use_window_surface()) {
        SDL_ShowCursor(SDL_DISABLE);
        locate_pointer();
        return true;
    }
    shown_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen_width,
                              screen_height);
    if (shown_ == nullptr) {
        error = std::string("frame texture: ") + SDL_GetError();
        return false;
    }
    SDL_SetTextureScaleMode(shown_, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(shown_, SDL_BLENDMODE_NONE);
    choose_vsync();
    SDL_ShowCursor(SDL_DISABLE);
    locate_pointer();
    return true;
}

// The software renderer only scales into the window's surface; the
// surface itself does without it, where its pixels are laid out as the frame's.
bool WindowDisplay::use_window_surface() {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0) return false;
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface != nullptr && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                               surface->format->format == SDL_PIXELFORMAT_ARGB8888)) {
        on_surface_ = true;
        scaler_ = std::make_unique<BandedScaler>(chosen_scale_threads());
        if (std::getenv("OMBRAST_SDL_SURFACE") == nullptr) shm_ = ShmPresenter::open(window_);
        if (shm_ != nullptr) prepare_shared_images();
        return true;
    }
    renderer_ = create_presenting_renderer(window_);  // another layout: SDL converts it as before
    return false;
}

// Where the pointer stands when the window opens, before any motion event.
void WindowDisplay::locate_pointer() {
    int gx = 0;
    int gy = 0;
    int wx = 0;
    int wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    window_mouse_x_ = gx - wx;
    window_mouse_y_ = gy - wy;
}

// Vsync only where the display refreshes at least at the frame rate; a slower
// display would slow the game down with it.
void WindowDisplay::choose_vsync() {
    if (renderer_ == nullptr) return;  // the window's surface: paced by the schedule alone
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool fast_enough = display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 &&
                             mode.refresh_rate >= default_frame_rate - 1;
    vsync_ = fast_enough && SDL_RenderSetVSync(renderer_, 1) == 0;
    if (!vsync_) SDL_RenderSetVSync(renderer_, 0);
}

// Frame n is due at exactly n / fps seconds after the schedule started, so
// the rate neither drifts with the time a frame takes nor rounds the period.
// The wait is a sleep to just before the deadline and a short spin. With
// vsync the present waits for the display as well, which only ever shows a
// frame later, never sooner: the game's clock stays the schedule's.
void WindowDisplay::pace() {
    wake_late_ns_ = 0;
    if (frame_rate_ <= 0) return;
    const std::int64_t now = monotonic_ns();
    const auto due = [&](std::int64_t frames) { return schedule_start_ + frames * ns_per_s / frame_rate_; };
    if (schedule_start_ == 0 || now > due(scheduled_frames_ + static_cast<std::int64_t>(resync_frames))) {
        schedule_start_ = now;
        scheduled_frames_ = 0;
    } else {
        const std::int64_t deadline = due(scheduled_frames_);
        if (deadline - now > spin_ns) sleep_until_ns(deadline - spin_ns);
        std::int64_t woke = monotonic_ns();
        while (woke < deadline) woke = monotonic_ns();
        wake_late_ns_ = woke - std::max(deadline, now);
    }
    ++scheduled_frames_;
}

bool WindowDisplay::focused() const {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool WindowDisplay::minimised() const {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void WindowDisplay::update_grab() {
    if (window_ == nullptr) return;
    const bool want = confine_wanted_ && focused();
    if (want == grabbed_) return;
    SDL_SetWindowGrab(window_, want ? SDL_TRUE : SDL_FALSE);
    grabbed_ = want;
}

void WindowDisplay::handle_event(const SDL_Event& event) {
    if (controllers_.handle(event)) return;
    switch (event.type) {
        case SDL_QUIT:
            close_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    close_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MOVED:
                    picture_lost_ = true;
                    keep_figure();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                    picture_lost_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focus_gained_at_ = event.window.timestamp;
                    buttons_ignored_ |= buttons_held_;  // the click that brought the window forward
                    buttons_tapped_ &= static_cast<std::uint8_t>(~buttons_held_);
                    update_grab();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    buttons_held_ = buttons_tapped_ = buttons_ignored_ = 0;
                    keys_held_.reset();
                    keys_tapped_.reset();
                    update_grab();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEMOTION:
            window_mouse_x_ = event.motion.x;
            window_mouse_y_ = event.motion.y;
            pointer_hold_.moved(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            const std::uint8_t bit = button_bit(event.button.button);
            window_mouse_x_ = event.button.x;
            window_mouse_y_ = event.button.y;
            const bool focusing = !focused() ||
                                  (focus_gained_at_ != 0 && event.button.timestamp - focus_gained_at_ < focus_click_ms);
            buttons_held_ |= bit;
            if (focusing) {
                buttons_ignored_ |= bit;
            } else {
                buttons_tapped_ |= bit;
            }
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const std::uint8_t bit = button_bit(event.button.button);
            window_mouse_x_ = event.button.x;
            window_mouse_y_ = event.button.y;
            buttons_held_ &= static_cast<std::uint8_t>(~bit);
            buttons_ignored_ &= static_cast<std::uint8_t>(~bit);
            break;
        }
        case SDL_KEYDOWN: {
            if (event.key.keysym.scancode == SDL_SCANCODE_F11) {
                if (event.key.repeat == 0) switch_fullscreen();
                break;  // the display's key, never the game's
            }
            const int code = set1_code(event.key.keysym.scancode);
            if (code <= 0 || code == f11_set1) break;
            keys_held_.set(static_cast<std::size_t>(code));
            keys_tapped_.set(static_cast<std::size_t>(code));
            break;
        }
        case SDL_KEYUP: {
            const int code = set1_code(event.key.keysym.scancode);
            if (code > 0) keys_held_.reset(static_cast<std::size_t>(code));
            break;
        }
        default:
            break;
    }
}

// A button or key that went down and up again between two polls still shows
// as down for one frame, so a quick tap is never lost.
InputFrame WindowDisplay::device_frame() {
    InputFrame frame;
    Box shown{0, 0, screen_width, screen_height};
    if (window_ != nullptr) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        shown = letterbox(w, h);
    }
    window_to_logical(shown, window_mouse_x_, window_mouse_y_, frame.mouse_x, frame.mouse_y);
    if (pointer_hold_.holding()) {
        frame.mouse_x = pointer_hold_.x();
        frame.mouse_y = pointer_hold_.y();
    }
    figure_x_ = frame.mouse_x;
    figure_y_ = frame.mouse_y;
    figure_shown_ = true;
    frame.buttons = static_cast<std::uint8_t>((buttons_held_ | buttons_tapped_) & ~buttons_ignored_);
    frame.keys = keys_held_ | keys_tapped_;
    buttons_tapped_ = 0;
    keys_tapped_.reset();
    return frame;
}

// --- the display's calls -----------------------------------------------------

void WindowDisplay::set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void WindowDisplay::set_frame_rate(int fps) {
    frame_rate_ = std::max(fps, 0);
    schedule_start_ = 0;
}

void WindowDisplay::show(const Pixel* frame, int pitch) { pace_and_present(frame, pitch, nullptr); }

void WindowDisplay::show_changed(const Pixel* frame, int pitch, const CellRows& changed) {
    pace_and_present(frame, pitch, &changed);
}

// The time a present takes varies with what changed (at 4K by milliseconds),
// so a picture presented after the deadline reaches the screen unevenly. Our
// own images are drawn first and handed over at the deadline; the present
// then waits for the server's copy (see shm_presenter.hpp).
void WindowDisplay::pace_and_present(const Pixel* frame, int pitch, const CellRows* changed) {
    if (minimised()) {
        pace();
        lose_picture();
        return;
    }
    if (shm_ != nullptr) {
        const bool drawn = draw_shared_image(frame, pitch, changed);
        pace();
        if (drawn && shm_->send(sent_.data(), static_cast<int>(sent_.size()))) {
            picture_lost_ = false;
            return;
        }
        leave_shared_images();
        present(frame, pitch, nullptr);
        return;
    }
    pace();
    present(frame, pitch, changed);
}

void WindowDisplay::lose_picture() {
    picture_lost_ = true;
    for (SharedPicture& p : shared_) p.all_changed = true;
}

// The window keeps the picture it shows, unless it lost it meanwhile.
void WindowDisplay::show_unchanged(const Pixel* frame, int pitch) {
    pace();
    if (minimised() || !picture_lost_) return;
    present(frame, pitch, nullptr);
}

InputFrame WindowDisplay::poll() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handle_event(event);
    refit_to_frame();
    InputFrame frame = device_frame();
    controllers_.apply(frame);
    return frame;
}

bool WindowDisplay::take_shown_ns(std::vector<std::int64_t>& out) {
    return shm_ != nullptr && shm_->take_shown_ns(out);
}

std::string WindowDisplay::keyboard_layout() const { return reported_keyboard_layout(); }

void WindowDisplay::confine_pointer(bool confine) {
    confine_wanted_ = confine;
    update_grab();
}

// Nothing comes from the dummy driver but a quit request.
InputFrame HeadlessDisplay::poll() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) close_ = true;
    }
    return {};
}

}  // namespace ombrast::platform::sdl
