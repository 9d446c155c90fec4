// Replays the recorded games (tests/replays/) in the browser's build of the
// game, run by Node, and compares each frame trace's digests with the ones
// recorded natively: the game must play frame for frame the same.
//
//   node ombrast_replay_check.js REPLAY_DIR DATA_DIR
//
// Prints one line per recording (and where it first differs); exit code 1
// when any differs.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/input_script.hpp"
#include "app/replay_digest.hpp"

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh player on a copy of the data: no table, no screenshots.
fs::path fresh_data(const fs::path& data, const std::string& name) {
    const fs::path root = fs::temp_directory_path() / ("ombrast-web-replay-" + name);
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(data, root / "Data", fs::copy_options::recursive);
    fs::remove(root / "Data" / "Highscore.txt");
    fs::remove_all(root / "Data" / "Screens");
    fs::create_directory(root / "Data" / "Screens");
    return root;
}

// Empty when the recording replays to its digest; else what differs.
std::string check(const fs::path& rec, const fs::path& data) {
    using namespace ombrast;
    const ScriptLoad load = load_input_script(rec.string());
    if (!load.script) return load.error;
    fs::path digest_path = rec;
    digest_path.replace_extension(".digest");
    std::string error;
    const auto expected = parse_digest(read_text(digest_path), error);
    if (!expected) return digest_path.string() + ": " + error;
    const std::int64_t limit = load.script->steps.empty() ? 0 : load.script->steps.back().frame + digest_window;
    const fs::path root = fresh_data(data, rec.stem().string());
    const Replay replay = replay_script(*load.script, root / "Data", limit);
    fs::remove_all(root);
    return first_difference(*expected, replay.digest);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: ombrast_replay_check REPLAY_DIR DATA_DIR\n", stderr);
        return 2;
    }
    std::vector<fs::path> recordings;
    for (const fs::directory_entry& entry : fs::directory_iterator(argv[1])) {
        if (entry.path().extension() == ".rec") recordings.push_back(entry.path());
    }
    std::sort(recordings.begin(), recordings.end());
    int differing = 0;
    for (const fs::path& rec : recordings) {
        const std::string difference = check(rec, argv[2]);
        std::printf("%-24s %s\n", rec.stem().string().c_str(), difference.empty() ? "same digests" : difference.c_str());
        std::fflush(stdout);
        if (!difference.empty()) ++differing;
    }
    if (recordings.empty()) {
        std::fputs("no recordings found\n", stderr);
        return 1;
    }
    return differing == 0 ? 0 : 1;
}
