#include "base/SafeFiles.h"

#include "text/MessageText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace vornesk::files {

namespace {

using text::ShownPath;

// Links a name may pass through before it counts as a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;
// Random characters of a temporary name: 62^6 names, guessed by nobody.
constexpr std::size_t kRandomChars = 6;
constexpr std::string_view kTempTag = ".vornesk-";
// A folder removed or renamed between being opened and being locked sends the
// set round again; this many times, then it is reported.
constexpr int kAttempts = 3;

// A descriptor closed when it goes out of scope.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // Some filesystems (NFS) report a failed write only when the file is closed.
    int closeReporting() {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int m_fd = -1;
};

enum class Task { Read, Write, Check };

// fsync, or what a test puts in its place to make it fail.
std::atomic<SyncCall> g_sync{&::fsync};

int Sync(int fd) {
    return g_sync.load()(fd);
}

std::atomic<RenameHook> g_afterRename{nullptr};

// "1 МиБ", "64 КиБ", "1000 байт": a limit as a person reads it.
std::string SizeText(std::size_t bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " МиБ";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes / 1024) + " КиБ";
    return std::to_string(bytes) + " байт";
}

// "Не удалось записать «out/clock.c»: на диске нет места."
std::string Sentence(std::string_view action, const std::string& path, const std::string& cause) {
    return "Не удалось " + std::string(action) + " «" + ShownPath(path) + "»: " + cause + ".";
}

// A refused set is refused whole, and the message says so.
std::string Refusal(Task task, const std::string& path, const std::string& cause,
                    std::string_view action = {}) {
    if (action.empty())
        action = task == Task::Read ? "прочитать" : task == Task::Write ? "записать" : "проверить";
    return Sentence(action, path, cause) + (task == Task::Write ? " Ни один файл не изменён." : "");
}

template <class T>
Result<T> Refused(Task task, const std::string& path, const std::string& cause,
                  std::string_view action = {}) {
    return Result<T>::failure(Refusal(task, path, cause, action));
}

std::string NotRegularText(mode_t mode) {
    const char* kind = S_ISFIFO(mode)                   ? "FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "устройство"
                       : S_ISDIR(mode)                  ? "папка"
                       : S_ISSOCK(mode)                 ? "сокет"
                       : S_ISLNK(mode)                  ? "символическая ссылка"
                                                        : "неизвестный вид";
    return std::string("не обычный файл (") + kind + ")";
}

