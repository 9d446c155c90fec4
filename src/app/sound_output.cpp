#include "app/sound_output.hpp"
#include "levels/waves.hpp"
#include "platform/backend_choice.hpp"

#include <algorithm>

namespace ombrast {

SoundMix sound_mix(Sound sound) {
    switch (sound) {
        // Weapons that fire every few frames keep a gap, so that five turrets
        // together make a rhythm, not a buzz; the boss's spiral fires every frame.
        // The frequent ones vary a little in pitch and level from start to
        // start, so a volley is a volley and not one sample repeated.
        case Sound::EnemyBall: return {1.0f, 5, 0.06f, 0.25f};
        case Sound::Laser: return {1.0f, 4, 0.05f, 0.25f};
        case Sound::GreenBall: return {1.0f, 3, 0.05f, 0.2f};
        case Sound::Missile: return {1.0f, 3, 0.06f, 0.2f};
        case Sound::BossShot: return {1.0f, 6, 0.1f, 0.3f};
        case Sound::BallStrike: return {1.0f, 2, 0.04f, 0.15f};
        case Sound::Pop: return {1.0f, 1, 0.06f, 0.15f};
        case Sound::Bang: return {1.0f, 1, 0.05f, 0.1f};
        // A fan of fifteen balls drains life in many small hits: one sting is enough.
        case Sound::PlayerHit: return {1.0f, 8};
        default: return {1.0f, 1};
    }
}

std::string_view music_track_name(MusicTrack track) {
    switch (track) {
        case MusicTrack::Menu: return "menu";
        case MusicTrack::Waves: return "waves";
        case MusicTrack::Boss: return "boss";
        case MusicTrack::None: break;
    }
    return "none";
}

MusicCue music_cue(const Game& game) {
    if (game.game_state == GameState::Playing) {
        // The boss is the last scripted wave: its theme runs from its arrival
        // until the game is won, through its death.
        if (game.boss_active != 0 || (game.endless_mode == 0 && game.level > last_scripted_wave)) {
            return {MusicState::Boss, MusicTrack::Boss, std::clamp(game.boss_phase - 1, 0, 3)};
        }
        if (game.endless_mode != 0) return {MusicState::Endless, MusicTrack::Waves, std::clamp(game.level / 4, 0, 3)};
        return {MusicState::Waves, MusicTrack::Waves, std::clamp((game.level - 1) / 10, 0, 2)};
    }
    if (game.game_state == GameState::Highscores && game.result_title != "Highscore") {
        return {MusicState::End, MusicTrack::Menu, 0};
    }
    return {MusicState::Menu, MusicTrack::Menu, 0};
}

namespace {

// A player's own Sounds/NAME.wav (Music/NAME.txt) among his files (an
// installed game's data is read-only) replaces the game's.
std::string data_path(const Game& game, const std::string& name) {
    if (game.player_files.file_size(name) > 0) return game.player_files.resolve(name).string();
    return game.files.resolve(name).string();
}

std::string effect_path(const Game& game, Sound s) {
    return data_path(game, "Sounds/" + std::string(sound_name(s)) + ".wav");
}

// A little width for every effect: up to 0.4 ms between the two sides.
constexpr int effect_width_samples = 18;

}  // namespace

bool SoundOutput::open(const Game& game, const SoundSettings& settings, std::string& error) {
    std::vector<platform::EffectFile> files;
    for (int i = 0; i < sound_count; ++i) {
        const Sound s = static_cast<Sound>(i);
        const SoundMix mix = sound_mix(s);
        files.push_back(platform::EffectFile{effect_path(game, s), mix.gain, mix.min_gap_frames, mix.pitch_spread,
                                             mix.level_spread, effect_width_samples});
    }
    sound_ = platform::open_sound(
        platform::SoundOptions{.device = settings.device, .muted = settings.muted, .record_path = settings.record_path},
        files, error);
    if (sound_ == nullptr) return false;
    std::vector<std::string> music;
    for (int i = 0; i < music_track_count; ++i) {
        music.push_back(data_path(game, "Music/" + std::string(music_track_name(static_cast<MusicTrack>(i))) + ".txt"));
    }
    sound_->load_music(music);
    fixed_music_volume_ = settings.music_volume;
    fixed_effects_volume_ = settings.effects_volume;
    sound_->set_music_volume(settings.music_volume.value_or(game.settings.music_volume));
    sound_->set_effects_volume(settings.effects_volume.value_or(game.settings.effects_volume));
    music_state_ = music_cue(game).state;
    return true;
}

void SoundOutput::after_frame(const Game& game, const platform::InputFrame& input, const SoundEvents& watched) {
    if (!sound_) return;
    // Like every key action, on release; never while a name is typed, where M is a letter.
    const bool m_down = input.keys[scan_sound::m];
    const bool toggles = game.running_state == GameState::Menu || game.running_state == GameState::Playing;
    if (m_was_down_ && !m_down && toggles) sound_->set_muted(!sound_->muted());
    m_was_down_ = m_down;
    sound_->set_music_volume(fixed_music_volume_.value_or(game.settings.music_volume));
    sound_->set_effects_volume(fixed_effects_volume_.value_or(game.settings.effects_volume));
    for (const SoundEvent& e : game.sounds) sound_->start(static_cast<int>(e.sound), e.x, e.times);
    for (const SoundEvent& e : watched) sound_->start(static_cast<int>(e.sound), e.x, e.times);
    const MusicCue cue = music_cue(game);
    if (cue.state == MusicState::End && music_state_ != MusicState::End) sound_->yield_music(stinger_frames);
    music_state_ = cue.state;
    sound_->play_music(static_cast<int>(cue.track), cue.layer);
    sound_->end_frame();
}

bool SoundOutput::close(std::string& error) {
    if (!sound_) return true;
    const bool ok = sound_->close(error);
    sound_.reset();
    return ok;
}

}  // namespace ombrast
