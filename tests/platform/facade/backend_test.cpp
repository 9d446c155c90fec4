// The portable platform on a backend of the test's own: a display that keeps
// what it is shown and a block font. Built into a program that links the
// portable library alone, no SDL, which is what a second backend relies on.

#include "platform/facade/backend.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/facade/screen.hpp"
#include "platform/facade/sound.hpp"

namespace ombrast::platform {
namespace {

// Keeps every frame it is shown and hands out the input it is given.
struct KeptFrames {
    std::vector<std::vector<Pixel>> shown;
    std::vector<std::optional<CellRows>> changes;  // per frame shown: the cells it was told changed
    int unchanged = 0;  // flips told the frame is the one shown last
    InputFrame next_input;
    int frame_rate = -1;
};

// A display that shows frames, as a window does (not a NoDisplay).
class RecordingDisplay : public Display {
public:
    explicit RecordingDisplay(KeptFrames& kept) : kept_(kept) {}
    void set_title(const std::string&) override {}
    void set_icon(const std::string&) override {}
    bool active() const override { return true; }
    bool close_requested() const override { return false; }
    void confine_pointer(bool) override {}
    void toggle_fullscreen() override {}
    void set_frame_rate(int fps) override { kept_.frame_rate = fps; }
    void show_unchanged(const Pixel*, int) override { ++kept_.unchanged; }
    void show_changed(const Pixel* frame, int pitch, const CellRows& changed) override {
        show(frame, pitch);
        kept_.changes.back() = changed;
    }
    void show(const Pixel* frame, int pitch) override {
        kept_.changes.emplace_back();
        std::vector<Pixel> copy;
        for (int y = 0; y < screen_height; ++y) {
            const Pixel* row = frame + static_cast<std::ptrdiff_t>(y) * pitch;
            copy.insert(copy.end(), row, row + screen_width);
        }
        kept_.shown.push_back(std::move(copy));
    }
    InputFrame poll() override { return kept_.next_input; }

private:
    KeptFrames& kept_;
};

// Every character a full block of size/2 x size pixels.
class BlockFont : public Font {
public:
    explicit BlockFont(int size) : size_(size) {}
    int height() const override { return size_; }
    bool measure(const std::string& utf8, int& width, int& height) const override {
        width = characters(utf8) * advance();
        height = size_;
        return true;
    }
    bool fitting(const std::string& utf8, int max_width, int& count) const override {
        count = std::min(characters(utf8), max_width / advance());
        return true;
    }
    bool render(const std::string& utf8, Color colour, std::vector<Pixel>& texels, int& width,
                int& height) const override {
        if (!measure(utf8, width, height) || width == 0) return false;
        const Rgb c = unpack(colour);
        const Pixel opaque = 0xff000000u | (Pixel{c.r} << 16) | (Pixel{c.g} << 8) | Pixel{c.b};
        texels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), opaque);
        return true;
    }

private:
    int advance() const { return size_ / 2; }
    static int characters(const std::string& utf8) {
        int n = 0;
        for (const char ch : utf8) n += (static_cast<unsigned char>(ch) & 0xc0) != 0x80;
        return n;
    }
    int size_;
};

class BlockFonts : public FontRasteriser {
public:
    std::unique_ptr<Font> open(const std::string& face, int size) override {
        if (face != "Block") return nullptr;
        return std::make_unique<BlockFont>(size);
    }
};

std::unique_ptr<Screen> open_test_screen(KeptFrames& kept) {
    Backend backend;
    backend.display = std::make_unique<RecordingDisplay>(kept);
    backend.fonts = std::make_unique<BlockFonts>();
    return Screen::open(std::move(backend));
}

Pixel at(const std::vector<Pixel>& frame, int x, int y) {
    return frame[static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(x)];
}

TEST(PortableBackend, TheDisplayIsShownExactlyTheComposedFrame) {
    KeptFrames kept;
    auto screen = open_test_screen(kept);
    screen->set_frame_rate(60);
    EXPECT_EQ(kept.frame_rate, 60);
    screen->clear(0x000010);
    screen->draw_box(100, 50, 20, 10, 0x00ff00);
    screen->sprite_create(3, 8, 8, false);
    screen->draw_begin(3);
    screen->draw_box(0, 0, 8, 8, 0x0000ff);
    screen->draw_end();
    screen->sprite_draw(3, 1016, 760);  // the last pixel of the frame
    screen->flip();
    ASSERT_EQ(kept.shown.size(), 1u);
    const std::vector<Pixel>& frame = kept.shown.front();
    EXPECT_EQ(at(frame, 0, 0), frame_pixel(0x000010));
    EXPECT_EQ(at(frame, 100, 50), frame_pixel(0x00ff00));
    EXPECT_EQ(at(frame, 119, 59), frame_pixel(0x00ff00));
    EXPECT_EQ(at(frame, 120, 59), frame_pixel(0x000010));
    EXPECT_EQ(at(frame, 1023, 767), frame_pixel(0x0000ff));
    EXPECT_EQ(screen->pixel(1023, 767), 0x0000ffu);
}

