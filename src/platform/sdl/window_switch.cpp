// Changes of the window: full screen and back (with or without a window
// manager), the windowed size that fits the desktop, the figure that stays
// put while the window changes under the pointer, and the arena's edge drawn
// in the black bars of a full screen that is not 4:3.

#include <algorithm>

#include "platform/drawing/frame.hpp"
#include "platform/sdl/window_display.hpp"
#include "platform/sdl/window_manager.hpp"

namespace ombrast::platform::sdl {
namespace {

// The arena's edge: one pixel of dark grey, just outside the picture.
constexpr std::uint8_t edge_grey = 0x40;

Box usable_area(int display) {
    SDL_Rect r{0, 0, screen_width, screen_height};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0) SDL_GetDisplayBounds(display, &r);
    return {r.x, r.y, r.w, r.h};
}

Margins window_frame(SDL_Window* window) {
    Margins m;
    if (SDL_GetWindowBordersSize(window, &m.top, &m.left, &m.bottom, &m.right) != 0) return {};
    return m;
}

bool buttons_down() { return SDL_GetGlobalMouseState(nullptr, nullptr) != 0; }

Box usable_area(SDL_Window* window) { return usable_area(std::max(0, SDL_GetWindowDisplayIndex(window))); }

}  // namespace

Box first_windowed_area() { return windowed_area(usable_area(0), Margins{}); }

// Windowed: 1024x768 where it fits the desktop's usable area, smaller otherwise, centred.
void WindowDisplay::fit_windowed() {
    const Box area = windowed_area(usable_area(window_), window_frame(window_));
    SDL_SetWindowSize(window_, area.w, area.h);
    SDL_SetWindowPosition(window_, area.x, area.y);
    refit_until_ = SDL_GetTicks() + frame_wait_ms;
}

// Once the window manager has put its frame around the window, the frame
// too must fit the usable area.
void WindowDisplay::refit_to_frame() {
    if (refit_until_ == 0 || window_ == nullptr) return;
    if (fullscreen_ || SDL_TICKS_PASSED(SDL_GetTicks(), refit_until_)) {
        refit_until_ = 0;
        return;
    }
    const Margins frame = window_frame(window_);
    if (frame.top == 0 && frame.left == 0 && frame.bottom == 0 && frame.right == 0) return;
    refit_until_ = 0;
    const Box area = windowed_area(usable_area(window_), frame);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w == area.w && h == area.h) return;
    SDL_SetWindowSize(window_, area.w, area.h);
    SDL_SetWindowPosition(window_, area.x, area.y);
}

// Desktop full screen and the window take turns; the display mode is never
// changed. Where no window manager would answer the full-screen request, a
// borderless window covers the display instead.
void WindowDisplay::switch_fullscreen() {
    if (window_ == nullptr) return;
    fullscreen_ = !fullscreen_;
    picture_lost_ = true;
    if (fullscreen_) {
        if (window_manager_answers(window_)) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_Rect bounds{0, 0, screen_width, screen_height};
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
            covering_ = true;
        }
    } else {
        if (covering_) {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            covering_ = false;
        } else {
            SDL_SetWindowFullscreen(window_, 0);
        }
        fit_windowed();
    }
    choose_vsync();  // the window may now be on another display
    keep_figure();
}

// The picture moved under a pointer that has not moved: the figure keeps its
// place and the pointer is sent to it. Not while a button is held, which is a
// window being dragged by its frame: the pointer belongs to the drag then.
void WindowDisplay::keep_figure() {
    if (window_ == nullptr || !figure_shown_) return;  // at start the figure goes where the pointer is
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    int wx = 0;
    int wy = 0;
    pointer_hold_.hold(letterbox(w, h), figure_x_, figure_y_, wx, wy);
    window_mouse_x_ = wx;
    window_mouse_y_ = wy;
    if (focused() && !buttons_down()) SDL_WarpMouseInWindow(window_, wx, wy);
}

// The bars of the window's surface, black, with the arena's edge: only in
// full screen, only where there are bars (a window's bars are the player's
// own choice of size). Drawn on the window, never into the picture: the
// picture's own pixels are left for the scaler, which writes every one (at
// 4K clearing them too would double the memory a whole present writes).
void WindowDisplay::clear_bars(SDL_Surface* surface, const Box& shown) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect bars[] = {{0, 0, surface->w, shown.y},
                             {0, shown.y + shown.h, surface->w, surface->h - shown.y - shown.h},
                             {0, shown.y, shown.x, shown.h},
                             {shown.x + shown.w, shown.y, surface->w - shown.x - shown.w, shown.h}};
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
    }
    if (!fullscreen_ || (shown.w >= surface->w && shown.h >= surface->h)) return;
    const Uint32 grey = SDL_MapRGB(surface->format, edge_grey, edge_grey, edge_grey);
    const SDL_Rect sides[] = {{shown.x - 1, shown.y - 1, shown.w + 2, 1},
                              {shown.x - 1, shown.y + shown.h, shown.w + 2, 1},
                              {shown.x - 1, shown.y, 1, shown.h},
                              {shown.x + shown.w, shown.y, 1, shown.h}};
    for (const SDL_Rect& side : sides) SDL_FillRect(surface, &side, grey);  // clipped to the surface
}

// The same edge drawn by the renderer.
void WindowDisplay::draw_arena_edge(const Box& shown, int out_w, int out_h) {
    if (!fullscreen_ || (shown.w >= out_w && shown.h >= out_h)) return;
    SDL_SetRenderDrawColor(renderer_, edge_grey, edge_grey, edge_grey, 255);
    const SDL_Rect edge{shown.x - 1, shown.y - 1, shown.w + 2, shown.h + 2};
    SDL_RenderDrawRect(renderer_, &edge);
}

}  // namespace ombrast::platform::sdl
