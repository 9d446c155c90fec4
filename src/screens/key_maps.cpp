#include "screens/key_maps.hpp"

#include <climits>

#include "platform/files/files.hpp"

namespace ombrast {
namespace {

// "no" as a value means the key is not mapped. Surrounding blanks are cut from
// every value, so an empty value stands for the space the line cannot hold.
std::string mapped_text(const platform::KeyValueFile& map, int code) {
    const std::string value = map.read_string(std::to_string(code), "no");
    if (value == "no") return {};
    return value.empty() ? " " : value;
}

// A player's own map (another keyboard layout) wins over the one the game
// brought, file by file.
platform::KeyValueFile load_map(const Game& game, std::string_view name) {
    const bool own = game.player_files.file_size(name) >= 0;
    return platform::KeyValueFile::load(own ? game.player_files : game.files, name);
}

}  // namespace

std::string key_map_file(KeyLayout layout, bool shifted) {
    const std::string base = shifted ? "KeyS" : "Key";
    switch (layout) {
    case KeyLayout::Qwerty: return base + "Qwerty.txt";
    case KeyLayout::Azerty: return base + "Azerty.txt";
    case KeyLayout::Qwertz: break;
    }
    return base + ".txt";  // the game's first key maps were the German ones
}

void load_key_maps(Game& game) {
    fill_key_texts(game.key_table, load_map(game, key_map_file(game.key_layout, false)),
                   load_map(game, key_map_file(game.key_layout, true)));
}

void fill_key_texts(std::span<KeyEntry> table, const platform::KeyValueFile& plain,
                    const platform::KeyValueFile& shifted) {
    for (std::size_t code = 1; code < table.size(); ++code) {
        table[code].plain = mapped_text(plain, static_cast<int>(code));
        table[code].shifted = mapped_text(shifted, static_cast<int>(code));
    }
}

void update_key_holds(Game& game) {
    for (int code = 1; code < platform::key_count; ++code) {
        int& held = game.key_table[static_cast<std::size_t>(code)].held;
        if (!game.input.key_down(code)) {
            held = 0;
        } else if (held < INT_MAX) {  // a key held for years stays "held", never "just pressed"
            ++held;
        }
    }
}

std::string typed_text(const Game& game) {
    const bool shift = game.input.key_down(platform::scan::left_shift) || game.input.key_down(platform::scan::right_shift);
    std::string text;
    for (int code = 1; code < platform::key_count; ++code) {
        const KeyEntry& key = game.key_table[static_cast<std::size_t>(code)];
        if (key.held == 1) text += shift ? key.shifted : key.plain;
    }
    return text;
}

}  // namespace ombrast
