#pragma once
// The window's picture handed to a local X server through two shared-memory
// images of our own. SDL's window surface waits after every update until
// the server has copied it (at 4K some milliseconds of every frame); here a
// present only asks for the copy, and an image is written again only once
// the server has said it copied it, so the server copies one picture while
// the game makes the next.

#include <SDL.h>

#include <memory>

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
    // into the window; false on failure.
    bool send(const SDL_Rect* rects, int count);

private:
    struct Impl;
    explicit ShmPresenter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrast::platform::sdl
