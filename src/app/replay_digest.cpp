/*
 * Turns a run's trace lines into hashes, one per window and one for the whole run, writes and
 * reads them as text, and names the first place where two digests part. A replay steps a headless
 * run, hands each frame's line and the game to TraceDigester, and finish() joins the hashes with
 * the facts Coverage gathered. The writer and the parser must change together, as the parser works
 * out for itself the window bounds that the writer prints. Both get them from the frame count,
 * which also decides when a window closes.
 */
#include "app/replay_digest.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/base/decimal.hpp"
#include "app/headless_run.hpp"
#include "platform/files/files.hpp"

namespace ombrast {
namespace {

// Zero-padded to sixteen digits, the only length parse_hex takes; the 17th byte holds the
// terminating zero.
std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// from_chars stops at the first character that is no hexadecimal digit and still reports success,
// so the end pointer is checked too: "00000000000000g0" is refused. Upper-case digits are
// accepted, although hex() writes lower case.
std::optional<std::uint64_t> parse_hex(std::string_view word) {
    if (word.size() != 16) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// The words are views into the line and live no longer than it does, so a word that is kept has to
// be copied. Runs of blanks give no empty words, which is why the parser may take words[0].front()
// once the list is not empty.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::int64_t window_first(std::size_t k) { return static_cast<std::int64_t>(k) * digest_window; }

std::string frame_range(std::int64_t first, std::int64_t last) {
    return "frames " + std::to_string(first) + "-" + std::to_string(last);
}

}  // namespace

// Works from changes between frames: running_ still holds the state of the frame before, so the
// start of a state is seen once. A skipped frame could hide such a change or a key release.
void Coverage::observe(const Game& game) {
    const auto note = [](std::vector<int>& set, int n) {
        if (std::find(set.begin(), set.end(), n) == set.end()) set.push_back(n);
    };
    const GameState was = running_;
    running_ = game.running_state;
    if (running_ == GameState::Playing) {
        // After its first frame a game from tile N > 0 has spawned wave N - 1 and counts N.
        if (was != GameState::Playing) {
            // The level equals the tile only at the start of the game and rises later, so the tile
            // is remembered here. An endless game counts as tile 0.
            tile_ = game.endless_mode == 1 ? 0 : game.level;
            note(tiles_, tile_);
        }
        if (game.endless_mode == 1) endless_level_ = std::max(endless_level_, game.level);
        // A game from tile 5 starts with level 5, and level 6 shows its first wave is cleared.
        // That stays true frame after frame, hence the check for duplicates in note().
        if (tile_ > 0 && game.endless_mode == 0 && game.level > tile_) note(cleared_, tile_);
        if (game.input.key_released(platform::scan::f12)) f12_ = true;
        if (game.paused) paused_ = true;
    }
    if (running_ == GameState::Controls && was == GameState::Menu) help_ = true;
    if (running_ == GameState::Highscores && was != GameState::Highscores) {
        if (was == GameState::Menu) highscores_ = true;
        // The titles are compared word for word: if their wording changes where they are set,
        // these facts vanish without an error.
        if (game.result_title == "Gewonnen") won_ = true;
        if (game.result_title == "Game Over") lost_ = true;
    }
    // Leaving the table after a game: the name typed into its row is saved.
    if (running_ == GameState::Highscores && game.game_state == GameState::Menu && game.prev_game_state == GameState::Highscores) {
        for (const HighscoreEntry& entry : game.highscores) {
            if (entry.naming == 1 && !entry.name.empty()) named_ = true;
        }
    }
}

std::vector<std::string> Coverage::facts() const {
    std::vector<std::string> out;
    // Sorted copies, because the tiles were noted in the order they were played and
    // first_difference compares the facts as an ordered list.
    std::vector<int> tiles = tiles_, cleared = cleared_;
    std::sort(tiles.begin(), tiles.end());
    std::sort(cleared.begin(), cleared.end());
    for (const int t : tiles) out.push_back("tile:" + std::to_string(t));
    for (const int t : cleared) out.push_back("cleared:" + std::to_string(t));
    if (endless_level_ > 0) out.push_back("endless:" + std::to_string(endless_level_));
    if (won_) out.push_back("won");
    if (lost_) out.push_back("lost");
    if (named_) out.push_back("named");
    if (help_) out.push_back("help");
    if (highscores_) out.push_back("highscores");
    if (f12_) out.push_back("f12");
    if (paused_) out.push_back("paused");
    return out;
}

void TraceDigester::add_frame(std::string_view line) {
    // FNV-1a takes one byte after another, so adding the line and its end separately gives the
    // same hash as adding them joined.
    whole_.add(line);
    whole_.add("\n");
    window_.add(line);
    window_.add("\n");
    ++frames_;
    // The count already includes this frame: frame 599 makes it 600, which stores window 0 and
    // starts the next hash afresh.
    if (frames_ % digest_window == 0) {
        windows_.push_back(window_.value());
        window_ = Fnv1a();
    }
}

TraceDigest TraceDigester::finish() const {
    TraceDigest digest{.frames = frames_, .covers = coverage_.facts(), .windows = windows_, .whole = whole_.value()};
    // After 1250 frames two windows are stored and the open one holds the last 50; after exactly
    // 1200 nothing is open and no empty window is added. The digester itself stays unchanged.
    if (frames_ % digest_window != 0) digest.windows.push_back(window_.value());
    return digest;
}

std::string format_digest(const TraceDigest& digest, std::string_view comment) {
    // The comment has to be a single line: only its start gets the '#', and parse_digest would
    // read a second line as content.
    std::string out = "# " + std::string(comment) + "\n";
    out += "frames " + std::to_string(digest.frames) + "\n";
    if (!digest.covers.empty()) {
        out += "covers";
        for (const std::string& fact : digest.covers) out += " " + fact;
        out += "\n";
    }
    for (std::size_t k = 0; k < digest.windows.size(); ++k) {
        const std::int64_t first = window_first(k);
        const std::int64_t last = std::min(first + digest_window, digest.frames) - 1;
        out += "window " + std::to_string(first) + " " + std::to_string(last) + " " + hex(digest.windows[k]) + "\n";
    }
    out += "whole " + hex(digest.whole) + "\n";
    return out;
}

// Each branch also asks for what must come before it, so a second 'frames' line or a 'covers' line
// after the first window ends in the last error.
std::optional<TraceDigest> parse_digest(std::string_view text, std::string& error) {
    TraceDigest digest;
    bool have_frames = false, have_whole = false;
    int number = 0;
    for (const std::string& line : platform::split_lines(text)) {
        ++number;
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        const auto words = words_of(line);
        // Blank lines and comments are skipped anywhere, even after 'whole', but they are counted,
        // so the number in an error fits the text.
        if (words.empty() || words[0].front() == '#') continue;
        if (have_whole) return fail("nothing may follow 'whole'");
        if (words[0] == "frames" && words.size() == 2 && !have_frames) {
            const auto frames = parse_decimal<std::int64_t>(words[1]);
            if (!frames) return fail("the frame count is not a whole number");
            digest.frames = *frames;
            have_frames = true;
        } else if (words[0] == "covers" && have_frames && digest.windows.empty()) {
            for (std::size_t i = 1; i < words.size(); ++i) digest.covers.emplace_back(words[i]);
        } else if (words[0] == "window" && words.size() == 4 && have_frames) {
            const std::size_t k = digest.windows.size();
            const auto first = parse_decimal<std::int64_t>(words[1]);
            const auto last = parse_decimal<std::int64_t>(words[2]);
            const auto value = parse_hex(words[3]);
            // With 1250 frames, window 2 must read 1200 to 1249. A surplus window can slip through
            // here: with 1200 frames "window 1200 1199" matches, and the window count at the end
            // refuses it.
            const std::int64_t want_last = std::min(window_first(k) + digest_window, digest.frames) - 1;
            if (!first || !last || *first != window_first(k) || *last != want_last) {
                return fail("expected window " + std::to_string(window_first(k)) + " " + std::to_string(want_last));
            }
            if (!value) return fail("the digest is not sixteen hexadecimal digits");
            digest.windows.push_back(*value);
        } else if (words[0] == "whole" && words.size() == 2 && have_frames) {
            const auto value = parse_hex(words[1]);
            if (!value) return fail("the digest is not sixteen hexadecimal digits");
            digest.whole = *value;
            have_whole = true;
        } else {
            return fail("expected 'frames N', 'covers ...', then 'window FIRST LAST HEX' lines, then 'whole HEX'");
        }
    }
    // Division rounded up: 1250 frames give 1849 / 600 = 3 windows, 1200 give 2 and 0 give none.
    const auto expected_windows = static_cast<std::size_t>((digest.frames + digest_window - 1) / digest_window);
    // 'whole' is taken only after 'frames', so this also refuses a text without a frame count.
    if (!have_whole) {
        error = "no 'whole' line";
        return std::nullopt;
    }
    if (digest.windows.size() != expected_windows) {
        error = std::to_string(digest.frames) + " frames need " + std::to_string(expected_windows) + " windows";
        return std::nullopt;
    }
    return digest;
}

std::string first_difference(const TraceDigest& expected, const TraceDigest& actual,
                             std::optional<std::size_t> only_windows) {
    // A limit beyond the expected windows is capped, which makes it a full comparison.
    const std::size_t compared = std::min(expected.windows.size(), only_windows.value_or(expected.windows.size()));
    for (std::size_t k = 0; k < compared; ++k) {
        const std::int64_t first = window_first(k);
        const std::int64_t last = std::min(first + digest_window, expected.frames) - 1;
        if (k >= actual.windows.size()) {
            return "the replay ended after " + std::to_string(actual.frames) + " frames, before " +
                   frame_range(first, last);
        }
        if (expected.windows[k] != actual.windows[k]) return frame_range(first, last) + " differ";
    }
    // The frame count, the whole-run digest and the facts span the full run and would differ for a
    // replay stopped early on purpose.
    if (only_windows && compared < expected.windows.size()) return {};
    // Equal windows do not settle this: a recording of 1200 frames agrees in both its windows with
    // a replay that went on to 1250.
    if (expected.frames != actual.frames) {
        return "the replay ran " + std::to_string(actual.frames) + " frames, the recording " +
               std::to_string(expected.frames);
    }
    if (expected.whole != actual.whole) return "the whole-run digest differs";
    if (expected.covers != actual.covers) {
        const auto joined = [](const std::vector<std::string>& facts) {
            std::string text;
            for (const std::string& fact : facts) text += (text.empty() ? "" : " ") + fact;
            return "'" + text + "'";
        };
        return "the replay covers " + joined(actual.covers) + ", the recording " + joined(expected.covers);
    }
    return {};
}

Replay replay_script(const InputScript& script, const std::filesystem::path& data_dir, std::int64_t frame_limit,
                     Screenshots screenshots) {
    HeadlessRun run(data_dir, script.seed.value_or(0), screenshots);
    ScriptPlayer player(script);
    TraceDigester digester;
    while (run.frame() < frame_limit) {
        platform::InputFrame input = player.input_at(run.frame());
        // The frame whose step reports the end is not digested.
        if (!run.step(input)) break;
        digester.add_frame(run.trace_line(), run.game());
    }
    return Replay{.digest = digester.finish(), .quit = run.quit()};
}

}  // namespace ombrast
