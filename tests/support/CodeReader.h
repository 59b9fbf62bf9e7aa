#pragma once

// A reader of generated C, for the tests alone: what a text defines at file
// level as a compiler would see it, to hold against what its generator says it
// defines.

#include "text/CodeDefinitions.h"

#include <regex>
#include <string>
#include <vector>

namespace vornesk::project {

// A definition starts at the line's first column: "void USART1_Init(void)",
// "unsigned char InitClk()", "uint8_t RtcInit (void)", with "{" on the next
// line; a buffer is "unsigned char BuffTxd[32];". A handler is a function
// whose name ends as the vector table's names do.
inline text::CodeDefinitions DefinitionsIn(const std::vector<std::string>& lines) {
    const auto trimmed = [](const std::string& text) {
        const auto first = text.find_first_not_of(' ');
        if (first == std::string::npos)
            return std::string();
        return text.substr(first, text.find_last_not_of(' ') - first + 1);
    };
    static const std::regex function(
        R"(^([A-Za-z_][A-Za-z0-9_ ]*[A-Za-z0-9_])\s+([A-Za-z_][A-Za-z0-9_]*)\s*\(([^()]*)\)\s*$)");
    static const std::regex buffer(
        R"(^([A-Za-z_][A-Za-z0-9_ ]*[A-Za-z0-9_])\s+([A-Za-z_][A-Za-z0-9_]*)\[([0-9]+)\];.*$)");
    static const std::regex tmp("\\btmp\\b");
    text::CodeDefinitions found;
    std::smatch match;
    int depth = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (depth == 0 && i + 1 < lines.size() && trimmed(lines[i + 1]) == "{" &&
            std::regex_match(lines[i], match, function)) {
            const std::string parameters = trimmed(match[3].str());
            const std::string name = match[2].str();
            found.functions.push_back({match[1].str(), name, parameters.empty() ? "void" : parameters,
                                       name.ends_with("_Handler") || name.ends_with("_IRQHandler")});
        } else if (depth == 0 && std::regex_match(lines[i], match, buffer)) {
            found.buffers.push_back({match[1].str(), match[2].str(), match[3].str()});
        } else if (depth == 0 && std::regex_search(lines[i], tmp)) {
            found.usesTmp = true;
        }
        if (trimmed(lines[i]) == "{")
            ++depth;
        else if (trimmed(lines[i]) == "}")
            --depth;
    }
    return found;
}

} // namespace vornesk::project
