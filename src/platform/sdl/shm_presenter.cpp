// Kept apart from the rest of the display code: the X headers define names
// such as None and Status that clash with everything else.

#include "platform/sdl/shm_presenter.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace ombrast::platform::sdl {

struct ShmPresenter::Impl {
    struct Shared {
        XShmSegmentInfo info{};
        XImage* image = nullptr;
        SDL_Surface* surface = nullptr;
        bool copying = false;  // a copy asked for and not yet reported done (guarded by mutex)
    };
    // A copy for the sending thread: rectangles of one image, not before at_ns.
    struct Order {
        bool pending = false;
        int index = 0;
        std::int64_t at_ns = 0;
        std::vector<SDL_Rect> rects;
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

    // The sending thread and what it shares with the game's: the connection
    // is the sender's while an order is pending or an image is copying, the
    // game's otherwise.
    std::mutex mutex;
    std::condition_variable ordered;  // an order or the stop for the sender
    std::condition_variable copied;   // an order taken or a copy done, for the game
    Order order;
    bool stop = false;
    std::vector<std::int64_t> shown_ns;  // capacity shown_kept, never grown
    std::thread sender;

    ~Impl() {
        if (sender.joinable()) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                copied.wait(lock, [&] { return idle(); });
                stop = true;
            }
            ordered.notify_one();
            sender.join();
        }
        release();
        if (gc != nullptr) XFreeGC(display, gc);
        if (display != nullptr) XCloseDisplay(display);
    }
    bool make(int width, int height);
    void touch();
    void release();
    // No order pending, no copy under way: the connection is the game's (mutex held).
    bool idle() const {
        if (order.pending) return false;
        for (const Shared& s : images) {
            if (s.copying) return false;
        }
        return true;
    }
    void wait_until_idle() {
        std::unique_lock<std::mutex> lock(mutex);
        copied.wait(lock, [&] { return idle(); });
    }
    void send_orders();
    void await_completion(const Shared& s);
};

namespace {

// Xlib's error handler takes no pointer of ours: the one attach at a time
// (on the window's thread, between XSync calls) reports through this flag.
bool attach_failed = false;
int note_attach_error(::Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

// Rectangles an order holds without allocating: more than the frame's
// 6 144 cells, of which the changed areas are made.
constexpr std::size_t order_room = 8192;

std::int64_t monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A connection through a socket on this machine: ":0", "unix:0".
bool local_display(const char* name) {
    return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

}  // namespace

// The server reports each image's copy once, after the last of its requests.
void ShmPresenter::Impl::await_completion(const Shared& s) {
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != completion) continue;
        if (reinterpret_cast<const XShmCompletionEvent&>(event).shmseg == s.info.shmseg) return;
    }
}

// The sending thread: each order sent at its time, then its copy awaited;
// the next order is taken in the same hold of the mutex that marks the copy
// done, so an image's order is always taken before the game can wait for it.
void ShmPresenter::Impl::send_orders() {
    std::vector<SDL_Rect> rects;
    rects.reserve(order.rects.capacity());
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        ordered.wait(lock, [&] { return stop || order.pending; });
        if (!order.pending) return;
        rects.swap(order.rects);
        order.rects.clear();
        const int index = order.index;
        const std::int64_t at = order.at_ns;
        order.pending = false;
        Shared& s = images[static_cast<std::size_t>(index)];
        lock.unlock();
        copied.notify_all();
        if (at > 0) {
            const timespec t{static_cast<time_t>(at / 1'000'000'000), static_cast<long>(at % 1'000'000'000)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
            }
        }
        const int count = static_cast<int>(rects.size());
        for (int i = 0; i < count; ++i) {
            const SDL_Rect& r = rects[static_cast<std::size_t>(i)];
            // Only the last copy reports: the server copies them in order.
            XShmPutImage(display, window, gc, s.image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                         static_cast<unsigned>(r.h), i + 1 == count ? True : False);
        }
        XFlush(display);
        await_completion(s);
        const std::int64_t done = monotonic_ns();
        lock.lock();
        s.copying = false;
        if (shown_ns.size() < shown_ns.capacity()) shown_ns.push_back(done);
        copied.notify_all();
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
    // Room for every cell of the frame as its own rectangle, so orders never allocate.
    impl->order.rects.reserve(order_room);
    Impl* sending = impl.get();
    impl->sender = std::thread([sending] { sending->send_orders(); });
    return std::unique_ptr<ShmPresenter>(new ShmPresenter(std::move(impl)));
}

bool ShmPresenter::prepare(int w, int h) {
    Impl& m = *impl_;
    m.wait_until_idle();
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
        m.wait_until_idle();
        if (!m.make(w, h)) {
            m.release();
            return false;
        }
        fresh = true;
        m.next = 0;
    }
    Impl::Shared& s = m.images[static_cast<std::size_t>(m.next)];
    {
        std::unique_lock<std::mutex> lock(m.mutex);
        m.copied.wait(lock, [&] { return !s.copying; });
    }
    image = {s.surface, m.next, fresh};
    m.current = m.next;
    m.next = (m.next + 1) % image_count;
    return true;
}

bool ShmPresenter::send(const SDL_Rect* rects, int count, std::int64_t at_ns) {
    Impl& m = *impl_;
    if (m.current < 0 || m.w == 0) return false;
    if (count <= 0) return true;
    {
        std::unique_lock<std::mutex> lock(m.mutex);
        m.copied.wait(lock, [&] { return !m.order.pending; });
        m.order.rects.assign(rects, rects + count);
        m.order.index = m.current;
        m.order.at_ns = at_ns;
        m.order.pending = true;
        m.images[static_cast<std::size_t>(m.current)].copying = true;
    }
    m.ordered.notify_one();
    return true;
}

void ShmPresenter::take_shown_ns(std::vector<std::int64_t>& out) {
    Impl& m = *impl_;
    std::unique_lock<std::mutex> lock(m.mutex);
    out.insert(out.end(), m.shown_ns.begin(), m.shown_ns.end());
    m.shown_ns.clear();
}

}  // namespace ombrast::platform::sdl