// Reads up to limit + 1 bytes, so that a file which grew past the limit is
// told apart from one that just fits. Returns 0 or the errno of the failure.
int ReadUpTo(int fd, std::size_t limit, std::string& out) {
    limit = std::min(limit, std::numeric_limits<std::size_t>::max() - 1);
    out.clear();
    char buffer[1 << 16];
    while (out.size() <= limit) {
        const std::size_t want = std::min(sizeof buffer, limit + 1 - out.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return 0;
}

// Returns 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (put == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

// Where a file lands: its folder and its own name in it.
struct Place {
    std::string folder;
    std::string name;
};

std::optional<Place> PlaceOf(const std::string& path) {
    Place place;
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        place.folder = ".";
        place.name = path;
    } else {
        place.folder = slash == 0 ? "/" : path.substr(0, slash);
        place.name = path.substr(slash + 1);
    }
    if (place.name.empty() || place.name == "." || place.name == "..")
        return std::nullopt;
    return place;
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The file a chain of links ends at. Only the last part of each name is
// followed here; the folders on the way are resolved by the kernel. A link to
// nothing ends at the name it points to: the file is made there.
Result<std::string> FinalTarget(const std::string& given, Task task) {
    std::string path = given;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return path;
            return Refused<std::string>(task, given, SystemErrorText(errno));
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return Refused<std::string>(task, given, SystemErrorText(errno));
        if (static_cast<std::size_t>(length) >= target.size())
            return Refused<std::string>(task, given, SystemErrorText(ENAMETOOLONG));
        target.resize(static_cast<std::size_t>(length));
        if (target.empty())
            return Refused<std::string>(task, given, SystemErrorText(ENOENT));
        const auto slash = path.rfind('/');
        if (target.front() != '/' && slash != std::string::npos)
            target = path.substr(0, slash + 1) + target;
        if (target.size() >= PATH_MAX)
            return Refused<std::string>(task, given, SystemErrorText(ENAMETOOLONG));
        path = std::move(target);
    }
    return Refused<std::string>(task, given, SystemErrorText(ELOOP));
}

// One file of a set, where it lands.
struct Planned {
    const FileToWrite* file = nullptr;
    std::string folder;
    std::string name;
    // Set when the file lies under its root: the root as named, and the
    // folders from it down to the file's own, none of them reached through a link.
    std::optional<std::string> root = {};
    std::vector<std::string> below = {};
    std::size_t folderIndex = 0;

    const std::string& given() const { return file->path; }
};

enum class Found { Nothing, File, Link };

struct Seen {
    Found found = Found::Nothing;
    struct stat st {};
};

// What lies under a name now: nothing, a regular file or (when links are
// replaced) a link. Anything else refuses the set. `folder` is AT_FDCWD for a
// whole path.
Result<Seen> Look(int folder, const std::string& name, const std::string& given, LinkPolicy links,
                  Task task) {
    Seen seen;
    if (::fstatat(folder, name.c_str(), &seen.st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return seen;
        return Refused<Seen>(task, given, SystemErrorText(errno));
    }
    if (S_ISREG(seen.st.st_mode)) {
        seen.found = Found::File;
        return seen;
    }
    if (S_ISLNK(seen.st.st_mode) && links == LinkPolicy::Replace) {
        seen.found = Found::Link;
        return seen;
    }
    if (S_ISLNK(seen.st.st_mode))
        return Refused<Seen>(task, given, "ссылка изменилась во время записи");
    return Refused<Seen>(task, given, NotRegularText(seen.st.st_mode));
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The folders from `root` down to `folder`, or nothing when `folder` does not
// lie under it: a ".." could climb out of the root wherever it stands.
std::optional<std::vector<std::string>> PartsBelow(const std::string& root, const std::string& folder) {
    std::string_view rest;
    if (folder == root)
        rest = {};
    else if (root == "/" && folder.starts_with('/'))
        rest = std::string_view(folder).substr(1);
    else if (folder.size() > root.size() && folder.starts_with(root) && folder[root.size()] == '/')
        rest = std::string_view(folder).substr(root.size() + 1);
    else
        return std::nullopt;
    std::vector<std::string> parts;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
    }
    return parts;
}

// A folder made for the set, where it can be removed again: `name` in the
// open folder `parent`, or a whole path when `parent` is AT_FDCWD.
struct Made {
    int parent = AT_FDCWD;
    std::string name;
};

struct Folder {
    std::string path;
    Fd fd; // not valid when a check finds no such folder
    dev_t device = 0;
    ino_t inode = 0;
    // Where the name finds the folder again: its own name in the open folder
    // above it (below a root), or its whole path (AT_FDCWD).
    int parent = AT_FDCWD;
    std::string name;
    bool holdsFiles = false;
};

// Every folder of a set, each opened once however it is spelled: two
// spellings of one folder locked twice would wait on themselves. Made
// folders are removed through these descriptors, so the set keeps them open
// until it is done.
struct OpenedFolders {
    std::vector<Folder> all;
    std::vector<std::pair<std::string, std::size_t>> spelled;
};

std::size_t Add(OpenedFolders& folders, Folder folder, const std::string& spelling) {
    const auto same = std::find_if(folders.all.begin(), folders.all.end(), [&](const Folder& known) {
        return folder.fd.valid() && known.fd.valid()
                   ? known.device == folder.device && known.inode == folder.inode
                   : !folder.fd.valid() && !known.fd.valid() && known.path == folder.path;
    });
    const auto index = static_cast<std::size_t>(same - folders.all.begin());
    if (same == folders.all.end())
        folders.all.push_back(std::move(folder));
    folders.spelled.emplace_back(spelling, index);
    return index;
}

std::optional<std::size_t> Spelled(const OpenedFolders& folders, const std::string& spelling) {
    for (const auto& [known, index] : folders.spelled)
        if (known == spelling)
            return index;
    return std::nullopt;
}

// Returns 0 or the errno of the failure.
int Identify(Folder& folder) {
    struct stat st;
    if (::fstat(folder.fd.get(), &st) != 0)
        return errno;
    folder.device = st.st_dev;
    folder.inode = st.st_ino;
    return 0;
}

// `mkdir -p`, noting every folder it made so that a failed set can take them back.
Result<Done> MakeFolder(const std::string& folder, std::vector<Made>& made) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Done{};
    for (std::size_t end = 1; end <= folder.size(); ++end) {
        if (end < folder.size() && folder[end] != '/')
            continue;
        const std::string step = folder.substr(0, end);
        if (::mkdir(step.c_str(), 0777) == 0) {
            made.push_back({AT_FDCWD, step});
            continue;
        }
        int error = errno;
        if (error == EEXIST) {
            // Something is there: a folder (one on the way, or made by another
            // writer meanwhile), a file, or a link to nothing.
            if (::stat(step.c_str(), &st) != 0)
                error = errno;
            else if (S_ISDIR(st.st_mode))
                continue;
            else
                error = ENOTDIR;
        }
        return Refused<Done>(Task::Write, step, SystemErrorText(error), "создать папку");
    }
    return Done{};
}

void RemoveFolders(const std::vector<Made>& made) {
    // Deepest first; one that something else has filled meanwhile stays.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        ::unlinkat(it->parent, it->name.c_str(), AT_REMOVEDIR);
}

// A folder by the name it was given (a root, or the folder of a file without
// one): the user named it, links and all. With `made`, a missing one is made;
// without, a missing one is no error and comes back not open.
Result<std::size_t> OpenNamed(OpenedFolders& folders, const std::string& path, Task task,
                              std::vector<Made>* made) {
    if (const auto known = Spelled(folders, path))
        return *known;
    if (made != nullptr)
        if (auto madeFolder = MakeFolder(path, *made); !madeFolder)
            return Result<std::size_t>::failure(madeFolder.error());
    Folder folder;
    folder.path = path;
    folder.fd = Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int error = folder.fd.valid() ? Identify(folder) : errno;
    if (error != 0 && (made != nullptr || error != ENOENT))
        return Refused<std::size_t>(task, path, SystemErrorText(error), "открыть папку");
    return Add(folders, std::move(folder), path);
}

// The folder `part` inside an open folder, never through a link: a folder
// swapped for a link after any check still refuses here, and once open it is
// the same folder whatever its name leads to later.
Result<std::size_t> OpenPart(OpenedFolders& folders, std::size_t parentIndex, const std::string& part,
                             const std::string& path, const std::string& root, Task task,
                             std::vector<Made>* made) {
    if (const auto known = Spelled(folders, path))
        return *known;
    Folder folder;
    folder.path = path;
    folder.name = part;
    if (!folders.all[parentIndex].fd.valid())
        return Add(folders, std::move(folder), path); // below a missing folder: missing too
    const int at = folders.all[parentIndex].fd.get();
    folder.parent = at;
    if (made != nullptr) {
        if (::mkdirat(at, part.c_str(), 0777) == 0)
            made->push_back({at, part});
        else if (errno != EEXIST)
            return Refused<std::size_t>(task, path, SystemErrorText(errno), "создать папку");
    }
    folder.fd = Fd(::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    int error = folder.fd.valid() ? Identify(folder) : errno;
    if (error == 0 || (error == ENOENT && made == nullptr))
        return Add(folders, std::move(folder), path);
    // A link refused by O_NOFOLLOW answers ELOOP or ENOTDIR; a folder found
    // there now was that link a moment ago, swapped back since.
    struct stat st;
    const bool link =
        error == ELOOP || (error == ENOTDIR && ::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                           (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)));
    if (link)
        return Refused<std::size_t>(task, path,
                                    "это символическая ссылка, а запись идёт только внутрь папки «" +
                                        ShownPath(root) + "»",
                                    task == Task::Write ? "записать в папку" : "проверить папку");
    return Refused<std::size_t>(task, path, SystemErrorText(error), "открыть папку");
}

// The folder a file lands in: from its root down, or as named.
Result<std::size_t> OpenFolderOf(OpenedFolders& folders, const Planned& planned, Task task,
                                 std::vector<Made>* made) {
    if (!planned.root)
        return OpenNamed(folders, planned.folder, task, made);
    auto at = OpenNamed(folders, *planned.root, task, made);
    std::string path = *planned.root;
    for (const std::string& part : planned.below) {
        if (!at)
            break;
        path = Joined(path, part);
        at = OpenPart(folders, *at, part, path, *planned.root, task, made);
    }
    return at;
}

Result<Done> OpenFolders(std::vector<Planned>& plan, Task task, OpenedFolders& folders,
                         std::vector<Made>* made) {
    for (Planned& planned : plan) {
        auto index = OpenFolderOf(folders, planned, task, made);
        if (!index)
            return Result<Done>::failure(index.error());
        planned.folderIndex = *index;
        folders.all[*index].holdsFiles = true;
    }
    return Done{};
}

// Resolves and checks every name before anything is made or written.
Result<std::vector<Planned>> Plan(const std::vector<FileToWrite>& files, LinkPolicy links, Task task) {
    using Failure = Result<std::vector<Planned>>;
    std::vector<Planned> plan;
    plan.reserve(files.size());
    for (const FileToWrite& file : files) {
        // The system calls would stop at the zero and write to another name.
        if (file.path.find('\0') != std::string::npos || file.root.find('\0') != std::string::npos)
            return Refused<std::vector<Planned>>(task, file.path, "в имени есть нулевой байт");
        std::string where = file.path;
        if (links == LinkPolicy::Follow) {
            auto final = FinalTarget(file.path, task);
            if (!final)
                return Failure::failure(final.error());
            where = std::move(final).value();
        }
        auto place = PlaceOf(where);
        if (!place)
            return Refused<std::vector<Planned>>(task, file.path, "в пути нет имени файла");
        Planned planned{&file, std::move(place->folder), std::move(place->name)};
        if (!file.root.empty() && links == LinkPolicy::Replace) {
            const std::string root = WithoutTrailingSlashes(file.root);
            auto below = PartsBelow(root, planned.folder);
            if (!below)
                return Refused<std::vector<Planned>>(task, file.path,
                                                     "он лежит вне папки «" + ShownPath(root) + "»");
            planned.root = root;
            planned.below = std::move(below).value();
        }
        // A look before anything is made; the folders are walked as they will
        // be for the write, so a link among them refuses here already.
        OpenedFolders peek;
        int folder = AT_FDCWD;
        std::string name = Joined(planned.folder, planned.name);
        if (planned.root) {
            const auto index = OpenFolderOf(peek, planned, task, nullptr);
            if (!index)
                return Failure::failure(index.error());
            folder = peek.all[*index].fd.get();
            name = planned.name;
        }
        const bool missing = folder == -1; // a folder still to be made holds nothing
        if (!missing)
            if (auto seen = Look(folder, name, file.path, links, task); !seen)
                return Failure::failure(seen.error());
        plan.push_back(std::move(planned));
    }
    return plan;
}

Result<Done> RefuseTwice(const std::vector<Planned>& plan, Task task) {
    for (std::size_t i = 0; i < plan.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (plan[i].folderIndex == plan[j].folderIndex && plan[i].name == plan[j].name)
                return Refused<Done>(task, plan[i].given(), "он указан в наборе дважды");
    return Done{};
}

// "процесс 1234 («vornesk»)", from the kernel's table of locks; empty when it
// cannot be known (a process of another namespace, no /proc).
std::string LockHolder(const Folder& folder) {
    auto locks = ReadRegularFile("/proc/locks", 1 << 20);
    if (!locks)
        return {};
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%ju", major(folder.device), minor(folder.device),
                  static_cast<std::uintmax_t>(folder.inode));
    std::istringstream lines(*locks);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("->") != std::string::npos) // one that waits, not one that holds
            continue;
        std::istringstream fields(line);
        std::string number, kind, advice, access, where;
        long pid = 0;
        if (!(fields >> number >> kind >> advice >> access >> pid >> where) || where != id || pid <= 0 ||
            pid == ::getpid())
            continue;
        std::string holder = "процесс " + std::to_string(pid);
        const auto comm = ReadRegularFile("/proc/" + std::to_string(pid) + "/comm", 64);
        std::string name = comm ? *comm : std::string();
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        if (!name.empty())
            holder += " («" + text::Shown(name) + "»)";
        return holder;
    }
    return {};
}

