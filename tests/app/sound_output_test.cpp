// The game's sound output in-process: the boss's rings recorded below full
// scale, M switching in the menu and while playing but never while a name is
// typed, a dropped-in WAV of another format replacing a sound, and a missing
// sound folder or device being no error; the music's track in every state of
// the game, a dropped-in track played instead of the game's, the music out
// while a game's last phrase plays.
#include "app/sound_output.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_loop.hpp"
#include "app/startup.hpp"
#include "test_support.hpp"
#include "wav_reader.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;
using platform::samples_per_frame;

// Doubles as an index into the key set of an InputFrame; the naming test below shows that the same
// code types the letter m.
constexpr int key_m = 50;

// Gives each test its own temporary folder, which serves both as the place for recordings and as
// the data folder whose Sounds and Music subfolders a test fills. A test opens a SoundOutput,
// drives it frame by frame, closes it and then measures the WAV it recorded, so no sound device is
// needed. The folder goes with the fixture, even after a failed assertion.
class SoundOutputTest : public ::testing::Test {
protected:
    SoundOutputTest() : dir_(testing::make_temp_dir("sound")) {}
    ~SoundOutputTest() override { fs::remove_all(dir_); }

    // One frame of the main loop with these devices, then its sound.
    void frame(Game& game, SoundOutput& out, platform::InputFrame in = {}) {
        // Input is fed before the game's step, and the same InputFrame goes to the sound output
        // afterwards, because both react to keys: the game types names with them and the sound
        // output switches on M. The sounds the step queued are still in game.sounds when
        // after_frame reads them.
        game.input.feed(in);
        run_frame(game);
        out.after_frame(game, in);
    }
    static platform::InputFrame key(int code) {
        platform::InputFrame in;
        in.keys.set(static_cast<std::size_t>(code));
        return in;
    }
    // Presses and releases a key over two frames.
    void tap(Game& game, SoundOutput& out, int code) {
        // The second, empty frame is the one that counts: keys act on release, so a press alone
        // would change nothing.
        frame(game, out, key(code));
        frame(game, out);
    }

    fs::path dir_;
};

TEST_F(SoundOutputTest, BossRingPhaseStaysBelowFullScale) {
    testing::HeadlessGame headless;
    Game& game = *headless;
    startup(game);
    game.game_state = GameState::Playing;
    enter_state(game);
    // The boss is set up by hand only after startup and enter_state, so nothing those two
    // initialise can overwrite these fields.
    game.level = last_scripted_wave + 1;
    game.banner_level = game.level;
    game.boss_active = 1;
    game.boss_hp_max = 100;
    game.boss_hp = 30;  // phase 4: a ring of 76 shots every 101 frames
    game.boss_x = 512;
    game.boss_y = 384;
    game.boss_phase = 4;
    // A life this large outlasts the hits of the whole run. If it fell below zero the game would
    // be lost and leave Playing, and the rings would stop.
    game.life = 1 << 30;  // standing on the boss, every ring hits
    // Turrets around it add their fire to the mix.
    for (int i = 0; i < 4; ++i) {
        testing::spawn_ready(game, EntityKind::MGBot, 100 + 270 * i, 80);
        testing::spawn_ready(game, EntityKind::Shooter, 100 + 270 * i, 690).turn = 3;
    }
    SoundOutput out;
    std::string error;
    ASSERT_TRUE(out.open(game, SoundSettings{.device = false, .muted = false, .record_path = (dir_ / "ring.wav").string()},
                         error))
        << error;
    int rings = 0;
    for (int f = 0; f < 250; ++f) {
        platform::InputFrame in;
        in.mouse_x = 512;
        in.mouse_y = 384;
        frame(game, out, in);
        // Counts frames in which a ring sounded, not single sounds. With a ring every 101 frames,
        // three fit into 250 only if the first comes within the first 48 frames: one at index 47
        // is followed by 148 and 249, the last frame.
        rings += game.sounds.times(Sound::BossRing) > 0 ? 1 : 0;
    }
    // The recording is closed before it is read, so that read_wav finds a finished file.
    ASSERT_TRUE(out.close(error)) << error;
    // Guards the premise of the test: in another phase the boss would not fire the rings whose
    // loudness is measured here.
    EXPECT_EQ(game.boss_phase, 4) << "still the ring phase";
    EXPECT_GE(rings, 3);
    const testing::Wav wav = testing::read_wav(dir_ / "ring.wav");
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 44100);
    // One after_frame call records one game frame of sound. At 44100 Hz and 60 frames a second
    // that is 735 samples per channel.
    EXPECT_EQ(wav.frames(), 250u * samples_per_frame);
    EXPECT_GT(testing::peak(wav), 3000) << "the rings are heard";
    // 32767 is the largest 16-bit sample. A mix that was too loud would be held at that value, so
    // a peak strictly below it shows that nothing was cut off.
    EXPECT_LT(testing::peak(wav), 32767) << "and never clip";
}

