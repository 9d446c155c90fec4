// The real executable, run headless in a temporary copy of the game data, driven
// by input scripts and checked through its frame trace and its files.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_runner.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int key_esc = 1;
constexpr int key_enter = 28;
constexpr int key_left_shift = 42;
constexpr int key_f12 = 88;

struct Point {
    int x, y;
};

// Centre of menu tile 0..30: rows 1 and 2 hold 7 tiles, rows 3 and 4 hold 9.
Point tile_centre(int tile) {
    int column = 0, row = 1;
    for (int i = 0; i <= tile; ++i) {
        ++column;
        if ((row < 3 && column > 7) || (row >= 3 && column > 9)) {
            column = 1;
            ++row;
        }
    }
    return {column * 110 - 90 + 50, row * 110 - 100 + 50};
}

// Centre of menu button 0 "Steuerung", 1 "Highscore", 2 "Beenden".
Point button_centre(int button) { return {button * 335 + 20 + 155, 725}; }

using testing::read_file;
using testing::write_file;

// Builds an input script: every change gives a line with the whole state.
class Script {
public:
    explicit Script(std::optional<std::uint64_t> seed = std::nullopt) : seed_(seed) {}

    Script& move(std::int64_t frame, Point p) {
        x_ = p.x;
        y_ = p.y;
        return emit(frame);
    }
    Script& left(std::int64_t frame, bool down) {
        left_ = down;
        return emit(frame);
    }
    Script& key(std::int64_t frame, int code, bool down) {
        if (down) {
            keys_.push_back(code);
        } else {
            std::erase(keys_, code);
        }
        return emit(frame);
    }
    // Pointer onto p at frame, button down at frame + 1 (the frame the click
    // counts), up at frame + 4. Returns the next free frame.
    std::int64_t click(std::int64_t frame, Point p) {
        move(frame, p);
        left(frame + 1, true);
        left(frame + 4, false);
        return frame + 5;
    }
    // Key down at frame, released at frame + 3 (the frame its action fires).
    std::int64_t tap(std::int64_t frame, int code) {
        key(frame, code, true);
        key(frame + 3, code, false);
        return frame + 4;
    }

    std::string text() const {
        std::string out = seed_ ? "seed " + std::to_string(*seed_) + "\n" : "";
        for (const auto& [frame, line] : lines_) out += line + "\n";
        return out;
    }

private:
    Script& emit(std::int64_t frame) {
        std::string line =
            std::to_string(frame) + " " + std::to_string(x_) + " " + std::to_string(y_) + (left_ ? " L" : " -");
        for (int k : keys_) line += " " + std::to_string(k);
        if (!lines_.empty() && lines_.back().first == frame) {
            lines_.back().second = line;
        } else {
            EXPECT_TRUE(lines_.empty() || lines_.back().first < frame) << "script frames must increase";
            lines_.emplace_back(frame, line);
        }
        return *this;
    }

    std::optional<std::uint64_t> seed_;
    int x_ = 0, y_ = 0;
    bool left_ = false;
    std::vector<int> keys_;
    std::vector<std::pair<std::int64_t, std::string>> lines_;
};

