// The icons: the window's Data/Icon.png and Data/Icon_<size>.png and the desktop
// icons at every size the install offers, each square, transparent at the
// corners, an opaque dark disc with the player's blue figure at the middle.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/image.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

struct IconCase {
    std::string file;  // below the build directory
    int size;
};

void PrintTo(const IconCase& c, std::ostream* os) { *os << c.file; }

class Icon : public ::testing::TestWithParam<IconCase> {};

TEST_P(Icon, IsTheBlueFigureOnADarkDiscWithTransparentCorners) {
    const IconCase& c = GetParam();
    const std::filesystem::path build = testing::generated_data_dir().parent_path();
    const std::optional<platform::Image> icon = platform::png_load((build / c.file).string());
    ASSERT_TRUE(icon.has_value()) << c.file;
    ASSERT_EQ(icon->width, c.size);
    ASSERT_EQ(icon->height, c.size);
    for (const auto& [x, y] : {std::pair{0, 0}, {c.size - 1, 0}, {0, c.size - 1}, {c.size - 1, c.size - 1}}) {
        EXPECT_EQ(icon->at(x, y)[3], 0) << "corner " << x << "," << y;
    }
    // Between the star's points, inside the disc: dark and opaque.
    const std::uint8_t* disc = icon->at(c.size * 3 / 10, c.size * 3 / 10);
    EXPECT_EQ(disc[3], 255);
    EXPECT_LT(disc[0] + disc[1] + disc[2], 200);
    // A star point straight up from the middle: the outline is blue.
    int bluest = 0;
    for (int y = c.size / 20; y < c.size / 2; ++y) {
        const std::uint8_t* p = icon->at(c.size / 2, y);
        bluest = std::max(bluest, p[2] - p[0]);
    }
    EXPECT_GT(bluest, 100);
    const std::uint8_t* middle = icon->at(c.size / 2, c.size / 2);
    EXPECT_GT(middle[0] + middle[1] + middle[2], 600) << "the white-hot core";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Icon,
                         ::testing::Values(IconCase{"Data/Icon.png", 256}, IconCase{"Data/Icon_16.png", 16},
                                           IconCase{"Data/Icon_32.png", 32}, IconCase{"Data/Icon_48.png", 48},
                                           IconCase{"Data/Icon_64.png", 64}, IconCase{"Data/Icon_128.png", 128},
                                           IconCase{"icons/16.png", 16}, IconCase{"icons/32.png", 32},
                                           IconCase{"icons/48.png", 48}, IconCase{"icons/64.png", 64},
                                           IconCase{"icons/128.png", 128}, IconCase{"icons/256.png", 256}));

}  // namespace
}  // namespace ombrast
