// Each tile's first wave as the game spawns and draws it.
#include <algorithm>
#include <cmath>

#include "app/startup.hpp"
#include "enemies/entity_update.hpp"
#include "levels/boss.hpp"
#include "levels/endless_waves.hpp"
#include "levels/waves.hpp"
#include "previews.hpp"
#include "state/angles.hpp"
#include "state/game.hpp"
#include "weapons/particles.hpp"
#include "weapons/shots.hpp"

namespace ombrast::previews {
namespace {

// One seed for every preview, so that each build draws the same pictures.
constexpr std::uint64_t preview_seed = 31;
// The endless tile shows a wave of twelve, to suggest the growing swarm.
constexpr int endless_preview_level = 11;
// A wave that starts outside the screen is shown this far beyond its edge.
constexpr int max_overhang = 160;
// Room around an enemy's image for its glow.
constexpr int glow_room = 4;
// Where the player stands while the previews are drawn (below the centre,
// where a player would wait for a wave).
constexpr int player_x = 512, player_y = 650;
// The boss is shown after its entry and this many frames of its first attack.
constexpr int boss_attack_frames = 40;
constexpr int boss_entry_limit = 400;

void spawn_tile_wave(Game& game, int tile) {
    game.life = 100;
    if (tile == 0) {
        game.endless_mode = 1;
        game.level = endless_preview_level;
        spawn_endless_wave(game);
    } else {
        game.level = tile - 1;
        spawn_scripted_wave(game, tile - 1);
    }
}

void place_player(Game& game, int dx, int dy) {
    platform::InputFrame frame;
    frame.mouse_x = player_x - dx;
    frame.mouse_y = player_y - dy;
    game.input.feed(frame);
    game.input.examine_mouse();
}

View wave_view(const Game& game) {
    View v;
    for (const Entity& e : game.entities) {
        const int h = traits(e.kind).half_size + glow_room;
        v.x0 = std::min(v.x0, nearest(std::floor(e.x)) - h);
        v.y0 = std::min(v.y0, nearest(std::floor(e.y)) - h);
        v.x1 = std::max(v.x1, nearest(std::ceil(e.x)) + h);
        v.y1 = std::max(v.y1, nearest(std::ceil(e.y)) + h);
    }
    v.x0 = std::max(v.x0, -max_overhang);
    v.y0 = std::max(v.y0, -max_overhang);
    v.x1 = std::min(v.x1, platform::screen_width + max_overhang);
    v.y1 = std::min(v.y1, platform::screen_height + max_overhang);
    return v;
}

// Moves the whole wave (and every point it steers by) so that the part of the
// arena at (dx, dy) comes onto the screen.
void shift_wave(Game& game, int dx, int dy) {
    for (Entity& e : game.entities) {
        e.x -= dx;
        e.y -= dy;
        if (e.target_x != 0 || e.target_y != 0) {
            e.target_x -= dx;
            e.target_y -= dy;
        }
    }
}

// One step short of the end of the fade-in: the next update completes it,
// so the enemies are drawn fully visible at their spawn places, and kinds that
// set themselves up at the end of their fade-in (beamers take their size) do so.
void nearly_faded_in(Game& game) {
    for (Entity& e : game.entities) e.alpha = 255 - traits(e.kind).fade_step;
}

platform::Image one_wave_frame(Game& game) {
    game.screen.clear(0);
    game.screen.quad_begin();
    update_entities(game);
    game.screen.quad_end();
    return game.screen.read_screen();
}

void paste(platform::Image& into, const platform::Image& from, int ox, int oy) {
    for (int y = 0; y < from.height; ++y) {
        const int ty = y + oy;
        if (ty < 0 || ty >= into.height) continue;
        for (int x = 0; x < from.width; ++x) {
            const int tx = x + ox;
            if (tx < 0 || tx >= into.width) continue;
            std::copy_n(from.at(x, y), 4, into.at(tx, ty));
        }
    }
}

std::optional<WaveShot> render_boss(Game& game) {
    place_player(game, 0, 0);
    auto frame = [&] {
        game.screen.clear(0);
        game.screen.quad_begin();
        update_boss(game);
        update_entities(game);
        update_particles(game);
        update_shots(game);
        game.screen.quad_end();
    };
    for (int i = 0; i < boss_entry_limit && game.boss_active == 1 && game.boss_phase == 0; ++i) frame();
    for (int i = 0; i < boss_attack_frames && game.boss_active == 1; ++i) frame();
    return WaveShot{game.screen.read_screen(), View{}};
}

}  // namespace

void load_game_images(platform::Screen& screen, const std::filesystem::path& data_dir) {
    Game game(screen, platform::Files(data_dir), preview_seed);
    startup(game);
}

std::optional<WaveShot> render_tile(platform::Screen& screen, const std::filesystem::path& data_dir, int tile) {
    auto fresh_wave = [&] {
        auto game = std::make_unique<Game>(screen, platform::Files(data_dir), preview_seed + tile);
        spawn_tile_wave(*game, tile);
        return game;
    };
    auto game = fresh_wave();
    if (game->boss_active == 1) return render_boss(*game);
    if (game->entities.empty()) return std::nullopt;

    // The screen shows 1024x768 at a time; a larger view is drawn piece by
    // piece, each piece from the same wave spawned anew and moved into sight.
    const View view = wave_view(*game);
    WaveShot shot{platform::Image(view.width(), view.height()), view};
    bool first = true;
    for (int oy = view.y0; oy < view.y1; oy += platform::screen_height) {
        for (int ox = view.x0; ox < view.x1; ox += platform::screen_width) {
            if (!first) game = fresh_wave();
            first = false;
            shift_wave(*game, ox, oy);
            place_player(*game, ox, oy);
            nearly_faded_in(*game);
            paste(shot.pixels, one_wave_frame(*game), ox - view.x0, oy - view.y0);
        }
    }
    return shot;
}

}  // namespace ombrast::previews
