#pragma once

#include "base/Result.h"
#include "base/SafeFiles.h"
#include "project/Project.h"
#include "project/ProjectSubjects.h"
#include "text/NumberText.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vornesk::project {

inline constexpr std::string_view kProjectFormat = "vornesk-project";
// Files of every version up to kProjectVersion (ProjectSubjects.h) are read
// (an older one as the version it is migrated to); a newer one is refused.
inline constexpr std::string_view kProjectExtension = ".vornesk";
// Larger files are refused before they are read: a project is a few kilobytes.
inline constexpr std::uintmax_t kMaxProjectFileSize = 1024 * 1024;

using Done = files::Done;

// The project as the text of a project file: JSON, keys in a fixed order,
// two-blank indentation, UTF-8, a final newline. Fails when a typed value
// (the baud rate, the DMA buffer size) is not one a file can hold: every text
// this writes reads back as the same project.
Result<std::string> ProjectToJson(const Project& project);

// The project a project file's text describes. Strict: anything that is not
// the format as written above (bad JSON, a wrong type, an unknown or missing
// key, a key given twice, nesting deeper than 16, a NUL byte, text after the
// end, an unknown device, a newer or no version, a value out of range) is
// refused with the key path, the line where the JSON parser gives one, and the
// reason. Keys and values of the file are shown escaped and cut (text::Shown).
// A file of an older version is read as the current version would hold it: a
// key dropped since is checked as that version read it, then left out; a
// section added since takes its defaults.
Result<Project> ProjectFromJson(std::string_view text);

// What the reader takes for one field of the file.
struct FieldLimits {
    enum class Kind {
        Boolean,
        Integer, // a whole number within `range`
        Numbers, // one of `numbers`
        Names,   // one of `names`
        Pins,    // a list of pin numbers within `range`, each once
        Text,    // a text checked against other fields
        Decimal, // a typed decimal, as text, that its parser takes
    };
    std::string path; // "clock.pllMul"
    Kind kind = Kind::Boolean;
    text::WholeRange range;
    std::vector<int> numbers;
    std::vector<std::string> names;
};

// Every field of the file in the order it is written, with its limits for
// this project (the crystals a clock may have depend on its device line).
std::vector<FieldLimits> ProjectFieldLimits(const Project& project);

// Reads a project file: a regular file of at most kMaxProjectFileSize bytes
// (a FIFO, a device or a folder is refused without reading it); the message
// names the file.
Result<Project> LoadProject(const std::string& path);

// Writes a project file all or nothing (a failed save leaves the old file as
// it was), keeping its mode; when the name is a link, the file it points to
// is replaced and the link stays. `lockWait` bounds the wait for another
// writer of the folder (0: try once, as the window does).
Result<Done> SaveProject(const std::string& path, const Project& project,
                         std::chrono::milliseconds lockWait = files::kLockWait);

} // namespace vornesk::project
