#include "platform/base/po_catalogue.hpp"

#include <gtest/gtest.h>

namespace ombrast::platform {
namespace {

TEST(PoCatalogue, ReadsContinuedLinesEscapesAndUtf8AsWindows1252) {
    const PoCatalogue c = PoCatalogue::parse(
        "# comment\n"
        "msgid \"\"\n"
        "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\n"
        "msgid \"Men\xC3\xBC\"\r\n"
        "msgstr \"Menu\"\r\n"
        "msgid \"\"\n"
        "\"zwei \"\n"
        "\"Teile\"\n"
        "msgstr \"two \"\n"
        "  \"parts \\\"quoted\\\" \\\\ done\"\n"
        "msgid \"leer\"\n"
        "msgstr \"\"\n");
    EXPECT_EQ(c.translate("Men\xFC"), "Menu");
    EXPECT_EQ(c.translate("zwei Teile"), "two parts \"quoted\" \\ done");
    EXPECT_EQ(c.translate("leer"), "leer");        // untranslated: itself
    EXPECT_EQ(c.translate("fehlt"), "fehlt");      // unknown: itself
    EXPECT_EQ(c.messages().count(""), 0u);         // the header is no message
    EXPECT_EQ(c.messages().size(), 3u);
}

TEST(PoCatalogue, MalformedLinesAreSkipped) {
    const PoCatalogue c = PoCatalogue::parse(
        "msgid \"a\"\nmsgstr \"b\n"          // unterminated
        "msgid no quotes\nmsgstr \"x\"\n"     // no literal
        "msgid \"c\"\nmsgstr \"d\"\n"
        "\"stray\"\n");
    EXPECT_EQ(c.translate("a"), "a");
    EXPECT_EQ(c.translate("c"), "dstray");
}

// Found by the fuzzer: a msgid of one malformed UTF-8 byte became the empty
// text, which stood as a message beside the header.
TEST(PoCatalogue, AMsgidOfMalformedBytesIsNoMessage) {
    const PoCatalogue c = PoCatalogue::parse("msgid \"\x85\"\nmsgstr \"x\"\nmsgid \"a\"\nmsgstr \"b\"\n");
    EXPECT_EQ(c.messages().size(), 1u);
    EXPECT_EQ(c.messages().count(""), 0u);
}

}  // namespace
}  // namespace ombrast::platform
