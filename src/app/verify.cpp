/*
 * Replays a recording headless and sums up the outcome in one line with an exit code.
 * verify_replay reads the file and picks the path: a text with the kept-run header is held against
 * that header, another against a .digest file beside it. Both paths parse first, replay next and
 * then compare digests; a kept run must also end with the tile, score and outcome its header
 * claims. Input that cannot be read or parsed is refused before anything is replayed.
 */
#include "app/verify.hpp"

#include <stdlib.h>

#include <system_error>

#include "app/headless_run.hpp"
#include "app/input_script.hpp"
#include "app/kept_run.hpp"
#include "app/replay_digest.hpp"
#include "platform/base/encoding.hpp"
#include "platform/files/files.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

// What the replay itself produced, read from the game after its last frame and kept apart from the
// header's claims until both are compared.
struct Played {
    TraceDigest digest;
    int tile = 0;
    std::int64_t score = 0;
    bool ended = false;  // the game ended in its last frame: the table is next
    bool won = false;
};

// Exactly the header's frames, writing nothing anywhere.
Played play_kept_run(const InputScript& script, std::int64_t frames, const fs::path& data_dir) {
    // A script without a seed line plays with seed 0.
    HeadlessRun run(data_dir, script.seed.value_or(0), Screenshots::Skipped, Images::Skipped);
    ScriptPlayer player(script);
    TraceDigester digester;
    while (run.frame() < frames) {
        platform::InputFrame input = player.input_at(run.frame());
        // A step that returns false ends the replay early, and its frame does not enter the
        // digest.
        if (!run.step(input)) break;
        digester.add_frame(run.trace_line());
    }
    const Game& game = run.game();
    // A finished game shows as Highscores in game_state while running_state is still Playing; one
    // frame too many or too few in the header can miss that moment, and ended stays false.
    return Played{.digest = digester.finish(),
                  .tile = game.menu_tile,
                  .score = game.score,
                  .ended = game.game_state == GameState::Highscores && game.running_state == GameState::Playing,
                  .won = game.result_title == "Gewonnen"};
}

// The name is held in cp1252 and converted, so that the line is UTF-8 throughout.
std::string summary(int tile, std::int64_t frames, std::int64_t score, bool won, const std::string& name) {
    return "tile " + tile_text(tile) + ", " + std::to_string(frames) + " frames, score " + std::to_string(score) +
           ", " + (won ? "won" : "lost") + ", name \"" + platform::cp1252_to_utf8(name) + "\"";
}

// What the replay did where it differs from what the header says; empty when all agree.
std::string result_difference(const KeptRunHeader& h, const Played& p) {
    // The end is checked first, because the score of a game still running is not a result. Only
    // the first difference is told: with 1150 played and 1200 in the header, the text is "it
    // scores 1150, the header says 1200".
    if (!p.ended) return "the game does not end in its last frame";
    if (p.tile != h.tile) return "it starts tile " + tile_text(p.tile) + ", the header says " + tile_text(h.tile);
    if (p.score != h.score) {
        return "it scores " + std::to_string(p.score) + ", the header says " + std::to_string(h.score);
    }
    if (p.won != h.won) return std::string("it is ") + (p.won ? "won" : "lost") + ", the header says otherwise";
    return {};
}

Verdict verify_kept_run(const std::string& text, const std::string& path, const fs::path& data_dir) {
    const KeptRunLoad load = parse_kept_run(text, path);
    // This return must come before the header is dereferenced below.
    if (load.fault == KeptRunFault::NotAReplay) return {2, load.error};
    const KeptRunHeader& h = *load.header;
    const std::string claim = summary(h.tile, h.frames, h.score, h.won, h.name);
    // A run of another simulation version is not replayed, but its claim is still printed with the
    // reason.
    if (load.fault == KeptRunFault::OtherSimulation) return {1, "NOT verified: " + claim + ": " + load.error};

    const Played played = play_kept_run(*load.script, h.frames, data_dir);
    // The digests are compared before the result, since they can tell where the replay parts from
    // the recording, while a wrong score only tells that it did.
    std::string difference = first_difference(h.digest, played.digest);
    if (!difference.empty()) {
        return {1, "NOT verified: " + claim + ": the replay parts from its header: " + difference +
                       " (the file was changed there)"};
    }
    difference = result_difference(h, played);
    if (!difference.empty()) return {1, "NOT verified: " + claim + ": " + difference};
    return {0, "verified: " + claim + ": the result and all " + std::to_string(h.digest.windows.size()) +
                   " window digests match"};
}

