// Placeholder until this module is written; keeps the build linking.
#include "shell/screenshot.hpp"

namespace ombrast {
std::string next_screenshot_name(const platform::Files&) { return {}; }
void screenshot_step(Game&) {}
}  // namespace ombrast