// A frame whose draws repeat the last composed frame's over a cleared frame
// is neither composed nor shown again; any change in the draws, in the
// pixels they come from, or a read of the frame between draws, shows it anew.
TEST(PortableBackend, AStillFrameIsOnlyPacedAndAnyChangeIsShown) {
    KeptFrames kept;
    auto screen = open_test_screen(kept);
    screen->sprite_create(3, 8, 8, false);
    const auto paint_sprite = [&](Color c) {
        screen->draw_begin(3);
        screen->draw_box(0, 0, 8, 8, c);
        screen->draw_end();
    };
    const auto frame = [&](int box_x, bool read_between) {
        screen->clear(0x000010);
        screen->draw_box(box_x, 50, 20, 10, 0x00ff00);
        if (read_between) {
            EXPECT_EQ(screen->pixel(box_x, 50), 0x00ff00u);
        }
        screen->sprite_draw(3, 300, 200);
        screen->flip();
    };
    paint_sprite(0x0000ff);
    struct Step {
        int box_x;
        bool read_between;
        Color sprite;  // painted before the frame; 0: left alone
        bool shown;
    };
    const Step steps[] = {
        // the second clear refills only the cells drawn over: a draw of its own
        {100, false, 0, true},  {100, false, 0, true},  {100, false, 0, false}, {101, false, 0, true},
        {101, false, 0, false}, {101, true, 0, true},   {101, false, 0, true},
        // the changed sprite is made ready mid-frame, which composes what came before it
        {101, false, 0xff0000, true}, {101, false, 0, true}, {101, false, 0, false},
    };
    std::size_t shown = 0;
    int unchanged = 0;
    Color sprite = 0x0000ff;
    for (const Step& step : steps) {
        if (step.sprite != 0) paint_sprite(sprite = step.sprite);
        frame(step.box_x, step.read_between);
        shown += step.shown ? 1 : 0;
        unchanged += step.shown ? 0 : 1;
        ASSERT_EQ(kept.shown.size(), shown) << "box at " << step.box_x;
        ASSERT_EQ(kept.unchanged, unchanged);
        const std::vector<Pixel>& last = kept.shown.back();
        EXPECT_EQ(at(last, step.box_x, 50), frame_pixel(0x00ff00));
        EXPECT_EQ(at(last, step.box_x - 1, 50), frame_pixel(0x000010));
        EXPECT_EQ(at(last, 300, 200), frame_pixel(sprite));
        EXPECT_EQ(screen->pixel(step.box_x + 20, 50), 0x000010u) << "the frame in the buffer is the one shown";
    }
}

// A frame is shown with the cells it changed, and every pixel that differs
// from the frame shown before lies in one of them; where the frame's pixels
// are not known from the draws (the first frame, a clear to a new colour)
// it is shown without.
TEST(PortableBackend, EveryPixelThatDiffersFromTheFrameShownLastLiesInACellToldChanged) {
    KeptFrames kept;
    auto screen = open_test_screen(kept);
    struct Step {
        Color clear;
        int box_x;
        bool read_between;
        bool told;
    };
    const Step steps[] = {
        {0x000010, 100, false, false}, {0x000010, 100, false, true}, {0x000010, 140, false, true},
        {0x000010, 141, true, true},   {0x200000, 141, false, false}, {0x200000, 900, false, true},
        {0x200000, 1010, false, true},
    };
    std::size_t frames = 0;
    for (const Step& step : steps) {
        screen->clear(step.clear);
        screen->draw_box(step.box_x, 50, 20, 10, 0x00ff00);
        if (step.read_between) {
            EXPECT_EQ(screen->pixel(step.box_x, 50), 0x00ff00u);
        }
        screen->flip();
        ASSERT_EQ(kept.shown.size(), ++frames);
        ASSERT_EQ(kept.changes.size(), frames);
        const std::optional<CellRows>& told = kept.changes.back();
        ASSERT_EQ(told.has_value(), step.told) << "box at " << step.box_x;
        if (!told) continue;
        int cells = 0;
        for (const std::uint64_t row : *told) cells += std::popcount(row);
        EXPECT_LE(cells, 12) << "box at " << step.box_x;  // the box's cells in this frame and the one before
        const std::vector<Pixel>& before = kept.shown[kept.shown.size() - 2];
        const std::vector<Pixel>& now = kept.shown.back();
        int missed = 0;
        for (int y = 0; y < screen_height; ++y) {
            for (int x = 0; x < screen_width; ++x) {
                const bool in_told = ((*told)[static_cast<std::size_t>(y / cell_height)] >> (x / cell_width)) & 1;
                missed += at(now, x, y) != at(before, x, y) && !in_told;
            }
        }
        EXPECT_EQ(missed, 0) << "box at " << step.box_x;
    }
}

