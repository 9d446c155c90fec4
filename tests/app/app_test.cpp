// The program with and without a display: with none, and neither --headless
// nor a video driver named, it ends at once instead of playing unseen.
#include "app/app.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

// One environment and mode with the exit code it must give: 1 where the run has to refuse for want
// of a display, 0 where it plays its three frames to the end.
struct DisplayCase {
    const char* name;
    testing::EnvChanges env;  // over DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER all unset
    bool headless;
    int exit_code;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DisplayCase; otherwise a failing case would be printed as raw bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class Display : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(Display, NoneEndsWithCodeOneUnlessHeadlessOrADriverIsNamed) {
    const DisplayCase& c = GetParam();
    const fs::path dir = testing::make_temp_dir("display");
    fs::create_directory(dir / "here");
    testing::EnvChanges env{{"DISPLAY", std::nullopt},
                            {"WAYLAND_DISPLAY", std::nullopt},
                            {"SDL_VIDEODRIVER", std::nullopt},
                            {"SDL_AUDIODRIVER", "dummy"}};
    // The case's changes go after the base ones, and the test counts on the later entry winning:
    // for "a driver named" the list holds SDL_VIDEODRIVER twice, first unset, then "dummy".
    env.insert(env.end(), c.env.begin(), c.env.end());
    std::vector<std::string> args{OMBRAST_EXECUTABLE, "--data", testing::generated_data_dir().string(),
                                  "--frames", "3", "--trace", (dir / "t.jsonl").string(), "--mute"};
    args.push_back(c.headless ? "--headless" : "--windowed");
    const testing::ProgramRun r = testing::run_program(args, dir / "here", env);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (c.exit_code == 1) {
        EXPECT_EQ(r.err, "ombrast: no display (use --headless to run without one)\n");
        EXPECT_FALSE(fs::exists(dir / "t.jsonl")) << "the run ends before it writes anything";
    } else {
        EXPECT_EQ(r.err, "");
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, Display,
    ::testing::Values(DisplayCase{"no display", {}, false, 1},
                      DisplayCase{"empty DISPLAY", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false, 1},
                      DisplayCase{"no display, headless", {}, true, 0},
                      DisplayCase{"a driver named", {{"SDL_VIDEODRIVER", "dummy"}}, false, 0}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and each must be
        // unique: "no display, headless" becomes "no_display__headless".
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast matters because std::isalnum is undefined for a negative char.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

}  // namespace
}  // namespace ombrast
