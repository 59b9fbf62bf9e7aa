#pragma once

#include "text/Banner.h"

#include <string>
#include <string_view>

namespace vornesk::gpio {

// The comments of the configuration text start in one column, whatever the
// width of the pin number.
inline constexpr std::size_t kCommentColumn = 38;

// `code` filled with blanks up to the comment column, then `comment`.
inline std::string Commented(std::string_view code, std::string_view comment) {
    return text::Commented(code, comment, kCommentColumn);
}

} // namespace vornesk::gpio
