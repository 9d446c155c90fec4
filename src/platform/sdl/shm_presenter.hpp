#pragma once
// The window's picture handed to a local X server through two shared-memory
// images of our own. SDL's window surface waits after every update until
// the server has copied it (at 4K some milliseconds of every frame); here a
// present only asks for the copy, and an image is written again only once
// the server has said it copied it, so the server copies one picture while
// the game makes the next.
//
// The requests go out from a thread of the presenter's own, at the frame's
// deadline: the server, woken by them, may take the core of whoever wrote
// to it for its copy, and that is then this thread, not the game's. Only
// that thread touches the connection while a copy is asked for or under
// way; it notes when each copy was reported done, the moment the picture
// is on the screen.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ombrast::platform::sdl {

class ShmPresenter {
public:
    // Null where the window is not on a local X server with shared-memory
    // images, or its pixels are not laid out as the frame's.
    static std::unique_ptr<ShmPresenter> open(SDL_Window* window);
    ~ShmPresenter();
    ShmPresenter(const ShmPresenter&) = delete;
    ShmPresenter& operator=(const ShmPresenter&) = delete;

    static constexpr int image_count = 2;
    struct Image {
        SDL_Surface* surface = nullptr;  // the image's pixels, w x h
        int index = 0;                   // 0 or 1: the images take turns
        bool fresh = false;              // made anew: its pixels are unknown
    };
    // Both images made at w x h now, so the first presents pay for
    // neither; false on failure (next_image tries again).
    bool prepare(int w, int h);
    // Image index's pixels (0 or 1), null before prepare or next_image made them.
    SDL_Surface* surface(int index) const;
    // The image the next picture goes into, of w x h pixels (both made anew,
    // black, when the size changes), once the server is done with it; false
    // on failure.
    bool next_image(int w, int h, Image& image);
    // Asks the server to copy these rectangles of the image from next_image
    // into the window once the monotonic clock reads at_ns (0: now); false
    // on failure.
    bool send(const SDL_Rect* rects, int count, std::int64_t at_ns = 0);
    // Moves into out the monotonic times (ns) at which the server reported
    // copies done since the last call, oldest first; at most the last
    // shown_kept of them are kept.
    void take_shown_ns(std::vector<std::int64_t>& out);
    static constexpr std::size_t shown_kept = 8192;

private:
    struct Impl;
    explicit ShmPresenter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrast::platform::sdl
