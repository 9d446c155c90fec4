// Changes of the window: full screen and back (with or without a window
// manager), the windowed size that fits the desktop, the figure that stays
// put while the window changes under the pointer, and the arena's edge drawn
// in the black bars of a full screen that is not 4:3.

#include <algorithm>

#include "platform/facade/screen_internal.hpp"
#include "platform/sdl/window_manager.hpp"

namespace ombrast::platform {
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
void Screen::Impl::fit_windowed() {
    const Box area = windowed_area(usable_area(window), window_frame(window));
    SDL_SetWindowSize(window, area.w, area.h);
    SDL_SetWindowPosition(window, area.x, area.y);
    refit_until = SDL_GetTicks() + frame_wait_ms;
}

// Once the window manager has put its frame around the window, the frame
// too must fit the usable area.
void Screen::Impl::refit_to_frame() {
    if (refit_until == 0 || window == nullptr) return;
    if (fullscreen || SDL_TICKS_PASSED(SDL_GetTicks(), refit_until)) {
        refit_until = 0;
        return;
    }
    const Margins frame = window_frame(window);
    if (frame.top == 0 && frame.left == 0 && frame.bottom == 0 && frame.right == 0) return;
    refit_until = 0;
    const Box area = windowed_area(usable_area(window), frame);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w == area.w && h == area.h) return;
    SDL_SetWindowSize(window, area.w, area.h);
    SDL_SetWindowPosition(window, area.x, area.y);
}

// Desktop full screen and the window take turns; the display mode is never
// changed. Where no window manager would answer the full-screen request, a
// borderless window covers the display instead.
void Screen::Impl::switch_fullscreen() {
    if (window == nullptr) return;
    fullscreen = !fullscreen;
    if (fullscreen) {
        if (window_manager_answers(window)) {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_Rect bounds{0, 0, screen_width, screen_height};
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds);
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
            covering = true;
        }
    } else {
        if (covering) {
            SDL_SetWindowBordered(window, SDL_TRUE);
            covering = false;
        } else {
            SDL_SetWindowFullscreen(window, 0);
        }
        fit_windowed();
    }
    choose_vsync();  // the window may now be on another display
    keep_figure();
}

// The picture moved under a pointer that has not moved: the figure keeps its
// place and the pointer is sent to it. Not while a button is held, which is a
// window being dragged by its frame: the pointer belongs to the drag then.
void Screen::Impl::keep_figure() {
    if (window == nullptr || !figure_shown) return;  // at start the figure goes where the pointer is
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    int wx = 0;
    int wy = 0;
    pointer_hold.hold(letterbox(w, h), figure_x, figure_y, wx, wy);
    window_mouse_x = wx;
    window_mouse_y = wy;
    if (focused() && !buttons_down()) SDL_WarpMouseInWindow(window, wx, wy);
}

// Only in full screen, only where there are bars: a window's bars are the
// player's own choice of size. Drawn on the window, never into the picture.
void Screen::Impl::draw_arena_edge(const Box& shown, int out_w, int out_h) {
    if (!fullscreen || (shown.w >= out_w && shown.h >= out_h)) return;
    SDL_SetRenderDrawColor(renderer, edge_grey, edge_grey, edge_grey, 255);
    const SDL_Rect edge{shown.x - 1, shown.y - 1, shown.w + 2, shown.h + 2};
    SDL_RenderDrawRect(renderer, &edge);
}

}  // namespace ombrast::platform
