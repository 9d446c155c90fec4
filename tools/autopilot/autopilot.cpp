// The autopilot: plays the games of the replay corpus headless in this
// process, writes each as an input script the game replays exactly, and the
// digest of its frame trace beside it.
//
//   autopilot record DATA_DIR OUT_DIR [NAME ...]   play and record (all of the corpus by default;
//                                                  a run made only for timing by its name)
//   autopilot digest DATA_DIR FILE.rec ...         rewrite FILE.digest from the recording
//   autopilot list                                 the recordings and what each covers
//
// DATA_DIR is the generated game data (build/release/Data); every run plays in
// a temporary copy of it, so screenshots land there and nothing is kept.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/headless_run.hpp"
#include "app/input_script.hpp"
#include "app/replay_digest.hpp"
#include "scenarios.hpp"

namespace fs = std::filesystem;
using namespace ombrast;

namespace {

// A temporary copy of the game data for a fresh player.
class DataCopy {
public:
    explicit DataCopy(const fs::path& data) {
        std::string pattern = (fs::temp_directory_path() / "ombrast-autopilot-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
        root_ = pattern;
        fs::copy(data, root_ / "Data", fs::copy_options::recursive);
        // A fresh player: no table and no screenshots.
        fs::remove(root_ / "Data" / "Highscore.txt");
        fs::remove_all(root_ / "Data" / "Screens");
        fs::create_directory(root_ / "Data" / "Screens");
    }
    ~DataCopy() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path data() const { return root_ / "Data"; }

private:
    fs::path root_;
};

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error(path.string() + ": cannot write");
}

// Replays a recording to its end, as the corpus test does.
Replay replay_file(const fs::path& data, const fs::path& recording) {
    ScriptLoad load = load_input_script(recording.string());
    if (!load.script) throw std::runtime_error(load.error);
    const DataCopy copy(data);
    const std::int64_t limit = (load.script->steps.empty() ? 0 : load.script->steps.back().frame) + digest_window;
    return replay_script(*load.script, copy.data(), limit);
}

std::string digest_comment(const fs::path& recording) {
    return "frame-trace digest of " + recording.filename().string() + " (scripts/record_replays.sh)";
}

void write_digest(const fs::path& recording, const TraceDigest& digest) {
    fs::path out = recording;
    out.replace_extension(".digest");
    write_text(out, format_digest(digest, digest_comment(recording)));
}

std::string summary(const Game& game) {
    return "level " + std::to_string(game.level) + ", endless " + std::to_string(game.endless_mode) + ", life " +
           std::to_string(game.life) + ", score " + std::to_string(game.score);
}

void record(const fs::path& data, const fs::path& out_dir, const autopilot::Scenario& scenario) {
    const fs::path recording = out_dir / (scenario.name + ".rec");
    TraceDigest digest;
    std::int64_t marked = -1;
    {
        const DataCopy copy(data);
        HeadlessRun run(copy.data(), scenario.seed);
        ScriptRecorder recorder;
        std::string error;
        if (!recorder.open(recording.string(), scenario.seed, error)) throw std::runtime_error(error);
        autopilot::Driver driver(run, recorder);
        scenario.play(driver);
        if (!recorder.close(error)) throw std::runtime_error(error);
        if (!run.quit()) throw std::runtime_error(scenario.name + ": the plan did not end by quitting");
        digest = driver.digest();
        marked = driver.marked();
        std::printf("%s: %lld frames; at the end %s\n", scenario.name.c_str(),
                    static_cast<long long>(digest.frames), summary(run.game()).c_str());
    }
    // What a reader sees first; the script itself stays as the recorder wrote it.
    const std::string mark = marked < 0 ? "" : "# timed from frame " + std::to_string(marked) + "\n";
    write_text(recording, "# " + scenario.name + ": " + scenario.covers +
                              "\n# recorded by the autopilot (scripts/record_replays.sh)\n" + mark + read_text(recording));
    // The recording must replay to the very trace the autopilot saw.
    const Replay replay = replay_file(data, recording);
    const std::string difference = first_difference(digest, replay.digest);
    if (!difference.empty() || !replay.quit) {
        throw std::runtime_error(recording.string() + ": the replay departs from the recorded run: " + difference);
    }
    write_digest(recording, digest);
}

int usage() {
    std::fputs("usage: autopilot record DATA_DIR OUT_DIR [NAME ...]\n"
               "       autopilot digest DATA_DIR FILE.rec ...\n"
               "       autopilot list\n",
               stderr);
    return 2;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    if (args[0] == "list" && args.size() == 1) {
        for (const auto& s : autopilot::scenarios()) std::printf("%-22s %s\n", s.name.c_str(), s.covers.c_str());
        return 0;
    }
    if (args[0] == "record" && args.size() >= 3) {
        const std::vector<std::string> names(args.begin() + 3, args.end());
        bool found_all = true;
        for (const std::string& name : names) {
            bool found = false;
            for (const auto& s : autopilot::scenarios()) found = found || s.name == name;
            for (const auto& s : autopilot::timing_scenarios()) found = found || s.name == name;
            if (!found) std::fprintf(stderr, "autopilot: no recording named %s\n", name.c_str());
            found_all = found_all && found;
        }
        if (!found_all) return 2;
        for (const auto& s : autopilot::scenarios()) {
            bool wanted = names.empty();
            for (const std::string& name : names) wanted = wanted || s.name == name;
            if (wanted) record(args[1], args[2], s);
        }
        for (const auto& s : autopilot::timing_scenarios()) {
            bool wanted = false;
            for (const std::string& name : names) wanted = wanted || s.name == name;
            if (wanted) record(args[1], args[2], s);
        }
        return 0;
    }
    if (args[0] == "digest" && args.size() >= 3) {
        for (std::size_t i = 2; i < args.size(); ++i) {
            const Replay replay = replay_file(args[1], args[i]);
            if (!replay.quit) std::fprintf(stderr, "autopilot: %s does not end by quitting\n", args[i].c_str());
            write_digest(args[i], replay.digest);
            std::printf("%s: %lld frames\n", args[i].c_str(), static_cast<long long>(replay.digest.frames));
        }
        return 0;
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& fault) {
        std::fprintf(stderr, "autopilot: %s\n", fault.what());
        return 1;
    }
}