// "5 с", "300 мс".
std::string WaitText(std::chrono::milliseconds wait) {
    if (wait.count() % 1000 == 0)
        return std::to_string(wait.count() / 1000) + " с";
    return std::to_string(wait.count()) + " мс";
}

// " (процесс 1234 («vornesk»))", or nothing.
std::string HolderText(const Folder& folder) {
    const std::string holder = LockHolder(folder);
    return holder.empty() ? std::string() : " (" + holder + ")";
}

// Waits for one folder's lock until `deadline`, saying once on stderr, after
// a moment, whom it waits for: a silent wait looks like a hang.
Result<Done> LockOne(const Folder& folder, std::chrono::steady_clock::time_point start,
                     std::chrono::milliseconds wait, bool& told) {
    using namespace std::chrono_literals;
    constexpr auto kNoticeAfter = 500ms;
    constexpr auto kPoll = 20ms;
    const auto deadline = start + wait;
    for (;;) {
        if (::flock(folder.fd.get(), LOCK_EX | LOCK_NB) == 0)
            return Done{};
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return Refused<Done>(Task::Write, folder.path, SystemErrorText(errno), "заблокировать папку");
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            std::string cause = "папка занята другой записью" + HolderText(folder);
            if (wait.count() > 0)
                cause += ", и за " + WaitText(wait) + " она не освободилась";
            return Refused<Done>(Task::Write, folder.path, cause, "записать в папку");
        }
        if (!told && now - start >= kNoticeAfter) {
            const std::string notice = "vornesk: папка «" + ShownPath(folder.path) +
                                       "» занята другой записью" + HolderText(folder) + "; ждём до " +
                                       WaitText(wait) + "…\n";
            (void)!::write(STDERR_FILENO, notice.data(), notice.size());
            told = true;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPoll, deadline - now));
    }
}

// Every process that writes into these folders takes them in one order (by
// device and inode), so two sets sharing folders never wait on each other.
Result<Done> Lock(const std::vector<Folder>& folders, std::chrono::milliseconds wait) {
    std::vector<const Folder*> order;
    for (const Folder& folder : folders)
        if (folder.holdsFiles)
            order.push_back(&folder);
    std::sort(order.begin(), order.end(), [](const Folder* a, const Folder* b) {
        return std::tie(a->device, a->inode) < std::tie(b->device, b->inode);
    });
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (const Folder* folder : order)
        if (auto locked = LockOne(*folder, start, std::max(wait, std::chrono::milliseconds(0)), told);
            !locked)
            return locked;
    return Done{};
}

// Whether the folder's name still leads to the folder that was opened.
bool StillThere(const Folder& folder) {
    struct stat st;
    const int got = folder.parent == AT_FDCWD
                        ? ::stat(folder.path.c_str(), &st)
                        : ::fstatat(folder.parent, folder.name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    return got == 0 && st.st_dev == folder.device && st.st_ino == folder.inode;
}

// Whether the regular file under `name` holds exactly `bytes`. A file that
// cannot be read counts as different: it is replaced, and whatever stops that
// is reported then.
bool Holds(int folder, const std::string& name, const struct stat& seen, std::string_view bytes) {
    if (static_cast<std::uintmax_t>(seen.st_size) != bytes.size())
        return false;
    Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != seen.st_ino ||
        st.st_dev != seen.st_dev)
        return false;
    std::string current;
    return ReadUpTo(fd.get(), bytes.size(), current) == 0 && current == bytes;
}

// ".clock.c.vornesk-": hidden, and tied to the name, so that what a killed run
// left can be recognised. A long name is cut to leave room for the rest.
std::string TempPrefix(const std::string& name) {
    const std::size_t room = NAME_MAX - 1 - kTempTag.size() - kRandomChars;
    return "." + name.substr(0, room) + std::string(kTempTag);
}

