// The screen itself: its frame, the draws composed into it, the display the
// backend shows it on, and reading the frame back.

#include "platform/facade/screen_internal.hpp"

namespace ombrast::platform {

Screen::Screen(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Screen::~Screen() = default;

// The body runs before any member is destroyed, so the band pool, the pending list and the
// rasteriser still exist while texts, sprites and fonts are let go.
Screen::Impl::~Impl() {
    clear_text_cache();
    for (QuadSlot& q : quads) q = {};
    for (SpriteSlot& s : sprites) release_sprite(s);
    release_fonts();
}

// The order matters: the display decides skips_still_frames, use_draw_threads reads that flag and
// makes the band pool, and prepare_for_play needs the pool.
std::unique_ptr<Screen> Screen::open(Backend backend) {
    auto impl = std::make_unique<Impl>();
    impl->display = std::move(backend.display);
    impl->rasteriser = std::move(backend.fonts);
    // The buffer's fill and the colour given to start_known must agree, since damage tracking
    // starts from that known content.
    impl->frame = LargeBuffer<Pixel>(static_cast<std::size_t>(frame_pitch) * screen_height, opaque_black);
    impl->damage.start_known(opaque_black);
    // A headless screen (tests, replays, benchmarks) composes each draw as it
    // is made and allocates its caches when first used, as always.
    impl->skips_still_frames = dynamic_cast<NoDisplay*>(impl->display.get()) == nullptr;
    impl->use_draw_threads(chosen_draw_threads());
    if (impl->skips_still_frames) impl->prepare_for_play();
    return std::unique_ptr<Screen>(new Screen(std::move(impl)));
}

// The damage is noted even with composing off. One copy of the command and one set of cells serve
// both the composing and the recording.
void Screen::Impl::draw(const DrawCommand& command) {
    DrawCommand c = command;
    damage.note(c, points.data());
    const std::uint64_t* cells = damage.cleared().data();
    if (compose) {
        if (composes_at_once()) {
            run_command(frame_target(), c, points.data(), cells, turned);
        } else {
            pending.append(c, points.data(), cells);
        }
    }
    if (recording != nullptr) recording->append(c, points.data(), cells);
}

// With nothing pending it leaves frame_whole alone, so a read straight after a flip does not stop
// that frame from being skipped.
void Screen::Impl::finish_drawing() {
    if (pending.commands.empty()) return;
    frame_whole = false;  // what the frame holds is no longer the work of one list
    compose_pending();
    // Cleared once composed, or the next flip would blend the same draws a second time.
    pending.clear();
}

void Screen::Impl::compose_pending() {
    if (!pending.commands.empty()) bands->compose(frame_target(), pending);
}

void Screen::Impl::show_frame() {
    if (!skips_still_frames) {
        finish_drawing();
        display->show(frame.data(), frame_pitch);
        return;
    }
    // Repeated draws alone are not enough: without full cover, a half-transparent draw would blend
    // again over its own earlier result and change the picture.
    const bool still = frame_whole && covers_frame(pending, screen_width, screen_height) && same_draws(pending, shown);
    // The changes are counted from one flip to the next: a still frame's
    // draws repeat the last and change nothing.
    const bool known = damage.take_changes(changed);
    if (still) {
        // The shown list stays as it is, ready for comparison with the next frame.
        pending.clear();
        display->show_unchanged(frame.data(), frame_pitch);
    } else {
        compose_pending();
        std::swap(pending, shown);  // both keep their room: no allocation from frame to frame
        // If a read composed 30 of 40 draws early, this list holds only the last 10, which do not
        // describe the frame, so nothing may be matched against them.
        if (!frame_whole) shown.clear();
        pending.clear();
        if (known) {
            display->show_changed(frame.data(), frame_pitch, changed);
        } else {
            display->show(frame.data(), frame_pitch);
        }
    }
    frame_whole = true;
}

void Screen::Impl::use_draw_threads(int threads) {
    // Waiting draws go first: with a new pool of one thread, later draws could go straight into
    // the frame ahead of them.
    finish_drawing();
    bands = std::make_unique<BandPool>(threads);
    if (skips_still_frames) bands->prepare();
}

void Screen::Impl::prepare_for_play() {
    bands->prepare();
    reserve_text_caches();
}

// Takes the points left in the shared vector, which must stay unchanged until draw returns.
void Screen::Impl::draw_points(Pixel colour) {
    if (points.empty()) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::points;
    c.colour = colour;
    c.point_count = static_cast<int>(points.size());
    draw(c);
}

// --- display --------------------------------------------------------------------

void Screen::set_title(const std::string& title) { impl_->display->set_title(title); }
void Screen::set_icon(const std::string& png_path) { impl_->display->set_icon(png_path); }
void Screen::set_frame_rate(int fps) { impl_->display->set_frame_rate(fps); }

void Screen::flip() { impl_->show_frame(); }

bool Screen::active() const { return impl_->display->active(); }
InputFrame Screen::poll_devices() { return impl_->display->poll(); }
bool Screen::close_requested() const { return impl_->display->close_requested(); }
void Screen::confine_pointer(bool confine) { impl_->display->confine_pointer(confine); }
std::string Screen::keyboard_layout() const { return impl_->display->keyboard_layout(); }
void Screen::set_pointer_feel(int speed, int dead_zone) { impl_->display->set_pointer_feel(speed, dead_zone); }
void Screen::start_controllers(const std::string& mappings_path) {
    impl_->display->start_controllers(mappings_path);
}
void Screen::rumble(float strength, int milliseconds) { impl_->display->rumble(strength, milliseconds); }
void Screen::toggle_fullscreen() { impl_->display->toggle_fullscreen(); }

void Screen::clear(Color colour) {
    DrawCommand c;
    c.dst = {0, 0, screen_width, screen_height};
    c.colour = frame_pixel(colour);
    impl_->draw(c);
}

// --- read-back ----------------------------------------------------------------------------

Image Screen::read_screen() {
    impl_->finish_drawing();
    Image image(screen_width, screen_height);
    std::uint8_t* to = image.rgba.data();
    for (int y = 0; y < screen_height; ++y) {
        // Fetched anew for each row, as rows lie frame_pitch pixels apart, not screen_width.
        const Pixel* row = &impl_->frame_at(0, y);
        for (int x = 0; x < screen_width; ++x, to += 4) {
            // Red sits in bits 16 to 23: a pixel of 0xFF102030 gives the bytes 16, 32, 48, then a
            // fixed 255.
            to[0] = static_cast<std::uint8_t>(row[x] >> 16);
            to[1] = static_cast<std::uint8_t>(row[x] >> 8);
            to[2] = static_cast<std::uint8_t>(row[x]);
            to[3] = 255;
        }
    }
    return image;
}

Color Screen::pixel(int x, int y) {
    // Outside the frame the answer is 0, and pending draws are left waiting.
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return 0;
    impl_->finish_drawing();
    return game_colour(impl_->frame_at(x, y));
}

}  // namespace ombrast::platform
