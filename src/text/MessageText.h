#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vornesk::text {

// The first character of a UTF-8 text: how many bytes it takes (1 for a byte
// that starts no well-formed sequence) and whether it prints. Control
// characters (C0, DEL, C1), the line and paragraph separators, the direction
// marks and overrides and malformed bytes (as NextCodePoint in text/Utf8.h
// decides them) do not.
struct Utf8Character {
    std::size_t length;
    bool printable;
};
Utf8Character FirstCharacter(std::string_view text);

// Text from outside (a key or value of a project file, an argument, a file
// name) as a message may show it on a terminal or in a message box: control
// characters and bytes that are not UTF-8 are written as escapes ("\e", "\n",
// "\0", "\x9B"), so nothing can retitle, clear or move the terminal, and the
// text is cut to `maxChars` characters, the cut marked with "…". A 900 KB
// value is shown as its first few dozen characters.
std::string Shown(std::string_view value, std::size_t maxChars = 40);

// A path the same way, but a long one keeps its end, where the file's own
// name is: "/home/…/board.vornesk".
std::string ShownPath(std::string_view path, std::size_t maxChars = 100);

} // namespace vornesk::text
