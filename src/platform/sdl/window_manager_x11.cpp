// Whether a window manager answers on the window's X display. Kept apart from
// the rest of the display code: the X headers define names such as None and
// Status that clash with everything else.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/sdl/window_manager.hpp"

namespace ombrast::platform::sdl {

// A window manager that follows the EWMH conventions (every one that handles
// full screen does) names its check window in this property of the root window.
bool window_manager_answers(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return true;
    if (info.subsystem != SDL_SYSWM_X11) return true;  // Wayland and the rest always have a compositor
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &after, &data);
    const bool named = status == Success && type == XA_WINDOW && items == 1 && data != nullptr;
    if (data != nullptr) XFree(data);
    return named;
}

}  // namespace ombrast::platform::sdl