bool IsTempOf(std::string_view entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + kRandomChars || !entry.starts_with(prefix))
        return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

std::string RandomSuffix() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char raw[kRandomChars];
    std::size_t have = 0;
    while (have < sizeof raw) {
        const ssize_t got = ::getrandom(raw + have, sizeof raw - have, 0);
        if (got > 0)
            have += static_cast<std::size_t>(got);
        else if (got < 0 && errno != EINTR)
            break;
    }
    if (have < sizeof raw) {
        // No random source: a clash is still caught by the exclusive creation,
        // the name is only easier to guess.
        static std::atomic<unsigned> counter{0};
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        auto mixed = static_cast<std::uint64_t>(now.tv_nsec) ^
                     (static_cast<std::uint64_t>(::getpid()) << 32) ^
                     (static_cast<std::uint64_t>(++counter) * 0x9E3779B97F4A7C15ull);
        for (unsigned char& byte : raw) {
            byte = static_cast<unsigned char>(mixed);
            mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
            mixed ^= mixed >> 29;
        }
    }
    std::string suffix;
    for (unsigned char byte : raw)
        suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return suffix;
}

// A killed run leaves its temporary files behind. Only called with the folder
// locked: any live writer of these names would hold the lock.
void RemoveStaleTemps(int folder, const std::vector<std::string>& prefixes) {
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (std::any_of(prefixes.begin(), prefixes.end(),
                        [&](const std::string& prefix) { return IsTempOf(name, prefix); }))
            stale.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        struct stat st;
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folder, name.c_str(), 0);
    }
}

mode_t CurrentUmask() {
    // Linux tells the mask here without changing it; umask() can only read it
    // by setting it, a race with any thread creating a file meanwhile.
    auto status = ReadRegularFile("/proc/self/status", 1 << 16);
    if (status) {
        const auto at = status->find("\nUmask:");
        if (at != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status->c_str() + at + 7, nullptr, 8) & 0777);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The mode a replaced file keeps: its permission bits only. Set-user-ID and
// set-group-ID would hand new content the owner's rights, and the sticky bit
// means nothing on a file.
mode_t KeptMode(const struct stat& old) {
    return old.st_mode & 0777;
}

Result<Fd> CreateTemp(int folder, const std::string& name, const std::string& given, std::string& temp) {
    const std::string prefix = TempPrefix(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = prefix + RandomSuffix();
        // 0600 until complete: nobody else may open it for writing meanwhile.
        const int fd =
            ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return Fd(fd);
        if (errno != EEXIST && errno != EINTR)
            return Refused<Fd>(Task::Write, given, SystemErrorText(errno));
    }
    return Refused<Fd>(Task::Write, given, SystemErrorText(EEXIST));
}

// The owner of a replaced file stays where the system allows; a user may at
// least keep the group, if it is one of theirs.
void KeepOwner(int fd, const struct stat& old) {
    struct stat now;
    if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid))
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

// A complete file under a temporary name beside `name`; its name comes back.
// A complete file under a temporary name beside `name`; its name comes back.
Result<std::string> WriteTemp(int folder, const Planned& planned, mode_t mode, const struct stat* old,
                              ino_t& inode) {
    std::string temp;
    auto created = CreateTemp(folder, planned.name, planned.given(), temp);
    if (!created)
        return Result<std::string>::failure(created.error());
    Fd fd = std::move(created).value();
    int error = WriteAll(fd.get(), planned.file->bytes);
    if (error == 0 && old != nullptr)
        KeepOwner(fd.get(), *old);
    if (error == 0 && ::fchmod(fd.get(), mode) != 0)
        error = errno;
    // Renamed over the old file before its bytes are on the disk, a crash
    // could leave the name empty: the old content gone and the new one too.
    if (error == 0 && Sync(fd.get()) != 0)
        error = errno;
    struct stat st;
    if (error == 0 && ::fstat(fd.get(), &st) != 0)
        error = errno;
    inode = st.st_ino;
    if (error == 0)
        error = fd.closeReporting();
    if (error == 0)
        return temp;
    fd.reset();
    ::unlinkat(folder, temp.c_str(), 0);
    return Refused<std::string>(Task::Write, planned.given(), SystemErrorText(error));
}

// A written temporary file on its way to its name, or a file on its way out.
struct Pending {
    std::size_t planIndex = 0;
    int folder = -1;
    std::string name;
    std::string temp;
    bool replaces = false; // the name exists
    bool removes = false;  // the file goes: it moves to `temp`, deleted once the set stands
    ino_t inode = 0;       // the new file's; for one that goes, its own
    enum class Step {
        Waiting,
        Exchanged, // the old file sits under the temporary name
        Renamed,   // the old file is gone: the filesystem cannot exchange
        Created,
        Moved, // a file to remove sits under the temporary name
    } step = Step::Waiting;
};

void Discard(const std::vector<Pending>& pending) {
    for (const Pending& p : pending)
        if (!p.temp.empty() && !p.removes)
            ::unlinkat(p.folder, p.temp.c_str(), 0);
}

// renameat2 where the filesystem has it; the plain rename, which replaces
// whatever is under `to`, where it has not.
int RenameNoReplace(int folder, const std::string& from, const std::string& to) {
    const int result = ::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS))
        return ::renameat(folder, from.c_str(), folder, to.c_str());
    return result;
}

// Puts back what the first `done` renames changed; what could not be put back
// is added to the message.
std::string RollBack(std::vector<Pending>& pending, std::size_t done, const std::vector<Planned>& plan) {
    std::string failed;
    for (std::size_t k = done; k-- > 0;) {
        Pending& p = pending[k];
        const std::string& given = plan[p.planIndex].given();
        switch (p.step) {
        case Pending::Step::Exchanged:
            if (::renameat2(p.folder, p.temp.c_str(), p.folder, p.name.c_str(), RENAME_EXCHANGE) != 0) {
                // The old file still sits under the temporary name: the only copy, kept.
                failed += " " + Sentence("вернуть прежнее содержимое", given, SystemErrorText(errno)) +
                          " Оно осталось в «" + ShownPath(p.temp) + "».";
                p.temp.clear();
            }
            break;
        case Pending::Step::Moved:
            if (RenameNoReplace(p.folder, p.temp, p.name) != 0)
                failed += " " + Sentence("вернуть удалённый файл", given, SystemErrorText(errno)) +
                          " Он остался в «" + ShownPath(p.temp) + "».";
            break;
        case Pending::Step::Created:
            if (::unlinkat(p.folder, p.name.c_str(), 0) != 0)
                failed += " " + Sentence("убрать новый файл", given, SystemErrorText(errno));
            break;
        case Pending::Step::Renamed:
            failed += " " + Sentence("вернуть прежнее содержимое", given,
                                     "файловая система не умеет менять файлы местами");
            break;
        case Pending::Step::Waiting:
            break;
        }
    }
    Discard(pending);
    return failed;
}

