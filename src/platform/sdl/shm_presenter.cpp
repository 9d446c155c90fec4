// Kept apart from the rest of the display code: the X headers define names
// such as None and Status that clash with everything else.

#include "platform/sdl/shm_presenter.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/sdl/monotonic_clock.hpp"

namespace ombrast::platform::sdl {

struct ShmPresenter::Impl {
    struct Shared {
        XShmSegmentInfo info{};
        XImage* image = nullptr;
        SDL_Surface* surface = nullptr;
        bool copying = false;  // a copy asked for and not yet reported done
    };
    ::Display* display = nullptr;  // our own connection: its completion events are ours alone
    ::Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    int completion = 0;  // the ShmCompletion event's type
    int w = 0, h = 0;
    int next = 0;
    int current = -1;  // the image handed out last
    std::array<Shared, image_count> images{};
    std::vector<std::int64_t> shown_ns;  // capacity shown_kept, never grown

    ~Impl() {
        release();
        if (gc != nullptr) XFreeGC(display, gc);
        if (display != nullptr) XCloseDisplay(display);
    }
    bool make(int width, int height);
    void touch();
    void release();
    void wait_for(Shared& s);
};

namespace {

// Xlib's error handler takes no pointer of ours: the one attach at a time
// (on the window's thread, between XSync calls) reports through this flag.
bool attach_failed = false;
int note_attach_error(::Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

// A connection through a socket on this machine: ":0", "unix:0".
bool local_display(const char* name) {
    return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

}  // namespace

void ShmPresenter::Impl::wait_for(Shared& s) {
    while (s.copying) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != completion) continue;
        const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
        for (Shared& other : images) {
            if (other.image != nullptr && done.shmseg == other.info.shmseg) other.copying = false;
        }
    }
}

void ShmPresenter::Impl::release() {
    if (display == nullptr) return;
    XSync(display, False);  // every copy done before the memory goes
    for (Shared& s : images) {
        if (s.surface != nullptr) SDL_FreeSurface(s.surface);
        if (s.image != nullptr) {
            XShmDetach(display, &s.info);
            s.image->data = nullptr;  // the segment's, not Xlib's to free
            XDestroyImage(s.image);
        }
        if (s.info.shmaddr != nullptr) shmdt(s.info.shmaddr);
        s = {};
    }
    XSync(display, False);
    w = h = 0;
}

// Both images at width x height, each attached to the server.
bool ShmPresenter::Impl::make(int width, int height) {
    release();
    for (Shared& s : images) {
        s.image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &s.info,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (s.image == nullptr || s.image->bits_per_pixel != 32) return false;
        const auto bytes = static_cast<std::size_t>(s.image->bytes_per_line) * static_cast<std::size_t>(height);
        s.info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (s.info.shmid < 0) return false;
        void* at = shmat(s.info.shmid, nullptr, 0);
        shmctl(s.info.shmid, IPC_RMID, nullptr);  // gone once both sides detach
        if (at == reinterpret_cast<void*>(-1)) return false;
        s.info.shmaddr = s.image->data = static_cast<char*>(at);
        s.info.readOnly = False;
        attach_failed = false;
        XErrorHandler previous = XSetErrorHandler(note_attach_error);
        const bool attached = XShmAttach(display, &s.info) != 0;
        XSync(display, False);
        XSetErrorHandler(previous);
        if (!attached || attach_failed) {
            s.image->data = nullptr;
            XDestroyImage(s.image);
            s.image = nullptr;
            return false;
        }
        s.surface = SDL_CreateRGBSurfaceWithFormatFrom(s.info.shmaddr, width, height, 32, s.image->bytes_per_line,
                                                       SDL_PIXELFORMAT_RGB888);
        if (s.surface == nullptr) return false;
    }
    w = width;
    h = height;
    touch();
    return true;
}

// Both images black, each copied whole into the window once and waited
// for: the server maps a segment's pages only as it first reads them (at
// 4K some 25 ms an image), which would otherwise stall the first two
// presents and the frames that wait for their copies.
void ShmPresenter::Impl::touch() {
    for (Shared& s : images) {
        std::memset(s.info.shmaddr, 0, static_cast<std::size_t>(s.image->bytes_per_line) * static_cast<std::size_t>(h));
        XShmPutImage(display, window, gc, s.image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), False);
    }
    XSync(display, False);
}

ShmPresenter::ShmPresenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ShmPresenter::~ShmPresenter() = default;

std::unique_ptr<ShmPresenter> ShmPresenter::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    const std::string name = DisplayString(info.info.x11.display);
    if (!local_display(name.c_str())) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(name.c_str());
    if (impl->display == nullptr || XShmQueryExtension(impl->display) == False) return nullptr;
    impl->window = info.info.x11.window;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(impl->display, impl->window, &attributes) == 0) return nullptr;
    const Visual* v = attributes.visual;
    if (attributes.depth != 24 || v->red_mask != 0xff0000 || v->green_mask != 0xff00 || v->blue_mask != 0xff) {
        return nullptr;
    }
    impl->visual = attributes.visual;
    impl->depth = attributes.depth;
    impl->completion = XShmGetEventBase(impl->display) + ShmCompletion;
    impl->gc = XCreateGC(impl->display, impl->window, 0, nullptr);
    if (impl->gc == nullptr) return nullptr;
    impl->shown_ns.reserve(shown_kept);
    return std::unique_ptr<ShmPresenter>(new ShmPresenter(std::move(impl)));
}

bool ShmPresenter::prepare(int w, int h) {
    Impl& m = *impl_;
    if (w <= 0 || h <= 0 || !m.make(w, h)) {
        m.release();
        return false;
    }
    m.next = 0;
    return true;
}

SDL_Surface* ShmPresenter::surface(int index) const {
    if (index < 0 || index >= image_count) return nullptr;
    return impl_->images[static_cast<std::size_t>(index)].surface;
}

bool ShmPresenter::next_image(int w, int h, Image& image) {
    Impl& m = *impl_;
    bool fresh = false;
    if (w != m.w || h != m.h) {
        if (!m.make(w, h)) {
            m.release();
            return false;
        }
        fresh = true;
        m.next = 0;
    }
    Impl::Shared& s = m.images[static_cast<std::size_t>(m.next)];
    m.wait_for(s);
    image = {s.surface, m.next, fresh};
    m.current = m.next;
    m.next = (m.next + 1) % image_count;
    return true;
}

bool ShmPresenter::send(const SDL_Rect* rects, int count) {
    Impl& m = *impl_;
    if (m.current < 0 || m.w == 0) return false;
    if (count <= 0) return true;
    Impl::Shared& s = m.images[static_cast<std::size_t>(m.current)];
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        // Only the last copy reports: the server copies them in order.
        XShmPutImage(m.display, m.window, m.gc, s.image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                     static_cast<unsigned>(r.h), i + 1 == count ? True : False);
    }
    s.copying = true;
    XFlush(m.display);
    if (!waits_for_copies()) return true;
    m.wait_for(s);
    if (m.shown_ns.size() < m.shown_ns.capacity()) m.shown_ns.push_back(monotonic_ns());
    return true;
}

bool ShmPresenter::waits_for_copies() const {
    return static_cast<long long>(impl_->w) * impl_->h <= waited_up_to_pixels;
}

bool ShmPresenter::take_shown_ns(std::vector<std::int64_t>& out) {
    Impl& m = *impl_;
    out.insert(out.end(), m.shown_ns.begin(), m.shown_ns.end());
    m.shown_ns.clear();
    return waits_for_copies();
}

}  // namespace ombrast::platform::sdl
