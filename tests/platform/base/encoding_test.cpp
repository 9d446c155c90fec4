#include "platform/base/encoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrast::platform {
namespace {

struct Pair {
    std::string cp1252;
    std::string utf8;
};

TEST(Encoding, Windows1252ToUtf8) {
    const std::vector<Pair> cases{
        {"Leben", "Leben"},
        {"gedr\xFC" "ckt h\xE4" "lst", "gedr\xC3\xBC" "ckt h\xC3\xA4" "lst"},
        {"\xDF\xA7\xB0\xB4", "\xC3\x9F\xC2\xA7\xC2\xB0\xC2\xB4"},  // ß § ° ´
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {"\x80", "\xE2\x82\xAC"},    // euro sign
        {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},  // S caron, Y diaeresis
        {"\x96\x97", "\xE2\x80\x93\xE2\x80\x94"},  // en and em dash
        {"\x81\x8D\x8F\x90\x9D", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // undefined bytes
    };
    for (const Pair& c : cases) EXPECT_EQ(cp1252_to_utf8(c.cp1252), c.utf8) << c.utf8;
}

TEST(Encoding, EveryDefinedByteSurvivesTheRoundTrip) {
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(byte)), undefined ? "?" : byte) << "byte " << b;
    }
}

TEST(Encoding, Utf8WithoutAWindows1252FormBecomesQuestionMark) {
    const std::vector<Pair> cases{
        {"?", "\xEF\xBF\xBD"},          // replacement character
        {"?", "\xC2\x81"},              // C1 control: that byte means something else here
        {"a?b", "a\xE6\xBC\xA2" "b"},   // CJK
        {"?", "\xF0\x9F\x98\x80"},      // emoji, four bytes
        {"\x9C", "\xC5\x93"},           // oe
    };
    for (const Pair& c : cases) EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(Encoding, MalformedUtf8BytesAreSkipped) {
    const std::vector<Pair> cases{
        {"ab", "a\x80" "b"},               // stray continuation byte
        {"a", "a\xC3"},                    // truncated at the end
        {"ab", "a\xC3" "b"},               // truncated before ASCII
        {"ab", "a\xC0\xAF" "b"},           // overlong '/'
        {"ab", "a\xED\xA0\x80" "b"},       // surrogate half
        {"ab", "a\xF4\x90\x80\x80" "b"},   // beyond U+10FFFF
        {"a\xFC", "a\xFF\xC3\xBC"},        // a byte that never starts UTF-8
    };
    for (const Pair& c : cases) EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252);
}

}  // namespace
}  // namespace ombrast::platform
