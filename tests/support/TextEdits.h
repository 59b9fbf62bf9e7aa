#pragma once

// Small edits of a known-good text, for tests that spoil one thing in it.

#include <gtest/gtest.h>

#include <string>

namespace vornesk::testing {

// The text with the first `from` replaced by `to`; fails the test when there is none.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace vornesk::testing
