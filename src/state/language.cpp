/*
 * Picks the language the player reads and looks texts up in it. The locale variables are reduced
 * to an optional language, which choose_language ranks below the command line and the setting;
 * set_language stores the result in the game, where text() consults it.
 */
#include "state/language.hpp"

#include "state/game.hpp"

namespace ombrast {
namespace {

// "de", "de_DE.UTF-8", "en@quot": the language is the part before '_', '.' or '@'.
std::optional<Language> language_of(std::string_view locale) {
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    return language_from_code(code);
}

}  // namespace

std::string_view text(const Game& game, std::string_view german) {
    if (game.language != Language::English) return german;
    return game.english.translate(german);
}

std::optional<Language> language_from_locale(const char* language, const char* lc_all, const char* lc_messages,
                                             const char* lang) {
    if (language != nullptr) {
        std::string_view list = language;
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            // An entry that names no known language is passed over: in "fr:en_GB", fr gives
            // nothing and en_GB then gives English.
            if (const auto found = language_of(list.substr(0, colon))) return found;
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    for (const char* variable : {lc_all, lc_messages, lang}) {
        // Unlike the list above, the first non-empty variable decides alone: LC_ALL=fr hides
        // LANG=de and the result is nothing.
        if (variable != nullptr && *variable != '\0') return language_of(variable);
    }
    return std::nullopt;
}

Language choose_language(std::optional<Language> command_line, std::optional<Language> setting,
                         std::optional<Language> locale) {
    return command_line.value_or(setting.value_or(locale.value_or(Language::German)));
}

void set_language(Game& game, Language language) {
    // A filled catalogue is not read again. If the file can't be read, the language still changes.
    if (language == Language::English && game.english.messages().empty()) {
        const auto bytes = game.files.read_bytes("en.po");
        if (bytes) {
            game.english = platform::PoCatalogue::parse(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        }
    }
    game.language = language;
}

}  // namespace ombrast
