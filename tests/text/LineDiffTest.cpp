/*
 * Checks DiffLines, which describes the change between two texts as a list of hunks. Helpers split
 * the texts into lines, run the diff and apply the hunks to the old text again. A result is thus
 * checked twice: against the expected hunks and by whether it rebuilds the new text.
 */
#include "text/LineDiff.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace vornesk::text;

namespace {

// The views point into `text`, which has to outlive them. Line ends separate here, so an empty
// text is one empty line and "a\n" is two lines.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The hunks hold line indexes, so they stay usable after both local vectors are gone.
std::vector<LineHunk> Diff(std::string_view before, std::string_view after, std::size_t budget = 1U << 16) {
    const auto a = Lines(before);
    const auto b = Lines(after);
    return DiffLines(std::span<const std::string_view>(a), std::span<const std::string_view>(b), budget);
}

// Applies the hunks to `before`, taking the new lines from `after`.
std::string Applied(std::string_view before, std::string_view after, const std::vector<LineHunk>& hunks) {
    const auto a = Lines(before);
    const auto b = Lines(after);
    std::vector<std::string_view> result;
    std::size_t next = 0;
    for (const LineHunk& hunk : hunks) {
        // Hunks have to come in ascending order without overlap, since each copy starts where the
        // previous hunk ended.
        EXPECT_LE(next, hunk.oldBegin);
        result.insert(result.end(), a.begin() + static_cast<long>(next),
                      a.begin() + static_cast<long>(hunk.oldBegin));
        result.insert(result.end(), b.begin() + static_cast<long>(hunk.newBegin),
                      b.begin() + static_cast<long>(hunk.newEnd));
        // Skips the old lines that the hunk replaced; for a pure insertion oldEnd equals oldBegin
        // and nothing is skipped.
        next = hunk.oldEnd;
    }
    result.insert(result.end(), a.begin() + static_cast<long>(next), a.end());
    std::string text;
    // Puts line ends only between lines, the exact reverse of Lines, so the result can be compared
    // with `after` directly.
    for (std::size_t i = 0; i < result.size(); ++i)
        text += (i ? "\n" : "") + std::string(result[i]);
    return text;
}

} // namespace

TEST(DiffLines, NamesOnlyTheLinesThatDiffer) {
    const struct {
        const char* name;
        const char* before;
        const char* after;
        std::vector<LineHunk> hunks;
    } cases[] = {
        {"same text", "a\nb\nc", "a\nb\nc", {}},
        {"one line changed", "a\nb\nc", "a\nB\nc", {{1, 2, 1, 2}}},
        {"lines added at the end", "a\nb", "a\nb\nc\nd", {{2, 2, 2, 4}}},
        {"last lines removed", "a\nb\nc\nd", "a\nb", {{2, 4, 2, 2}}},
        {"line added at the top", "b\nc", "a\nb\nc", {{0, 0, 0, 1}}},
        {"two places, the lines between kept",
         "a\nb\nc\nd\ne",
         "a\nB\nc\nd\nE\nf",
         {{1, 2, 1, 2}, {4, 5, 4, 6}}},
        {"an interrupt's lines in the middle and its handler at the end",
         "init\nccr\nstart\n}",
         "init\nccr tcie\nnvic\nstart\n}\nhandler\n{\n}",
         {{1, 2, 1, 3}, {3, 3, 4, 7}}}, // the last "}" kept as the last
        {"repeated lines matched, not shifted", "{\n}\n{\n}", "{\n}\nx\n{\n}", {{2, 2, 2, 3}}},
        {"an empty text and a line", "", "a", {{0, 1, 0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hunks = Diff(c.before, c.after);
        EXPECT_EQ(hunks, c.hunks);
        EXPECT_EQ(Applied(c.before, c.after, hunks), c.after);
    }
}

TEST(DiffLines, AMiddleBeyondTheBudgetIsOneStretch) {
    // Three differing lines on either side make nine pairs: over a budget of
    // eight the whole middle is one stretch, within it the kept line splits it.
    const char* before = "top\na\nkeep\nb\nend";
    const char* after = "top\nA\nkeep\nB\nend";
    EXPECT_EQ(Diff(before, after, 8), (std::vector<LineHunk>{{1, 4, 1, 4}}));
    // Nine pairs still fit a budget of nine, so the limit itself is allowed.
    EXPECT_EQ(Diff(before, after, 9), (std::vector<LineHunk>{{1, 2, 1, 2}, {3, 4, 3, 4}}));
    // The coarser hunk names more lines than needed but still has to rebuild the new text.
    EXPECT_EQ(Applied(before, after, Diff(before, after, 8)), after);
}
