#include "screens/controls_screen.hpp"

#include <array>

#include "platform/base/input.hpp"
#include "screens/guidance.hpp"
#include "screens/hud.hpp"
#include "screens/screenshot.hpp"
#include "state/assets.hpp"
#include "state/language.hpp"

namespace ombrast {
namespace {

constexpr Color white = 0xffffff;
constexpr Color yellow = 0xffff;

struct HelpText {
    int x, y;
    const char* text;  // Windows-1252
};

// Labels of the samples first, then the six lines about the energy balls.
constexpr std::array<HelpText, 9> help_texts{{
    {200, 10, "Leben"},
    {100, 65, "Punkte"},
    {560, 184, "Spieler"},
    {10, 450, "Mit der linken Maustaste erschaffst du eine Energiekugel."},
    {10, 500, "Sie wird solange von dir angezogen, wie du die Maustaste"},
    {10, 550, "gedr\xFC" "ckt h\xE4" "lst. L\xE4" "sst du die Maustaste los, oder die Kugel"},
    {10, 600, "entfernt sich zuweit wird sie aktiviert und kann Feinden"},
    {10, 650, "Schaden zuf\xFC" "gen. Dann kanst du sie aber nichtmehr"},
    {10, 700, "kontrolliern."},
}};

// The keys and the two rules a newcomer trips on, small, in the free band
// between the samples (down to y = 248) and the lines about the balls (from
// y = 450): two columns, each line 24 pixels below the one before.
constexpr int notes_top = 262;
constexpr int note_spacing = 24;
constexpr Color note_heading = 0xffffff;
constexpr Color note_colour = 0xaaaaaa;  // the guidance lines' grey

struct NoteColumn {
    int x;
    const char* heading;
    std::array<const char*, 6> lines;  // nullptr: no more lines
};

constexpr std::array<NoteColumn, 2> note_columns{{
    {10, "Tasten",
     {"Maus: die Figur bewegen", "Linke Maustaste halten: Energiekugel",
      "P: Pause \xB7 Esc: Men\xFC, im Men\xFC beenden", "M: Ton aus und an \xB7 F11: Vollbild/Fenster",
      "F12: Bildschirmfoto", "Controller: Stick, A h\xE4" "lt, Start: Pause, B: zur\xFC" "ck"}},
    {560, "Gut zu wissen",
     {"Eine gehaltene Kugel, die einen Feind", "ber\xFC" "hrt, ist verloren.",
      "Eine Kugel lebt etwa anderthalb Sekunden.", nullptr, nullptr, nullptr}},
}};

void draw_notes(Game& game) {
    auto& screen = game.screen;
    screen.draw_font(font::guidance);
    for (const NoteColumn& column : note_columns) {
        screen.draw_text(column.x, notes_top, text_string(game, column.heading), note_heading);
        int y = notes_top;
        for (const char* line : column.lines) {
            if (line == nullptr) break;
            y += note_spacing;
            screen.draw_text(column.x, y, text_string(game, line), note_colour);
        }
    }
}

// Drawn before the texts, so the texts cover it.
void draw_crosshair(Game& game) {
    const int mx = game.input.mouse_x();
    const int my = game.input.mouse_y();
    game.screen.draw_line(mx - 10, my, 20, 0, yellow);
    game.screen.draw_line(mx, my - 10, 0, 20, yellow);
}

void draw_help_page(Game& game) {
    auto& screen = game.screen;
    screen.draw_begin(platform::target_screen);
    draw_crosshair(game);
    screen.draw_mode(platform::mode_transparent_text);
    screen.draw_font(font::help);
    for (const HelpText& t : help_texts) screen.draw_text(t.x, t.y, text_string(game, t.text), white);
    draw_notes(game);
    screen.draw_end();
}

// The player figure shares quad 6 with the playing screen: it turns one degree
// per frame from wherever it stands, and the game goes on from there.
void draw_spinning_player(Game& game) {
    auto& screen = game.screen;
    screen.quad_begin();
    screen.quad_rotate(quad::player, 1, true);
    screen.quad_draw(quad::player, 512, 184);
    screen.quad_end();
}

}  // namespace

void controls_frame(Game& game) {
    if (!game.screen.active()) return;
    game.screen.clear(0);
    game.input.examine_keyboard();
    game.input.examine_mouse();
    if (game.input.key_released(platform::scan::esc)) game.game_state = GameState::Menu;
    if (game.input.mouse_went_down(1)) game.game_state = GameState::Menu;  // a left click leaves as well

    draw_help_page(game);
    draw_guidance(game, guidance::back_to_menu);
    draw_digit_strip(game, sprite::score_strip, "237", 60);
    draw_digit_strip(game, sprite::life_strip, "086/100", 5);
    draw_spinning_player(game);
    screenshot_step(game);
}

}  // namespace ombrast
