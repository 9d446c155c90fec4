#pragma once
// A message catalogue in gettext's PO format, read by our own small reader
// (the browser has no libintl). Only what the game's catalogues use is read:
// `msgid` and `msgstr` with their continued "..." lines, the escapes of a
// quote, a backslash, a line end and a tab, '#' comments and blank lines. The file is UTF-8; the texts are held
// in Windows-1252 like every text of the game. A message whose msgstr is
// empty is untranslated and looks up as itself.

#include <map>
#include <string>
#include <string_view>

namespace ombrast::platform {

class PoCatalogue {
public:
    // Every message the text holds; malformed lines are skipped.
    static PoCatalogue parse(std::string_view utf8_text);

    // The translation of msgid (Windows-1252), or msgid itself when there is none.
    std::string_view translate(std::string_view msgid) const;
    // msgid -> msgstr as read, the header (empty msgid) left out; empty msgstr included.
    const std::map<std::string, std::string, std::less<>>& messages() const { return messages_; }

private:
    std::map<std::string, std::string, std::less<>> messages_;
};

}  // namespace ombrast::platform
