/*
 * Checks set1_code two ways: a table of known pairs pins single keys, then a sweep over a whole
 * range of SDL codes looks for results out of range or shared by different keys.
 */
#include "platform/sdl/scancodes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ombrast::platform::sdl {
namespace {

TEST(ScanCodes, SdlKeysMapToSetOneByPosition) {
    // SDL scancodes are USB HID usage numbers.
    struct Case {
        int sdl;
        int set1;
        const char* key;
    };
    // A right-hand key that repeats a main one has the same code plus 0x80: Enter is 28 (0x1C),
    // keypad Enter 0x9C. Codes with no key, negative or far too large, must give 0.
    const std::vector<Case> cases{
        {41, 1, "Esc"},         {4, 30, "A"},          {29, 44, "Z (left of X)"},
        {28, 21, "Y (right of T)"}, {30, 2, "1"},      {39, 11, "0"},
        {45, 12, "\xDF"},       {46, 13, "\xB4"},      {47, 26, "\xFC"},
        {48, 27, "+"},          {51, 39, "\xF6"},      {52, 40, "\xE4"},
        {53, 41, "^"},          {49, 43, "#"},         {50, 43, "# (ISO)"},
        {100, 86, "<"},         {54, 51, ","},         {55, 52, "."},
        {56, 53, "-"},          {40, 28, "Enter"},     {42, 14, "Backspace"},
        {43, 15, "Tab"},        {44, 57, "Space"},     {57, 58, "CapsLock"},
        {224, 29, "Ctrl"},      {225, 42, "LShift"},   {229, 54, "RShift"},
        {226, 56, "Alt"},       {58, 59, "F1"},        {67, 68, "F10"},
        {68, 87, "F11"},        {69, 88, "F12"},       {82, 0xC8, "Up"},
        {80, 0xCB, "Left"},     {79, 0xCD, "Right"},   {81, 0xD0, "Down"},
        {88, 0x9C, "keypad Enter"}, {84, 0xB5, "keypad /"}, {228, 0x9D, "right Ctrl"},
        {230, 0xB8, "AltGr"},   {98, 82, "keypad 0"},  {0, 0, "unknown"},
        {-5, 0, "out of range"}, {100000, 0, "out of range"},
    };
    for (const Case& c : cases) EXPECT_EQ(set1_code(c.sdl), c.set1) << c.key;
}

TEST(ScanCodes, NoTwoKeysShareACodeExceptTheSameKeyUnderTwoNames) {
    std::vector<int> seen(256, 0);
    // SDL numbers its scancodes below 512, so the upper half also tries values past its table.
    for (int sdl = 0; sdl < 1024; ++sdl) {
        const int code = set1_code(sdl);
        // These two must stop the test, since code is used as an index into seen just below.
        ASSERT_GE(code, 0);
        ASSERT_LT(code, 256);
        // 0 means no key and may come up many times, so it is not counted.
        if (code > 0) ++seen[static_cast<std::size_t>(code)];
    }
    for (int code = 1; code < 256; ++code) {
        const int allowed = (code == 43 || code == 83) ? 2 : 1;  // # on US/ISO boards; keypad , and .
        EXPECT_LE(seen[static_cast<std::size_t>(code)], allowed) << code;
    }
}

}  // namespace
}  // namespace ombrast::platform::sdl