TEST_F(SoundOutputTest, MSwitchesInTheMenuAndWhilePlayingNotWhileNaming) {
    testing::HeadlessGame headless;
    Game& game = *headless;
    game.save_highscores = false;  // the shared generated data keeps no table of ours
    startup(game);
    SoundOutput out;
    std::string error;
    // With neither device nor recording the output has nowhere to send sound, yet it opens and
    // keeps its mute switch, which is all this test looks at.
    ASSERT_TRUE(out.open(game, SoundSettings{.device = false, .muted = false, .record_path = ""}, error));
    frame(game, out);  // enters the menu
    EXPECT_FALSE(out.muted());
    frame(game, out, key(key_m));
    EXPECT_FALSE(out.muted()) << "keys act on release";
    frame(game, out);
    EXPECT_TRUE(out.muted());

    game.game_state = GameState::Playing;
    // A frame without keys lets the main loop take up the new state first, so the tap that follows
    // is judged as one made while playing.
    frame(game, out);
    tap(game, out, key_m);
    EXPECT_FALSE(out.muted()) << "M while playing";

    game.score = 50;
    game.life = -1;  // the game is lost: on to naming the score
    frame(game, out);
    frame(game, out);
    ASSERT_EQ(game.running_state, GameState::Highscores);
    tap(game, out, key_m);
    // Sound was on before the tap, so a switch by mistake would show here as muted.
    EXPECT_FALSE(out.muted()) << "M is a letter of the name";
    // The entry being typed is marked by naming == 1. The check against end() has to abort the
    // test, since the next line dereferences the iterator.
    const auto named = std::find_if(game.highscores.begin(), game.highscores.end(),
                                    [](const HighscoreEntry& e) { return e.naming == 1; });
    ASSERT_NE(named, game.highscores.end());
    // Shows that the key was not just swallowed: the same tap that left the sound alone reached
    // the name.
    EXPECT_EQ(named->name, "m");
    EXPECT_TRUE(out.close(error));
}

// An 8-bit unsigned mono WAV at 22050 Hz: a square wave of the given length.
void write_u8_wav(const fs::path& path, double seconds) {
    // One byte per sample, so n is both the sample count and the size of the data: 0.5 seconds
    // give 11025.
    const auto n = static_cast<std::uint32_t>(seconds * 22050);
    std::string b = "RIFF";
    // Appends the lowest bytes of v, least significant first, as RIFF stores its numbers:
    // put(22050, 4) writes 22 56 00 00 in hex.
    auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    // The RIFF size counts what follows this field: 4 bytes of WAVE, 24 of the format chunk, 8 of
    // the data chunk's header and the n samples.
    put(36 + n, 4);
    b += "WAVEfmt ";
    // The format chunk in its fixed order: 16 bytes long, PCM, one channel, sample rate, bytes per
    // second, bytes per sample frame, bits per sample. At one channel of one byte the two rates
    // are equal.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(22050, 4);
    put(1, 2);
    put(8, 2);
    b += "data";
    put(n, 4);
    // Fifty samples high, fifty low, so about 220 Hz. Unsigned 8-bit sound rests at 0x80, and 0xc0
    // and 0x40 lie 64 above and below it, half of full scale.
    for (std::uint32_t i = 0; i < n; ++i) b += static_cast<char>((i / 50) % 2 == 0 ? 0xc0 : 0x40);
    testing::write_file(path, b);
}

TEST_F(SoundOutputTest, ADroppedInFileReplacesASoundTheOthersStaySilentWhenMissing) {
    fs::create_directories(dir_ / "Sounds");
    write_u8_wav(dir_ / "Sounds" / "menu_select.wav", 0.5);
    testing::write_file(dir_ / "Sounds" / "game_start.wav", "not a wav at all");
    testing::HeadlessGame headless(dir_);
    Game& game = *headless;
    startup(game);
    SoundOutput out;
    std::string error;
    ASSERT_TRUE(
        out.open(game, SoundSettings{.device = false, .muted = false, .record_path = (dir_ / "o.wav").string()}, error));
    frame(game, out);
    game.sounds.add(Sound::GameStart, 512);  // unreadable: silent
    game.sounds.add(Sound::BallCreate, 512);  // missing: silent
    // Calls after_frame without run_frame, so the game adds no sounds of its own and just the ones
    // queued by hand can be heard.
    out.after_frame(game, {});
    const int silent_frames = 2;
    // No game step runs here to empty the queue, so the test does it; otherwise the two silent
    // sounds would be asked for again beside the one to be heard.
    game.sounds.clear();
    game.sounds.add(Sound::MenuSelect, 512);
    out.after_frame(game, {});
    // Records well past the end of the sound: 2 silent frames, 1 that starts it and 40 more make
    // 43, exactly as far as the last check below reads.
    for (int f = 0; f < 40; ++f) {
        game.sounds.clear();
        out.after_frame(game, {});
    }
    ASSERT_TRUE(out.close(error)) << error;
    const testing::Wav wav = testing::read_wav(dir_ / "o.wav");
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(testing::peak(wav, 0, silent_frames * samples_per_frame), 0);
    // Half a second at 44100 Hz: 30 frames of the game, then silence.
    EXPECT_GT(testing::rms(wav, silent_frames * samples_per_frame, 29 * samples_per_frame), 1000);
    EXPECT_EQ(testing::peak(wav, (silent_frames + 31) * samples_per_frame, 10 * samples_per_frame), 0);
}

