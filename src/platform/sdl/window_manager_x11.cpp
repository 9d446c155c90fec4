// Whether a window manager answers on the window's X display, and the
// window's icons in every size. Kept apart from
// the rest of the display code: the X headers define names such as None and
// Status that clash with everything else.

#include "platform/sdl/window_manager.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

// _NET_WM_ICON holds, per icon, its width, its height and its pixels as
// 0xAARRGGBB, each in a long, as 32-bit properties are handed to Xlib.
void set_window_icons(SDL_Window* window, const std::vector<Image>& icons) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
    if (info.subsystem != SDL_SYSWM_X11) return;
    std::vector<unsigned long> data;
    for (const Image& icon : icons) {
        data.push_back(static_cast<unsigned long>(icon.width));
        data.push_back(static_cast<unsigned long>(icon.height));
        const std::size_t pixels = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
        const std::uint8_t* p = icon.rgba.data();
        for (std::size_t i = 0; i < pixels; ++i, p += 4) {
            data.push_back((static_cast<unsigned long>(p[3]) << 24) | (static_cast<unsigned long>(p[0]) << 16) |
                           (static_cast<unsigned long>(p[1]) << 8) | static_cast<unsigned long>(p[2]));
        }
    }
    Display* display = info.info.x11.display;
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, info.info.x11.window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(display);
}

}  // namespace ombrast::platform::sdl
