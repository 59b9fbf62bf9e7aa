#include "text/Utf8.h"
#include "text/MessageText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vornesk::text;

namespace {

std::vector<char32_t> Decoded(std::string_view text) {
    std::vector<char32_t> values;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint character = NextCodePoint(text.substr(i));
        values.push_back(character.valid ? character.value : U'\uFFFD');
        i += character.length;
    }
    return values;
}

} // namespace

// Each form, at the start, in the middle and at the end of a text: what the
// decoder reads, whether the text is UTF-8, and what a message shows of it.
TEST(Utf8, DecodesStrictlyWhereverTheSequenceStands) {
    const char32_t bad = U'\uFFFD'; // one invalid byte, in the rows below
    const struct {
        const char* name;
        std::string bytes;
        std::vector<char32_t> read;
        std::string shown;
    } cases[] = {
        // Well-formed, at the edges of each length and of the ranges around the surrogates.
        {"ASCII", "A", {U'A'}, "A"},
        {"two bytes, lowest", "\xC2\xA0", {U'\u00A0'}, "\xC2\xA0"},
        {"two bytes, highest", "\xDF\xBF", {U'\u07FF'}, "\xDF\xBF"},
        {"Cyrillic", "Ж", {U'Ж'}, "Ж"},
        {"three bytes, lowest", "\xE0\xA0\x80", {U'\u0800'}, "\xE0\xA0\x80"},
        {"just below the surrogates", "\xED\x9F\xBF", {U'\uD7FF'}, "\xED\x9F\xBF"},
        {"just above the surrogates", "\xEE\x80\x80", {U'\uE000'}, "\xEE\x80\x80"},
        {"three bytes, highest", "\xEF\xBF\xBF", {U'\uFFFF'}, "\xEF\xBF\xBF"},
        {"four bytes, lowest", "\xF0\x90\x80\x80", {U'\U00010000'}, "\xF0\x90\x80\x80"},
        {"four bytes, highest", "\xF4\x8F\xBF\xBF", {U'\U0010FFFF'}, "\xF4\x8F\xBF\xBF"},

        // A lead byte no sequence may start with.
        {"F8 with continuations", "\xF8\x80\x80", {bad, bad, bad}, "\\xF8\\x80\\x80"},
        {"F5, above U+10FFFF's lead", "\xF5\x80\x80\x80", {bad, bad, bad, bad}, "\\xF5\\x80\\x80\\x80"},
        {"FF", "\xFF", {bad}, "\\xFF"},
        {"C0, always overlong", "\xC0\x80", {bad, bad}, "\\xC0\\x80"},
        {"C1, always overlong", "\xC1\xBF", {bad, bad}, "\\xC1\\xBF"},
        // Overlong forms of the longer sequences.
        {"overlong three bytes", "\xE0\x80\xAF", {bad, bad, bad}, "\\xE0\\x80\\xAF"},
        {"overlong three bytes, highest", "\xE0\x9F\xBF", {bad, bad, bad}, "\\xE0\\x9F\\xBF"},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", {bad, bad, bad, bad}, "\\xF0\\x8F\\xBF\\xBF"},
        // UTF-16's halves.
        {"high surrogate", "\xED\xA0\x80", {bad, bad, bad}, "\\xED\\xA0\\x80"},
        {"low surrogate", "\xED\xBF\xBF", {bad, bad, bad}, "\\xED\\xBF\\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {bad, bad, bad, bad}, "\\xF4\\x90\\x80\\x80"},
        // Continuation bytes where none is due, and too few where some are.
        {"lone continuation", "\x80", {bad}, "\\x80"},
        {"continuation after a whole character", "Ж\xBF", {U'Ж', bad}, "Ж\\xBF"},
        {"two bytes cut", "\xD0", {bad}, "\\xD0"},
        {"three bytes cut after two", "\xE2\x82", {bad, bad}, "\\xE2\\x82"},
        {"four bytes cut after three", "\xF0\x9F\x94", {bad, bad, bad}, "\\xF0\\x9F\\x94"},
        // A sequence broken by a character keeps the character.
        {"lead then a Cyrillic letter", "\xE2Ж", {bad, U'Ж'}, "\\xE2Ж"},
        {"lead then ASCII",
         "\xF0\x9F"
         "A",
         {bad, bad, U'A'},
         "\\xF0\\x9FA"},
    };
    const struct {
        const char* where;
        std::string before;
        std::string after;
    } places[] = {
        {"alone", "", ""}, {"at the start", "", "ab"}, {"in the middle", "a", "b"}, {"at the end", "ab", ""}};
    for (const auto& c : cases) {
        const bool valid = c.shown == c.bytes;
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(c.name) + ", " + place.where);
            const std::string text = place.before + c.bytes + place.after;
            std::vector<char32_t> read(place.before.begin(), place.before.end());
            read.insert(read.end(), c.read.begin(), c.read.end());
            read.insert(read.end(), place.after.begin(), place.after.end());
            EXPECT_EQ(Decoded(text), read);
            EXPECT_EQ(IsValidUtf8(text), valid);
            EXPECT_EQ(Shown(text), place.before + c.shown + place.after);
            EXPECT_TRUE(IsValidUtf8(Shown(text)));
        }
    }
}
