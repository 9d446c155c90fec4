#pragma once
#include <span>
#include <string>

#include "platform/files/files.hpp"

#include "state/game.hpp"

namespace ombrast {

// The key-map file of a layout, without or with Shift: Key.txt and KeyS.txt
// are the German QWERTZ pair, KeyQwerty.txt and KeySQwerty.txt the US one,
// KeyAzerty.txt and KeySAzerty.txt the French one.
std::string key_map_file(KeyLayout layout, bool shifted);
void load_key_maps(Game& game);      // the pair of game.key_layout into key_table

// The texts of scan codes 1..table.size()-1 from the two maps; entry 0 and the
// hold counters are left alone. A value "no" maps nothing, an empty value a space.
void fill_key_texts(std::span<KeyEntry> table, const platform::KeyValueFile& plain,
                    const platform::KeyValueFile& shifted);
void update_key_holds(Game& game);   // once per highscore frame
std::string typed_text(const Game& game);  // keys that went down this frame, ascending

}  // namespace ombrast
