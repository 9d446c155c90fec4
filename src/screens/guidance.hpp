#pragma once
#include <string>
#include <string_view>

#include "state/game.hpp"

namespace ombrast {

// Windows-1252 texts of the small lines that tell the player how to go on.
namespace guidance {
inline constexpr const char* back_to_menu = "Esc oder Klick: zur\xFC" "ck zum Men\xFC";
inline constexpr const char* table_with_runs = "Klick auf eine Zeile: Wiederholung \xB7 Esc: zur\xFC" "ck zum Men\xFC";
inline constexpr const char* name_entry = "Namen eingeben \xB7 Enter: speichern";
inline constexpr const char* paused = "P: weiter \xB7 Esc: Men\xFC";
inline constexpr const char* menu = "Klick: Level w\xE4" "hlen \xB7 zweiter Klick: starten";
inline constexpr const char* options = "Pfeile oder Klick: \xE4" "ndern \xB7 Esc: zur\xFC" "ck";
inline constexpr const char* pad_letters = "Pfeile: Buchstabe \xB7 hoch: tippen \xB7 runter: l\xF6" "schen";
}  // namespace guidance

// Top edge of the guidance line: below everything the screens draw (the
// lowest text, the help page's last line at y = 700, ends above y = 736).
int guidance_top(Game& game);

// Draws the line (a German text, shown in the game's language) small and
// grey, centred at the bottom of the screen, or with its top at y.
void draw_guidance(Game& game, std::string_view german);
void draw_guidance_at(Game& game, std::string_view german, int y);
// Renders the line as drawing it would, without drawing it.
void prepare_guidance(Game& game, std::string_view german);

}  // namespace ombrast
