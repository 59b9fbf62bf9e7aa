#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornesk::text {

// Collects generated lines. Every added line gets the current indentation in
// front of it; the generators switch the indentation between "", two and four
// blanks as they enter and leave function bodies.
class CodeWriter {
public:
    void setIndent(std::string_view indent) { m_indent = indent; }
    const std::string& indent() const { return m_indent; }

    void add(std::string_view line);
    // A line built for the occasion is moved in, not copied.
    void add(std::string&& line);
    void add(const char* line) { add(std::string_view(line)); }
    void add(const std::string& line) { add(std::string_view(line)); }
    void addAll(const std::vector<std::string>& lines);
    void clear() { m_lines.clear(); }

    const std::vector<std::string>& lines() const { return m_lines; }
    std::vector<std::string> takeLines();

private:
    std::string m_indent;
    std::vector<std::string> m_lines;
};

// The lines joined as one text, each ended by "\n".
std::string JoinLines(const std::vector<std::string>& lines);

} // namespace vornesk::text
