/*
 * Collects generated lines, filling placeholders and prefixing the indentation as each line is
 * added, so a later set or Indent leaves earlier lines alone. Indent and Body change the shared
 * indentation for their lifetime and must therefore end in reverse order of creation.
 */
#include "text/CodeWriter.h"

namespace vornesk::text {

namespace {
constexpr std::string_view kBodyIndent = "  ";
}

std::string CodeWriter::filled(std::string_view line) const {
    std::string out(line);
    // Keys are filled in the order they were first set, so a value may contain a later key's
    // token. The search resumes behind the inserted value; otherwise a value holding its own token
    // would loop forever.
    for (const auto& [token, value] : m_values)
        for (std::size_t at = out.find(token); at != std::string::npos;
             at = out.find(token, at + value.size()))
            out.replace(at, token.size(), value);
    return out;
}

void CodeWriter::add(std::string_view line) {
    std::string full;
    full.reserve(m_indent.size() + line.size());
    full.append(m_indent).append(m_values.empty() ? std::string(line) : filled(line));
    m_lines.push_back(std::move(full));
}

void CodeWriter::add(std::string&& line) {
    if (!m_values.empty())
        line = filled(line);
    // Indenting after the filling keeps the indentation itself out of the placeholder search.
    if (!m_indent.empty())
        line.insert(0, m_indent);
    m_lines.push_back(std::move(line));
}

void CodeWriter::add(std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines)
        add(line);
}

void CodeWriter::addAll(const std::vector<std::string>& lines) {
    m_lines.insert(m_lines.end(), lines.begin(), lines.end());
}

void CodeWriter::set(std::string_view key, std::string_view value) {
    std::string token = "{" + std::string(key) + "}";
    for (auto& [existing, current] : m_values)
        if (existing == token) {
            current = value;
            return;
        }
    m_values.emplace_back(std::move(token), std::string(value));
}

std::vector<std::string> CodeWriter::takeLines() {
    // The writer is left without lines but keeps its values and indentation.
    return std::exchange(m_lines, {});
}

CodeWriter::Indent::Indent(CodeWriter& out, std::string_view step)
    : m_out(out), m_restore(out.m_indent.size()) {
    m_out.m_indent.append(step);
}

CodeWriter::Indent::~Indent() {
    m_out.m_indent.resize(m_restore);
}

// The comma expression writes both opening lines while m_out is initialised, before m_indent
// exists, so they stay at the outer level.
CodeWriter::Body::Body(CodeWriter& out, std::string_view signature)
    : m_out((out.add(signature), out.add("{"), out)), m_indent(out, kBodyIndent) {}

CodeWriter::Body::~Body() {
    // The indent member ends after this body: close the brace at the outer level.
    m_out.m_lines.push_back(
        std::string(m_out.m_indent.substr(0, m_out.m_indent.size() - kBodyIndent.size())) + "}");
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text.append(line).push_back('\n');
    return text;
}

} // namespace vornesk::text
