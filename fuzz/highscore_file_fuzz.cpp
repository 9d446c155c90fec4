// Highscore.txt as anyone may have edited it: it is read, written back and read
// again; the second reading must give the same named rows, and writing those
// again the same text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/files/files.hpp"
#include "screens/highscore_file.hpp"

using namespace ombrast;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const HighscoreRows loaded = parse_highscore_lines(platform::split_lines(file));
    const std::string saved = platform::join_lines(highscore_lines(loaded));
    const HighscoreRows reloaded = parse_highscore_lines(platform::split_lines(saved));
    // A name never holds "|", so its line tells the whole row.
    fuzz::check(highscore_lines(reloaded) == highscore_lines(loaded), "the saved table reads back as it was");
    for (const HighscoreEntry& entry : reloaded) fuzz::check(entry.naming == 0, "no row read from a file is being named");
    return 0;
}
