#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornesk::text {

// The one way the generators write a text. Every added line gets the current
// indentation in front of it and its placeholders filled: "{n}" becomes the
// value set for "n" (only keys that are set are replaced, so "{}" and "{ }"
// in the code stay). Indentation is scoped: a body or an indent block ends
// with the C++ scope that opened it.
class CodeWriter {
public:
    void add(std::string_view line);
    // A line built for the occasion is moved in, not copied.
    void add(std::string&& line);
    void add(const char* line) { add(std::string_view(line)); }
    void add(const std::string& line) { add(std::string_view(line)); }
    void add(std::initializer_list<std::string_view> lines);
    // Lines that carry their own indentation: added as they are.
    void addAll(const std::vector<std::string>& lines);
    // An empty line, without the indentation.
    void addBlank() { m_lines.emplace_back(); }
    void clear() { m_lines.clear(); }

    // Fills "{key}" in the lines added from now on.
    void set(std::string_view key, std::string_view value);

    // Indents the lines added while it lives by `step` more.
    class [[nodiscard]] Indent {
    public:
        Indent(CodeWriter& out, std::string_view step);
        ~Indent();
        Indent(const Indent&) = delete;
        Indent& operator=(const Indent&) = delete;

    private:
        CodeWriter& m_out;
        std::size_t m_restore;
    };

    // A C function body: the signature and "{", the lines added while it
    // lives indented by two blanks, then "}".
    class [[nodiscard]] Body {
    public:
        Body(CodeWriter& out, std::string_view signature);
        ~Body();
        Body(const Body&) = delete;
        Body& operator=(const Body&) = delete;

    private:
        CodeWriter& m_out;
        Indent m_indent;
    };

    const std::string& indent() const { return m_indent; }
    const std::vector<std::string>& lines() const { return m_lines; }
    std::vector<std::string> takeLines();

    // The line with the placeholders filled, as add() would write it.
    std::string filled(std::string_view line) const;

private:
    std::string m_indent;
    std::vector<std::pair<std::string, std::string>> m_values; // "{key}", value
    std::vector<std::string> m_lines;
};

// The lines joined as one text, each ended by "\n".
std::string JoinLines(const std::vector<std::string>& lines);

} // namespace vornesk::text
