// Key.txt and KeyS.txt as anyone may have edited them (the input holds both,
// split at the first NUL byte). Every text a key types is one line without
// surrounding blanks, and the maps written back plainly read back the same.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/files/files.hpp"
#include "platform/base/input.hpp"
#include "screens/key_maps.hpp"
#include "state/key_entry.hpp"

using namespace ombrast;

namespace {

using KeyTable = std::array<KeyEntry, platform::key_count>;

bool one_trimmed_line(const std::string& text) {
    if (text.find_first_of("\r\n") != std::string::npos) return false;
    if (text == " ") return true;  // an empty value stands for the space
    return text.empty() || (text.front() != ' ' && text.front() != '\t' && text.back() != ' ' && text.back() != '\t');
}

// The map as plain lines "code=text", only for the keys it maps.
std::string written_back(const platform::KeyValueFile& map) {
    std::string text;
    for (int code = 1; code < platform::key_count; ++code) {
        const std::string value = map.read_string(std::to_string(code), "no");
        if (value != "no") text += std::to_string(code) + "=" + value + "\r\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const auto plain = platform::KeyValueFile::parse(input.substr(0, split));
    const auto shifted =
        platform::KeyValueFile::parse(split == std::string_view::npos ? std::string_view{} : input.substr(split + 1));

    KeyTable table{};
    fill_key_texts(table, plain, shifted);
    for (const KeyEntry& key : table) {
        fuzz::check(one_trimmed_line(key.plain) && one_trimmed_line(key.shifted), "a key types one trimmed line");
    }
    fuzz::check(table[0].plain.empty() && table[0].shifted.empty(), "no text for scan code 0");

    KeyTable again{};
    fill_key_texts(again, platform::KeyValueFile::parse(written_back(plain)),
                   platform::KeyValueFile::parse(written_back(shifted)));
    for (std::size_t code = 0; code < table.size(); ++code) {
        fuzz::check(table[code].plain == again[code].plain && table[code].shifted == again[code].shifted,
                    "the maps written back read the same");
    }
    return 0;
}
