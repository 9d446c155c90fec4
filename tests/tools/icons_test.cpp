// The icons: the window's Data/Icon.png and the desktop icons at every size the
// install offers, each square, opaque, black at the corners and the player's
// blue at the middle.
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

TEST_P(Icon, IsTheBlueFigureOnOpaqueBlack) {
    const IconCase& c = GetParam();
    const std::filesystem::path build = testing::generated_data_dir().parent_path();
    const std::optional<platform::Image> icon = platform::png_load((build / c.file).string());
    ASSERT_TRUE(icon.has_value()) << c.file;
    ASSERT_EQ(icon->width, c.size);
    ASSERT_EQ(icon->height, c.size);
    for (std::size_t i = 3; i < icon->rgba.size(); i += 4) ASSERT_EQ(icon->rgba[i], 255) << "opaque everywhere";
    for (const auto& [x, y] : {std::pair{0, 0}, {c.size - 1, 0}, {0, c.size - 1}, {c.size - 1, c.size - 1}}) {
        const std::uint8_t* p = icon->at(x, y);
        EXPECT_LT(p[0] + p[1] + p[2], 30) << "corner " << x << "," << y;
    }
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
                         ::testing::Values(IconCase{"Data/Icon.png", 256}, IconCase{"icons/48.png", 48},
                                           IconCase{"icons/64.png", 64}, IconCase{"icons/128.png", 128},
                                           IconCase{"icons/256.png", 256}));

}  // namespace
}  // namespace ombrast
