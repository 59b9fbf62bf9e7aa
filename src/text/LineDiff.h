#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vornesk::text {

// One stretch in which two texts differ: lines [oldBegin, oldEnd) of the old
// text become lines [newBegin, newEnd) of the new one. Either may be empty
// (lines inserted or removed).
struct LineHunk {
    std::size_t oldBegin = 0;
    std::size_t oldEnd = 0;
    std::size_t newBegin = 0;
    std::size_t newEnd = 0;

    bool operator==(const LineHunk&) const = default;
};

// The stretches in which `after` differs from `before`, top to bottom, with
// unchanged lines between any two: the lines both keep are a longest common
// subsequence. A change of one setting changes a few lines in a few places of
// a generated text; the memo lays out only these. When the differing middle is
// larger than `budget` line pairs, it is one stretch, as a new text is.
template <class Line>
std::vector<LineHunk> DiffLines(std::span<const Line> before, std::span<const Line> after,
                                std::size_t budget = 1U << 16) {
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const std::size_t n = before.size() - head - tail;
    const std::size_t m = after.size() - head - tail;
    if (n == 0 && m == 0)
        return {};
    if (n == 0 || m == 0 || n * m > budget)
        return {{head, head + n, head, head + m}};

    // common[i][j]: the longest common subsequence of the middles' ends from i and j.
    const std::size_t width = m + 1;
    std::vector<std::uint32_t> common((n + 1) * width, 0);
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i * width + j] = before[head + i] == after[head + j]
                                        ? common[(i + 1) * width + j + 1] + 1
                                        : std::max(common[(i + 1) * width + j], common[i * width + j + 1]);

    std::vector<LineHunk> hunks;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && before[head + i] == after[head + j]) {
            ++i;
            ++j;
            continue;
        }
        LineHunk hunk{head + i, head + i, head + j, head + j};
        while ((i < n || j < m) && !(i < n && j < m && before[head + i] == after[head + j])) {
            if (j == m || (i < n && common[(i + 1) * width + j] >= common[i * width + j + 1]))
                ++i;
            else
                ++j;
        }
        hunk.oldEnd = head + i;
        hunk.newEnd = head + j;
        hunks.push_back(hunk);
    }
    return hunks;
}

} // namespace vornesk::text
