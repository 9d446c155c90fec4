#include "platform/sdl/controller.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include "app/main_loop.hpp"
#include "screens/menu.hpp"
#include "test_support.hpp"

namespace ombrast::platform::sdl {
namespace {

int rumbles = 0;

// A pad of SDL's virtual joystick driver: every button and axis of a game
// controller, in SDL's own order, so SDL maps it as one.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Ombrast test pad";
        desc.Rumble = [](void*, Uint16, Uint16) {
            ++rumbles;
            return 0;
        };
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index_);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    }
    ~VirtualPad() { unplug(); }
    void unplug() {
        if (joystick_ == nullptr) return;
        SDL_JoystickClose(joystick_);
        SDL_JoystickDetachVirtual(index_);
        joystick_ = nullptr;
    }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        ASSERT_TRUE(pads.start(""));
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }

    // One frame of the devices: SDL's events to the pads, then the pads over
    // a frame whose mouse stands at (mouse_x, mouse_y).
    InputFrame poll(int mouse_x = 500, int mouse_y = 400) {
        SDL_JoystickUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) pads.handle(event);
        InputFrame frame;
        frame.mouse_x = mouse_x;
        frame.mouse_y = mouse_y;
        pads.apply(frame);
        return frame;
    }

    Controllers pads;
};

TEST_F(ControllerTest, PadsComeAndGoWhileTheGameRuns) {
    poll();
    EXPECT_EQ(pads.count(), 0);
    {
        VirtualPad pad;
        poll();
        EXPECT_EQ(pads.count(), 1);
        VirtualPad second;
        poll();
        EXPECT_EQ(pads.count(), 2);
    }
    poll();
    EXPECT_EQ(pads.count(), 0);
}

TEST_F(ControllerTest, ButtonsBecomeTheLeftButtonAndTheGamesKeys) {
    VirtualPad pad;
    poll();
    struct Case {
        SDL_GameControllerButton button;
        int key;  // 0: the left button
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 0},
        {SDL_CONTROLLER_BUTTON_START, scan::p},
        {SDL_CONTROLLER_BUTTON_B, scan::esc},
        {SDL_CONTROLLER_BUTTON_BACK, scan::esc},
        {SDL_CONTROLLER_BUTTON_X, scan::backspace},
        {SDL_CONTROLLER_BUTTON_Y, scan::enter},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, scan::up},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, scan::left},
    };
    for (const Case& c : cases) {
        pad.button(c.button, true);
        const InputFrame down = poll();
        pad.button(c.button, false);
        const InputFrame up = poll();
        if (c.key == 0) {
            EXPECT_EQ(down.buttons, button_left);
        } else {
            EXPECT_TRUE(down.keys[static_cast<std::size_t>(c.key)]) << c.key;
            EXPECT_EQ(down.keys.count(), 1u);
        }
        InputFrame rest;
        rest.mouse_x = 500;
        rest.mouse_y = 400;
        EXPECT_EQ(up, rest);
    }
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    EXPECT_EQ(poll().buttons, button_left);  // the right trigger fires too
}

TEST_F(ControllerTest, TheStickMovesThePointerPastItsDeadZoneAndTheMouseTakesOver) {
    VirtualPad pad;
    pads.set_feel(50, 20);
    poll();
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767 / 10);  // inside the dead zone
    EXPECT_EQ(poll().mouse_x, 500);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);  // full right: half the top speed
    const int speed = static_cast<int>(stick_top_speed / 2);
    EXPECT_EQ(poll().mouse_x, 500 + speed);
    EXPECT_EQ(poll().mouse_x, 500 + 2 * speed);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    const InputFrame resting = poll();
    EXPECT_EQ(resting.mouse_x, 500 + 2 * speed);  // it stays where the stick left it
    EXPECT_EQ(resting.mouse_y, 400);
    EXPECT_EQ(poll(200, 100).mouse_x, 200);       // until the mouse moves
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // full up, from where the mouse is
    for (int i = 0; i < 40; ++i) poll(200, 100);
    EXPECT_EQ(poll(200, 100).mouse_y, 0);         // held at the screen's edge
}

TEST(StickCurve, FinePushNearTheMiddleFullSpeedAtTheEdge) {
    EXPECT_EQ(stick_curve(0.1, 0.15), 0.0);
    EXPECT_EQ(stick_curve(-0.15, 0.15), 0.0);
    EXPECT_DOUBLE_EQ(stick_curve(1.0, 0.15), 1.0);
    EXPECT_DOUBLE_EQ(stick_curve(-1.0, 0.2), -1.0);
    EXPECT_DOUBLE_EQ(stick_curve(0.6, 0.2), 0.25);  // half way past the dead zone: a quarter of the speed
    EXPECT_EQ(stick_curve(1.0, 1.0), 0.0);
}

TEST_F(ControllerTest, AHitShakesThePadsThatCan) {
    VirtualPad pad;
    poll();
    const int before = rumbles;
    pads.rumble(0.5f, 100);
    EXPECT_EQ(rumbles, before + 1);
}

// The pad alone, through the input of a frame: the d-pad walks the menu to
// "Highscore", A opens it; after a game, a name typed on the letter row.
TEST_F(ControllerTest, APadAloneWalksTheMenuAndTypesAName) {
    VirtualPad pad;
    poll();
    const auto dir = testing::make_temp_dir("pad");
    testing::HeadlessGame game;
    game->player_files = Files(dir);  // the table is saved there
    const auto frame = [&] {
        InputFrame in = poll(0, 0);
        run_frame(*game, in);
    };
    const auto tap = [&](SDL_GameControllerButton b) {
        pad.button(b, true);
        frame();
        pad.button(b, false);
        frame();
    };
    frame();
    for (int i = 0; i < 4; ++i) tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // tiles 00, 07, 14, 23
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);                              // "Steuerung"
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);                             // "Highscore"
    EXPECT_EQ(game->menu_focus, 32);
    tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(game->game_state, GameState::Highscores);
    tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(game->game_state, GameState::Menu);

    // A game's score to name.
    game->game_state = GameState::Highscores;
    game->prev_game_state = GameState::Playing;
    game->running_state = GameState::Playing;
    game->score = 500;
    frame();
    ASSERT_EQ(game->highscores[0].naming, 1);
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // brings the row up at "A"
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // "B"
    tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);   // "A"
    tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);   // takes the last one back
    EXPECT_EQ(game->highscores[0].name, "BA");
    tap(SDL_CONTROLLER_BUTTON_Y);           // Enter: saved, back to the menu
    EXPECT_EQ(game->game_state, GameState::Menu);
    EXPECT_EQ(testing::read_file(dir / "Highscore.txt"), "BA|500\r\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrast::platform::sdl
