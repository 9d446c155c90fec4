/*
 * Scripted plans play the game without a window: a scenario calls Driver methods in turn, and
 * these turn into one input per frame. Each input goes through Driver::emit, which steps the run,
 * records the input, feeds the digest and keeps it as last_, from which wait, tap and type build
 * their next frames. During a game, fight asks the pilot for the inputs instead. The pilot keeps
 * its own idea of where the pointer is, so start_tile and fight both set it with place() when they
 * finish. The two tables at the end pair each plan with a seed.
 */
#include "scenarios.hpp"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "screens/menu.hpp"

namespace ombrast::autopilot {
namespace {

constexpr int frames_per_tile = 2400;  // a first wave not cleared by then is left unfinished

struct Spot {
    int x, y;
};

// Centres of the menu's tiles and buttons, from the menu's own layout.
Spot centre(const Box& box) { return {box.x + box.w / 2, box.y + box.h / 2}; }
Spot tile_centre(int tile) { return centre(tile_box(tile)); }
Spot button_centre(int button) { return centre(button_box(button)); }

// Scan codes of the letters on the game's keyboard map.
int letter_code(char c) {
    // A German layout, with z in the top row and y in the bottom one. first[r] is the scan code of
    // the first key in rows[r], and the codes run on from there: 'z' is at index 5 of row 0, so 16
    // + 5 = 21, and 'y' is 44 + 0. Both arrays must keep the same row order.
    static constexpr const char* rows[] = {"qwertzuiop", "asdfghjkl", "yxcvbnm"};
    static constexpr int first[] = {16, 30, 44};
    // Upper and lower case share a key; Shift is left to Driver::type. The cast comes first
    // because tolower is undefined for a negative char.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; rows[r][i] != '\0'; ++i) {
            if (rows[r][i] == lower) return first[r] + i;
        }
    }
    // Digits, spaces and umlauts end here, so names given to Driver::type must be plain letters.
    throw std::invalid_argument(std::string("no key types '") + c + "'");
}

// For tile 7 the first wave counts as cleared once the level reads 8.
bool cleared_first_wave(const Game& game, int tile) { return game.level > tile; }

// Every tile from first to last: its first wave played until the next begins.
void walk_tiles(Driver& d, int first, int last) {
    d.wait(30);
    for (int tile = first; tile <= last && !d.quit(); ++tile) {
        d.start_tile(tile);
        // Taken after start_tile, so the frames spent clicking in the menu are not counted.
        const std::int64_t start = d.game_frame();
        d.fight([tile](const Game& g) { return cleared_first_wave(g, tile); }, frames_per_tile);
        // fight does not say why it returned (cleared, game ended or out of frames), so the test
        // is made again here.
        std::printf("  tile %02d: %s after %lld frames, life %d\n", tile,
                    cleared_first_wave(d.game(), tile) ? "cleared" : "NOT cleared",
                    static_cast<long long>(d.game_frame() - start), d.game().life);
        d.wait(20);
        d.leave_game();
        d.wait(20);
    }
    d.quit_game();
}

void help_and_highscores(Driver& d) {
    d.wait(40);
    // Clicked just once: a click on a tile already selected would start its game.
    d.click(tile_centre(12).x, tile_centre(12).y);  // selects a tile: its preview is shown
    d.wait(30);
    d.click(button_centre(0).x, button_centre(0).y);  // "Steuerung"
    d.wait(120);
    d.tap(platform::scan::esc);
    d.wait(40);
    d.click(button_centre(1).x, button_centre(1).y);  // "Highscore"
    d.wait(120);
    d.tap(platform::scan::esc);
    d.wait(40);
    d.quit_game();
}

void boss_fight(Driver& d) {
    d.wait(30);
    d.start_tile(30);
    // The condition never holds, so this plays until the game ends or 20000 frames are used up.
    d.fight([](const Game&) { return false; }, 20000);
    d.wait(60);
    d.type("Sieger");
    d.wait(60);
    d.tap(platform::scan::enter);
    d.wait(40);
    d.quit_game();
}

void endless_to_game_over(Driver& d) {
    d.wait(30);
    d.start_tile(0);
    d.fight([](const Game& g) { return g.level >= 6; }, 20000);
    // Two short fights on either side of F12 put the screenshot in the middle of play. Each ends
    // with the button up, so the taps that follow carry no held click.
    d.fight([](const Game&) { return false; }, 200);
    d.tap(platform::scan::f12);  // a screenshot while playing
    d.fight([](const Game&) { return false; }, 100);
    d.tap(platform::scan::p);  // a pause of a second
    d.wait(60);
    d.tap(platform::scan::p);
    d.fight([](const Game&) { return false; }, 20000, Stance::Surrender);
    d.wait(60);
    d.type("Pilot");
    d.wait(60);
    d.tap(platform::scan::enter);
    d.wait(40);
    d.quit_game();
}

// Timed only, never replayed in the tests: an endless game played through
// 49 waves into wave 50, whose first frame is marked, then fought on from
// there for 900 frames (into wave 51 if 50 falls first).
void endless_to_wave_50(Driver& d) {
    d.wait(30);
    d.start_tile(0);
    d.fight([](const Game& g) { return g.level >= 50; }, 400000, Stance::Press);
    d.mark();
    d.fight([](const Game&) { return false; }, 900, Stance::Press);
    d.leave_game();
    d.wait(20);
    d.quit_game();
}

}  // namespace