struct Outcome {
    int exit_code = -1;
    std::string out;
    std::string err;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::make_temp_dir("e2e");
        fs::copy(testing::generated_data_dir(), dir_ / "Data", fs::copy_options::recursive);
    }
    // Traces can be large: the directory goes unless OMBRAST_KEEP_TEST_DIRS asks to keep it.
    void TearDown() override {
        if (std::getenv("OMBRAST_KEEP_TEST_DIRS") != nullptr) {
            std::cerr << "kept: " << dir_ << "\n";
        } else {
            fs::remove_all(dir_);
        }
    }

    // Runs the game in the working directory, on the data copy there, with no display at all.
    Outcome run(const std::vector<std::string>& args, const testing::EnvChanges& env = {}) {
        // The build tree's own Data/ beside the executable would win over the
        // working directory's: the copy is named.
        std::vector<std::string> words = {OMBRAST_EXECUTABLE};
        if (std::find(args.begin(), args.end(), "--data") == args.end()) {
            words.insert(words.end(), {"--data", (dir_ / "Data").string()});
        }
        words.insert(words.end(), args.begin(), args.end());
        testing::EnvChanges changes{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        changes.insert(changes.end(), env.begin(), env.end());
        const testing::ProgramRun r = testing::run_program(words, dir_, changes);
        if (r.exit_code == -1) ADD_FAILURE() << "could not run " << OMBRAST_EXECUTABLE;
        return {r.exit_code, r.out, r.err};
    }

    std::string script_file(const std::string& name, const Script& script) {
        write_file(dir_ / name, script.text());
        return (dir_ / name).string();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path data(const std::string& name) const { return dir_ / "Data" / name; }

    static std::vector<std::string> trace_lines(const std::string& file) {
        std::vector<std::string> lines;
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

    static std::vector<json> trace_of(const std::string& file) {
        std::vector<json> frames;
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) frames.push_back(json::parse(line));
        return frames;
    }

    fs::path dir_;
};

void expect_clean_exit(const Outcome& r) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// The first line of stderr, which must be the whole message.
void expect_one_line_then(const Outcome& r, int code, const std::string& named, bool usage_follows) {
    EXPECT_EQ(r.exit_code, code) << r.err;
    const std::size_t end = r.err.find('\n');
    ASSERT_NE(end, std::string::npos) << r.err;
    const std::string line = r.err.substr(0, end);
    EXPECT_EQ(line.rfind("ombrast: ", 0), 0u) << line;
    EXPECT_NE(line.find(named), std::string::npos) << line;
    if (usage_follows) {
        EXPECT_EQ(r.err.find("Usage", end), end + 1) << r.err;
    } else {
        EXPECT_EQ(r.err.size(), end + 1) << "nothing follows the line: " << r.err;
    }
}

int first_frame_in_state(const std::vector<json>& trace, int state, std::size_t from = 0) {
    for (std::size_t i = from; i < trace.size(); ++i) {
        if (trace[i]["game_state"] == state) return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Command line and failures

TEST_F(EndToEnd, BadCommandLinesEndWithCodeTwoAndTheUsage) {
    expect_one_line_then(run({"--bogus"}), 2, "--bogus", true);
    expect_one_line_then(run({"--headless", "Data"}), 2, "Data", true);
    expect_one_line_then(run({"--headless", "--frames", "ten"}), 2, "ten", true);
}

TEST_F(EndToEnd, HelpAndVersion) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Usage"), std::string::npos);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string("ombrast ") + OMBRAST_VERSION + "\n");
}

TEST_F(EndToEnd, MalformedScriptIsRefusedBeforeTheRun) {
    write_file(dir_ / "bad.txt", "seed 3\n0 10 10\n# fine so far\n7 10 10 X\n");
    const Outcome r = run({"--headless", "--input", path("bad.txt"), "--frames", "10", "--trace", path("t.jsonl")});
    expect_one_line_then(r, 2, path("bad.txt") + ":4:", false);
    EXPECT_FALSE(fs::exists(dir_ / "t.jsonl")) << "nothing runs before the script is read";

    expect_one_line_then(run({"--headless", "--replay", path("missing.txt")}), 2, path("missing.txt"), false);
}

// The script is read with a bounded read: what is not a regular file, or is
// larger than any real recording, is refused before anything runs.
TEST_F(EndToEnd, ScriptsThatAreNoFileOrTooLargeAreRefusedWithCodeTwo) {
    fs::create_directory(dir_ / "dir");
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);  // no writer ever comes
    {
        std::ofstream huge(path("huge.txt"), std::ios::binary);
        huge << "seed 1\n";
    }
    fs::resize_file(dir_ / "huge.txt", (64u << 20) + 1);  // sparse: nothing is really written
    const std::vector<std::pair<std::string, std::string>> cases{
        {path("dir"), "directory"},
        {path("fifo"), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {path("huge.txt"), "larger than 64 MiB"},
    };
    for (const auto& [file, why] : cases) {
        for (const char* option : {"--input", "--replay"}) {
            const Outcome r = run({"--headless", option, file, "--frames", "10", "--trace", path("t.jsonl")});
            expect_one_line_then(r, 2, file + ": ", false);
            EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(dir_ / "t.jsonl")) << option << " " << file;
        }
    }
}

// An output inside the data directory (which holds the player's files here)
// would overwrite the table, a sprite or a key map: refused with code 2 and
// one line, the files untouched.
TEST_F(EndToEnd, OutputsOntoTheGamesOwnFilesAreRefused) {
    write_file(data("Highscore.txt"), "kept|1\r\n");
    const std::string sprite = read_file(data("Player.png"));
    const std::string key_map = read_file(data("Key.txt"));
    fs::create_symlink(data("Key.txt"), dir_ / "innocent.wav");
    const std::vector<std::vector<std::string>> cases{
        {"--record", data("Highscore.txt").string()},
        {"--trace", data("Player.png").string()},
        {"--audio-out", data("Key.txt").string()},
        {"--audio-out", path("innocent.wav")},                  // a link from elsewhere into the data
        {"--trace", (dir_ / "Data" / "Sounds" / "new.jsonl").string()},  // a new file in there
    };
    for (const auto& option : cases) {
        const Outcome r = run({"--headless", "--frames", "3", option[0], option[1]});
        expect_one_line_then(r, 2, "inside", false);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(option[0]), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_file(data("Highscore.txt")), "kept|1\r\n");
    EXPECT_EQ(read_file(data("Player.png")), sprite);
    EXPECT_EQ(read_file(data("Key.txt")), key_map);
    EXPECT_FALSE(fs::exists(dir_ / "Data" / "Sounds" / "new.jsonl"));
    expect_clean_exit(run({"--headless", "--frames", "3", "--trace", path("t.jsonl"), "--record", path("r.rec")}));
}

// FIFOs in place of the key maps, the table, a sprite and a sound hung the
// game for good; now each is left out, named once, and the game plays on.
TEST_F(EndToEnd, FifosAmongTheDataAreLeftOutAndNamed) {
    const std::vector<std::string> names{"Key.txt", "KeyS.txt", "Highscore.txt", "Player.png", "Sounds/laser.wav"};
    for (const std::string& name : names) {
        fs::remove(data(name));
        ASSERT_EQ(mkfifo(data(name).c_str(), 0600), 0) << name;
    }
    Script script(2);
    script.move(2, button_centre(1)).left(4, true).left(6, false);  // the highscore table
    script.key(20, 1, true).key(22, 1, false);                      // and back with Esc
    const Outcome r = run({"--headless", "--frames", "40", "--input", script_file("s.txt", script)});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& name : names) {
        const std::string file = fs::path(name).filename().string();
        std::size_t said = 0;
        for (std::size_t at = r.err.find(file); at != std::string::npos; at = r.err.find(file, at + 1)) ++said;
        EXPECT_EQ(said, 1u) << name << " in:\n" << r.err;
        EXPECT_EQ(fs::status(data(name)).type(), fs::file_type::fifo) << name << " is left as it was";
    }
}