// A fresh player's copy of the data, as the corpus is replayed in: no table, an empty Screens/.
class DataCopy {
public:
    // mkdtemp writes the real name over the X's in pattern, so root_ is taken from it only
    // afterwards. If it fails, root_ stays empty and ok_ false.
    explicit DataCopy(const fs::path& data_dir) {
        std::string pattern = (fs::temp_directory_path() / "ombrast-verify-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        root_ = pattern;
        std::error_code ec;
        fs::copy(data_dir, root_ / "Data", fs::copy_options::recursive, ec);
        fs::remove(root_ / "Data" / "Highscore.txt", ec);
        fs::remove_all(root_ / "Data" / "Screens", ec);
        fs::remove_all(root_ / "Data" / "Replays", ec);
        fs::create_directory(root_ / "Data" / "Screens", ec);
        ok_ = !ec;
    }
    // Removes the whole temporary directory with whatever the replay wrote into it; the empty
    // root_ of a failed construction is left alone.
    ~DataCopy() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    // One object owns the directory; a copy would delete it while the other still uses it.
    DataCopy(const DataCopy&) = delete;
    DataCopy& operator=(const DataCopy&) = delete;
    bool ok() const { return ok_; }
    fs::path data() const { return root_ / "Data"; }

private:
    fs::path root_;
    bool ok_ = false;
};

Verdict verify_corpus_recording(const std::string& text, const std::string& path, const fs::path& digest_path,
                                const fs::path& data_dir) {
    const ScriptLoad load = parse_input_script(text, path);
    if (!load.script) return {2, load.error};
    std::string error;
    const auto digest_text = platform::read_regular_file(digest_path, 1u << 20, error);
    // A failed read and a failed parse both leave expected empty with the reason in error, so one
    // check serves for both.
    const auto expected = digest_text ? parse_digest(*digest_text, error) : std::nullopt;
    if (!expected) return {2, digest_path.string() + ": " + error};
    // Must live until the replay is over, as its destructor deletes the data being played.
    DataCopy copy(data_dir);
    if (!copy.ok()) return {1, path + ": cannot make a fresh copy of the game data to replay it in"};
    // Replays one digest window past the last scripted input: with the last step at frame 900, the
    // limit is 900 + digest_window. A script without steps gets 0.
    const std::int64_t limit = load.script->steps.empty() ? 0 : load.script->steps.back().frame + digest_window;
    const Replay replay = replay_script(*load.script, copy.data(), limit, Screenshots::Quiet);
    std::string covers;
    for (const std::string& fact : replay.digest.covers) covers += " " + fact;
    const std::string claim = std::to_string(replay.digest.frames) + " frames, covers" + covers;
    const std::string difference = first_difference(*expected, replay.digest);
    if (!difference.empty()) return {1, "NOT verified: " + claim + ": " + difference + " from " + digest_path.string()};
    return {0, "verified: " + claim + ": all " + std::to_string(expected->windows.size()) +
                   " window digests match " + digest_path.filename().string()};
}

}  // namespace

Verdict verify_replay(const std::string& path, const fs::path& data_dir) {
    std::string error;
    const auto text = platform::read_regular_file(path, max_script_bytes, error);
    if (!text) return {2, path + ": " + error};
    if (has_kept_run_header(*text)) return verify_kept_run(*text, path, data_dir);
    fs::path digest = path;
    // For "a.rec" this looks for "a.digest" in the same directory.
    digest.replace_extension(".digest");
    std::error_code ec;
    // With ec passed, a missing digest gives false instead of throwing, and the file is refused
    // below.
    if (fs::is_regular_file(digest, ec)) return verify_corpus_recording(*text, path, digest, data_dir);
    return {2, path + ": not a replay (it does not start with '# Ombrast replay', and no " +
                   digest.filename().string() + " lies beside it)"};
}

}  // namespace ombrast