// A file that goes is moved aside under a temporary name first, so that it
// can come back if a later step of the set fails.
int MoveAside(Pending& p) {
    if (RenameNoReplace(p.folder, p.name, p.temp) != 0)
        return errno;
    p.step = Pending::Step::Moved;
    return 0;
}

int RenameStep(Pending& p);

// Each rename of a commit, and then what a test does at that instant.
int Rename(Pending& p) {
    const int result = RenameStep(p);
    const int error = errno;
    if (const auto after = g_afterRename.load())
        after();
    errno = error;
    return result;
}

int RenameStep(Pending& p) {
    if (p.removes) {
        if (const int error = MoveAside(p); error != 0) {
            errno = error;
            return -1;
        }
        return 0;
    }
    const unsigned flags = p.replaces ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    int result = ::renameat2(p.folder, p.temp.c_str(), p.folder, p.name.c_str(), flags);
    p.step = p.replaces ? Pending::Step::Exchanged : Pending::Step::Created;
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A filesystem without these renames: the plain one, which cannot be undone.
        result = ::renameat(p.folder, p.temp.c_str(), p.folder, p.name.c_str());
        p.step = p.replaces ? Pending::Step::Renamed : Pending::Step::Created;
    }
    return result;
}

// Moves every temporary file over its name and every file that goes aside.
// An existing name is exchanged with its temporary file, so that the old file
// can come back if a later one fails; a new name is taken only if it is still free.
Result<Done> Commit(std::vector<Pending>& pending, const std::vector<Planned>& plan) {
    for (std::size_t k = 0; k < pending.size(); ++k) {
        Pending& p = pending[k];
        if (Rename(p) != 0) {
            const int error = errno;
            const std::string given = plan[p.planIndex].given();
            const std::string failed = RollBack(pending, k, plan);
            if (!failed.empty())
                return Result<Done>::failure(Sentence("записать", given, SystemErrorText(error)) + failed);
            return Refused<Done>(Task::Write, given, SystemErrorText(error));
        }
    }
    for (const Pending& p : pending)
        if (p.step == Pending::Step::Exchanged || p.step == Pending::Step::Moved)
            ::unlinkat(p.folder, p.temp.c_str(), 0);
    return Done{};
}

// A commit written down before its first rename, so that a run killed
// half-way is finished by the next writer of any of its folders before it
// does anything else: the folders then hold the whole new set, never a mix.
// Each folder with a step gets the same journal; the one in the first folder
// is written last and removed last, so while it exists the set counts as
// committed and is completed, and a journal without it is a commit that never
// began, whose new files are only taken away.
constexpr std::string_view kJournalName = ".vornesk-journal";
constexpr std::string_view kJournalTag = "vornesk-journal 1";

struct JournalFolder {
    std::string path; // where the folder was, to find it again; trusted only with the same inode
    dev_t device = 0;
    ino_t inode = 0;
};

struct JournalStep {
    std::size_t folder = 0;
    // 'E' the new file exchanged with the old, 'C' a new name, 'P' a plain
    // rename over the old (no exchange on this filesystem), 'R' a file moved
    // aside to be removed.
    char kind = 'C';
    ino_t inode = 0; // the new file's; for 'R', the removed file's
    std::string name;
    std::string temp;
};

struct Journal {
    std::string id;
    std::vector<JournalFolder> folders;
    std::vector<JournalStep> steps;
};

std::string Field(std::string_view bytes) {
    return std::to_string(bytes.size()) + ":" + std::string(bytes);
}

std::string JournalText(const Journal& journal) {
    std::string text = std::string(kJournalTag) + "\n" + Field(journal.id) + "\n";
    for (const JournalFolder& folder : journal.folders)
        text += "folder " + std::to_string(folder.device) + " " + std::to_string(folder.inode) + " " +
                Field(folder.path) + "\n";
    for (const JournalStep& step : journal.steps)
        text += "step " + std::to_string(step.folder) + " " + step.kind + " " + std::to_string(step.inode) +
                " " + Field(step.name) + " " + Field(step.temp) + "\n";
    return text + "end\n";
}

// Reads what JournalText wrote; names may hold any byte but '/' and zero.
class JournalReader {
public:
    explicit JournalReader(std::string_view text) : m_rest(text) {}
    bool word(std::string_view expected) {
        if (!m_rest.starts_with(expected))
            return false;
        m_rest.remove_prefix(expected.size());
        return true;
    }
    std::optional<std::uintmax_t> number() {
        std::uintmax_t value = 0;
        std::size_t digits = 0;
        while (digits < m_rest.size() && digits < 20 && m_rest[digits] >= '0' && m_rest[digits] <= '9')
            value = value * 10 + static_cast<std::uintmax_t>(m_rest[digits++] - '0');
        if (digits == 0)
            return std::nullopt;
        m_rest.remove_prefix(digits);
        return value;
    }
    std::optional<std::string> field() {
        const auto size = number();
        if (!size || !word(":") || *size > m_rest.size())
            return std::nullopt;
        std::string bytes(m_rest.substr(0, *size));
        m_rest.remove_prefix(*size);
        return bytes;
    }
    bool done() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};

bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<Journal> ParseJournal(std::string_view text) {
    JournalReader in(text);
    Journal journal;
    auto id = (in.word(kJournalTag) && in.word("\n")) ? in.field() : std::nullopt;
    if (!id || !in.word("\n"))
        return std::nullopt;
    journal.id = *id;
    while (in.word("folder ")) {
        JournalFolder folder;
        const auto device = in.number();
        const auto inode = in.word(" ") ? in.number() : std::nullopt;
        const auto path = in.word(" ") ? in.field() : std::nullopt;
        if (!device || !inode || !path || !in.word("\n"))
            return std::nullopt;
        journal.folders.push_back({*path, static_cast<dev_t>(*device), static_cast<ino_t>(*inode)});
    }
    while (in.word("step ")) {
        JournalStep step;
        const auto folder = in.number();
        if (!folder || *folder >= journal.folders.size() || !in.word(" "))
            return std::nullopt;
        step.folder = static_cast<std::size_t>(*folder);
        for (char kind : {'E', 'C', 'P', 'R'})
            if (in.word(std::string(1, kind)))
                step.kind = kind;
        const auto inode = in.word(" ") ? in.number() : std::nullopt;
        const auto name = in.word(" ") ? in.field() : std::nullopt;
        const auto temp = in.word(" ") ? in.field() : std::nullopt;
        // Only a temporary name of the step's own file: a journal can never
        // make a run rename or remove anything else.
        if (!inode || !name || !temp || !in.word("\n") || !PlainName(*name) ||
            !IsTempOf(*temp, TempPrefix(*name)))
            return std::nullopt;
        step.inode = static_cast<ino_t>(*inode);
        step.name = *name;
        step.temp = *temp;
        journal.steps.push_back(std::move(step));
    }
    if (!in.word("end\n") || !in.done() || journal.folders.empty())
        return std::nullopt;
    return journal;
}