// A replay pressing F12 saves nothing unless --screenshots asks for its shots.
TEST_F(EndToEnd, AReplaySavesScreenshotsOnlyWhenAsked) {
    fs::create_directories(data("Screens"));
    Script script(5);
    script.move(2, tile_centre(0)).left(4, true).left(6, false);  // into a game: the menu takes no shots
    for (int i = 0; i < 5; ++i) script.key(20 + 4 * i, 88, true).key(22 + 4 * i, 88, false);
    const std::string rec = script_file("f12.rec", script);
    expect_clean_exit(run({"--headless", "--frames", "40", "--replay", rec}));
    EXPECT_EQ(testing::entries_in(data("Screens")), 0u);
    const Outcome r = run({"--headless", "--frames", "40", "--replay", rec, "--screenshots"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(testing::entries_in(data("Screens")), 5u);
}

// A trace or record onto a file the run reads or writes already would destroy
// it: the run ends with code 2 before anything is opened for writing.
TEST_F(EndToEnd, OneFileNamedForTwoRolesIsRefusedBeforeAnythingIsWritten) {
    const std::string script = "seed 3\n0 10 10\n";
    write_file(dir_ / "s.txt", script);
    fs::create_directory(dir_ / "sub");
    fs::create_symlink(path("s.txt"), dir_ / "link.txt");
    const std::vector<std::vector<std::string>> cases{
        {"--input", path("s.txt"), "--trace", path("s.txt")},
        {"--replay", path("s.txt"), "--record", path("s.txt")},
        {"--input", path("s.txt"), "--trace", path("link.txt")},        // through a link
        {"--input", path("s.txt"), "--record", path("sub/../s.txt")},    // another spelling
        {"--trace", path("new.txt"), "--record", path("sub/../new.txt")},  // a file not yet there
        {"--replay", path("s.txt"), "--audio-out", path("s.txt")},       // the sound recording too
    };
    for (const auto& options : cases) {
        std::vector<std::string> args{"--headless", "--frames", "5"};
        args.insert(args.end(), options.begin(), options.end());
        const Outcome r = run(args);
        expect_one_line_then(r, 2, "name the same file", false);
        EXPECT_EQ(read_file(dir_ / "s.txt"), script) << options[0] << " " << options[3];
        EXPECT_FALSE(fs::exists(dir_ / "new.txt"));
    }
    // Different files, and a device any number of times, are fine.
    expect_clean_exit(run({"--headless", "--frames", "5", "--input", path("s.txt"), "--trace", path("t.jsonl"),
                           "--record", "/dev/null"}));
    expect_clean_exit(run({"--headless", "--frames", "5", "--trace", "/dev/null", "--record", "/dev/null"}));
}

// An image far larger than any the game draws is left out like a corrupt one,
// named once on stderr however often it is loaded; the game plays on.
TEST_F(EndToEnd, OversizedImagesAreLeftOutNamedOnceAndTheGamePlaysOn) {
    ASSERT_TRUE(platform::png_save(data("Player.png").string(), platform::Image(8192, 8192), true));
    fs::copy_file(data("Player.png"), data("lvl/01.png"), fs::copy_options::overwrite_existing);
    Script s;
    s.click(10, tile_centre(1));  // selects tile 1: its preview is loaded
    s.click(20, tile_centre(2));
    s.click(30, tile_centre(1));  // and loaded again
    s.click(40, tile_centre(1));  // starts the game
    s.move(50, {512, 600});
    const Outcome r =
        run({"--headless", "--seed", "1", "--input", script_file("s.txt", s), "--frames", "400", "--trace",
             path("t.jsonl")});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    for (const char* name : {"Player.png", "lvl/01.png"}) {
        const std::size_t at = r.err.find(name);
        ASSERT_NE(at, std::string::npos) << name << ": " << r.err;
        EXPECT_EQ(r.err.find(name, at + 1), std::string::npos) << name << " is named once: " << r.err;
    }
    EXPECT_NE(r.err.find("8192x8192"), std::string::npos) << r.err;
    const auto trace = trace_of(path("t.jsonl"));
    ASSERT_EQ(trace.size(), 400u);
    EXPECT_EQ(trace[399]["game_state"], 1) << "still playing";
    EXPECT_EQ(trace[399]["life"], 100);
}

TEST_F(EndToEnd, UnwritableOutputsAndMissingScreenEndWithCodeOne) {
    expect_one_line_then(run({"--headless", "--frames", "5", "--trace", "/no/such/dir/t.jsonl"}), 1,
                         "/no/such/dir/t.jsonl", false);
    expect_one_line_then(run({"--headless", "--frames", "5", "--record", "/no/such/dir/r.txt"}), 1,
                         "/no/such/dir/r.txt", false);
    // A disk that fills up while the run goes on is not a success.
    if (fs::exists("/dev/full")) {
        expect_one_line_then(run({"--headless", "--frames", "5", "--trace", "/dev/full"}), 1, "/dev/full", false);
        expect_one_line_then(run({"--headless", "--frames", "5", "--record", "/dev/full"}), 1, "/dev/full", false);
    }
    // No video driver to be had: the window cannot open.
    expect_one_line_then(run({"--windowed", "--frames", "5"}, {{"SDL_VIDEODRIVER", "no-such-driver"}}), 1, "screen",
                         false);
}

TEST_F(EndToEnd, ANamedDataDirectoryMustExist) {
    expect_one_line_then(run({"--headless", "--frames", "1", "--data", path("nowhere")}), 2, path("nowhere"), false);
    write_file(dir_ / "plain", "x");
    expect_one_line_then(run({"--headless", "--frames", "1", "--data", path("plain")}), 2, path("plain"), false);
}

TEST_F(EndToEnd, ZeroFramesEndRightAfterStartUp) {
    const Outcome r = run({"--headless", "--frames", "0", "--trace", path("t.jsonl")});
    expect_clean_exit(r);
    EXPECT_TRUE(fs::exists(dir_ / "t.jsonl"));
    EXPECT_EQ(fs::file_size(dir_ / "t.jsonl"), 0u);
}

// ---------------------------------------------------------------------------
// The menu

TEST_F(EndToEnd, HeadlessScriptedRunWritesOneTraceLinePerFrame) {
    Script s;
    s.move(0, {500, 400});
    s.move(100, {1023, 767});
    s.click(200, tile_centre(5));
    s.move(300, {-40, 9000});  // clamped to (0, 767)
    const Outcome r = run({"--headless", "--seed", "7", "--input", script_file("s.txt", s), "--frames", "600",
                           "--trace", path("t.jsonl")});
    expect_clean_exit(r);
    const auto trace = trace_of(path("t.jsonl"));
    ASSERT_EQ(trace.size(), 600u);
    for (std::size_t n = 0; n < trace.size(); ++n) {
        ASSERT_EQ(trace[n]["frame"], n);
        ASSERT_EQ(trace[n]["game_state"], 0) << "frame " << n;
    }
    EXPECT_EQ(trace[0]["mouse_x"], 500);
    EXPECT_EQ(trace[99]["mouse_y"], 400);
    EXPECT_EQ(trace[100]["mouse_x"], 1023);
    EXPECT_EQ(trace[100]["mouse_y"], 767);
    EXPECT_EQ(trace[200]["menu_tile"], 0);
    EXPECT_EQ(trace[201]["menu_tile"], 5) << "the click counts in the frame the button goes down";
    EXPECT_EQ(trace[599]["menu_tile"], 5);
    EXPECT_EQ(trace[599]["mouse_x"], 0);
    EXPECT_EQ(trace[599]["mouse_y"], 767);
}

TEST_F(EndToEnd, TileOneStartsTheScriptedGameEscLeavesItAndEscQuits) {
    Script s;
    // Holding the button while moving onto a tile is no click.
    s.move(10, {10, 5});
    s.left(11, true);
    s.move(14, tile_centre(3));
    s.left(18, false);
    s.click(30, tile_centre(1));  // selects tile 1 (counts at 31)
    s.click(40, tile_centre(1));  // starts it (counts at 41)
    s.move(60, {512, 600});
    s.tap(100, key_esc);  // released at 103: back to the menu
    s.tap(120, key_esc);  // released at 123: the program ends
    const Outcome r = run({"--headless", "--seed", "1", "--input", script_file("s.txt", s), "--frames", "1000",
                           "--trace", path("t.jsonl")});
    expect_clean_exit(r);
    const auto trace = trace_of(path("t.jsonl"));
    ASSERT_EQ(trace.size(), 123u) << "the quitting frame is not finished, so it has no line";

    for (int n = 11; n <= 20; ++n) EXPECT_EQ(trace[n]["menu_tile"], 0) << "frame " << n;
    EXPECT_EQ(trace[30]["menu_tile"], 0);
    EXPECT_EQ(trace[31]["menu_tile"], 1);
    EXPECT_EQ(trace[31]["game_state"], 0);
    EXPECT_EQ(trace[40]["game_state"], 0);
    EXPECT_EQ(trace[41]["game_state"], 1) << "second click on the selected tile";
    EXPECT_EQ(trace[41]["level"], 0);
    EXPECT_EQ(trace[41]["endless_mode"], 0);
    EXPECT_EQ(trace[42]["life"], 100);
    EXPECT_EQ(trace[42]["level"], 1) << "the first playing frame spawns wave 0";
    EXPECT_FALSE(trace[42]["entities"].empty());
    EXPECT_EQ(trace[102]["game_state"], 1);
    EXPECT_EQ(trace[103]["game_state"], 0) << "Esc acts on release";
    EXPECT_EQ(trace[104]["menu_tile"], 0);
    EXPECT_EQ(trace[122]["game_state"], 0);
}

TEST_F(EndToEnd, BeendenEndsTheProgram) {
    Script s;
    s.click(20, button_centre(2));  // counts at 21
    const Outcome r =
        run({"--headless", "--input", script_file("s.txt", s), "--frames", "500", "--trace", path("t.jsonl")});
    expect_clean_exit(r);
    EXPECT_EQ(trace_of(path("t.jsonl")).size(), 21u);
}

TEST_F(EndToEnd, ControlsScreenTakesAScreenshotAndEscReturns) {
    Script s;
    s.click(10, button_centre(0));  // counts at 11
    s.tap(30, key_f12);             // released at 33
    s.tap(50, key_esc);             // released at 53
    const Outcome r =
        run({"--headless", "--input", script_file("s.txt", s), "--frames", "80", "--trace", path("t.jsonl")});
    expect_clean_exit(r);
    const auto trace = trace_of(path("t.jsonl"));
    ASSERT_EQ(trace.size(), 80u);
    EXPECT_EQ(trace[11]["game_state"], 3);
    EXPECT_EQ(trace[52]["game_state"], 3);
    EXPECT_EQ(trace[53]["game_state"], 0);
    const fs::path shot = data("Screens/Screen_0.png");
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_EQ(read_file(shot).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_FALSE(fs::exists(data("Screens/Screen_1.png")));
}

// ---------------------------------------------------------------------------
// Highscores

// The menu's "Highscore" button, then Esc: the table is saved sorted.
Script highscore_visit() {
    Script s;
    s.click(10, button_centre(1));  // counts at 11
    s.tap(30, key_esc);             // released at 33: saved, back to the menu
    s.tap(50, key_esc);             // released at 53: quit
    return s;
}

TEST_F(EndToEnd, HighscoreScreenRewritesTheTableSorted) {
    write_file(data("Highscore.txt"), "B|5\r\nA|10\r\n");
    const Outcome r = run({"--headless", "--input", script_file("s.txt", highscore_visit()), "--frames", "200",
                           "--trace", path("t.jsonl")});
    expect_clean_exit(r);
    const auto trace = trace_of(path("t.jsonl"));
    ASSERT_EQ(trace.size(), 53u);
    EXPECT_EQ(trace[11]["game_state"], 2);
    EXPECT_EQ(trace[11]["result_title"], "Highscore");
    ASSERT_TRUE(trace[20].contains("highscores"));
    ASSERT_EQ(trace[20]["highscores"].size(), 11u);
    EXPECT_EQ(trace[20]["highscores"][0], (json{{"name", "A"}, {"score", 10}, {"naming", 0}}));
    EXPECT_EQ(trace[20]["highscores"][1], (json{{"name", "B"}, {"score", 5}, {"naming", 0}}));
    EXPECT_FALSE(trace[40].contains("highscores"));
    EXPECT_EQ(read_file(data("Highscore.txt")), "A|10\r\nB|5\r\n");
}

TEST_F(EndToEnd, ReplayLeavesTheHighscoreFileAlone) {
    write_file(data("Highscore.txt"), "B|5\r\nA|10\r\n");
    const Outcome r = run({"--headless", "--replay", script_file("s.txt", highscore_visit()), "--frames", "200"});
    expect_clean_exit(r);
    EXPECT_EQ(read_file(data("Highscore.txt")), "B|5\r\nA|10\r\n");
}

TEST_F(EndToEnd, LostGameIsNamedAndSaved) {
    // Ten stored rows below zero, so the lost game's score takes row 0 even if
    // it stays 0; the last stored row is pushed out.
    std::string table;
    for (int i = 0; i < 10; ++i) table += "Old" + std::to_string(i) + "|" + std::to_string(-1 - i) + "\r\n";
    write_file(data("Highscore.txt"), table);

    // The boss from tile 30, and a player who stands still until he is shot down.
    Script game;
    game.click(10, tile_centre(30));  // selects the tile
    game.click(20, tile_centre(30));  // starts it
    game.move(30, {512, 600});
    const std::string game_script = script_file("game.txt", game);

    // The frame in which the game is lost already shows the new state. Short
    // budgets first: every frame after the loss still costs a trace line.
    int lost = -1;
    std::int64_t final_score = 0;
    int budget = 0;
    for (int frames : {1500, 6000}) {
        budget = frames;
        const Outcome first = run({"--headless", "--seed", "3", "--input", game_script, "--frames",
                                   std::to_string(frames), "--trace", path("first.jsonl")});
        expect_clean_exit(first);
        std::ifstream in(path("first.jsonl"), std::ios::binary);
        std::string line;
        for (int n = 0; std::getline(in, line); ++n) {
            // The state is near the start of the line: no need to parse the rest.
            if (line.substr(0, 64).find("\"game_state\":2") != std::string::npos) {
                const json j = json::parse(line);
                lost = n;
                final_score = j["score"].get<std::int64_t>();
                EXPECT_EQ(j["result_title"], "Game Over");
                EXPECT_LT(j["life"], 0);
                break;
            }
        }
        fs::remove(path("first.jsonl"));
        if (lost >= 0) break;
    }
    ASSERT_GE(lost, 0) << "the player standing still was not shot down within " << budget << " frames";

    // The same run again, now typing a name once the highscore screen is up.
    Script named = game;
    std::int64_t f = lost + 5;
    named.key(f, key_left_shift, true);
    f = named.tap(f + 1, 20);  // T
    named.key(f, key_left_shift, false);
    f = named.tap(f + 1, 26);  // ü
    f = named.tap(f + 1, 50);  // m
    f = named.tap(f + 1, 30);  // a
    f = named.tap(f + 1, 14);  // Backspace takes the a back
    const std::int64_t saved = named.tap(f + 5, key_enter) - 1;
    const Outcome second = run({"--headless", "--seed", "3", "--input", script_file("named.txt", named), "--frames",
                                std::to_string(saved + 10), "--trace", path("second.jsonl")});
    expect_clean_exit(second);
    // Long lines: only the frames looked at are parsed.
    const auto lines = trace_lines(path("second.jsonl"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(saved + 10));
    const json at_loss = json::parse(lines[lost]);
    EXPECT_EQ(at_loss["game_state"], 2);
    EXPECT_EQ(at_loss["score"], final_score);
    const json rows = json::parse(lines[saved - 1])["highscores"];
    EXPECT_EQ(rows[0]["name"], "T\xC3\xBCm");
    EXPECT_EQ(rows[0]["naming"], 1);
    EXPECT_EQ(rows[0]["score"], static_cast<std::int32_t>(final_score));
    EXPECT_EQ(json::parse(lines[saved])["game_state"], 0) << "Enter acts on release";

    std::string expected = "T\xFCm|" + std::to_string(static_cast<std::int32_t>(final_score)) + "\r\n";
    for (int i = 0; i < 9; ++i) expected += "Old" + std::to_string(i) + "|" + std::to_string(-1 - i) + "\r\n";
    EXPECT_EQ(read_file(data("Highscore.txt")), expected);
}

// ---------------------------------------------------------------------------
// Determinism, recording and replay

// An endless game with the pointer swinging balls around, then back to the
// menu, a scripted game from tile 01, and the end of the program.
Script busy_session() {
    Script s;
    std::int64_t f = s.click(10, tile_centre(0));
    for (int i = 0; i < 24; ++i, f += 25) {
        s.move(f, {200 + (i * 97) % 620, 150 + (i * 61) % 470});
        s.left(f + 2, true);
        s.move(f + 12, {230 + (i * 97) % 620, 170 + (i * 61) % 470});
        s.left(f + 20, false);
    }
    f = s.tap(f, key_esc);
    f = s.click(f + 10, tile_centre(1));
    f = s.click(f + 5, tile_centre(1));
    for (int i = 0; i < 10; ++i, f += 30) {
        s.move(f, {300 + i * 40, 500 - i * 20});
        s.left(f + 1, true);
        s.left(f + 15, false);
    }
    f = s.tap(f, key_esc);
    s.tap(f + 20, key_esc);
    return s;
}

TEST_F(EndToEnd, SameSeedAndScriptGiveIdenticalTraces) {
    const std::string script = script_file("s.txt", busy_session());
    const std::vector<std::string> args = {"--headless", "--seed", "99", "--input", script, "--frames", "3000"};
    auto first = args, second = args;
    first.insert(first.end(), {"--trace", path("a.jsonl")});
    second.insert(second.end(), {"--trace", path("b.jsonl")});
    expect_clean_exit(run(first));
    expect_clean_exit(run(second));
    const std::string a = read_file(path("a.jsonl"));
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == read_file(path("b.jsonl"))) << "the traces differ";
    const auto trace = trace_of(path("a.jsonl"));
    EXPECT_GE(first_frame_in_state(trace, 1), 0) << "the script plays a game";
    EXPECT_LT(trace.size(), 3000u) << "the script ends the program";
}

TEST_F(EndToEnd, SeedDecidesTheEndlessWaves) {
    Script s;
    s.click(10, tile_centre(0));
    s.move(20, {512, 384});
    const std::string script = script_file("s.txt", s);
    expect_clean_exit(run({"--headless", "--seed", "1", "--input", script, "--frames", "300", "--trace", path("a")}));
    expect_clean_exit(run({"--headless", "--seed", "2", "--input", script, "--frames", "300", "--trace", path("b")}));
    EXPECT_NE(read_file(path("a")), read_file(path("b")));
}

TEST_F(EndToEnd, RecordedRunReplaysToTheSameTrace) {
    // No seed anywhere: the recording keeps the one the clock gave.
    const std::string script = script_file("s.txt", busy_session());
    expect_clean_exit(run({"--headless", "--input", script, "--record", path("rec.txt"), "--trace", path("a.jsonl"),
                           "--frames", "3000"}));
    const std::string record = read_file(path("rec.txt"));
    EXPECT_EQ(record.rfind("seed ", 0), 0u) << "the seed comes first";
    expect_clean_exit(run({"--headless", "--replay", path("rec.txt"), "--trace", path("b.jsonl"), "--frames", "3000"}));
    const std::string a = read_file(path("a.jsonl"));
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == read_file(path("b.jsonl"))) << "the replay differs from the recorded run";

    // Compact: one line per change, far fewer than frames.
    const auto lines = std::count(record.begin(), record.end(), '\n');
    EXPECT_LT(lines, static_cast<long>(trace_of(path("a.jsonl")).size()) / 2);
}

TEST_F(EndToEnd, WhichSeedARunUses) {
    // The recording's first line tells the seed that was used.
    const auto recorded_seed = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--headless", "--frames", "1", "--record", path("r.txt")});
        expect_clean_exit(run(args));
        const std::string text = read_file(path("r.txt"));
        return text.substr(0, text.find('\n'));
    };
    write_file(dir_ / "seeded.txt", "seed 5\n0 1 1\n");
    EXPECT_EQ(recorded_seed({"--input", path("seeded.txt")}), "seed 5");
    EXPECT_EQ(recorded_seed({"--input", path("seeded.txt"), "--seed", "6"}), "seed 6");
    EXPECT_EQ(recorded_seed({"--replay", path("seeded.txt"), "--seed", "6"}), "seed 5");
    EXPECT_EQ(recorded_seed({"--seed", "18446744073709551615"}), "seed 18446744073709551615");
}

}  // namespace
}  // namespace ombrast