TEST(PortableBackend, FramesThatDoNotCoverTheScreenAreAlwaysShown) {
    KeptFrames kept;
    auto screen = open_test_screen(kept);
    for (int i = 0; i < 3; ++i) {
        screen->draw_box(10, 10, 5, 5, 0xffffff);  // over whatever the frame held
        screen->flip();
    }
    EXPECT_EQ(kept.shown.size(), 3u);
    EXPECT_EQ(kept.unchanged, 0);
}

TEST(PortableBackend, InputComesFromTheDisplay) {
    KeptFrames kept;
    auto screen = open_test_screen(kept);
    kept.next_input.mouse_x = 512;
    kept.next_input.mouse_y = 300;
    kept.next_input.buttons = button_left;
    kept.next_input.keys.set(scan::space);
    EXPECT_EQ(screen->poll_devices(), kept.next_input);
    EXPECT_TRUE(screen->active());
    EXPECT_FALSE(screen->close_requested());
}

TEST(PortableBackend, TextIsMeasuredAndDrawnWithTheBackendsFontAndCutAtTheScreensWidth) {
    KeptFrames kept;
    auto screen = open_test_screen(kept);
    EXPECT_FALSE(screen->font_load(0, "Missing", 20)) << "a face the rasteriser lacks";
    ASSERT_TRUE(screen->font_load(1, "Block", 20));
    screen->draw_font(1);
    EXPECT_EQ(screen->text_width("\xE4\xF6\xFC"), 30) << "three Windows-1252 letters, ten pixels each";
    EXPECT_EQ(screen->text_height(""), 20);
    screen->clear(0);
    screen->draw_text(0, 100, std::string(500, 'W'), 0xffffff);  // 5000 pixels wide when whole
    screen->flip();
    const std::vector<Pixel>& frame = kept.shown.back();
    EXPECT_EQ(at(frame, 1019, 110), frame_pixel(0xffffff)) << "the last whole character that fits";
    EXPECT_EQ(at(frame, 1020, 110), frame_pixel(0)) << "no part of the next one";
    EXPECT_EQ(at(frame, 0, 99), frame_pixel(0));
    EXPECT_EQ(at(frame, 0, 120), frame_pixel(0));
}

TEST(PortableBackend, TextOnASpriteIsBlendedIntoItsOwnPixels) {
    KeptFrames kept;
    auto screen = open_test_screen(kept);
    ASSERT_TRUE(screen->font_load(0, "Block", 10));
    screen->draw_font(0);
    screen->sprite_create(5, 40, 20, false);
    screen->draw_begin(5);
    screen->draw_text(2, 3, "AB", 0x00ffff);
    screen->draw_end();
    const Image* image = screen->sprite_image(5);
    ASSERT_NE(image, nullptr);
    const std::uint8_t* inside = image->at(2, 3);
    EXPECT_EQ(inside[0], 0xff);
    EXPECT_EQ(inside[1], 0xff);
    EXPECT_EQ(inside[2], 0x00);
    EXPECT_EQ(image->at(12, 3)[0], 0) << "two characters of five pixels end at x 11";
}

TEST(PortableBackend, SoundWithoutACardStillRecordsTheMix) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("ombrast-portable-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string wav = (dir / "mix.wav").string();
    std::string error;
    auto sound = Sound::open(SoundOptions{.device = false, .muted = false, .record_path = wav}, {}, nullptr, error);
    ASSERT_NE(sound, nullptr) << error;
    EXPECT_FALSE(sound->has_device());
    for (int i = 0; i < 3; ++i) sound->end_frame();
    ASSERT_TRUE(sound->close(error)) << error;
    EXPECT_EQ(std::filesystem::file_size(wav), 44u + 3u * samples_per_frame * 4u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrast::platform
