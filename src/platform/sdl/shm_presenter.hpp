#pragma once
// The window's picture handed to a local X server through two shared-memory
// images of our own: only the changed rectangles are copied, with no
// conversion (the images are in the window's own layout), and an image is
// written again only once the server has said it copied it.
//
// A present sends at the frame's deadline and then sleeps until the server
// reports the copy done (up to 1080p or so: waited_up_to_pixels). The
// request wakes the server onto its writer's core, on the understanding that
// the writer sleeps next. A writer that went on making its next frame
// instead left the server waiting for a core, or lost its own core to the
// copy, and the pictures came unevenly. Sleeping there, the copy runs at
// once and every frame pays the same. The moment of each report is kept:
// the moment the picture is in the window.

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
    // Has the server copy these rectangles of the image from next_image
    // into the window, and returns once it reports the copy done (only
    // asks for it on images over waited_up_to_pixels); false on failure.
    bool send(const SDL_Rect* rects, int count);
    // Up to this many pixels in the window (four frames' worth: 1080p, not
    // 4K) a present waits for the copy. A 4K copy takes 3-4 ms and varies by
    // as much: waited for, that variation showed in every interval, while
    // the server, with that much to do, seldom took the game's core.
    static constexpr long long waited_up_to_pixels = 4LL * 1024 * 768;
    bool waits_for_copies() const;
    // Moves into out the monotonic times (ns) at which the server reported
    // copies done since the last call, oldest first; at most the last
    // shown_kept of them are kept. False where the copies are not waited
    // for, and so not timed.
    bool take_shown_ns(std::vector<std::int64_t>& out);
    static constexpr std::size_t shown_kept = 8192;

private:
    struct Impl;
    explicit ShmPresenter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrast::platform::sdl
