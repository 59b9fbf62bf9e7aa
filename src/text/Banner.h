#pragma once

#include "text/CodeWriter.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace vornesk::text {

// The rule above and below a function's description: "//" and 80 asterisks.
inline constexpr std::string_view kBannerRule =
    "//********************************************************************************";

// Characters, not bytes: the generated text is UTF-8 with Cyrillic comments.
// A byte that is not UTF-8 counts as one character, as a message escapes it.
std::size_t CodePoints(std::string_view utf8);

// The text followed by blanks up to `width` characters; a longer text as it is.
std::string PadTo(std::string_view text, std::size_t width);

// `code`, blanks up to `column` characters, then `comment`; a code that
// reaches the column gets `minimumGap` blanks before its comment.
std::string Commented(std::string_view code, std::string_view comment, std::size_t column,
                      std::size_t minimumGap = 0);

// A description line between two rules: blanks up to the rule's width, then
// "//" in the last two columns.
std::string BannerLine(std::string_view text);

// The rule, one description line per text, the rule again.
void AddBanner(CodeWriter& out, std::initializer_list<std::string_view> description);

} // namespace vornesk::text
