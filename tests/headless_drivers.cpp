// Every test runs without a display and without a sound card unless its
// environment names other drivers (the Xvfb smoke test and the no-device test
// do). Set before any test starts, also when ctest is run by hand.

#include <cstdlib>

namespace {

const bool headless_drivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace
