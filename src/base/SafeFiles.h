#pragma once

#include "base/Result.h"

#include <chrono>
#include <cstddef>
#include <optional>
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

// The first `maxBytes` bytes of a regular file, and whether that was all of
// it; nothing when the name is no regular file (a link is not followed, a
// FIFO not waited on) or cannot be read. For a look at what a folder holds,
// where a file may be anything and of any size.
struct FileHead {
    std::string bytes;
    bool whole = true;
};
std::optional<FileHead> ReadFileHead(const std::string& path, std::size_t maxBytes);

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
    // A file that must no longer exist (one a previous set wrote and this one
    // does not): removed in the same commit as the rest, and back again if the
    // set fails. `bytes` is not used. A missing file is fine; a directory or
    // anything else that is neither a regular file nor a link refuses the set.
    bool remove = false;
    // The folder the set lands in (a firmware tree), or empty. It is opened as
    // named; every folder from it down to the file is opened without following
    // a link, so a folder that is a link, or is swapped for one while the set
    // is written, refuses the set instead of sending a write elsewhere. The
    // path must lie under it (no ".."). Not used with LinkPolicy::Follow.
    std::string root = {};
};

// How long a set waits for another writer of one of its folders. An honest
// writer holds a folder for the milliseconds it takes to rename a set (a
// second on a slow network disk); anything longer is someone holding the
// lock on purpose or a stuck process, and the person at the terminal gets an
// answer before they would reach for Ctrl+C.
constexpr std::chrono::milliseconds kLockWait{5000};

struct WriteOptions {
    LinkPolicy links = LinkPolicy::Replace;
    // 0: try the lock once and refuse at once if it is taken (the window,
    // which must not block its event loop). A wait longer than a moment says
    // on stderr, once, whom it waits for.
    std::chrono::milliseconds lockWait = kLockWait;
};

// Writes a set of files all or nothing. Every file is written to a temporary
// file in its own folder first (an unpredictable name, created exclusively,
// synced to the disk), and only when every one is complete are they moved over
// the old names; on any failure nothing has changed: no file is new or gone,
// no temporary file and no folder made for the set is left. A name that is a
// FIFO, device, directory or socket is refused before anything is written. A
// replaced file keeps its permission bits (not set-user-ID, set-group-ID or
// sticky: they do not carry over to new content) and owner, where allowed.
// Missing folders are made. Every folder is resolved once and then used
// through its descriptor, so renaming or swapping a folder meanwhile cannot
// redirect a write. Concurrent writers into one folder are taken one after
// the other, so each leaves one complete set; a folder held by another writer
// for longer than `lockWait` refuses the set ("папка … занята другой
// записью"). Files that already hold their bytes are left untouched.
// While the names change, SIGINT, SIGTERM and SIGHUP are held back (in the
// calling thread), and a journal in each folder of the set says what is being
// done: a run killed meanwhile leaves it, and the next writer of any of those
// folders finishes that set before its own, so the folders hold the whole old
// set or the whole new one. Only a journal this user wrote is obeyed.
// The answer says, file by file, whether it was written (or removed).
Result<std::vector<bool>> WriteFiles(const std::vector<FileToWrite>& files, const WriteOptions& options);
inline Result<std::vector<bool>> WriteFiles(const std::vector<FileToWrite>& files,
                                            LinkPolicy links = LinkPolicy::Replace) {
    return WriteFiles(files, WriteOptions{.links = links});
}

// The same check without writing: which files WriteFiles would write with the
// same links policy. Refuses what WriteFiles refuses; makes no folder.
Result<std::vector<bool>> FilesThatDiffer(const std::vector<FileToWrite>& files,
                                          LinkPolicy links = LinkPolicy::Replace);

// One file, as WriteFiles writes a set, but into a folder that exists: a
// file saved by hand never makes folders.
Result<Done> WriteFile(const std::string& path, std::string_view bytes, const WriteOptions& options);
inline Result<Done> WriteFile(const std::string& path, std::string_view bytes,
                              LinkPolicy links = LinkPolicy::Replace) {
    return WriteFile(path, bytes, WriteOptions{.links = links});
}

// For tests only: the call that flushes a file or folder to the disk, so that
// its failure can be injected. Returns the call it replaces.
using SyncCall = int (*)(int fd);
SyncCall ReplaceSyncForTesting(SyncCall sync);
// For tests only: called after each rename of a commit, so that a test can
// kill the run at exactly that instant. Returns the hook it replaces.
using RenameHook = void (*)();
RenameHook AfterEachRenameForTesting(RenameHook hook);

} // namespace vornesk::files
