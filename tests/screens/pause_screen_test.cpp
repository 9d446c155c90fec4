#include "screens/pause_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_loop.hpp"
#include "app/startup.hpp"
#include "platform/facade/screen_internal.hpp"
#include "state/assets.hpp"
#include "state/language.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

struct LanguageCase {
    Language at_start;
    Language chosen_later;  // in the options, before the game
    const char* title;      // "Pause" as the game then shows it
};

// The first paused frame of a game finds everything made while the menu
// showed: it renders no text and takes its picture into memory that was
// there before, in the language the game speaks by then.
TEST(PausePreparation, TheFirstPausedFrameRendersNothingAndMakesNoPicture) {
    for (const LanguageCase c : {LanguageCase{Language::German, Language::German, "Pause"},
                                 LanguageCase{Language::German, Language::English, "Paused"},
                                 LanguageCase{Language::English, Language::German, "Pause"}}) {
        SCOPED_TRACE(c.title);
        testing::HeadlessGame game;
        startup(*game);
        set_language(*game, c.at_start);
        ASSERT_EQ(run_frame(*game), FrameResult::Continue);  // the menu
        if (c.chosen_later != c.at_start) {
            game->game_state = GameState::Options;
            run_frame(*game);
            set_language(*game, c.chosen_later);
            game->game_state = GameState::Menu;
            run_frame(*game);
        }
        game->level = 4;
        game->endless_mode = 0;
        game->game_state = GameState::Playing;
        for (int i = 0; i < 5; ++i) run_frame(*game);

        platform::Screen::Impl& inside = game->screen.internals();
        const std::uint64_t rendered = inside.texts_rendered;
        const platform::Image* picture = game->screen.sprite_image(sprite::frozen_arena);
        ASSERT_NE(picture, nullptr);
        const std::uint8_t* picture_memory = picture->rgba.data();
        const platform::Pixel* ready_memory = inside.sprites[sprite::frozen_arena].texels.data();
        std::vector<std::string> drawn;
        inside.text_log = &drawn;
        game->paused = true;
        run_frame(*game);
        inside.text_log = nullptr;

        EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.title), drawn.end());
        EXPECT_EQ(inside.texts_rendered, rendered);
        EXPECT_EQ(game->screen.sprite_image(sprite::frozen_arena)->rgba.data(), picture_memory);
        EXPECT_EQ(inside.sprites[sprite::frozen_arena].texels.data(), ready_memory);
    }
}

}  // namespace
}  // namespace ombrast