// The journal in a folder: nothing when there is none, an error when there is
// one this user did not write (only this user's own journal is obeyed).
Result<std::optional<Journal>> ReadJournal(int folder, const std::string& shown) {
    using Answer = Result<std::optional<Journal>>;
    Fd fd(::openat(folder, std::string(kJournalName).c_str(),
                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid() && errno == ENOENT)
        return std::optional<Journal>();
    const std::string name = Joined(shown, std::string(kJournalName));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
        return Refused<std::optional<Journal>>(Task::Write, name, SystemErrorText(errno), "прочитать");
    std::string text;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
        ReadUpTo(fd.get(), 1 << 20, text) != 0)
        return Answer::failure(Sentence("завершить прерванную запись по журналу", name,
                                        "журнал записан не этим пользователем или испорчен") +
                               " Ни один файл не изменён; уберите журнал, если прерванная запись не нужна.");
    auto journal = ParseJournal(text);
    if (!journal)
        return Answer::failure(Sentence("завершить прерванную запись по журналу", name, "журнал испорчен") +
                               " Ни один файл не изменён; уберите журнал, если прерванная запись не нужна.");
    return std::optional<Journal>(std::move(*journal));
}

// Returns 0 or the errno of the failure.
int PlaceJournal(int folder, const std::string& text) {
    std::string temp;
    auto created = CreateTemp(folder, std::string(kJournalName).substr(1), std::string(kJournalName), temp);
    if (!created)
        return EEXIST;
    Fd fd = std::move(created).value();
    int error = WriteAll(fd.get(), text);
    if (error == 0 && Sync(fd.get()) != 0)
        error = errno;
    if (error == 0)
        error = fd.closeReporting();
    if (error == 0 && RenameNoReplace(folder, temp, std::string(kJournalName)) != 0)
        error = errno;
    if (error == 0 && Sync(folder) != 0)
        error = errno;
    if (error != 0) {
        fd.reset();
        ::unlinkat(folder, temp.c_str(), 0);
    }
    return error;
}

void RemoveJournal(int folder) {
    ::unlinkat(folder, std::string(kJournalName).c_str(), 0);
}

// The inode under a name, or 0 when there is nothing.
ino_t InodeOf(int folder, const std::string& name) {
    struct stat st;
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_ino : 0;
}

// Does what a step of a committed set had still to do. Returns 0 or an errno.
int Redo(int folder, const JournalStep& step) {
    const ino_t atName = InodeOf(folder, step.name);
    const ino_t atTemp = InodeOf(folder, step.temp);
    if (step.kind == 'R') {
        if (atName == step.inode && RenameNoReplace(folder, step.name, step.temp) != 0)
            return errno;
        return 0;
    }
    if (atName == step.inode)
        return 0;
    if (atTemp != step.inode)
        return ENOENT; // the new file is gone: nothing can finish this step
    int result = 0;
    if (step.kind == 'E' && atName != 0) {
        result = ::renameat2(folder, step.temp.c_str(), folder, step.name.c_str(), RENAME_EXCHANGE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS))
            result = ::renameat(folder, step.temp.c_str(), folder, step.name.c_str());
    } else if (step.kind == 'P') {
        result = ::renameat(folder, step.temp.c_str(), folder, step.name.c_str());
    } else {
        result = RenameNoReplace(folder, step.temp, step.name);
    }
    return result == 0 ? 0 : errno;
}

// What is left under a step's temporary name once the set stands (the old
// file, a removed one) or never began (a new file that did not take its name).
void ClearStep(int folder, const JournalStep& step, bool committed) {
    if (committed || step.kind != 'R')
        ::unlinkat(folder, step.temp.c_str(), 0);
}

// A folder of a journal, found again by its path and trusted only when it is
// the same folder; locked unless this run holds it already.
struct JournalPlace {
    Fd own;
    int fd = -1;
};

std::optional<JournalPlace> FindAgain(const JournalFolder& folder, const std::vector<Folder>& held) {
    for (const Folder& known : held)
        if (known.fd.valid() && known.holdsFiles && known.device == folder.device &&
            known.inode == folder.inode)
            return JournalPlace{Fd(), known.fd.get()};
    JournalPlace place;
    place.own = Fd(::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!place.own.valid() || ::fstat(place.own.get(), &st) != 0 || st.st_dev != folder.device ||
        st.st_ino != folder.inode)
        return std::nullopt;
    Folder locking;
    locking.path = folder.path;
    locking.device = folder.device;
    locking.inode = folder.inode;
    locking.fd = std::move(place.own);
    bool told = false;
    if (!LockOne(locking, std::chrono::steady_clock::now(), kLockWait, told))
        return std::nullopt;
    place.own = std::move(locking.fd);
    place.fd = place.own.get();
    return place;
}

// SIGINT, SIGTERM and SIGHUP wait while names change: Ctrl+C ends the run
// right after the set, never inside it. (A signal sent to the process may
// still reach another thread that does not hold them back.)
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        sigaddset(&held, SIGHUP);
        m_active = ::pthread_sigmask(SIG_BLOCK, &held, &m_before) == 0;
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld() {
        if (m_active)
            ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }

private:
    sigset_t m_before{};
    bool m_active = false;
};

// Finishes, or takes back, a set that a killed run left in `folder`.
Result<Done> Recover(const Folder& folder, const std::vector<Folder>& held) {
    auto found = ReadJournal(folder.fd.get(), folder.path);
    if (!found)
        return Result<Done>::failure(found.error());
    if (!found->has_value())
        return Done{};
    const Journal& journal = **found;
    const std::string refused =
        "Не удалось завершить прерванную запись в папке «" + ShownPath(folder.path) + "»: ";
    const std::string keep = " Ни один файл не изменён; журнал «" + std::string(kJournalName) + "» оставлен.";
    SignalsHeld signalsHeld;
    std::vector<std::optional<JournalPlace>> places;
    for (const JournalFolder& place : journal.folders)
        places.push_back(FindAgain(place, held));
    if (!places[0])
        return Result<Done>::failure(refused + "папки «" + ShownPath(journal.folders[0].path) +
                                     "» больше нет или она занята." + keep);
    auto first = ReadJournal(places[0]->fd, journal.folders[0].path);
    if (!first)
        return Result<Done>::failure(first.error());
    const bool committed = first->has_value() && (*first)->id == journal.id;
    if (committed)
        for (const JournalStep& step : journal.steps)
            if (places[step.folder])
                if (const int error = Redo(places[step.folder]->fd, step); error != 0)
                    return Result<Done>::failure(refused + "«" + ShownPath(step.name) +
                                                 "»: " + SystemErrorText(error) + "." + keep);
    for (const JournalStep& step : journal.steps)
        if (places[step.folder])
            ClearStep(places[step.folder]->fd, step, committed);
    // The first folder's journal goes last: until then the set counts as committed.
    for (std::size_t i = journal.folders.size(); i-- > 0;) {
        if (!places[i])
            continue;
        (void)Sync(places[i]->fd);
        auto there = ReadJournal(places[i]->fd, journal.folders[i].path);
        if (there && there->has_value() && (*there)->id == journal.id)
            RemoveJournal(places[i]->fd);
    }
    return Done{};
}

