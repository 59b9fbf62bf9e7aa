#pragma once

#include "base/Result.h"
#include "base/SafeFiles.h"
#include "project/Project.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace vornesk::project {

inline constexpr std::string_view kProjectFormat = "vornesk-project";
inline constexpr int kProjectVersion = 1;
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
// end, an unknown device, another version, a value out of range) is refused
// with the key path, the line where the JSON parser gives one, and the reason.
// Keys and values of the file are shown escaped and cut (text::Shown).
Result<Project> ProjectFromJson(std::string_view text);

// Reads a project file: a regular file of at most kMaxProjectFileSize bytes
// (a FIFO, a device or a folder is refused without reading it); the message
// names the file.
Result<Project> LoadProject(const std::string& path);

// Writes a project file all or nothing (a failed save leaves the old file as
// it was), keeping its mode; when the name is a link, the file it points to
// is replaced and the link stays.
Result<Done> SaveProject(const std::string& path, const Project& project);

} // namespace vornesk::project
