// The two backends behind Screen, and everything that talks to the window:
// pacing, presenting, focus, pointer confinement and the devices.
//
// Both backends compose into the same 1024x768 frame buffer. In a window the
// frame goes into one streaming texture per flip, copied to the window scaled
// to fit with black bars (linear filtering for this one copy only). Headless,
// nothing more happens: no display, no vsync, no waiting.

#include <algorithm>

#include "platform/facade/screen_internal.hpp"

namespace ombrast::platform {
namespace {

constexpr int default_frame_rate = 60;
// More frames behind than this (a stall, a debugger) and the schedule starts
// afresh instead of racing to catch up.
constexpr std::uint64_t resync_frames = 3;
// A click within this time after the window got focus is the click that gave
// it focus, not an order to fire.
constexpr std::uint32_t focus_click_ms = 150;
// Sleeping is coarse; the last stretch before a deadline is waited out awake.
constexpr std::uint64_t spin_ms = 2;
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

Screen::Impl::~Impl() {
    clear_text_cache();
    for (QuadSlot& q : quads) q = {};
    for (SpriteSlot& s : sprites) release_sprite(s);
    release_fonts();
    if (shown != nullptr) SDL_DestroyTexture(shown);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) {
        SDL_SetWindowGrab(window, SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
        SDL_DestroyWindow(window);
    }
    if (session) sdl_session_release();
}

std::unique_ptr<Screen> Screen::open(const DisplayOptions& options, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->headless = options.headless;
    if (!sdl_session_acquire(options.headless, error)) return nullptr;
    impl->session = true;
    impl->frame = LargeBuffer<Pixel>(static_cast<std::size_t>(frame_pitch) * screen_height, opaque_black);
    const bool opened = options.headless ? impl->open_headless(error) : impl->open_window(options.windowed, error);
    if (!opened) return nullptr;
    impl->use_draw_threads(chosen_draw_threads());
    impl->period_ticks = SDL_GetPerformanceFrequency() / default_frame_rate;
    return std::unique_ptr<Screen>(new Screen(std::move(impl)));
}

// The frame buffer is all a headless screen needs.
bool Screen::Impl::open_headless(std::string&) { return true; }

bool Screen::Impl::open_window(bool windowed, std::string& error) {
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
    window = SDL_CreateWindow("Ombrast", x, y, w, h, flags);
    if (window == nullptr) {
        error = std::string("window: ") + SDL_GetError();
        return false;
    }
    fullscreen = !windowed;
    if (windowed) refit_until = SDL_GetTicks() + frame_wait_ms;
    renderer = create_presenting_renderer(window);
    if (renderer == nullptr) {
        error = std::string("renderer: ") + SDL_GetError();
        return false;
    }
    shown = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen_width,
                              screen_height);
    if (shown == nullptr) {
        error = std::string("frame texture: ") + SDL_GetError();
        return false;
    }
    SDL_SetTextureScaleMode(shown, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(shown, SDL_BLENDMODE_NONE);
    choose_vsync();
    SDL_ShowCursor(SDL_DISABLE);
    locate_pointer();
    return true;
}

// Where the pointer stands when the window opens, before any motion event.
void Screen::Impl::locate_pointer() {
    int gx = 0;
    int gy = 0;
    int wx = 0;
    int wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);
    window_mouse_x = gx - wx;
    window_mouse_y = gy - wy;
}

// Vsync only where the display refreshes at least at the frame rate; a slower
// display would slow the game down with it.
void Screen::Impl::choose_vsync() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    const bool fast_enough = display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 &&
                             mode.refresh_rate >= default_frame_rate - 1;
    vsync = fast_enough && SDL_RenderSetVSync(renderer, 1) == 0;
    if (!vsync) SDL_RenderSetVSync(renderer, 0);
}

Box letterbox(int out_w, int out_h) {
    if (out_w <= 0 || out_h <= 0) return {0, 0, screen_width, screen_height};
    const long long wide = static_cast<long long>(out_w) * screen_height;
    const long long tall = static_cast<long long>(out_h) * screen_width;
    if (wide > tall) {  // bars left and right
        const int w = static_cast<int>((static_cast<long long>(out_h) * screen_width + screen_height / 2) / screen_height);
        return {(out_w - w) / 2, 0, w, out_h};
    }
    const int h = static_cast<int>((static_cast<long long>(out_w) * screen_height + screen_width / 2) / screen_width);
    return {0, (out_h - h) / 2, out_w, h};
}

void window_to_logical(const Box& shown, int wx, int wy, int& x, int& y) {
    x = wx;
    y = wy;
    if (shown.w > 0 && shown.h > 0) {
        // Floor division, so a pixel left of the frame never rounds onto column 0's right.
        const long long fx = (static_cast<long long>(wx) - shown.x) * screen_width;
        const long long fy = (static_cast<long long>(wy) - shown.y) * screen_height;
        x = static_cast<int>(fx >= 0 ? fx / shown.w : -((-fx + shown.w - 1) / shown.w));
        y = static_cast<int>(fy >= 0 ? fy / shown.h : -((-fy + shown.h - 1) / shown.h));
    }
    x = std::clamp(x, 0, screen_width - 1);
    y = std::clamp(y, 0, screen_height - 1);
}

