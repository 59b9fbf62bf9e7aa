#include "text/Utf8.h"

namespace vornesk::text {

CodePoint NextCodePoint(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const CodePoint invalid{lead, 1, false};
    if (lead < 0x80)
        return {lead, 1, true};
    // The length a lead byte announces, and the range its second byte must be
    // in: narrower than 80–BF exactly where the wider range would let an
    // overlong form, a surrogate or a code point above U+10FFFF through.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return invalid; // a continuation byte, C0, C1 or F5–FF
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return invalid;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return invalid;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    return {value, length, true};
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint character = NextCodePoint(text.substr(i));
        if (!character.valid)
            return false;
        i += character.length;
    }
    return true;
}

} // namespace vornesk::text
