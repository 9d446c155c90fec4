// The picture in the window: the frame scaled into the window's surface or
// into images of our own shared with the X server, only where it changed,
// or handed to the renderer as one texture where a GPU scales it.

#include <vector>

#include "platform/drawing/frame.hpp"
#include "platform/drawing/frame_damage.hpp"
#include "platform/sdl/window_display.hpp"

namespace ombrast::platform::sdl {
namespace {

// Where the picture starts in a surface; pitch gets the surface's pitch in pixels.
Pixel* picture_in(SDL_Surface* surface, const Box& picture, int& pitch) {
    pitch = surface->pitch / static_cast<int>(sizeof(Pixel));
    return static_cast<Pixel*>(surface->pixels) + static_cast<std::ptrdiff_t>(picture.y) * pitch + picture.x;
}

}  // namespace

void WindowDisplay::present(const Pixel* frame, int pitch, const CellRows* changed) {
    picture_lost_ = !(on_surface_ ? present_on_surface(frame, pitch, changed) : (present_texture(frame, pitch), true));
}

// The picture scaled into the window's surface; after a change of size (or
// when the window lost its picture) the bars too, and the whole window is
// sent. Otherwise, told what changed, only the changed parts are scaled and
// sent: the window's surface still holds the rest of the last picture.
bool WindowDisplay::present_on_surface(const Pixel* frame, int pitch, const CellRows* changed) {
    if (shm_ != nullptr) {
        if (present_on_shared_image(frame, pitch, changed)) return true;
        leave_shared_images();
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    const Box box = letterbox(surface->w, surface->h);
    const bool whole = picture_lost_ || surface != surface_ || box.x != picture_.x || box.y != picture_.y ||
                       box.w != picture_.w || box.h != picture_.h;
    if (whole) {
        picture_lost_ = true;  // until this present is done
        surface_ = surface;
        picture_ = box;
        scaler_->resize(box.w, box.h);
    }
    if (!whole && changed != nullptr) return present_changed_parts(surface, frame, pitch, *changed);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    if (whole) clear_bars(surface, picture_);
    const int surface_pitch = surface->pitch / static_cast<int>(sizeof(Pixel));
    Pixel* to = static_cast<Pixel*>(surface->pixels) + static_cast<std::ptrdiff_t>(picture_.y) * surface_pitch + picture_.x;
    scaler_->scale(frame, pitch, to, surface_pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect area{picture_.x, picture_.y, picture_.w, picture_.h};
    return (whole ? SDL_UpdateWindowSurface(window_) : SDL_UpdateWindowSurfaceRects(window_, &area, 1)) == 0;
}

bool WindowDisplay::present_changed_parts(SDL_Surface* surface, const Pixel* frame, int pitch, const CellRows& changed) {
    changed_areas(changed, parts_);
    if (parts_.empty()) return true;  // the window shows this frame already
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const int surface_pitch = surface->pitch / static_cast<int>(sizeof(Pixel));
    Pixel* to = static_cast<Pixel*>(surface->pixels) + static_cast<std::ptrdiff_t>(picture_.y) * surface_pitch + picture_.x;
    scaler_->scale_parts(frame, pitch, to, surface_pitch, parts_, reached_);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    sent_.clear();
    for (const Rect& r : reached_) sent_.push_back({picture_.x + r.x, picture_.y + r.y, r.w, r.h});
    if (sent_.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size())) == 0;
}

// After a failure of our own images, SDL's surface from now on, drawn whole.
void WindowDisplay::leave_shared_images() {
    shm_.reset();
    surface_ = nullptr;
    picture_lost_ = true;
}

// Both images made at the window's size as it opens, black with their bars
// drawn, a black frame scaled into each on the scaler's threads: the first
// pictures of a game pay for their scaling alone, not for memory, code or
// threads touched for the first time here or in the server. They hold the
// screen's fresh frame (black, as it starts), so the first present scales
// only what the first frame drew, not the whole picture.
void WindowDisplay::prepare_shared_images() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (!shm_->prepare(w, h)) return;
    picture_ = letterbox(w, h);
    scaler_->resize(picture_.w, picture_.h);
    const std::vector<Pixel> black(static_cast<std::size_t>(frame_pitch) * screen_height, opaque_black);
    for (int i = 0; i < ShmPresenter::image_count; ++i) {
        SDL_Surface* surface = shm_->surface(i);
        clear_bars(surface, picture_);
        int surface_pitch = 0;
        Pixel* to = picture_in(surface, picture_, surface_pitch);
        scaler_->scale(black.data(), frame_pitch, to, surface_pitch);
        shared_[i] = {true, false, {}, fullscreen_};
    }
}

bool WindowDisplay::present_on_shared_image(const Pixel* frame, int pitch, const CellRows* changed) {
    return draw_shared_image(frame, pitch, changed) && shm_->send(sent_.data(), static_cast<int>(sent_.size()));
}

// The image drawn two frames ago is brought up to this frame: the frame's
// changes since then scaled into it, or all of it when they are unknown.
// The window shows the frame before, so only what this frame's changes
// reach is sent (the server's copy is the larger part of a present),
// unless the window lost its picture: sent_ holds it.
bool WindowDisplay::draw_shared_image(const Pixel* frame, int pitch, const CellRows* changed) {
    for (SharedPicture& p : shared_) {
        if (changed == nullptr) {
            p.all_changed = true;
        } else {
            for (int row = 0; row < cell_rows; ++row) p.changed[row] |= (*changed)[row];
        }
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    ShmPresenter::Image image;
    if (w <= 0 || h <= 0 || !shm_->next_image(w, h, image)) return false;
    const Box box = letterbox(w, h);
    if (box.x != picture_.x || box.y != picture_.y || box.w != picture_.w || box.h != picture_.h) {
        picture_ = box;
        scaler_->resize(box.w, box.h);
        for (SharedPicture& p : shared_) p.known = false;
    }
    if (image.fresh) {
        for (SharedPicture& each : shared_) each.known = false;
    }
    SharedPicture& p = shared_[image.index];
    // The images are ours alone: a window that lost its picture is sent one
    // whole again, and only bars drawn for the other mode are drawn again.
    if (p.edged != fullscreen_) p.known = false;
    SDL_Surface* surface = image.surface;
    int surface_pitch = 0;
    Pixel* to = picture_in(surface, picture_, surface_pitch);
    sent_.clear();
    if (!p.known || p.all_changed) {
        if (!p.known) clear_bars(surface, picture_);
        scaler_->scale(frame, pitch, to, surface_pitch);
        sent_.push_back({picture_.x, picture_.y, picture_.w, picture_.h});
    } else {
        changed_areas(p.changed, parts_);
        scaler_->scale_parts(frame, pitch, to, surface_pitch, parts_, reached_);
        changed_areas(*changed, parts_);  // not null here: unknown changes make all_changed
        for (const Rect& part : parts_) {
            const Rect r = scaler_->reach(part);
            if (r.w > 0 && r.h > 0) sent_.push_back({picture_.x + r.x, picture_.y + r.y, r.w, r.h});
        }
    }
    if (!p.known || picture_lost_) {
        sent_.clear();
        sent_.push_back({0, 0, w, h});
    }
    p = {true, false, {}, fullscreen_};
    return true;
}

// One texture update and one scaled copy: the window shows the frame buffer's pixels.
void WindowDisplay::present_texture(const Pixel* frame, int pitch) {
    SDL_UpdateTexture(shown_, nullptr, frame, pitch * static_cast<int>(sizeof(Pixel)));
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);  // the whole window, so the bars stay black
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const Box box = letterbox(out_w, out_h);
    const SDL_Rect area{box.x, box.y, box.w, box.h};
    SDL_RenderCopy(renderer_, shown_, nullptr, &area);
    draw_arena_edge(box, out_w, out_h);
    SDL_RenderPresent(renderer_);
}

}  // namespace ombrast::platform::sdl