TEST_F(SoundOutputTest, ThePlayersOwnSoundReplacesTheInstalledOne) {
    const fs::path installed = dir_ / "installed";
    const fs::path own = dir_ / "own";
    fs::create_directories(installed / "Sounds");
    fs::create_directories(own / "Sounds");
    write_u8_wav(installed / "Sounds" / "won.wav", 0.1);  // 6 frames
    write_u8_wav(own / "Sounds" / "won.wav", 0.5);        // 30 frames
    testing::HeadlessGame headless(installed);
    Game& game = *headless;
    // The installed folder is the game's data folder, the own one its player_files. Both hold a
    // won.wav, so the test decides which of the two is looked up first.
    game.player_files = platform::Files(own);
    SoundOutput out;
    std::string error;
    ASSERT_TRUE(
        out.open(game, SoundSettings{.device = false, .muted = false, .record_path = (dir_ / "o.wav").string()}, error));
    game.sounds.add(Sound::Won, 512);
    for (int f = 0; f < 40; ++f) {
        out.after_frame(game, {});
        // Cleared after the first pass, so the sound is started once and not anew in each frame.
        game.sounds.clear();
    }
    ASSERT_TRUE(out.close(error)) << error;
    const testing::Wav wav = testing::read_wav(dir_ / "o.wav");
    ASSERT_TRUE(wav.ok);
    // Frames 20 to 24 lie beyond the 6 frames of the installed file and inside the 30 of the own
    // one, so sound here can come only from the latter.
    EXPECT_GT(testing::rms(wav, 20 * samples_per_frame, 5 * samples_per_frame), 1000) << "the longer, own file";
}

TEST_F(SoundOutputTest, NoSoundFolderNoDeviceNoError) {
    // ALSA itself: on a machine without a sound card it finds none and would complain.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, which may invalidate the text getenv returned. From then on driver is
    // only compared with null, to tell an unset variable from an empty one.
    const std::string saved = driver != nullptr ? driver : "";
    // Set before the game and the sound output exist, because SDL reads the variable when it
    // starts its audio.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::testing::internal::CaptureStderr();
    testing::HeadlessGame headless(dir_);
    Game& game = *headless;
    startup(game);
    SoundOutput out;
    std::string error;
    // Opening succeeds whether or not the machine has a sound card, so the test holds on both
    // kinds.
    EXPECT_TRUE(out.open(game, SoundSettings{.device = true, .muted = false, .record_path = ""}, error));
    game.sounds.add(Sound::Won, 512);
    out.after_frame(game, {});
    EXPECT_TRUE(out.close(error));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The environment belongs to the whole process; tests that run later must find it as it was.
    if (driver != nullptr) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SoundOutputTest, AnUncreatableRecordingIsTheOnlyFailure) {
    testing::HeadlessGame headless(dir_);
    Game& game = *headless;
    SoundOutput out;
    std::string error;
    // The recording's folder does not exist, so the file cannot be created. Unlike a missing
    // device this is reported, with the path in the message, since the caller asked for that file.
    EXPECT_FALSE(out.open(game, SoundSettings{.device = false, .muted = false,
                                              .record_path = (dir_ / "no" / "such" / "dir.wav").string()},
                          error));
    EXPECT_NE(error.find("dir.wav"), std::string::npos) << error;
}


