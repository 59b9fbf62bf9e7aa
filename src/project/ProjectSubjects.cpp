/*
 * Builds run-time lists from the kSubjects tuple, so a subject added there shows up in them
 * without a change here.
 */
#include "project/ProjectSubjects.h"

namespace vornesk::project {

std::vector<std::string_view> SubjectKeys() {
    std::vector<std::string_view> keys;
    ForEachSubject([&keys](const auto& subject) { keys.push_back(subject.key); });
    return keys;
}

std::vector<std::string_view> GeneratedFileNames() {
    std::vector<std::string_view> names;
    ForEachSubject([&names](const auto& subject) {
        // "options" and "firmware" have no files and "gpio" has three, so positions here don't
        // match those of SubjectKeys().
        for (const GeneratedFile& file : subject.files)
            names.push_back(file.name);
    });
    return names;
}

} // namespace vornesk::project