bool Driver::emit(platform::InputFrame input) {
    if (run_.quit()) return false;
    // Read before the step, so the input is recorded under the number of the frame it drives. The
    // input that makes the menu quit is still recorded, but that frame is not added to the digest.
    const std::int64_t frame = run_.frame();
    const bool running = run_.step(input);
    recorder_.record(frame, input);
    if (running) digester_.add_frame(run_.trace_line(), run_.game());
    last_ = input;
    return running;
}

void Driver::wait(int frames) {
    // emit does the work in the loop condition, so waiting stops as soon as the run has quit.
    for (int i = 0; i < frames && emit(last_); ++i) {
    }
}

void Driver::click(int x, int y) {
    // Starts from an empty input, so no key stays down, and ends with the button up, so a wait()
    // afterwards only rests the pointer there.
    platform::InputFrame in;
    in.mouse_x = x;
    in.mouse_y = y;
    emit(in);
    in.buttons = platform::button_left;
    emit(in);
    in.buttons = 0;
    emit(in);
}

void Driver::tap(int key) {
    platform::InputFrame in = last_;
    in.keys.set(static_cast<std::size_t>(key));
    emit(in);
    emit(in);
    in.keys.reset(static_cast<std::size_t>(key));
    emit(in);
}

void Driver::type(const std::string& letters) {
    for (const char c : letters) {
        // Three frames a letter: Shift alone if needed, Shift with the letter, then nothing held.
        // "Sieger" takes 18 frames. Letting go of all keys each time keeps a doubled letter two
        // separate presses.
        platform::InputFrame in = last_;
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        if (upper) in.keys.set(platform::scan::left_shift);
        emit(in);
        in.keys.set(static_cast<std::size_t>(letter_code(c)));
        emit(in);
        in.keys.reset();
        emit(in);
    }
}

void Driver::start_tile(int tile) {
    const Spot at = tile_centre(tile);
    // The endless tile is selected on entering the menu; any other needs a
    // first click to select it.
    if (game().menu_tile != tile) {
        click(at.x, at.y);
        wait(10);
    }
    click(at.x, at.y);
    pilot_.place({static_cast<double>(at.x), static_cast<double>(at.y)});
}

void Driver::fight(const std::function<bool(const Game&)>& done, int max_frames, Stance stance) {
    for (int i = 0; i < max_frames && !quit(); ++i) {
        // Tested before each frame, so a condition that already holds plays no frame.
        if (game().game_state != GameState::Playing || done(game())) break;
        emit(pilot_.next(game(), stance));
    }
    if (game().game_state == GameState::Highscores) {
        std::printf("  the game ended: \"%s\", level %d, life %d\n", game().result_title.c_str(), game().level,
                    game().life);
    }
    // Never carry a held button into the next screen, where it would click.
    if (last_.buttons != 0) {
        // One frame beyond max_frames, with the pointer unmoved. While a game runs, it also lets
        // go the ball made by the last click.
        last_.buttons = 0;
        emit(last_);
    }
    pilot_.place({static_cast<double>(last_.mouse_x), static_cast<double>(last_.mouse_y)});
}

void Driver::leave_game() {
    // In the menu neither test holds and no key is sent, which matters because Esc there would end
    // the run. A game that has already ended needs only the second tap.
    if (game().game_state == GameState::Playing) tap(platform::scan::esc);
    if (game().game_state == GameState::Highscores) tap(platform::scan::esc);
}

void Driver::quit_game() {
    // One frame with nothing held comes first, so that Esc arrives as a fresh press. Once the run
    // has quit, the rest of the tap does nothing.
    platform::InputFrame in = last_;
    in.keys.reset();
    in.buttons = 0;
    emit(in);
    tap(platform::scan::esc);
}

const std::vector<Scenario>& scenarios() {
    // Built on the first call and kept until the program ends, so the reference stays valid.
    static const std::vector<Scenario> all{
        {"help_and_highscores", "menu, a tile selected, the help screen \"Steuerung\" and the highscore table", 11,
         help_and_highscores},
        {"tiles_01_10", "the first wave of tiles 01 to 10, each started from the menu and left with Esc", 101,
         [](Driver& d) { walk_tiles(d, 1, 10); }},
        {"tiles_11_20", "the first wave of tiles 11 to 20, each started from the menu and left with Esc", 111,
         [](Driver& d) { walk_tiles(d, 11, 20); }},
        {"tiles_21_29", "the first wave of tiles 21 to 29, each started from the menu and left with Esc", 121,
         [](Driver& d) { walk_tiles(d, 21, 29); }},
        {"boss_fight", "tile 30: the boss through its five phases to \"Gewonnen\", a name typed and saved", 130,
         boss_fight},
        {"endless_game_over",
         "tile 00: the endless game into wave 6, F12 and a pause while playing, then lost: \"Game Over\", a name "
         "typed and saved",
         200, endless_to_game_over},
    };
    return all;
}

const std::vector<Scenario>& timing_scenarios() {
    static const std::vector<Scenario> all{
        {"endless_wave_50", "tile 00: the endless game played into wave 50 and fought there for 900 frames", 500,
         endless_to_wave_50},
    };
    return all;
}

}  // namespace ombrast::autopilot
