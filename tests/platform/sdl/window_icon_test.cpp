// The window's icon: a missing or broken file leaves the window without one and
// the game goes on; headless there is no window to decorate.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend_choice.hpp"
#include "test_support.hpp"

namespace ombrast::platform {
namespace {

TEST(WindowIcon, MissingBrokenAndGoodFilesAreAllTakenCalmly) {
    const auto dir = ombrast::testing::make_temp_dir("icon");
    ombrast::testing::write_file(dir / "broken.png", "\x89PNG\r\n\x1a\n not a picture");
    const std::string good = (ombrast::testing::generated_data_dir() / "Icon.png").string();
    for (const bool headless : {true, false}) {
        std::string error;
        // The test environment's video driver is the dummy one, which has windows too.
        auto screen = open_screen(DisplayOptions{.headless = headless, .windowed = true}, error);
        ASSERT_NE(screen, nullptr) << error;
        screen->set_icon((dir / "missing.png").string());
        screen->set_icon((dir / "broken.png").string());
        screen->set_icon((dir).string());
        screen->set_icon(good);
        screen->clear(0);
        screen->flip();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrast::platform
