#pragma once

#include <cstddef>
#include <string_view>

namespace vornesk::text {

// The one UTF-8 decoder of the program: every name, argument and value from
// outside is walked with it, so what a message escapes, what a comment line
// refuses and what is counted as a character all agree.
//
// Strict, as RFC 3629 has it: a lead byte is 00–7F, C2–DF, E0–EF or F0–F4,
// followed by exactly as many continuation bytes (80–BF) as it announces, with
// no overlong form (E0 80–9F, F0 80–8F), no surrogate (ED A0–BF) and nothing
// above U+10FFFF (F4 90–BF). Anything else is one invalid byte: the next
// character starts at the byte after it, so a bad sequence costs no good
// character behind it.
struct CodePoint {
    char32_t value;     // the code point, or the invalid byte itself
    std::size_t length; // bytes taken: 1–4, 1 when invalid
    bool valid;
};

// The character that starts `text`, which must not be empty.
CodePoint NextCodePoint(std::string_view text);

bool IsValidUtf8(std::string_view text);

} // namespace vornesk::text