// Where a folder is now, for the next run to find it again.
std::string PathOf(int fd) {
    std::string path(PATH_MAX, '\0');
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path.data(), path.size());
    path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return path;
}

Journal JournalFor(const std::vector<Pending>& pending, const std::vector<Planned>& plan,
                   const std::vector<Folder>& folders, std::vector<int>& where) {
    Journal journal;
    journal.id = RandomSuffix() + RandomSuffix() + "-" + std::to_string(::getpid());
    std::vector<std::size_t> indexOf(folders.size(), folders.size());
    for (const Pending& p : pending) {
        const std::size_t folder = plan[p.planIndex].folderIndex;
        if (indexOf[folder] == folders.size()) {
            indexOf[folder] = journal.folders.size();
            journal.folders.push_back({PathOf(p.folder), folders[folder].device, folders[folder].inode});
            where.push_back(p.folder);
        }
        const char kind = p.removes ? 'R' : p.replaces ? 'E' : 'C';
        journal.steps.push_back({indexOf[folder], kind, p.inode, p.name, p.temp});
    }
    return journal;
}

// The renames of a set, with a journal in each of its folders meanwhile and
// the signals that end a run held back.
Result<Done> CommitJournaled(std::vector<Pending>& pending, const std::vector<Planned>& plan,
                             const std::vector<Folder>& folders) {
    if (pending.empty())
        return Done{};
    SignalsHeld signalsHeld;
    std::vector<int> where;
    const Journal journal = JournalFor(pending, plan, folders, where);
    const std::string text = JournalText(journal);
    // The first folder's journal last: from then on the set is committed.
    for (std::size_t i = where.size(); i-- > 0;) {
        if (const int error = PlaceJournal(where[i], text); error != 0) {
            for (std::size_t placed = i + 1; placed < where.size(); ++placed)
                RemoveJournal(where[placed]);
            Discard(pending);
            return Refused<Done>(Task::Write, Joined(journal.folders[i].path, std::string(kJournalName)),
                                 SystemErrorText(error));
        }
    }
    auto committed = Commit(pending, plan);
    // The names are in place (or all back); a folder that cannot be synced
    // changes nothing about that, and a failure now could not be undone anyway.
    for (int folder : where)
        (void)Sync(folder);
    if (!committed) {
        // Taken back: the first folder's journal goes first, so that what
        // is left is a commit that never began.
        for (int folder : where)
            RemoveJournal(folder);
        return committed;
    }
    for (std::size_t i = where.size(); i-- > 0;)
        RemoveJournal(where[i]);
    return Done{};
}

// The set, its folders locked.
Result<std::vector<bool>> WriteLocked(const std::vector<Planned>& plan, const std::vector<Folder>& folders,
                                      LinkPolicy links) {
    for (std::size_t index = 0; index < folders.size(); ++index) {
        std::vector<std::string> prefixes;
        for (const Planned& planned : plan)
            if (planned.folderIndex == index)
                prefixes.push_back(TempPrefix(planned.name));
        if (prefixes.empty())
            continue;
        prefixes.push_back(TempPrefix(std::string(kJournalName).substr(1)));
        RemoveStaleTemps(folders[index].fd.get(), prefixes);
    }
    const mode_t newMode = 0666 & ~CurrentUmask();
    std::vector<Pending> pending;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const Planned& planned = plan[i];
        const int folder = folders[planned.folderIndex].fd.get();
        const auto seen = Look(folder, planned.name, planned.given(), links, Task::Write);
        if (!seen) {
            Discard(pending);
            return Result<std::vector<bool>>::failure(seen.error());
        }
        Pending p;
        p.planIndex = i;
        p.folder = folder;
        p.name = planned.name;
        p.replaces = seen->found != Found::Nothing;
        if (planned.file->remove) {
            p.removes = true;
            p.inode = seen->st.st_ino;
            // Named now, so that the journal can say where it went.
            p.temp = TempPrefix(p.name) + RandomSuffix();
            if (p.replaces)
                pending.push_back(std::move(p));
            continue;
        }
        if (seen->found != Found::Nothing && planned.file->onlyWhenAbsent)
            continue;
        if (seen->found == Found::File && Holds(folder, planned.name, seen->st, planned.file->bytes))
            continue;
        // A link replaced by a file is a new file: the link's own mode means nothing.
        const struct stat* old = seen->found == Found::File ? &seen->st : nullptr;
        auto temp = WriteTemp(folder, planned, old ? KeptMode(*old) : newMode, old, p.inode);
        if (!temp) {
            Discard(pending);
            return Result<std::vector<bool>>::failure(temp.error());
        }
        p.temp = std::move(temp).value();
        pending.push_back(std::move(p));
    }
    if (auto committed = CommitJournaled(pending, plan, folders); !committed)
        return Result<std::vector<bool>>::failure(committed.error());
    std::vector<bool> written(plan.size(), false);
    for (const Pending& p : pending)
        written[p.planIndex] = true;
    return written;
}

// A new folder is only kept by a crash once its parent is synced too.
void SyncParents(const std::vector<Made>& made) {
    for (const Made& folder : made) {
        if (folder.parent != AT_FDCWD) {
            (void)Sync(folder.parent);
            continue;
        }
        auto place = PlaceOf(folder.name);
        if (!place)
            continue;
        Fd fd(::open(place->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.valid())
            (void)Sync(fd.get());
    }
}

// One go at the set. Nothing when a folder changed under it before it was
// locked and it may try again.
std::optional<Result<std::vector<bool>>> TryWriting(std::vector<Planned>& plan, const WriteOptions& options,
                                                    bool lastTry) {
    // Declared before the answer: the folders stay open and locked until the
    // ones made for a failed set are removed, through them, so no other
    // writer starts in one meanwhile.
    OpenedFolders folders;
    std::vector<Made> made;
    const auto failed = [&](const std::string& message) {
        RemoveFolders(made);
        return Result<std::vector<bool>>::failure(message);
    };
    if (auto opened = OpenFolders(plan, Task::Write, folders, &made); !opened)
        return failed(opened.error());
    if (auto once = RefuseTwice(plan, Task::Write); !once)
        return failed(once.error());
    if (auto locked = Lock(folders.all, options.lockWait); !locked)
        return failed(locked.error());
    for (const Folder& folder : folders.all) {
        if (StillThere(folder))
            continue;
        if (!lastTry) {
            RemoveFolders(made);
            return std::nullopt;
        }
        return failed(
            Refusal(Task::Write, folder.path, "она изменилась во время записи", "записать в папку"));
    }
    // Before anything else: a set a killed run left half-way is finished first.
    for (const Folder& folder : folders.all)
        if (folder.holdsFiles)
            if (auto recovered = Recover(folder, folders.all); !recovered)
                return failed(recovered.error());
    auto written = WriteLocked(plan, folders.all, options.links);
    if (!written)
        return failed(written.error());
    SyncParents(made);
    return written;
}

} // namespace

