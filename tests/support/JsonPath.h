#pragma once

// A value deep in a project's JSON text, for tests that spoil one field.

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

namespace vornesk::testing {

// The value at a key path such as "gpio.groups[0].port".
inline nlohmann::ordered_json& At(nlohmann::ordered_json& document, const std::string& path) {
    nlohmann::ordered_json* at = &document;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '.');) {
        const auto bracket = part.find('[');
        at = &(*at)[part.substr(0, bracket)];
        if (bracket != std::string::npos)
            at = &(*at)[std::stoul(part.substr(bracket + 1))];
    }
    return *at;
}

} // namespace vornesk::testing
