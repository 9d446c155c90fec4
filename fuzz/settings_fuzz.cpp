// Settings.txt as anyone may have edited it: what is read is written back,
// and reading that again gives the same settings and the same lines; no
// second reading warns, since every value written is a good one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "platform/files/files.hpp"
#include "state/settings.hpp"

using namespace ombrast;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> warnings;
    const Settings loaded = parse_settings(platform::split_lines(file), warnings);
    const std::vector<std::string> saved = settings_lines(loaded);
    std::vector<std::string> again;
    const Settings reloaded = parse_settings(platform::split_lines(platform::join_lines(saved)), again);
    fuzz::check(again.empty(), "the saved settings read back without a warning");
    fuzz::check(settings_lines(reloaded) == saved, "the saved settings read back as they were");
    return 0;
}