std::string SystemErrorText(int errorNumber) {
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return "нет прав доступа";
    case ENOSPC:
        return "на диске нет места";
    case EDQUOT:
        return "превышена дисковая квота";
    case EROFS:
        return "файловая система только для чтения";
    case ENOENT:
        return "нет такого файла или папки";
    case ENOTDIR:
        return "часть пути — не папка";
    case EISDIR:
        return "это папка";
    case ELOOP:
        return "петля символических ссылок";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case EIO:
        return "ошибка ввода-вывода";
    case EEXIST:
        return "файл уже существует";
    case EBUSY:
        return "файл или папка заняты";
    case ETXTBSY:
        return "файл занят работающей программой";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    case EXDEV:
        return "файлы на разных файловых системах";
    case EFBIG:
    case EOVERFLOW:
        return "файл слишком большой";
    case ENOTEMPTY:
        return "папка не пуста";
    case EMLINK:
        return "слишком много ссылок";
    case ENXIO:
    case ENODEV:
        return "нет такого устройства";
    case ENOMEM:
        return "не хватает памяти";
    case EAGAIN:
        return "ресурс временно недоступен";
    case EINTR:
        return "прервано сигналом";
    case EINVAL:
        return "файловая система не поддерживает действие";
    case ESTALE:
        return "файл на сетевом диске устарел";
    case ETIMEDOUT:
        return "истекло время ожидания";
    case ENOTCONN:
    case EHOSTDOWN:
        return "сетевой диск недоступен";
    default:
        return "системная ошибка " + std::to_string(errorNumber);
    }
}

Result<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    if (path.find('\0') != std::string::npos)
        return Refused<std::string>(Task::Read, path, "в имени есть нулевой байт");
    // Looked at before opening: opening a device can itself do something.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return Refused<std::string>(Task::Read, path, SystemErrorText(errno));
    if (!S_ISREG(st.st_mode))
        return Refused<std::string>(Task::Read, path, NotRegularText(st.st_mode));
    const std::string tooLarge = "файл больше " + SizeText(maxBytes);
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return Refused<std::string>(Task::Read, path, tooLarge);
    // Non-blocking, in case the name became a FIFO since: opening one for
    // reading would wait for a writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return Refused<std::string>(Task::Read, path, SystemErrorText(errno));
    if (::fstat(fd.get(), &st) != 0)
        return Refused<std::string>(Task::Read, path, SystemErrorText(errno));
    if (!S_ISREG(st.st_mode))
        return Refused<std::string>(Task::Read, path, NotRegularText(st.st_mode));
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Refused<std::string>(Task::Read, path, SystemErrorText(errno));
    std::string bytes;
    bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes));
    if (const int error = ReadUpTo(fd.get(), maxBytes, bytes); error != 0)
        return Refused<std::string>(Task::Read, path, SystemErrorText(error));
    if (bytes.size() > maxBytes)
        return Refused<std::string>(Task::Read, path, tooLarge);
    return bytes;
}

std::optional<FileHead> ReadFileHead(const std::string& path, std::size_t maxBytes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileHead head;
    if (ReadUpTo(fd.get(), maxBytes, head.bytes) != 0)
        return std::nullopt;
    head.whole = head.bytes.size() <= maxBytes;
    head.bytes.resize(std::min(head.bytes.size(), maxBytes));
    return head;
}

Result<std::vector<bool>> WriteFiles(const std::vector<FileToWrite>& files, const WriteOptions& options) {
    for (int attempt = 1;; ++attempt) {
        auto plan = Plan(files, options.links, Task::Write);
        if (!plan)
            return Result<std::vector<bool>>::failure(plan.error());
        if (auto result = TryWriting(plan.value(), options, attempt == kAttempts))
            return std::move(*result);
    }
}

Result<std::vector<bool>> FilesThatDiffer(const std::vector<FileToWrite>& files, LinkPolicy links) {
    auto plan = Plan(files, links, Task::Check);
    if (!plan)
        return Result<std::vector<bool>>::failure(plan.error());
    OpenedFolders folders;
    if (auto opened = OpenFolders(plan.value(), Task::Check, folders, nullptr); !opened)
        return Result<std::vector<bool>>::failure(opened.error());
    if (auto once = RefuseTwice(plan.value(), Task::Check); !once)
        return Result<std::vector<bool>>::failure(once.error());
    std::vector<bool> differ;
    for (const Planned& planned : plan.value()) {
        const Folder& folder = folders.all[planned.folderIndex];
        if (!folder.fd.valid()) {
            differ.push_back(!planned.file->remove);
            continue;
        }
        const auto seen = Look(folder.fd.get(), planned.name, planned.given(), links, Task::Check);
        if (!seen)
            return Result<std::vector<bool>>::failure(seen.error());
        if (planned.file->remove)
            differ.push_back(seen->found != Found::Nothing);
        else if (seen->found == Found::Nothing)
            differ.push_back(true);
        else if (planned.file->onlyWhenAbsent)
            differ.push_back(false);
        else
            differ.push_back(seen->found == Found::Link ||
                             !Holds(folder.fd.get(), planned.name, seen->st, planned.file->bytes));
    }
    return differ;
}

Result<Done> WriteFile(const std::string& path, std::string_view bytes, const WriteOptions& options) {
    // One file is saved where the user pointed: a folder that is not there is
    // a mistyped name to report, not one to make.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return Result<Done>::failure(Sentence("записать", path, "папки «" + ShownPath(folder) + "» нет"));
    auto written = WriteFiles({FileToWrite{path, std::string(bytes)}}, options);
    if (!written)
        return Result<Done>::failure(written.error());
    return Done{};
}

SyncCall ReplaceSyncForTesting(SyncCall sync) {
    return g_sync.exchange(sync);
}

RenameHook AfterEachRenameForTesting(RenameHook hook) {
    return g_afterRename.exchange(hook);
}

} // namespace vornesk::files
