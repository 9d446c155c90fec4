#pragma once
// The language the game speaks. German is the game's own text, written in the
// code exactly as it is shown; English comes from the catalogue en.po in the
// data directory, whose msgid is the German text.

#include <optional>
#include <string>
#include <string_view>

#include "state/settings.hpp"

namespace ombrast {

struct Game;

// What the player reads for one of the game's German texts (Windows-1252).
std::string_view text(const Game& game, std::string_view german);
inline std::string text_string(const Game& game, std::string_view german) { return std::string(text(game, german)); }

// German or English when the first locale variable that is set (LANGUAGE,
// with its list of languages, then LC_ALL, LC_MESSAGES, LANG) names one;
// nothing otherwise. A null pointer is a variable that is not set.
std::optional<Language> language_from_locale(const char* language, const char* lc_all, const char* lc_messages,
                                             const char* lang);

// --lang, else the setting, else the system's locale, else German.
Language choose_language(std::optional<Language> command_line, std::optional<Language> setting,
                         std::optional<Language> locale);

// Loads the catalogue the language needs (English: en.po of the data
// directory) and makes it the game's language.
void set_language(Game& game, Language language);

}  // namespace ombrast
