#include "text/MessageText.h"

#include "text/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vornesk::text {

Utf8Character FirstCharacter(std::string_view text) {
    const CodePoint character = NextCodePoint(text);
    if (!character.valid)
        return {1, false};
    const char32_t codePoint = character.value;
    if (codePoint < 0x80)
        return {1, codePoint >= 0x20 && codePoint != 0x7F};
    // C1 controls (U+0080..U+009F, CSI among them) and the line and paragraph
    // separators act on a terminal like the C0 ones; the direction marks and
    // overrides turn the rest of a line around ("gpio.\u202Eyek" shows as
    // "gpio.key").
    const bool control = codePoint < 0xA0 || codePoint == 0x2028 || codePoint == 0x2029 ||
                         codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
                         (codePoint >= 0x202A && codePoint <= 0x202E) ||
                         (codePoint >= 0x2066 && codePoint <= 0x2069);
    return {character.length, !control};
}

namespace {

// One character of the shown text: its bytes as written, or their escape.
std::vector<std::string> ShownCharacters(std::string_view value) {
    std::vector<std::string> shown;
    std::size_t i = 0;
    const auto escaped = [](unsigned char byte) {
        switch (byte) {
        case 0:
            return std::string("\\0");
        case '\t':
            return std::string("\\t");
        case '\n':
            return std::string("\\n");
        case '\r':
            return std::string("\\r");
        case 0x1B:
            return std::string("\\e");
        default: {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            return std::string(hex);
        }
        }
    };
    while (i < value.size()) {
        const Utf8Character character = FirstCharacter(value.substr(i));
        if (character.printable) {
            shown.emplace_back(value.substr(i, character.length));
        } else {
            for (std::size_t k = 0; k < character.length; ++k)
                shown.push_back(escaped(static_cast<unsigned char>(value[i + k])));
        }
        i += character.length;
    }
    return shown;
}

std::string Joined(const std::vector<std::string>& characters, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i)
        text += characters[i];
    return text;
}

} // namespace

std::string Shown(std::string_view value, std::size_t maxChars) {
    // Only the start is looked at: a megabyte is never escaped whole to show forty characters.
    const std::vector<std::string> characters = ShownCharacters(value.substr(0, maxChars * 4 + 4));
    if (characters.size() <= maxChars && value.size() <= maxChars * 4 + 4)
        return Joined(characters, 0, characters.size());
    const std::size_t kept = maxChars > 0 ? maxChars - 1 : 0;
    return Joined(characters, 0, std::min(kept, characters.size())) + "…";
}

std::string ShownPath(std::string_view path, std::size_t maxChars) {
    // As in Shown: only the two ends are looked at. A window of 4 bytes a
    // character holds the characters kept, whole, even when it starts in the
    // middle of one.
    const std::size_t window = maxChars * 4 + 4;
    if (path.size() <= 2 * window) {
        const std::vector<std::string> characters = ShownCharacters(path);
        if (characters.size() <= maxChars)
            return Joined(characters, 0, characters.size());
    }
    if (maxChars == 0)
        return "…";
    // A third of the room for the start, the rest for the end with the name.
    const std::size_t head = maxChars / 3;
    const std::size_t tail = maxChars - head - 1;
    const std::vector<std::string> start = ShownCharacters(path.substr(0, window));
    const std::vector<std::string> end =
        ShownCharacters(path.substr(path.size() - std::min(window, path.size())));
    return Joined(start, 0, head) + "…" + Joined(end, end.size() - tail, end.size());
}

} // namespace vornesk::text
