/*
 * Two sequencers take turns, so an old track can fade out under the new one. request() records
 * what is wanted; render() compares it with what plays and calls change() at a bar line. yield()
 * marks no track as playing, so render() starts the wanted one afresh once the quiet samples run
 * out.
 */
#include "platform/sound/music_player.hpp"

#include <algorithm>

namespace ombrast::platform {

MusicPlayer::MusicPlayer(std::vector<std::optional<MusicPattern>> tracks) : tracks_(std::move(tracks)) {}

void MusicPlayer::request(int track, int layer) {
    // A track out of range or without a pattern becomes -1, so change() never dereferences an
    // empty optional.
    wanted_ = track >= 0 && track < static_cast<int>(tracks_.size()) && tracks_[static_cast<std::size_t>(track)]
                  ? track
                  : -1;
    wanted_layer_ = std::clamp(layer, 0, music_layers - 1);
    if (wanted_ == track_) players_[static_cast<std::size_t>(current_)].set_layer(wanted_layer_);
}

void MusicPlayer::yield(int samples) {
    Sequencer& now = players_[static_cast<std::size_t>(current_)];
    if (now.playing()) now.fade_out(music_yield_fade);
    current_ = 1 - current_;
    players_[static_cast<std::size_t>(current_)].stop();
    track_ = -1;
    quiet_ = std::max<std::int64_t>(samples, 0);
}

// At a bar line (or with nothing playing): the old track fades out while the
// new one fades in from its first step.
void MusicPlayer::change() {
    Sequencer& old = players_[static_cast<std::size_t>(current_)];
    if (old.playing()) old.fade_out(music_crossfade);
    current_ = 1 - current_;
    Sequencer& next = players_[static_cast<std::size_t>(current_)];
    if (wanted_ >= 0) {
        next.start(&*tracks_[static_cast<std::size_t>(wanted_)], wanted_layer_, music_crossfade);
    } else {
        next.stop();
    }
    // Ends the mismatch render() tests for; otherwise its continue, which consumes no samples,
    // would repeat forever.
    track_ = wanted_;
    layer_ = wanted_layer_;
}

void MusicPlayer::render(float* stereo, int n) {
    int done = 0;
    while (done < n) {
        int span = n - done;
        if (quiet_ > 0) {
            span = static_cast<int>(std::min<std::int64_t>(span, quiet_));
        } else if (wanted_ != track_) {
            const Sequencer& now = players_[static_cast<std::size_t>(current_)];
            const std::int64_t to_bar = now.playing() ? now.samples_to_bar() : 0;
            if (to_bar == 0) {
                change();
                continue;
            }
            // Stops at the bar line: with 735 samples to fill and 300 to the bar, 300 are
            // rendered, change() runs, then 435 follow.
            span = static_cast<int>(std::min<std::int64_t>(span, to_bar));
        }
        for (Sequencer& s : players_) s.render(stereo + 2 * done, span);
        if (quiet_ > 0) quiet_ -= span;
        done += span;
    }
}

}  // namespace ombrast::platform
