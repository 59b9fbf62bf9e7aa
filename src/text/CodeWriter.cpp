#include "text/CodeWriter.h"

#include <utility>

namespace vornesk::text {

void CodeWriter::add(std::string_view line) {
    std::string full;
    full.reserve(m_indent.size() + line.size());
    full.append(m_indent).append(line);
    m_lines.push_back(std::move(full));
}

void CodeWriter::add(std::string&& line) {
    if (!m_indent.empty())
        line.insert(0, m_indent);
    m_lines.push_back(std::move(line));
}

void CodeWriter::addAll(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        add(line);
}

std::vector<std::string> CodeWriter::takeLines() {
    return std::exchange(m_lines, {});
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text.append(line).push_back('\n');
    return text;
}

} // namespace vornesk::text
