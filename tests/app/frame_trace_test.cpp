/*
 * Drives the per-frame trace writer with hand-set game states and checks what it emits, one JSON
 * object per frame. The tests share one path: build a headless game, set its fields or add
 * entities, shots, particles and sounds, call format with a frame number, then parse the returned
 * text and compare values. Since the text is parsed back, the checks cover validity as well as
 * content; key order is lost in parsing, so it is checked on the raw line. The last two tests go
 * through a file instead, where open comes first, then one write per frame, then close, with
 * failures reported through an error string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/frame_trace.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

using nlohmann::json;

// A trace record must fit on one line, so an embedded newline fails the test before parsing. Text
// that is not valid JSON makes json::parse throw, which gtest also reports as a failure.
json parse_line(const std::string& line) {
    EXPECT_EQ(line.find('\n'), std::string::npos);
    return json::parse(line);
}

TEST(FrameTrace, MenuFrameHasEveryNameAndNoHighscores) {
    testing::HeadlessGame game;
    game->level = 3;
    game->menu_tile = 7;
    game->score = -5000000000;  // needs 64 bits
    game->result_title = "Game Over";
    game->boss_hp_max = 400;
    platform::InputFrame input;
    input.mouse_x = 180;
    input.mouse_y = 60;
    // Both steps come before format: the frame is fed in first, then the mouse is examined, and
    // the trace is expected to show the position 180, 60.
    game->input.feed(input);
    game->input.examine_mouse();

    FrameTrace trace;
    const json j = parse_line(trace.format(*game, 12));
    for (const char* name : {"frame", "game_state", "level", "endless_mode", "life", "score", "mouse_x", "mouse_y",
                             "mouse_button_frames", "menu_tile", "banner_level", "banner_frame", "result_title",
                             "held_ball", "particles", "boss", "entities", "shots"}) {
        EXPECT_TRUE(j.contains(name)) << name;
    }
    // The table is tied to the highscore state; this game is in state 0, so the key must be absent
    // altogether, not present and empty.
    EXPECT_FALSE(j.contains("highscores"));
    EXPECT_EQ(j["frame"], 12);
    EXPECT_EQ(j["game_state"], 0);
    EXPECT_EQ(j["level"], 3);
    EXPECT_EQ(j["menu_tile"], 7);
    // Read as a 64-bit integer because -5000000000 lies below the 32-bit minimum of -2147483648; a
    // narrowed score would come back as a different number.
    EXPECT_EQ(j["score"].get<std::int64_t>(), -5000000000);
    EXPECT_EQ(j["mouse_x"], 180);
    EXPECT_EQ(j["mouse_y"], 60);
    EXPECT_EQ(j["result_title"], "Game Over");
    // With no ball held there is no list index to give, and -1 stands for that.
    EXPECT_EQ(j["held_ball"], -1);
    EXPECT_EQ(j["particles"], 0);
    // Comparing the whole object makes a missing or an extra key fail too, so a new boss field in
    // the trace has to be added here.
    EXPECT_EQ(j["boss"], (json{{"active", 0},
                               {"hp", 0},
                               {"hp_max", 400},
                               {"x", 0},
                               {"y", 0},
                               {"phase", 0},
                               {"angle", 0},
                               {"attack_timer", 0},
                               {"death_frames", 0}}));
    EXPECT_TRUE(j["entities"].is_array() && j["entities"].empty());
    EXPECT_TRUE(j["shots"].is_array() && j["shots"].empty());
}

TEST(FrameTrace, EntitiesCarryEveryFieldAndSegmentsAsListIndices) {
    testing::HeadlessGame game;
    Entity& disc = game->entities.add();
    disc.kind = EntityKind::Scheibe;
    disc.x = 0.1;
    disc.y = 1.0 / 3.0;
    disc.vx = -2.5;
    disc.vy = 4;
    // These references and the pointers in head.segments are used after further add calls, so the
    // test relies on the entity list keeping its elements at fixed addresses as it grows.
    Entity& head = game->entities.add();
    Entity& body1 = game->entities.add();
    Entity& body2 = game->entities.add();
    head.kind = EntityKind::SnakeH;
    head.speed = 6.5;
    head.turn = 3;
    head.cur_speed = 1e-310;  // subnormal
    head.angle = -725;
    head.cooldown = 9;
    head.counter = 2;
    head.radius = 25;
    head.hits = 1;
    head.hit = 1;
    head.alpha = 255;
    head.flash = 120;
    head.active = 1;
    head.shielded = 1;
    head.shield_flash = -3;
    head.exposed = 1;
    head.aggressive = 1;
    head.dying = 1;
    head.target_x = 640;
    head.target_y = -20;
    // The order is swapped and has gaps on purpose. The list holds disc 0, head 1, body1 2 and
    // body2 3, so these pointers must come out as 3, -1, 2, -1, -1, with slot positions kept and
    // null written as -1.
    head.segments = {&body2, nullptr, &body1, nullptr, nullptr};
    body1.kind = EntityKind::SnakeB;
    body2.kind = EntityKind::SnakeB;

    FrameTrace trace;
    const json j = parse_line(trace.format(*game, 0));
    const json& entities = j["entities"];
    // Stops the test here on a wrong size, because the indexing below would otherwise read past
    // the end of the array.
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0]["kind"], 0);
    EXPECT_EQ(entities[0]["x"].get<double>(), 0.1);
    EXPECT_EQ(entities[0]["y"].get<double>(), 1.0 / 3.0);
    EXPECT_EQ(entities[0]["vx"].get<double>(), -2.5);
    // vy was set to 4, and it must be written in a form that parses as a float, so a reader sees
    // the same type whatever the value.
    EXPECT_TRUE(entities[0]["vy"].is_number_float()) << "a whole real stays a real";
    EXPECT_EQ(entities[0]["segments"], json::array({-1, -1, -1, -1, -1}));

    const json expected_head = {{"kind", 3},
                                {"x", 0.0},
                                {"y", 0.0},
                                {"angle", -725},
                                {"speed", 6.5},
                                {"turn", 3.0},
                                {"cur_speed", 1e-310},
                                {"vx", 0.0},
                                {"vy", 0.0},
                                {"cooldown", 9},
                                {"counter", 2},
                                {"radius", 25},
                                {"hits", 1},
                                {"hit", 1},
                                {"alpha", 255},
                                {"flash", 120},
                                {"active", 1},
                                {"shielded", 1},
                                {"shield_flash", -3},
                                {"exposed", 1},
                                {"aggressive", 1},
                                {"dying", 1},
                                {"target_x", 640},
                                {"target_y", -20},
                                {"segments", json::array({3, -1, 2, -1, -1})}};
    EXPECT_EQ(entities[1], expected_head);
    // The json library treats 3 and 3.0 as equal, so the object comparison above cannot tell
    // integers from reals; the types are checked separately.
    EXPECT_TRUE(entities[1]["angle"].is_number_integer());
    EXPECT_TRUE(entities[1]["turn"].is_number_float());
}

TEST(FrameTrace, RealsReadBackToTheSameDouble) {
    // Chosen to strain number formatting: negative zero, the smallest subnormal (5e-324), very
    // large and very small magnitudes, whole numbers that could lose their decimal point, and
    // 0.30000000000000004, which needs 17 significant digits to differ from 0.3.
    const std::vector<double> values = {
        0.1, 1.0 / 3.0,          -0.0, 1e300, -1e-300, 5e-324, 123456789012345680000.0, 2.5e15, 1e21, -7.125, 1e16,
        3.0, 0.30000000000000004};
    testing::HeadlessGame game;
    for (double v : values) {
        Shot& s = game->shots.add();
        s.x = v;
        // The negated copy sends each value through a second field with the opposite sign.
        s.vy = -v;
    }
    FrameTrace trace;
    const json j = parse_line(trace.format(*game, 0));
    ASSERT_EQ(j["shots"].size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const json& x = j["shots"][i]["x"];
        // A whole value such as 3.0 must still parse as a float. It matters for -0.0 as well:
        // written as a bare -0 it would be read as an integer and lose its sign.
        ASSERT_TRUE(x.is_number_float()) << values[i];
        // -0.0 and 0.0 compare equal, so only the sign bit shows whether the minus survived.
        EXPECT_EQ(std::signbit(x.get<double>()), std::signbit(values[i]));
        EXPECT_EQ(x.get<double>(), values[i]);
        EXPECT_EQ(j["shots"][i]["vy"].get<double>(), -values[i]);
    }
}

// JSON has no notation for NaN or infinity; writing them as null keeps the rest of the line
// parseable.
TEST(FrameTrace, NonFiniteRealsStayValidJson) {
    testing::HeadlessGame game;
    Entity& e = game->entities.add();
    e.x = std::numeric_limits<double>::quiet_NaN();
    e.y = std::numeric_limits<double>::infinity();
    FrameTrace trace;
    const json j = parse_line(trace.format(*game, 0));
    EXPECT_TRUE(j["entities"][0]["x"].is_null());
    EXPECT_TRUE(j["entities"][0]["y"].is_null());
}

TEST(FrameTrace, ShotsCarryEveryFieldAndHeldBallIsTheirIndex) {
    testing::HeadlessGame game;
    // A different shot goes in first so the held ball sits at index 1, which an index stuck at 0
    // or the -1 for no ball could not match.
    game->shots.add().kind = ShotKind::EBall;
    Shot& ball = game->shots.add();
    ball.kind = ShotKind::EnergyBall;
    ball.x = 500.25;
    ball.y = 300;
    ball.vx = 1.5;
    ball.vy = -0.75;
    ball.age = 4;
    ball.fade = 12;
    ball.active = 0;
    ball.friendly = 1;
    ball.damage = 7;
    ball.angle = 370;
    ball.spin = -5;
    ball.lifetime = 60;
    // The game holds a pointer to an element of its own shot list; the trace has to turn it into
    // that element's position.
    game->held_ball = &ball;
    game->particles.add();
    game->particles.add();
    game->particles.add();

    FrameTrace trace;
    const json j = parse_line(trace.format(*game, 0));
    EXPECT_EQ(j["held_ball"], 1);
    EXPECT_EQ(j["particles"], 3);
    const json expected = {{"kind", 0},    {"x", 500.25}, {"y", 300.0},    {"vx", 1.5},     {"vy", -0.75},
                           {"age", 4},     {"fade", 12},  {"active", 0},   {"friendly", 1}, {"damage", 7},
                           {"angle", 370}, {"spin", -5},  {"lifetime", 60}};
    EXPECT_EQ(j["shots"][1], expected);
    EXPECT_EQ(j["shots"][0]["kind"], 1);
}

TEST(FrameTrace, HighscoreScreenListsElevenEntriesInUtf8) {
    testing::HeadlessGame game;
    game->game_state = GameState::Highscores;
    // The game's text holds ü as the single byte FC, which is not valid UTF-8 on its own; the
    // trace must convert it to the two bytes C3 BC.
    game->result_title = "Gewonnen \xFC";
    game->highscores[0] = {"J\xFCrgen", 1250, 0, ""};
    // A quote, a backslash and a control character all need escaping in JSON, so this name must
    // survive the round trip unchanged.
    game->highscores[1] = {"a\"b\\c\x01", -7, 0, ""};
    game->highscores[10] = {"", 99, 1, ""};

    FrameTrace trace;
    const json j = parse_line(trace.format(*game, 5));
    EXPECT_EQ(j["game_state"], 2);
    EXPECT_EQ(j["result_title"], "Gewonnen \xC3\xBC");
    // Only entries 0, 1 and 10 are filled in above, yet all eleven are listed, so positions in the
    // array match positions in the table.
    ASSERT_EQ(j["highscores"].size(), 11u);
    EXPECT_EQ(j["highscores"][0], (json{{"name", "J\xC3\xBCrgen"}, {"score", 1250}, {"naming", 0}}));
    EXPECT_EQ(j["highscores"][1]["name"], "a\"b\\c\x01");
    EXPECT_EQ(j["highscores"][10], (json{{"name", ""}, {"score", 99}, {"naming", 1}}));

    // The title follows a change made between two frames.
    game->result_title = "Game Over";
    EXPECT_EQ(parse_line(trace.format(*game, 6))["result_title"], "Game Over");
}

TEST(FrameTrace, SoundsOfTheFrameComeLastInTheOrderHeard) {
    testing::HeadlessGame game;
    game->game_state = GameState::Highscores;  // the sounds follow even the highscores
    FrameTrace trace;
    EXPECT_EQ(parse_line(trace.format(*game, 0))["sounds"], json::array());
    game->sounds.add(Sound::BossRing, 512);
    game->sounds.add(Sound::PlayerHit, 33.4);
    // A repeat of a sound already listed raises its count instead of adding an entry. BossRing at
    // 512 and then at 100 gives one entry with x 512 and times 2, still ahead of PlayerHit, whose
    // 33.4 is written as 33.
    game->sounds.add(Sound::BossRing, 100);
    const std::string line = trace.format(*game, 1);
    const json j = parse_line(line);
    EXPECT_EQ(j["sounds"], (json::array({json{{"sound", "boss_ring"}, {"x", 512}, {"times", 2}},
                                         json{{"sound", "player_hit"}, {"x", 33}, {"times", 1}}})));
    // The first and last occurrence coincide only if the key appears once; the parser would
    // silently accept a duplicate.
    EXPECT_EQ(line.rfind(",\"sounds\":["), line.find(",\"sounds\":[")) << "one key";
    EXPECT_TRUE(line.ends_with("\"times\":1}]}")) << "the last key, so the rest reads as before";
}

TEST(FrameTrace, NamesTheMusicTheStatePlays) {
    struct Case {
        const char* what;
        GameState state;
        // boss holds the phase, with 0 meaning no boss; the loop derives the active flag from it.
        int level, endless, boss;
        const char* result_title;
        json music;
    };
    const Case cases[] = {
        {"the menu", GameState::Menu, 1, 0, 0, "", json{{"track", "menu"}, {"layer", 0}}},
        {"wave 1", GameState::Playing, 1, 0, 0, "", json{{"track", "waves"}, {"layer", 0}}},
        {"wave 21", GameState::Playing, 21, 0, 0, "", json{{"track", "waves"}, {"layer", 2}}},
        {"endless wave 13", GameState::Playing, 13, 1, 0, "", json{{"track", "waves"}, {"layer", 3}}},
        {"the boss, phase 2", GameState::Playing, 30, 0, 2, "", json{{"track", "boss"}, {"layer", 1}}},
        {"the table after a game", GameState::Highscores, 5, 0, 0, "Game Over", json{{"track", "menu"}, {"layer", 0}}},
    };
    for (const Case& c : cases) {
        // A new game per case keeps one row's settings from leaking into the next.
        testing::HeadlessGame game;
        game->game_state = c.state;
        game->level = c.level;
        game->endless_mode = c.endless;
        game->boss_active = c.boss != 0 ? 1 : 0;
        game->boss_phase = c.boss;
        game->result_title = c.result_title;
        FrameTrace trace;
        EXPECT_EQ(parse_line(trace.format(*game, 0))["music"], c.music) << c.what;
    }
}

TEST(FrameTrace, WritesOneLinePerFrameInOrder) {
    const auto dir = testing::make_temp_dir("trace");
    const std::string path = (dir / "t.jsonl").string();
    testing::HeadlessGame game;
    FrameTrace trace;
    std::string error;
    ASSERT_TRUE(trace.open(path, error)) << error;
    for (int frame = 0; frame < 3; ++frame) {
        // Changing the level with the frame gives 0, 10 and 20, so a repeated or misplaced line is
        // caught by more than its frame number.
        game->level = 10 * frame;
        trace.write(*game, frame);
    }
    // Closing comes before the file is read back, so that all written lines have reached it; close
    // can fail too and reports through the same string.
    ASSERT_TRUE(trace.close(error)) << error;

    std::ifstream in(path, std::ios::binary);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        const json j = parse_line(line);
        EXPECT_EQ(j["frame"], count);
        EXPECT_EQ(j["level"], 10 * count);
        ++count;
    }
    // Without this count an empty file would pass, as the loop body would never run.
    EXPECT_EQ(count, 3);
    std::filesystem::remove_all(dir);
}

TEST(FrameTrace, FileThatCannotBeCreatedIsNamed) {
    FrameTrace trace;
    std::string error;
    // The parent directory does not exist, so opening fails, and the message must contain the full
    // path for the user to see which file was meant.
    EXPECT_FALSE(trace.open("/no/such/dir/t.jsonl", error));
    EXPECT_NE(error.find("/no/such/dir/t.jsonl"), std::string::npos);
}

}  // namespace
}  // namespace ombrast
