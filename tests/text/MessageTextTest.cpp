/*
 * Checks how foreign text is made fit for a message: Shown escapes control and malformed bytes and
 * cuts long text at its end, ShownPath does the same but cuts in the middle. Lengths are counted
 * in characters, not bytes.
 */
#include "text/MessageText.h"

#include <gtest/gtest.h>

#include <string>

using namespace vornesk::text;

TEST(Shown, EscapesWhatATerminalActsOnAndKeepsText) {
    using namespace std::string_literals;
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x9B2J"
    // in one piece would read the 2 as part of the number.
    const struct {
        const char* name;
        // A std::string, so that with the s suffix the value can hold a NUL; built from a plain
        // literal it would end there.
        std::string value;
        std::string shown;
    } cases[] = {
        {"plain", "pllMul", "pllMul"},
        {"Cyrillic kept", "Частота ядра", "Частота ядра"},
        {"ESC of a colour sequence", "\x1B[31mred", "\\e[31mred"},
        {"NUL, tab, line ends", "a\0b\tc\nd\re"s, "a\\0b\\tc\\nd\\re"},
        {"DEL", "a\x7F", "a\\x7F"},
        {"CSI as U+009B",
         "a\xC2\x9B"
         "2J",
         "a\\xC2\\x9B2J"},
        {"NEL, U+0085", "\xC2\x85", "\\xC2\\x85"},
        {"right-to-left override",
         "a\xE2\x80\xAE"
         "cba",
         "a\\xE2\\x80\\xAEcba"},
        {"invalid byte",
         "a\xFF"
         "b",
         "a\\xFFb"},
        {"lone continuation byte", "\x80", "\\x80"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"cut sequence at the end", "Ч\xD0", "Ч\\xD0"},
        {"four-byte character kept", "\xF0\x9F\x94\x8C", "\xF0\x9F\x94\x8C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(c.value), c.shown) << c.name;
}

TEST(Shown, CutsLongTextToItsStartWithAnEllipsis) {
    EXPECT_EQ(Shown(std::string(40, 'a')), std::string(40, 'a'));
    // The ellipsis counts towards the default limit of 40, so 39 letters remain.
    EXPECT_EQ(Shown(std::string(41, 'a')), std::string(39, 'a') + "…");

    // 41 letters are 82 bytes; a limit counted in bytes would cut far earlier.
    std::string cyrillic;
    for (int i = 0; i < 41; ++i)
        cyrillic += "ж";
    std::string cut;
    for (int i = 0; i < 39; ++i)
        cut += "ж";
    EXPECT_EQ(Shown(cyrillic), cut + "…");

    // A megabyte of text gives a line, and an escape counts as one character.
    const std::string huge(900'000, '\x1B');
    std::string escapes;
    for (int i = 0; i < 9; ++i)
        escapes += "\\e";
    // Nine escapes and the ellipsis make ten, although the escapes take 18 characters on screen.
    EXPECT_EQ(Shown(huge, 10), escapes + "…");
    EXPECT_EQ(Shown("abc", 0), "…");
}

TEST(ShownPath, KeepsTheEndWhereTheNameIs) {
    EXPECT_EQ(ShownPath("/home/user/board.vornesk"), "/home/user/board.vornesk");
    EXPECT_EQ(ShownPath("/home/\x1B]0;x\x07/board.vornesk"), "/home/\\e]0;x\\x07/board.vornesk");

    const std::string deep = "/home/" + std::string(200, 'd') + "/board.vornesk";
    // The limit of 30 is split into 10 characters from the start, the ellipsis, and 19 from the
    // end, enough for the whole file name.
    EXPECT_EQ(ShownPath(deep, 30), "/home/dddd…ddddd/board.vornesk");

    // Only the two ends of a huge path are looked at, and the cut never splits a character.
    std::string huge = "/";
    for (int i = 0; i < 300'000; ++i)
        huge += "ж";
    huge += "/board.vornesk";
    EXPECT_EQ(ShownPath(huge, 30), "/жжжжжжжжж…жжжжж/board.vornesk");
    // Limits of 0 and 1 leave no room for path characters, and the ellipsis is shown even at 0.
    EXPECT_EQ(ShownPath(huge, 0), "…");
    EXPECT_EQ(ShownPath(huge, 1), "…");
}