// The next deadline moves on by exactly one period per frame, so the rate
// does not drift with the time a frame takes.
void Screen::Impl::pace() {
    if (period_ticks == 0) return;
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (next_deadline == 0 || now > next_deadline + resync_frames * period_ticks) {
        next_deadline = now;
    } else {
        while (now < next_deadline) {
            const std::uint64_t left_ms = (next_deadline - now) * 1000 / frequency;
            if (left_ms > spin_ms) SDL_Delay(static_cast<Uint32>(left_ms - spin_ms));
            now = SDL_GetPerformanceCounter();
        }
    }
    next_deadline += period_ticks;
}

// One texture update and one scaled copy: the window shows the frame buffer's pixels.
void Screen::Impl::present() {
    SDL_UpdateTexture(shown, nullptr, frame.data(), frame_pitch * static_cast<int>(sizeof(Pixel)));
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);  // the whole window, so the bars stay black
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    const Box box = letterbox(out_w, out_h);
    const SDL_Rect area{box.x, box.y, box.w, box.h};
    SDL_RenderCopy(renderer, shown, nullptr, &area);
    draw_arena_edge(box, out_w, out_h);
    SDL_RenderPresent(renderer);
}

bool Screen::Impl::focused() const {
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool Screen::Impl::minimised() const {
    return window != nullptr && (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void Screen::Impl::update_grab() {
    if (window == nullptr) return;
    const bool want = confine_wanted && focused();
    if (want == grabbed) return;
    SDL_SetWindowGrab(window, want ? SDL_TRUE : SDL_FALSE);
    grabbed = want;
}

void Screen::Impl::handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            close = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    close = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MOVED:
                    keep_figure();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focus_gained_at = event.window.timestamp;
                    buttons_ignored |= buttons_held;  // the click that brought the window forward
                    buttons_tapped &= static_cast<std::uint8_t>(~buttons_held);
                    update_grab();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    buttons_held = buttons_tapped = buttons_ignored = 0;
                    keys_held.reset();
                    keys_tapped.reset();
                    update_grab();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEMOTION:
            window_mouse_x = event.motion.x;
            window_mouse_y = event.motion.y;
            pointer_hold.moved(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            const std::uint8_t bit = button_bit(event.button.button);
            window_mouse_x = event.button.x;
            window_mouse_y = event.button.y;
            const bool focusing = !focused() ||
                                  (focus_gained_at != 0 && event.button.timestamp - focus_gained_at < focus_click_ms);
            buttons_held |= bit;
            if (focusing) {
                buttons_ignored |= bit;
            } else {
                buttons_tapped |= bit;
            }
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const std::uint8_t bit = button_bit(event.button.button);
            window_mouse_x = event.button.x;
            window_mouse_y = event.button.y;
            buttons_held &= static_cast<std::uint8_t>(~bit);
            buttons_ignored &= static_cast<std::uint8_t>(~bit);
            break;
        }
        case SDL_KEYDOWN: {
            if (event.key.keysym.scancode == SDL_SCANCODE_F11) {
                if (event.key.repeat == 0) switch_fullscreen();
                break;  // the display's key, never the game's
            }
            const int code = set1_code(event.key.keysym.scancode);
            if (code <= 0 || code == f11_set1) break;
            keys_held.set(static_cast<std::size_t>(code));
            keys_tapped.set(static_cast<std::size_t>(code));
            break;
        }
        case SDL_KEYUP: {
            const int code = set1_code(event.key.keysym.scancode);
            if (code > 0) keys_held.reset(static_cast<std::size_t>(code));
            break;
        }
        default:
            break;
    }
}

// A button or key that went down and up again between two polls still shows
// as down for one frame, so a quick tap is never lost.
InputFrame Screen::Impl::device_frame() {
    InputFrame frame;
    Box shown{0, 0, screen_width, screen_height};
    if (window != nullptr) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        shown = letterbox(w, h);
    }
    window_to_logical(shown, window_mouse_x, window_mouse_y, frame.mouse_x, frame.mouse_y);
    if (pointer_hold.holding()) {
        frame.mouse_x = pointer_hold.x();
        frame.mouse_y = pointer_hold.y();
    }
    figure_x = frame.mouse_x;
    figure_y = frame.mouse_y;
    figure_shown = true;
    frame.buttons = static_cast<std::uint8_t>((buttons_held | buttons_tapped) & ~buttons_ignored);
    frame.keys = keys_held | keys_tapped;
    buttons_tapped = 0;
    keys_tapped.reset();
    return frame;
}

// --- Screen: display --------------------------------------------------------

void Screen::set_title(const std::string& title) {
    if (impl_->window != nullptr) SDL_SetWindowTitle(impl_->window, title.c_str());
}

void Screen::set_frame_rate(int fps) {
    impl_->period_ticks = fps > 0 ? SDL_GetPerformanceFrequency() / static_cast<std::uint64_t>(fps) : 0;
    impl_->next_deadline = 0;
}

void Screen::flip() {
    Impl& s = *impl_;
    s.finish_drawing();
    if (s.headless) return;
    s.pace();
    if (s.minimised()) return;
    s.present();
}

bool Screen::active() const {
    if (impl_->headless) return true;
    return impl_->focused() && !impl_->minimised();
}

InputFrame Screen::poll_devices() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) impl_->handle_event(event);
    impl_->refit_to_frame();
    return impl_->device_frame();
}

bool Screen::close_requested() const { return impl_->close; }

void Screen::confine_pointer(bool confine) {
    impl_->confine_wanted = confine;
    impl_->update_grab();
}

void Screen::toggle_fullscreen() { impl_->switch_fullscreen(); }

}  // namespace ombrast::platform
