/*
 * Lines up generated text in columns measured in characters, so that a Cyrillic line ends level
 * with an ASCII one. The padding functions take their lengths from CodePoints, and AddBanner
 * builds on them.
 */
#include "text/Banner.h"

#include "text/Utf8.h"

namespace vornesk::text {

namespace {
// With the closing "//" a line is 82 columns wide, as kBannerRule is; the two must change
// together.
constexpr std::size_t kBannerWidth = 80;
}

std::size_t CodePoints(std::string_view utf8) {
    std::size_t count = 0;
    // Most of the generated text is ASCII: those bytes skip the decoder.
    for (std::size_t i = 0; i < utf8.size(); ++count)
        i += static_cast<unsigned char>(utf8[i]) < 0x80 ? 1 : NextCodePoint(utf8.substr(i)).length;
    return count;
}

std::string PadTo(std::string_view text, std::size_t width) {
    std::string padded(text);
    const std::size_t length = CodePoints(text);
    if (length < width)
        padded.append(width - length, ' ');
    return padded;
}

std::string Commented(std::string_view code, std::string_view comment, std::size_t column,
                      std::size_t minimumGap) {
    std::string line(code);
    const std::size_t length = CodePoints(code);
    // With column 40, code of 30 characters gets 10 blanks; code of 40 or more gets minimumGap.
    line.append(length < column ? column - length : minimumGap, ' ');
    return line.append(comment);
}

std::string BannerLine(std::string_view text) {
    return PadTo(text, kBannerWidth) + "//";
}

void AddBanner(CodeWriter& out, std::initializer_list<std::string_view> description) {
    out.add(kBannerRule);
    for (const std::string_view line : description)
        out.add(BannerLine(out.filled(line))); // padded as the reader sees it
    out.add(kBannerRule);
}

} // namespace vornesk::text
