/*
 * Maps a sprite number to its image file by position in a fixed table, so inserting or removing an
 * entry renumbers every sprite after it.
 */
#include "state/assets.hpp"

#include <array>

namespace ombrast {
namespace {

// Image files by sprite number; empty entries are made at run time.
constexpr std::array<const char*, 40> sprite_files{
    "",             "P_Blue.png",     "P_red.png",    "P_yellow.png",  "P_White.png",  "P_Green.png",
    "Player.png",   "Attack.png",     "EBall.png",    "GBall.png",     "LaserY.png",   "YFollow.png",
    "Scheibe.png",  "ScheibeW.png",   "Drohne.png",   "DrohneA.png",   "DrohneW.png",  "MGBot.png",
    "MGBotW.png",   "SnakeH.png",     "SnakeB.png",   "SnakeW.png",    "Beamer.png",   "Beamer2.png",
    "BeamerW.png",  "Hunter.png",     "HunterW.png",  "Shooter.png",   "ShooterW.png", "Double.png",
    "DoubleW.png",  "Battlebot.png",  "BattlebotW.png", "Shield70.png", "Score.png",   "Life.png",
    "",             "",               "",             "Boss1.png",
};

}  // namespace

// Never returns null. The table ends at 39, "Boss1.png"; the run-time sprites 40 to 42 lie beyond
// it and get the same empty string as 36.
const char* sprite_file(int sprite) {
    if (sprite < 0 || sprite >= static_cast<int>(sprite_files.size())) return "";
    return sprite_files[static_cast<std::size_t>(sprite)];
}

}  // namespace ombrast
