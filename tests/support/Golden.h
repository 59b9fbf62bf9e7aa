/*
 * Tests call MatchesFixture with a text or a list of lines; the list is joined and handed to the
 * text version. That one compares whole strings, and only after a mismatch splits both into lines
 * for the diff. The build has to define VORNESK_FIXTURES_DIR.
 */
#pragma once

// Golden files: generated text compared byte for byte with a file under
// tests/fixtures/. On a mismatch the actual text is written beside the fixture
// as <name>.actual and the failure message carries a line diff.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornesk::testing {

// A missing file yields a placeholder text, so the comparison fails and the diff names the
// fixture. Binary mode keeps line ends as stored.
inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(VORNESK_FIXTURES_DIR) + "/" + name, std::ios::binary);
    if (!in)
        return "<missing fixture " + name + ">";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// A plain line diff ("-" expected, "+" actual) from the longest common subsequence.
inline std::string LineDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    const std::size_t n = expected.size(), m = actual.size();
    // lcs[i][j] is the length of the longest common subsequence of the lines from i and from j on.
    // The extra row and column stay 0 and stand for an exhausted side, which is why filling runs
    // backwards.
    std::vector<std::vector<std::size_t>> lcs(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            lcs[i][j] = expected[i] == actual[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    std::ostringstream diff;
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && expected[i] == actual[j]) {
            diff << "  " << expected[i] << "\n";
            ++i, ++j;
        } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
            // On a tie the actual line comes first, so a changed line shows as "+" and then "-".
            // The trailing bar makes blanks at the line end visible.
            diff << "+ " << actual[j++] << "|\n";
        } else {
            diff << "- " << expected[i++] << "|\n";
        }
    }
    return diff.str();
}

inline ::testing::AssertionResult MatchesFixture(const std::string& actual, const std::string& name) {
    const std::string expected = ReadFixture(name);
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const std::string actualPath = std::string(VORNESK_FIXTURES_DIR) + "/" + name + ".actual";
    // Overwrites the file of an earlier failure. A passing run returns before this and leaves an
    // old .actual file in place.
    std::ofstream(actualPath, std::ios::binary) << actual;
    return ::testing::AssertionFailure() << "text differs from fixture " << name << " (actual written to "
                                         << actualPath << "; '|' marks line ends)\n"
                                         << LineDiff(SplitLines(expected), SplitLines(actual));
}

inline ::testing::AssertionResult MatchesFixture(const std::vector<std::string>& lines, const std::string& name) {
    std::string text;
    // Every line gets a line end, the last one too, so a fixture has to end with one.
    for (const auto& line : lines)
        text.append(line).push_back('\n');
    return MatchesFixture(text, name);
}

} // namespace vornesk::testing
