#include "app/sound_output.hpp"
#include "platform/backend_choice.hpp"

namespace ombrast {

SoundMix sound_mix(Sound sound) {
    switch (sound) {
        // Weapons that fire every few frames keep a gap, so that five turrets
        // together make a rhythm, not a buzz; the boss's spiral fires every frame.
        case Sound::EnemyBall: return {1.0f, 5};
        case Sound::Laser: return {1.0f, 4};
        case Sound::GreenBall: return {1.0f, 3};
        case Sound::Missile: return {1.0f, 3};
        case Sound::BossShot: return {1.0f, 6};
        case Sound::BallStrike: return {1.0f, 2};
        // A fan of fifteen balls drains life in many small hits: one sting is enough.
        case Sound::PlayerHit: return {1.0f, 8};
        default: return {1.0f, 1};
    }
}

namespace {

// A player's own Sounds/NAME.wav among his files (an installed game's data is
// read-only) replaces the game's.
std::string effect_path(const Game& game, Sound s) {
    const std::string name = "Sounds/" + std::string(sound_name(s)) + ".wav";
    if (game.player_files.file_size(name) > 0) return game.player_files.resolve(name).string();
    return game.files.resolve(name).string();
}

}  // namespace

bool SoundOutput::open(const Game& game, const SoundSettings& settings, std::string& error) {
    std::vector<platform::EffectFile> files;
    for (int i = 0; i < sound_count; ++i) {
        const Sound s = static_cast<Sound>(i);
        const SoundMix mix = sound_mix(s);
        files.push_back(platform::EffectFile{effect_path(game, s), mix.gain, mix.min_gap_frames});
    }
    sound_ = platform::open_sound(
        platform::SoundOptions{.device = settings.device, .muted = settings.muted, .record_path = settings.record_path},
        files, error);
    return sound_ != nullptr;
}

void SoundOutput::after_frame(const Game& game, const platform::InputFrame& input, const SoundEvents& watched) {
    if (!sound_) return;
    // Like every key action, on release; never while a name is typed, where M is a letter.
    const bool m_down = input.keys[scan_sound::m];
    const bool toggles = game.running_state == GameState::Menu || game.running_state == GameState::Playing;
    if (m_was_down_ && !m_down && toggles) sound_->set_muted(!sound_->muted());
    m_was_down_ = m_down;
    for (const SoundEvent& e : game.sounds) sound_->start(static_cast<int>(e.sound), e.x, e.times);
    for (const SoundEvent& e : watched) sound_->start(static_cast<int>(e.sound), e.x, e.times);
    sound_->end_frame();
}

bool SoundOutput::close(std::string& error) {
    if (!sound_) return true;
    const bool ok = sound_->close(error);
    sound_.reset();
    return ok;
}

}  // namespace ombrast
