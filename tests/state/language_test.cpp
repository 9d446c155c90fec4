#include "state/language.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "app/main_loop.hpp"
#include "app/startup.hpp"
#include "platform/facade/screen_internal.hpp"
#include "screens/menu.hpp"
#include "state/game.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

platform::PoCatalogue english_catalogue() {
    const std::string text = testing::read_file(testing::generated_data_dir() / "en.po");
    return platform::PoCatalogue::parse(text);
}

TEST(Catalogue, EveryGermanTextHasItsEnglishOne) {
    const platform::PoCatalogue catalogue = english_catalogue();
    ASSERT_GT(catalogue.messages().size(), 40u);
    for (const auto& [german, english] : catalogue.messages()) {
        EXPECT_FALSE(english.empty()) << "no English for \"" << german << "\"";
    }
}

// Walks every screen the way a player would, with every text the screen
// draws written down: the menu, the help page, the options, the table from
// the menu, a game, its pause, its end and the name typed into the table.
std::vector<std::string> texts_of_every_screen(Language language) {
    testing::HeadlessGame game;
    const auto player_dir = testing::make_temp_dir("walk");
    game->player_files = platform::Files(player_dir);  // the table is saved there, not in the game's data
    startup(*game);
    set_language(*game, language);
    std::vector<std::string> log;
    game->screen.internals().text_log = &log;
    platform::InputFrame in;
    const auto frame = [&](int x, int y, bool left = false, int key = 0) {
        in = {};
        in.mouse_x = x;
        in.mouse_y = y;
        in.buttons = left ? platform::button_left : 0;
        if (key != 0) in.keys.set(static_cast<std::size_t>(key));
        run_frame(*game, in);
    };
    const auto click = [&](Box b) {
        frame(b.x + 5, b.y + 5);  // the menu counts its button frames only while it runs
        frame(b.x + 5, b.y + 5, true);
        frame(b.x + 5, b.y + 5);
    };
    const auto press = [&](int key) {
        frame(0, 0, false, key);
        frame(0, 0);
    };
    frame(0, 0);
    click(button_box(0));  // help
    press(platform::scan::esc);
    click(button_box(options_button));
    for (int row = 0; row < 8; ++row) {  // every value of every row once
        for (int step = 0; step < 4 && row != 3; ++step) press(platform::scan::right);
        press(platform::scan::down);
    }
    press(platform::scan::esc);
    frame(0, 0);
    game->settings = Settings{};
    set_language(*game, language);
    click(button_box(1));  // the table
    press(platform::scan::esc);
    click(tile_box(0));    // an endless game
    for (int i = 0; i < 200; ++i) frame(500, 400);
    press(platform::scan::p);
    press(platform::scan::p);
    game->score = 1234;
    game->life = -1;       // lost
    for (int i = 0; i < 3; ++i) frame(500, 400);
    press(30);             // types a letter into the name
    std::filesystem::remove_all(player_dir);
    return log;
}

// Numbers, arrows, the typed name ("a") with its cursor: data, not text.
bool is_data(const std::string& text) {
    static const std::regex data(R"([0-9 %/<>|-]*|[a-z]+\|?)");
    return std::regex_match(text, data);
}

TEST(Catalogue, EveryTextShownInEnglishComesFromTheCatalogue) {
    const platform::PoCatalogue catalogue = english_catalogue();
    std::set<std::string> english;
    for (const auto& [german, translated] : catalogue.messages()) english.insert(translated);
    const std::vector<std::string> shown = texts_of_every_screen(Language::English);
    ASSERT_GT(shown.size(), 100u);
    // The walk reached every screen.
    for (const char* expected : {"Controls", "Keys", "Options", "Reduce flashing", "High scores", "Paused",
                                 "Game Over", "Type your name \xB7 Enter: save", "Click: choose a level \xB7 second click: start"}) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end()) << expected;
    }
    for (const std::string& text : shown) {
        EXPECT_TRUE(english.count(text) > 0 || is_data(text)) << "not from the catalogue: \"" << text << "\"";
    }
}

TEST(Catalogue, EveryTextShownInGermanIsCatalogued) {
    const platform::PoCatalogue catalogue = english_catalogue();
    const std::vector<std::string> shown = texts_of_every_screen(Language::German);
    for (const std::string& text : shown) {
        EXPECT_TRUE(catalogue.messages().count(text) > 0 || is_data(text)) << "not catalogued: \"" << text << "\"";
    }
}

TEST(Language, CommandLineWinsOverTheSettingWhichWinsOverTheSystem) {
    using L = Language;
    EXPECT_EQ(choose_language(L::German, L::English, L::English), L::German);
    EXPECT_EQ(choose_language(std::nullopt, L::English, L::German), L::English);
    EXPECT_EQ(choose_language(std::nullopt, std::nullopt, L::English), L::English);
    EXPECT_EQ(choose_language(std::nullopt, std::nullopt, std::nullopt), L::German);
}

TEST(Language, TheFirstLocaleVariableThatIsSetDecides) {
    struct Case {
        const char *language, *lc_all, *lc_messages, *lang;
        std::optional<Language> expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "en_US.UTF-8", Language::English},
        {nullptr, nullptr, nullptr, "de_AT.UTF-8", Language::German},
        {nullptr, "de_DE", nullptr, "en_US.UTF-8", Language::German},
        {nullptr, nullptr, "en_GB", "de_DE", Language::English},
        {"fr:en", "de_DE", nullptr, nullptr, Language::English},  // LANGUAGE's list, in order
        {"fr", "de_DE", nullptr, nullptr, Language::German},       // nothing known in the list
        {nullptr, "", "", "fr_FR.UTF-8", std::nullopt},            // empty ones count as unset
        {nullptr, nullptr, nullptr, "C", std::nullopt},
        {nullptr, nullptr, nullptr, nullptr, std::nullopt},
        {nullptr, nullptr, nullptr, "english", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(language_from_locale(c.language, c.lc_all, c.lc_messages, c.lang), c.expected)
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
}  // namespace ombrast
