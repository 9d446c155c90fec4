/*
 * Turns PO text into a table of Windows-1252 messages and answers lookups from it. Parsing cuts
 * the text into trimmed lines and gathers one msgid and its msgstr as UTF-8, appending continued
 * lines to whichever of the two was opened last. An entry is converted and stored only when the
 * next msgid or the end of the text closes it.
 */
#include "platform/base/po_catalogue.hpp"

#include <vector>

#include "platform/base/encoding.hpp"

namespace ombrast::platform {
namespace {

// Each CR or LF ends a line by itself, so CRLF gives an extra empty line, which parse skips. The
// views point into text and last only as long as it does.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The contents of one "..." literal; false when the line is not one.
bool unquote(std::string_view literal, std::string& out) {
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return false;
    literal = literal.substr(1, literal.size() - 2);
    for (std::size_t i = 0; i < literal.size(); ++i) {
        char c = literal[i];
        if (c == '\\' && i + 1 < literal.size()) {
            const char e = literal[++i];
            c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else if (c == '"') {
            return false;  // an unescaped quote inside
        }
        // Appending to out lets parse join continued lines: "ab" followed by "cd" gives abcd.
        out += c;
    }
    return true;
}

}  // namespace

PoCatalogue PoCatalogue::parse(std::string_view utf8_text) {
    PoCatalogue catalogue;
    std::string id, str;
    std::string* field = nullptr;  // the one the next continued line adds to
    bool has_id = false, has_str = false;
    const auto finish = [&] {
        // A msgid of nothing but malformed bytes converts to nothing: no message.
        std::string key = has_id && has_str ? utf8_to_cp1252(id) : std::string();
        // emplace leaves an existing key alone, so the first of two entries with the same msgid
        // wins.
        if (!key.empty()) catalogue.messages_.emplace(std::move(key), utf8_to_cp1252(str));
        id.clear();
        str.clear();
        has_id = has_str = false;
        field = nullptr;
    };
    for (std::string_view raw : lines_of(utf8_text)) {
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.starts_with("msgid ")) {
            finish();
            has_id = unquote(trim(line.substr(6)), id);
            field = has_id ? &id : nullptr;
        } else if (line.starts_with("msgstr ") && has_id) {
            has_str = unquote(trim(line.substr(7)), str);
            field = has_str ? &str : nullptr;
        } else if (line.front() == '"' && field != nullptr) {
            if (!unquote(line, *field)) field = nullptr;
        }
    }
    finish();
    return catalogue;
}

// The result points into the catalogue or at the caller's own msgid, so it must not outlive
// either.
std::string_view PoCatalogue::translate(std::string_view msgid) const {
    const auto it = messages_.find(msgid);
    if (it == messages_.end() || it->second.empty()) return msgid;
    return it->second;
}

}  // namespace ombrast::platform
