#include "platform/files/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/encoding.hpp"
#include "platform/files/printable.hpp"

namespace ombrast::platform {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_left(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim_right(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Letter case folding over Windows-1252: ASCII, the accented capitals
// 0xC0..0xDE (0xD7 is the multiplication sign) and the four capitals that live
// in 0x80..0x9F.
unsigned char fold_case(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    switch (c) {
        case 0x8A: return 0x9A;  // S caron
        case 0x8C: return 0x9C;  // OE
        case 0x8E: return 0x9E;  // Z caron
        case 0x9F: return 0xFF;  // Y diaeresis
        default: return c;
    }
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return fold_case(static_cast<unsigned char>(x)) == fold_case(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool Files::set_current_dir(std::string_view dir) {
    std::filesystem::path candidate = resolve(dir);
    std::error_code error;
    if (!std::filesystem::is_directory(candidate, error)) return false;
    root_ = std::move(candidate);
    return true;
}

std::filesystem::path Files::resolve(std::string_view name) const {
    std::string portable(name);
    std::replace(portable.begin(), portable.end(), '\\', '/');
    return root_ / portable;
}

std::int64_t Files::file_size(std::string_view name) const {
    struct stat info {};
    if (::stat(resolve(name).c_str(), &info) != 0) return -1;
    if (S_ISDIR(info.st_mode)) return -2;
    return static_cast<std::int64_t>(info.st_size);
}

void Notices::say_once(const std::string& line) {
    if (!said_.insert(line).second) return;
    std::fprintf(stderr, "ombrast: %s\n", printable(line).c_str());
}

OutsideFile Files::read_text(std::string_view name, FileKind kind) const { return read_outside_file(resolve(name), kind); }

std::optional<std::vector<std::uint8_t>> Files::read_bytes(std::string_view name, FileKind kind) const {
    const OutsideFile file = read_text(name, kind);
    if (file.status == OutsideFile::Status::Refused) say_once(resolve(name).string() + ": " + file.reason + "; it is left out");
    if (!file.read()) return std::nullopt;
    return std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end());
}

std::vector<std::string> Files::read_lines(std::string_view name) const {
    const auto bytes = read_bytes(name);
    if (!bytes) return {};
    return split_lines(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool Files::replace_lines(std::string_view name, const std::vector<std::string>& lines, std::string* error) const {
    std::string why;
    std::string notice;
    const bool saved = replace_file(resolve(name), join_lines(lines), why, &notice);
    if (!notice.empty()) say_once(resolve(name).string() + ": " + notice);
    if (saved) return true;
    if (error != nullptr) *error = why;
    return false;
}

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes,
                                             std::string& error) {
    OutsideFile file = read_outside_file(path, max_bytes);
    if (file.read()) return std::move(file.bytes);
    error = file.status == OutsideFile::Status::Missing ? std::string("cannot open: ") + std::strerror(ENOENT)
                                                       : file.reason;
    return std::nullopt;
}

bool next_line(std::string_view& text, std::string_view& line) {
    if (text.empty()) return false;
    std::size_t end = 0;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    line = text.substr(0, end);
    std::size_t next = end;
    if (next < text.size()) {
        ++next;
        if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    }
    text.remove_prefix(next);
    return true;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::string_view line;
    while (next_line(text, line)) lines.emplace_back(line);
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

KeyValueFile KeyValueFile::parse(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    std::string converted;
    if (bytes.substr(0, bom.size()) == bom) {
        // Converting the whole text is the same as converting keys and values:
        // the conversion leaves every ASCII byte, and so every separator, alone.
        converted = utf8_to_cp1252(bytes.substr(bom.size()));
        bytes = converted;
    }

    KeyValueFile file;
    for (const std::string& raw : split_lines(bytes)) {
        const std::string_view line = trim_left(raw);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') break;  // the game reads no group
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        file.entries_.emplace_back(std::string(trim_right(line.substr(0, equals))),
                                   std::string(trim_left(trim_right(line.substr(equals + 1)))));
    }
    return file;
}

KeyValueFile KeyValueFile::load(const Files& files, std::string_view name) {
    const auto bytes = files.read_bytes(name);
    if (!bytes) return parse({});
    return parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::string KeyValueFile::read_string(std::string_view key, std::string_view fallback) const {
    for (const auto& [k, v] : entries_) {
        if (equal_ignoring_case(k, key)) return v;
    }
    return std::string(fallback);
}

}  // namespace ombrast::platform