TEST(MusicCue, TheTrackOfEveryState) {
    testing::HeadlessGame headless;
    Game& game = *headless;
    // The left half is written into the game, the right half is the cue expected. The rows sit at
    // the borders where the layer changes, such as level 10 against 11. Level 30 gives the boss's
    // music even with no boss active. On the highscore screen the result title tells the end of a
    // game from a table opened from the menu.
    const struct {
        GameState state;
        int endless, level, boss_active, boss_phase;
        const char* result;
        MusicState music;
        MusicTrack track;
        int layer;
    } cases[] = {
        {GameState::Menu, 0, 0, 0, 0, "", MusicState::Menu, MusicTrack::Menu, 0},
        {GameState::Controls, 0, 0, 0, 0, "", MusicState::Menu, MusicTrack::Menu, 0},
        {GameState::Highscores, 0, 0, 0, 0, "Highscore", MusicState::Menu, MusicTrack::Menu, 0},
        {GameState::Playing, 0, 1, 0, 0, "", MusicState::Waves, MusicTrack::Waves, 0},
        {GameState::Playing, 0, 10, 0, 0, "", MusicState::Waves, MusicTrack::Waves, 0},
        {GameState::Playing, 0, 11, 0, 0, "", MusicState::Waves, MusicTrack::Waves, 1},
        {GameState::Playing, 0, 29, 0, 0, "", MusicState::Waves, MusicTrack::Waves, 2},
        {GameState::Playing, 0, 30, 1, 0, "", MusicState::Boss, MusicTrack::Boss, 0},
        {GameState::Playing, 0, 30, 1, 3, "", MusicState::Boss, MusicTrack::Boss, 2},
        {GameState::Playing, 0, 30, 0, 0, "", MusicState::Boss, MusicTrack::Boss, 0},  // dead, not yet won
        {GameState::Playing, 1, 1, 0, 0, "", MusicState::Endless, MusicTrack::Waves, 0},
        {GameState::Playing, 1, 8, 0, 0, "", MusicState::Endless, MusicTrack::Waves, 2},
        {GameState::Playing, 1, 40, 0, 0, "", MusicState::Endless, MusicTrack::Waves, 3},
        {GameState::Highscores, 0, 30, 0, 0, "Gewonnen", MusicState::End, MusicTrack::Menu, 0},
        {GameState::Highscores, 1, 7, 0, 0, "Game Over", MusicState::End, MusicTrack::Menu, 0},
    };
    for (const auto& c : cases) {
        // One game serves all rows, so each input field is written every time and no row inherits
        // a value from the one before.
        game.game_state = c.state;
        game.endless_mode = c.endless;
        game.level = c.level;
        game.boss_active = c.boss_active;
        game.boss_phase = c.boss_phase;
        game.result_title = c.result;
        const MusicCue cue = music_cue(game);
        SCOPED_TRACE(std::to_string(static_cast<int>(c.state)) + " level " + std::to_string(c.level));
        EXPECT_EQ(cue.state, c.music);
        EXPECT_EQ(cue.track, c.track);
        EXPECT_EQ(cue.layer, c.layer);
    }
}

TEST_F(SoundOutputTest, ADroppedInTrackPlaysAndTheMusicYieldsToTheLastPhrase) {
    fs::create_directories(dir_ / "Music");
    testing::write_file(dir_ / "Music" / "menu.txt", "voice a square level=0.5 sustain=1\na: A3\n");
    testing::write_file(dir_ / "Music" / "waves.txt", "voice a sine level=0.5 sustain=1\na: A3\n");
    testing::HeadlessGame headless(dir_);
    Game& game = *headless;
    SoundOutput out;
    std::string error;
    ASSERT_TRUE(
        out.open(game, SoundSettings{.device = false, .muted = false, .record_path = (dir_ / "o.wav").string()}, error));
    // Advances only the sound output. The game's state changes just where the test sets it, which
    // keeps the frame numbers below exact.
    const auto frames = [&](int n) {
        for (int f = 0; f < n; ++f) out.after_frame(game, {});
    };
    frames(60);  // the menu
    game.game_state = GameState::Playing;
    game.level = 1;
    // A bar of two seconds is 120 frames, so the change asked for at frame 60 is due by frame 180
    // at the latest and frame 200 is safely inside the game theme.
    frames(180);  // on at the bar line, two seconds at 120 a minute
    game.game_state = GameState::Highscores;
    game.result_title = "Game Over";
    frames(stinger_frames + 60);
    ASSERT_TRUE(out.close(error)) << error;
    const testing::Wav wav = testing::read_wav(dir_ / "o.wav");
    ASSERT_TRUE(wav.ok);
    // Loudness of ten game frames from the given one on, a span long enough to cover many periods
    // of the note.
    const auto level = [&](int frame) { return testing::rms(wav, frame * samples_per_frame, 10 * samples_per_frame); };
    EXPECT_GT(level(20), 500) << "the player's menu theme";
    EXPECT_GT(level(200), 500) << "his game theme";
    // Frame 240 is where the result appears. This folder has no sounds and none are queued, so
    // with the music out the samples are exactly zero.
    EXPECT_EQ(level(240 + 10), 0.0) << "out while the phrase plays";
    EXPECT_GT(level(240 + stinger_frames + 30), 500) << "the menu theme back for the table";
}

}  // namespace
}  // namespace ombrast
