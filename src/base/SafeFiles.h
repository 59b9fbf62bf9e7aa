#pragma once

#include "base/Result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Reading and writing files that come from outside or land in a folder that
// may hold anything. Every file the program reads or writes (project files,
// generated code, a memo saved by hand) goes through here.
namespace vornesk::files {

using Done = std::monostate;

// The cause of a failed system call in Russian, for a message: "нет прав
// доступа", "на диске нет места", "часть пути — не папка", …
std::string SystemErrorText(int errorNumber);

// The bytes of a regular file of at most maxBytes. A FIFO, a device, a
// directory or a socket is refused without waiting on it or reading it, and so
// is a larger file; the message names the file and the cause.
Result<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes);

// What to do when the name of a file to write is a symbolic link.
enum class LinkPolicy {
    Replace, // the link itself is replaced by the file: nothing is written where it points
    Follow,  // the file it points to is replaced, the link stays (a project file kept elsewhere)
};

struct FileToWrite {
    std::string path;
    std::string bytes;
    // A file the user owns once it exists (a firmware's main.c): written only
    // when absent, never replaced.
    bool onlyWhenAbsent = false;
};

// Writes a set of files all or nothing. Every file is written to a temporary
// file in its own folder first (an unpredictable name, created exclusively),
// and only when every one is complete are they moved over the old names; on
// any failure nothing has changed: no file is new, no temporary file and no
// folder made for the set is left. A name that is a FIFO, device, directory or
// socket is refused before anything is written. A replaced file keeps its
// mode (and owner, where allowed). Missing folders are made. Concurrent
// writers into one folder are taken one after the other, so each leaves one
// complete set. Files that already hold their bytes are left untouched.
// The answer says, file by file, whether it was written.
Result<std::vector<bool>> WriteFiles(const std::vector<FileToWrite>& files,
                                     LinkPolicy links = LinkPolicy::Replace);

// The same check without writing: which files WriteFiles would write with the
// same links policy. Refuses what WriteFiles refuses; makes no folder.
Result<std::vector<bool>> FilesThatDiffer(const std::vector<FileToWrite>& files,
                                          LinkPolicy links = LinkPolicy::Replace);

// One file, as WriteFiles writes a set, but into a folder that exists: a
// file saved by hand never makes folders.
Result<Done> WriteFile(const std::string& path, std::string_view bytes,
                       LinkPolicy links = LinkPolicy::Replace);

} // namespace vornesk::files
