/*
 * Drives WriteFiles, FilesThatDiffer and ReadRegularFile against real folders, links, FIFOs,
 * sockets, locks and signals. Most tests build a temporary folder, note its names or inode
 * numbers, make the call, then check the error text as well as what is on the disk. Whatever needs
 * another user, a second writer, a held lock or a killed writer runs in a forked child, which
 * reports through a pipe or its exit status. The hooks for sync and rename use global counters,
 * which must be set before the write that is meant to hit them. Cases the system does not permit,
 * such as a mount or a change of user, are skipped.
 */
#include "base/SafeFiles.h"

#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <random>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using vornesk::files::FilesThatDiffer;
using vornesk::files::FileToWrite;
using vornesk::files::LinkPolicy;
using vornesk::files::ReadRegularFile;
using vornesk::files::SystemErrorText;
using vornesk::files::WriteFile;
using vornesk::files::WriteFiles;
using vornesk::testing::ReadText;
using vornesk::testing::TempDir;
using vornesk::testing::WriteText;

namespace {

namespace fs = std::filesystem;

// Serves as user id and as group id, in AsNobody and in the chown calls. In the tables of cases an
// owner of 0 means that the file's owner is left as it is.
constexpr uid_t kNobody = 65534;

// Looks at the name itself, not at what a link leads to, so the helpers below can tell a link from
// the file behind it.
struct stat LinkStat(const fs::path& path) {
    struct stat st {};
    // Any failure counts as absent. Mode 0 can stand for that because an entry that exists has its
    // type bits set.
    if (::lstat(path.c_str(), &st) != 0)
        st.st_mode = 0;
    return st;
}

bool IsLink(const fs::path& path) {
    return S_ISLNK(LinkStat(path).st_mode);
}
bool IsRegular(const fs::path& path) {
    return S_ISREG(LinkStat(path).st_mode);
}
// A link that leads to nothing still exists by this test, since the link itself is what is looked
// at.
bool Exists(const fs::path& path) {
    return LinkStat(path).st_mode != 0;
}

// Names in a folder that look like a half-done write: ours, or a "~PID" one.
std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    // With the error code a folder that cannot be opened gives an empty list instead of an
    // exception, so an empty result does not prove that the folder is there.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The name .vornesk-journal matches too, so an empty result also means that no journal was
        // left behind.
        if (name.find(".vornesk-") != std::string::npos || name.find('~') != std::string::npos)
            found.push_back(name);
    }
    return found;
}

// Lists folders as well as files, relative to the top: one file new/deep/new.c gives three names.
// Comparing two such sets therefore also shows a folder that was made and left empty.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    // The iterator does not descend into links to folders, so a linked folder counts as one name.
    // A top folder that is missing throws, which fails the test.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

// A FIFO opened the ordinary way waits for a writer forever; should any call
// do that, the test program dies of SIGALRM instead of hanging.
struct HangGuard {
    // The ten seconds are for the whole scope of the guard, not for each call. A process has one
    // alarm, so a guard inside another would cancel the outer one when it ends.
    HangGuard() { ::alarm(10); }
    ~HangGuard() { ::alarm(0); }
};

// The umask belongs to the whole process. Without the restore, a strict mask from one case would
// change the modes of files made by later cases and tests.
struct UmaskGuard {
    mode_t saved;
    explicit UmaskGuard(mode_t mask) : saved(::umask(mask)) {}
    ~UmaskGuard() { ::umask(saved); }
};

// Things that must never be read or written as a file.
enum class Thing {
    Fifo,
    Directory,
    Socket,
    Device,
    LinkToDevZero,
    LinkToUrandom,
    LinkToFifo,
    LinkToDirectory
};

// Puts `thing` under `path`; false where the system does not allow it here.
bool Plant(Thing thing, const fs::path& path) {
    // Makes the parent folders as well, so callers can name a path in a folder that does not exist
    // yet.
    fs::create_directories(path.parent_path());
    switch (thing) {
    case Thing::Fifo:
        return ::mkfifo(path.c_str(), 0666) == 0;
    case Thing::Directory:
        return fs::create_directory(path);
    case Thing::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = path.string();
        // The name must leave a byte for the terminating zero, so one as long as sun_path is
        // already refused. A very deep temporary folder can thus make this case impossible.
        if (fd < 0 || name.size() >= sizeof address.sun_path)
            return false;
        // copy adds no terminating zero; the braces that cleared `address` have supplied it.
        name.copy(address.sun_path, name.size());
        // It is bind that makes the name in the file system. The name stays a socket after the
        // descriptor is closed, which is all the tests need.
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    case Thing::Device:
        // Making a device node takes a privilege that ordinary users lack, so false is an expected
        // answer here and the caller goes on without the case.
        return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    case Thing::LinkToDevZero:
        return ::symlink("/dev/zero", path.c_str()) == 0;
    case Thing::LinkToUrandom:
        return ::symlink("/dev/urandom", path.c_str()) == 0;
    case Thing::LinkToFifo: {
        const fs::path fifo = path.string() + "-fifo";
        // Two names appear: the FIFO beside the path and the link to it. A listing meant for
        // comparison has to be taken after planting.
        return ::mkfifo(fifo.c_str(), 0666) == 0 && ::symlink(fifo.c_str(), path.c_str()) == 0;
    }
    case Thing::LinkToDirectory: {
        const fs::path folder = path.string() + "-folder";
        return fs::create_directory(folder) && ::symlink(folder.c_str(), path.c_str()) == 0;
    }
    }
    // Each case above returns, so this is reached just for a value outside the enumeration.
    return false;
}

// Runs `body` in a child process as the user nobody; its answer ("" when all
// is well, else what went wrong) comes back through a pipe, and whether it
// finished through its exit status.
std::string AsNobody(const std::function<std::string()>& body) {
    // The body runs in a copy of this process, so what it changes in captured variables is lost,
    // and a failed expectation in it would not reach the parent's test result. Whatever it finds
    // has to be in the string it returns.
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string answer;
        // The order matters: groups, then group id, then user id. Once setuid has given up root,
        // the other two calls would no longer be permitted.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            answer = "could not become nobody";
        else
            answer = body();
        // A partly written answer ends in status 2, which the parent reports. The child leaves
        // through _exit, so that it does not run the destructors and exit handlers that belong to
        // the parent's test.
        const bool sent =
            ::write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        ::_exit(sent ? 0 : 2);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    ssize_t got;
    // Reads until end of file, which comes because the parent has closed its own writing end.
    // Reading comes before waitpid, since a child with an answer larger than the pipe holds would
    // otherwise wait for a reader while the parent waited for it.
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Added even to an empty answer, so a child that crashed before saying anything is not taken
    // for success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        answer += " (the child did not finish)";
    return answer;
}

// A small tmpfs, for a disk that fills up.
struct SmallDisk {
    fs::path path;
    bool mounted = false;
    explicit SmallDisk(fs::path where) : path(std::move(where)) {
        fs::create_directories(path);
        // Mounting usually needs root. The result is kept instead of being treated as an error,
        // and the test that uses the disk skips itself when this is false.
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    // Detaching works even while something on the disk is still open. The test declares the disk
    // after its TempDir, so the disk goes first and the folder under it is free when TempDir is
    // destroyed.
    ~SmallDisk() {
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
};

// Turns a result into one string, a digit for each file in the order of the set: "10" means the
// first is written and the second left alone. A failure shows its message, so a single comparison
// prints the cause.
std::string Describe(const vornesk::Result<std::vector<bool>>& result) {
    if (!result)
        return "failed: " + result.error();
    std::string text;
    for (bool written : result.value())
        text += written ? '1' : '0';
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// Later tests search error messages for these same texts, so a change of wording has to be made
// there too. Two pairs of errors share one text, and 123456, which is no known error, shows the
// fallback that prints the number.
TEST(SafeFiles, ErrorTextsNameTheCause) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {EACCES, "нет прав доступа"},
        {EPERM, "нет прав доступа"},
        {ENOSPC, "на диске нет места"},
        {EDQUOT, "превышена дисковая квота"},
        {EROFS, "файловая система только для чтения"},
        {ENOENT, "нет такого файла или папки"},
        {ENOTDIR, "часть пути — не папка"},
        {EISDIR, "это папка"},
        {ELOOP, "петля символических ссылок"},
        {ENAMETOOLONG, "слишком длинное имя"},
        {EIO, "ошибка ввода-вывода"},
        {EMFILE, "открыто слишком много файлов"},
        {ENFILE, "открыто слишком много файлов"},
        {EXDEV, "файлы на разных файловых системах"},
        {123456, "системная ошибка 123456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemErrorText(c.error), c.text) << c.error;
}

TEST(SafeFiles, ReadsARegularFileUpToTheLimit) {
    TempDir dir;
    WriteText(dir.path / "board.vornesk", "{\"a\":1}");
    WriteText(dir.path / "empty", "");
    // A relative target is resolved from the link's own folder, not from the directory the test
    // runs in.
    fs::create_symlink("board.vornesk", dir.path / "link.vornesk");

    // The text is 7 bytes long, and a limit of 7 accepts it: the limit is the largest size
    // allowed. With 6, further down, the same file is refused.
    EXPECT_EQ(ReadRegularFile((dir.path / "board.vornesk").string(), 7).value(), "{\"a\":1}");
    EXPECT_EQ(ReadRegularFile((dir.path / "link.vornesk").string(), 100).value(), "{\"a\":1}");
    // An empty file fits a limit of 0, so 0 does not mean that everything is refused.
    EXPECT_EQ(ReadRegularFile((dir.path / "empty").string(), 0).value(), "");

    const auto tooLarge = ReadRegularFile((dir.path / "board.vornesk").string(), 6);
    ASSERT_FALSE(tooLarge);
    EXPECT_NE(tooLarge.error().find("board.vornesk"), std::string::npos) << tooLarge.error();
    EXPECT_NE(tooLarge.error().find("больше 6 байт"), std::string::npos) << tooLarge.error();

    // /proc files say they are empty: the limit still holds while reading.
    const auto status = ReadRegularFile("/proc/self/status", 10);
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().find("больше 10 байт"), std::string::npos) << status.error();
}

TEST(SafeFiles, ReadRefusesWhatIsNotARegularFileWithoutWaitingOrReading) {
    const struct {
        const char* name;
        Thing thing;
        const char* cause;
    } cases[] = {
        {"FIFO", Thing::Fifo, "не обычный файл (FIFO)"},
        {"link to a FIFO", Thing::LinkToFifo, "не обычный файл (FIFO)"},
        {"link to /dev/zero", Thing::LinkToDevZero, "не обычный файл (устройство)"},
        {"link to /dev/urandom", Thing::LinkToUrandom, "не обычный файл (устройство)"},
        {"directory", Thing::Directory, "не обычный файл (папка)"},
        {"socket", Thing::Socket, "не обычный файл (сокет)"},
    };
    TempDir dir;
    HangGuard guard;
    int planted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same file name, and the linked ones put a second entry beside it. A
        // numbered folder for each keeps them apart.
        const fs::path path = dir.path / std::to_string(planted++) / "board.vornesk";
        ASSERT_TRUE(Plant(c.thing, path));
        // The limit is 2 to the power 40 bytes, so a refusal here cannot come from the size. A
        // reader that began on /dev/zero would run until memory or the alarm ended it.
        const auto read = ReadRegularFile(path.string(), std::size_t(1) << 40);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().find(c.cause), std::string::npos) << read.error();
        EXPECT_NE(read.error().find("board.vornesk"), std::string::npos) << read.error();
    }
    // A missing file is an error with its own cause, not an empty text.
    const auto missing = ReadRegularFile((dir.path / "nothing.vornesk").string(), 100);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("нет такого файла или папки"), std::string::npos) << missing.error();
}

// FilesThatDiffer must predict exactly what WriteFiles then writes, and
// WriteFiles must leave alone what it does not write.
TEST(SafeFiles, WritesOnlyWhatDiffersAndWhatIsAbsent) {
    // `written` is the answer expected from both functions. same-size.c holds 7 bytes before and
    // after, so comparing sizes alone would miss the change. In link-main.c the link counts as
    // present, so a file wanted only when absent leaves it alone.
    const struct {
        const char* name;
        const char* before; // nullptr: absent
        bool link;          // the name is a link to a file elsewhere holding `before`
        const char* bytes;
        bool onlyWhenAbsent;
        bool written;
    } cases[] = {
        {"new.c", nullptr, false, "int a;\n", false, true},
        {"same.c", "int a;\n", false, "int a;\n", false, false},
        {"same-size.c", "int a;\n", false, "int b;\n", false, true},
        {"longer.c", "int a;\n", false, "int a;\nint b;\n", false, true},
        {"empty.c", nullptr, false, "", false, true},
        {"main.c", "user code\n", false, "template\n", true, false},
        {"absent-main.c", nullptr, false, "template\n", true, true},
        // A link is replaced even when it leads to the very bytes.
        {"link.c", "int a;\n", true, "int a;\n", false, true},
        {"link-main.c", "user code\n", true, "template\n", true, false},
        {"missing/deep/x.c", nullptr, false, "x\n", false, true},
    };
    TempDir dir;
    const fs::path out = dir.path / "out";
    const fs::path elsewhere = dir.path / "elsewhere";
    fs::create_directories(out);
    std::vector<FileToWrite> set;
    std::vector<bool> expected;
    std::vector<ino_t> inodes;
    for (const auto& c : cases) {
        if (c.before && c.link) {
            WriteText(elsewhere / c.name, c.before);
            fs::create_symlink(elsewhere / c.name, out / c.name);
        } else if (c.before) {
            WriteText(out / c.name, c.before);
        }
        // The inode of the name itself, the link and not its target. It is compared later just for
        // files that should be left alone; the rows that start absent are all written, so their
        // value is not used.
        inodes.push_back(LinkStat(out / c.name).st_ino);
        set.push_back({(out / c.name).string(), c.bytes, c.onlyWhenAbsent});
        expected.push_back(c.written);
    }

    // The prediction has to come before the write, as there is nothing left to predict afterwards.
    // The check on `missing` then shows that asking made no folder.
    const auto differ = FilesThatDiffer(set);
    ASSERT_TRUE(differ) << differ.error();
    EXPECT_EQ(differ.value(), expected);
    EXPECT_FALSE(Exists(out / "missing"));

    const auto written = WriteFiles(set);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written.value(), expected);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path path = out / c.name;
        if (c.written) {
            EXPECT_TRUE(IsRegular(path));
            EXPECT_EQ(ReadText(path), c.bytes);
        } else {
            // The same inode proves that the file was not replaced by a new one with the same
            // bytes, which comparing the contents could not show.
            EXPECT_EQ(LinkStat(path).st_ino, inodes[i]);
            EXPECT_EQ(ReadText(path), c.before);
        }
        if (c.link) {
            // For link.c the link was replaced by a regular file, and the file it used to lead to
            // must still have its old text.
            EXPECT_EQ(ReadText(elsewhere / c.name), c.before);
        }
    }
    EXPECT_TRUE(Temporaries(out).empty());

    // Once written, nothing differs any more.
    EXPECT_EQ(Describe(FilesThatDiffer(set)), "0000000000");
    // Ten digits for the ten rows. The links that were due to be replaced are regular files by
    // now, so they no longer differ.
    EXPECT_EQ(Describe(WriteFiles(set)), "0000000000");
}

TEST(SafeFiles, RefusesASetWithANameThatIsNotARegularFileBeforeWritingAny) {
    // Links appear here only with Follow, because Replace would put a regular file in the link's
    // place without regard to where it leads.
    const struct {
        const char* name;
        Thing thing;
        LinkPolicy links;
        const char* cause;
    } cases[] = {
        {"FIFO", Thing::Fifo, LinkPolicy::Replace, "не обычный файл (FIFO)"},
        {"FIFO, followed", Thing::Fifo, LinkPolicy::Follow, "не обычный файл (FIFO)"},
        {"directory", Thing::Directory, LinkPolicy::Replace, "не обычный файл (папка)"},
        {"socket", Thing::Socket, LinkPolicy::Replace, "не обычный файл (сокет)"},
        {"device", Thing::Device, LinkPolicy::Replace, "не обычный файл (устройство)"},
        {"link to /dev/zero, followed", Thing::LinkToDevZero, LinkPolicy::Follow,
         "не обычный файл (устройство)"},
        {"link to a FIFO, followed", Thing::LinkToFifo, LinkPolicy::Follow, "не обычный файл (FIFO)"},
        {"link to a directory, followed", Thing::LinkToDirectory, LinkPolicy::Follow,
         "не обычный файл (папка)"},
    };
    TempDir dir;
    HangGuard guard;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir.path / std::to_string(index++);
        // Planting also makes `out`. A kind of file that this system does not let the test create
        // is noted in the output and passed over, not counted as a failure.
        if (!Plant(c.thing, out / "bad.c")) {
            std::cout << "[ note ] cannot make a " << c.name << " here; not tried\n";
            continue;
        }
        WriteText(out / "old.c", "old\n");
        // Taken after planting, so it includes the extra FIFO or folder that a linked case needs.
        const std::set<std::string> before = Entries(out);
        // The bad name comes last: nothing before it may have been written or made.
        const std::vector<FileToWrite> set = {
            {(out / "old.c").string(), "new\n"},
            {(out / "new/deep/new.c").string(), "new\n"},
            {(out / "bad.c").string(), "new\n"},
        };
        // Both calls are finished before the first check runs, since the list is built before the
        // loop starts. The comparison of names below therefore covers the two together.
        for (const auto& result : {FilesThatDiffer(set, c.links), WriteFiles(set, c.links)}) {
            ASSERT_FALSE(result);
            EXPECT_NE(result.error().find(c.cause), std::string::npos) << result.error();
            EXPECT_NE(result.error().find("bad.c"), std::string::npos) << result.error();
        }
        // Would show new/deep had the folders been made before the last name was looked at.
        EXPECT_EQ(Entries(out), before);
        EXPECT_EQ(ReadText(out / "old.c"), "old\n");
    }
}

// Runs with the default policy, under which a link at the wanted name is replaced by a regular
// file. One link leads to a file that can be read afterwards, the other to a device that a write
// would simply vanish into.
TEST(SafeFiles, ReplacesALinkAndNeverWritesThroughOne) {
    TempDir dir;
    const fs::path out = dir.path / "out";
    const fs::path victim = dir.path / "victim";
    WriteText(victim, "precious\n");
    fs::create_directories(out);
    fs::create_symlink(victim, out / "clock.c");
    fs::create_symlink("/dev/zero", out / "zero.c");
    // Names a careless writer would pick for its temporary file.
    const std::vector<std::string> planted = {
        "clock.c.~" + std::to_string(::getpid()),
        "clock.c.tmp",
        ".clock.c.vornesk-AAAAAA",
        ".clock.c.vornesk-000000",
        ".clock.c.vornesk-zzzzzz",
        ".zero.c.vornesk-AAAAAA",
    };
    // Each of these links leads to the victim, so opening one as a temporary file would destroy
    // its text. Those with six letters or digits at the end look just like leftover temporaries,
    // and yet the links must still be there at the end.
    for (const std::string& name : planted)
        fs::create_symlink(victim, out / name);

    const auto written =
        WriteFiles({{(out / "clock.c").string(), "RCC->CR = 1;\n"}, {(out / "zero.c").string(), "z\n"}});
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written.value(), (std::vector<bool>{true, true}));
    EXPECT_TRUE(IsRegular(out / "clock.c"));
    EXPECT_EQ(ReadText(out / "clock.c"), "RCC->CR = 1;\n");
    EXPECT_TRUE(IsRegular(out / "zero.c"));
    EXPECT_EQ(ReadText(out / "zero.c"), "z\n");
    EXPECT_EQ(ReadText(victim), "precious\n");
    for (const std::string& name : planted)
        EXPECT_TRUE(IsLink(out / name)) << name;
}

// Two links in a row lead from project through store to real. The test checks that the links stay
// as they were while the file at their end gets the new bytes.
TEST(SafeFiles, FollowReplacesTheFileAtTheEndOfTheLinks) {
    TempDir dir;
    const fs::path real = dir.path / "real";
    const fs::path project = dir.path / "project";
    WriteText(real / "board.vornesk", "old\n");
    // A mode of 0600 differs from what a new file gets under the usual umask, so the later check
    // shows that the mode was carried over.
    fs::permissions(real / "board.vornesk", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(dir.path / "store");
    fs::create_directories(project);
    fs::create_symlink("../real/board.vornesk", dir.path / "store" / "hop");
    fs::create_symlink("../store/hop", project / "board.vornesk");
    // The target does not exist yet. Following such a link has to create the file where the link
    // points.
    fs::create_symlink("../real/later.vornesk", project / "later.vornesk");

    const std::vector<FileToWrite> set = {{(project / "board.vornesk").string(), "new\n"},
                                          {(project / "later.vornesk").string(), "later\n"}};
    EXPECT_EQ(Describe(WriteFiles(set, LinkPolicy::Follow)), "11");
    EXPECT_EQ(fs::read_symlink(project / "board.vornesk"), "../store/hop");
    EXPECT_EQ(fs::read_symlink(dir.path / "store" / "hop"), "../real/board.vornesk");
    EXPECT_EQ(fs::read_symlink(project / "later.vornesk"), "../real/later.vornesk");
    EXPECT_EQ(ReadText(real / "board.vornesk"), "new\n");
    EXPECT_EQ(ReadText(real / "later.vornesk"), "later\n");
    EXPECT_EQ(LinkStat(real / "board.vornesk").st_mode & 07777, 0600u);
    // Checked on both sides, beside the real file and beside the link, since a leftover could be
    // in either folder.
    EXPECT_TRUE(Temporaries(real).empty());
    EXPECT_TRUE(Temporaries(project).empty());

    EXPECT_EQ(Describe(FilesThatDiffer(set, LinkPolicy::Follow)), "00");
    EXPECT_EQ(Describe(WriteFiles(set, LinkPolicy::Follow)), "00");
    // The same set gives the opposite answer under Replace: both names are still links, and a link
    // differs whatever bytes it leads to.
    EXPECT_EQ(Describe(FilesThatDiffer(set, LinkPolicy::Replace)), "11");
}

TEST(SafeFiles, BadNamesAreReportedNotThrown) {
    TempDir dir;
    const fs::path p = dir.path;
    WriteText(p / "file.txt", "x");
    fs::create_symlink("loop-b", p / "loop-a");
    fs::create_symlink("loop-a", p / "loop-b");
    fs::create_symlink("self", p / "self");
    // The target treats a regular file as a folder, so the error arises while the link is being
    // resolved, not at the name that was given.
    fs::create_symlink("file.txt/inner", p / "through-file");
    // 300 bytes is more than the 255 that Linux file systems commonly allow for one name.
    const std::string longName(300, 'n');
    const struct {
        const char* name;
        std::string path;
        LinkPolicy links;
        const char* cause;
    } cases[] = {
        {"two links in a loop", (p / "loop-a").string(), LinkPolicy::Follow, "петля символических ссылок"},
        {"a link to itself", (p / "self").string(), LinkPolicy::Follow, "петля символических ссылок"},
        {"a link through a file", (p / "through-file").string(), LinkPolicy::Follow, "часть пути — не папка"},
        {"a name too long", (p / longName).string(), LinkPolicy::Follow, "слишком длинное имя"},
        {"a name too long, replaced", (p / longName).string(), LinkPolicy::Replace, "слишком длинное имя"},
        {"a folder that is a file", (p / "file.txt/x.c").string(), LinkPolicy::Replace,
         "часть пути — не папка"},
        {"no file name", p.string() + "/out/", LinkPolicy::Replace, "нет имени файла"},
        {"a zero byte", p.string() + "/a.c" + std::string(1, '\0') + "b", LinkPolicy::Replace,
         "нулевой байт"},
    };
    const std::set<std::string> before = Entries(p);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both functions must refuse a bad name in the same way. A prediction that accepted it
        // would promise a write that then fails.
        for (const auto& result :
             {FilesThatDiffer({{c.path, "x"}}, c.links), WriteFiles({{c.path, "x"}}, c.links)}) {
            ASSERT_FALSE(result);
            EXPECT_NE(result.error().find(c.cause), std::string::npos) << result.error();
        }
    }
    EXPECT_EQ(Entries(p), before);

    // The same file twice, spelled two ways, is refused as a whole.
    const auto twice = WriteFiles({{(p / "a.c").string(), "1"}, {(p / "sub/../a.c").string(), "2"}});
    // The folder sub does not exist, so the two spellings have to be recognised as one file
    // without it, and the check below shows that it was not made on the way.
    ASSERT_FALSE(twice);
    EXPECT_NE(twice.error().find("дважды"), std::string::npos) << twice.error();
    EXPECT_FALSE(Exists(p / "a.c"));
    EXPECT_FALSE(Exists(p / "sub"));

    // The longest name there is still gets a temporary file beside it.
    const fs::path longest = p / std::string(255, 'm');
    // 255 bytes is the full length of a name, so there is no room to add anything to it: the
    // temporary name has to be a shortened one.
    ASSERT_TRUE(WriteFile(longest.string(), "long\n")) << "255 bytes";
    EXPECT_EQ(ReadText(longest), "long\n");
    EXPECT_TRUE(Temporaries(p).empty());
}

TEST(SafeFiles, ReplacedFileKeepsItsModeAndOwner) {
    // Two rules meet here. A file that exists keeps its permission bits whatever the umask, so
    // 0755 under 077 stays 0755. A new file gets 0666 less the umask: 0644 under 022 and 0600
    // under 077. Special bits are dropped, so 04755 becomes 0755.
    const struct {
        const char* name;
        int modeBefore; // -1: a new file
        mode_t umask;
        uid_t owner; // the file's owner beforehand, when not the writer
        mode_t modeAfter;
    } cases[] = {
        {"read-only", 0444, 022, 0, 0444},
        {"private", 0600, 022, 0, 0600},
        {"executable, strict umask", 0755, 077, 0, 0755},
        {"another user's", 0640, 022, kNobody, 0640},
        // Rights that would pass to new content, and a bit that means nothing on a file.
        {"set-user-ID", 04755, 022, 0, 0755},
        {"set-group-ID", 02750, 022, 0, 0750},
        {"sticky", 01644, 022, 0, 0644},
        {"new", -1, 022, 0, 0644},
        {"new, strict umask", -1, 077, 0, 0600},
    };
    TempDir dir;
    const bool root = ::geteuid() == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving a file to another user takes root, so this row is left out for an ordinary user
        // and the rest still run.
        if (c.owner != 0 && !root)
            continue;
        const fs::path path = dir.path / (std::string(c.name) + ".c");
        if (c.modeBefore >= 0) {
            WriteText(path, "old\n");
            // chmod sets the exact mode, whatever the umask was when the file was made. It comes
            // after the text is written, because a file of mode 0444 could not be opened for
            // writing by an ordinary user.
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.modeBefore)), 0);
            if (c.owner != 0) {
                // chown can clear the set-user-ID and set-group-ID bits. The one row with an owner
                // has neither, so it does not matter that this comes after chmod.
                ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
            }
        }
        // Set after the old file is prepared, so it acts on the write under test. The guard ends
        // with each round of the loop, before the next row prepares its file.
        UmaskGuard mask(c.umask);
        ASSERT_TRUE(WriteFile(path.string(), "new\n"));
        const struct stat st = LinkStat(path);
        EXPECT_EQ(st.st_mode & 07777, c.modeAfter);
        EXPECT_EQ(ReadText(path), "new\n");
        if (c.owner != 0) {
            EXPECT_EQ(st.st_uid, c.owner);
            EXPECT_EQ(st.st_gid, c.owner);
        }
    }
}

TEST(SafeFiles, AFullDiskChangesNothing) {
    TempDir dir;
    SmallDisk disk(dir.path / "disk");
    // errno still holds the reason from the mount, so it can be shown in the message.
    if (!disk.mounted)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    WriteText(disk.path / "old.c", "old\n");

    // The second file needs 204800 bytes on a disk of 65536. old.c comes first, so it would hold
    // new text by now if the files were replaced one after another as they are written.
    const auto written =
        WriteFiles({{(disk.path / "old.c").string(), "new\n"},
                    {(disk.path / "gen/deep/big.c").string(), std::string(200 * 1024, 'x')}});
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("на диске нет места"), std::string::npos) << written.error();
    EXPECT_NE(written.error().find("big.c"), std::string::npos) << written.error();
    // Both folders made for big.c, gen and gen/deep, must be gone, as well as any temporary file.
    EXPECT_EQ(Entries(disk.path), (std::set<std::string>{"old.c"}));
    EXPECT_EQ(ReadText(disk.path / "old.c"), "old\n");

    // The room the failed set took is free again.
    EXPECT_EQ(Describe(WriteFiles({{(disk.path / "old.c").string(), std::string(40 * 1024, 'y')}})), "1");
}

TEST(SafeFiles, AnUnprivilegedUserIsToldWhatIsNotAllowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a part as another user";
    TempDir dir;
    const fs::path mine = dir.path / "mine";
    // Stays with root and has mode 0755: nobody may enter it and look, but may not create a name
    // in it.
    const fs::path locked = dir.path / "locked";
    fs::create_directories(mine);
    fs::create_directories(locked);
    ASSERT_EQ(::chown(mine.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);

    const std::string answer = AsNobody([&]() -> std::string {
        std::string problems;
        // The first path needs a new folder inside the locked one, the second a new file directly
        // in it, so both ways of being refused are met.
        for (const std::string& path : {(locked / "new/b.c").string(), (locked / "b.c").string()}) {
            // The first file of the set could be written without trouble. It is there to show that
            // the part that worked, with its new folder, is undone when the other part fails.
            const auto written = WriteFiles({{(mine / "new/a.c").string(), "a"}, {path, "b"}});
            if (written)
                problems += path + " was written; ";
            else if (written.error().find("нет прав доступа") == std::string::npos)
                problems += "the message is: " + written.error() + "; ";
            if (Exists(mine / "new"))
                problems += "the folder made for the set stayed; ";
        }
        // Returned as text because this runs in the child, where an expectation would not count
        // for the parent.
        return problems;
    });
    EXPECT_EQ(answer, "");
    EXPECT_EQ(Entries(locked), std::set<std::string>{});
}

namespace {

// A sticky folder holding `nobodys` (nobody's) and b.c (root's): nobody may
// replace or remove the first but not replace the second.
fs::path StickyFolder(const TempDir& dir, const std::string& nobodys, const std::string& text) {
    const fs::path shared = dir.path / "shared";
    fs::create_directories(shared);
    // chmod is needed because the mode of a newly made folder is cut down by the umask. The checks
    // are EXPECT and not ASSERT, as ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteText(shared / nobodys, text);
    WriteText(shared / "b.c", "old b\n");
    EXPECT_EQ(::chown((shared / nobodys).c_str(), kNobody, kNobody), 0);
    return shared;
}

// The set written as nobody, which must fail at root's b.c for want of
// permission: empty when it does, else what happened.
std::string RefusedAtRootsFileAsNobody(const std::vector<FileToWrite>& set) {
    // b.c should come last in the set, so that the changes before it have already been made when
    // the refusal comes.
    return AsNobody([&]() -> std::string {
        const auto written = WriteFiles(set);
        if (written)
            return "the set was written";
        // Both parts are asked for: the right cause at another file would mean that the set failed
        // earlier, and the undoing would not have been tried.
        if (!Contains(written.error(), "b.c") || !Contains(written.error(), "нет прав доступа"))
            return "the message is: " + written.error();
        return "";
    });
}

} // namespace

// In a sticky folder a user may replace their own file but not root's: the
// second rename fails after the first was done, and the first comes back.
TEST(SafeFiles, AFailedRenameBringsBackWhatWasAlreadyReplaced) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a part as another user";
    TempDir dir;
    const fs::path shared = StickyFolder(dir, "a.c", "old a\n");
    // The inode tells the original file put back from a new file with the same text.
    const ino_t inodeA = LinkStat(shared / "a.c").st_ino;

    EXPECT_EQ(RefusedAtRootsFileAsNobody(
                  {{(shared / "a.c").string(), "new a\n"}, {(shared / "b.c").string(), "new b\n"}}),
              "");
    EXPECT_EQ(ReadText(shared / "a.c"), "old a\n");
    EXPECT_EQ(LinkStat(shared / "a.c").st_ino, inodeA);
    EXPECT_EQ(ReadText(shared / "b.c"), "old b\n");
    // No temporary file, kept copy or journal may remain after the undoing.
    EXPECT_EQ(Entries(shared), (std::set<std::string>{"a.c", "b.c"}));
}

TEST(SafeFiles, StaleTemporariesOfTheSameNamesAreRemoved) {
    TempDir dir;
    const fs::path out = dir.path;
    // This is the one name that goes: it belongs to clock.c, ends in exactly six letters or digits
    // and is a regular file. The names below each miss one of these conditions and stay.
    WriteText(out / ".clock.c.vornesk-Ab12Cd", "half");
    WriteText(out / ".clock.c.vornesk-Ab12C", "not ours: five characters");
    WriteText(out / ".clock.c.vornesk-Ab12C-", "not ours: a dash");
    WriteText(out / ".gpio.c.vornesk-Ab12Cd", "another file's");
    WriteText(out / "victim", "precious\n");
    // Has the right shape but is a link, so it stays, and so does the file it leads to.
    fs::create_symlink(out / "victim", out / ".clock.c.vornesk-Zz99Zz");

    // Even a set that changes nothing clears them.
    WriteText(out / "clock.c", "RCC->CR = 1;\n");
    // The answer "0" says that clock.c already had these bytes, so the removal does not depend on
    // anything being written.
    EXPECT_EQ(Describe(WriteFiles({{(out / "clock.c").string(), "RCC->CR = 1;\n"}})), "0");
    EXPECT_EQ(Entries(out),
              (std::set<std::string>{"clock.c", ".clock.c.vornesk-Ab12C", ".clock.c.vornesk-Ab12C-",
                                     ".gpio.c.vornesk-Ab12Cd", "victim", ".clock.c.vornesk-Zz99Zz"}));
    EXPECT_EQ(ReadText(out / "victim"), "precious\n");
}

namespace {

// TwoFolderSet, the strings of seven digits and the choice of a rename to stop at all depend on
// this number.
constexpr int kSetSize = 7;

// Makes a text that tells where it came from: the first line names file, round and writer, the
// padding repeats a letter for the writer, and the last line shows that the end was reached. It is
// 4 bytes longer than `size`, which the readers below subtract.
std::string Version(int file, int round, int writer, std::size_t size) {
    std::string text = "file " + std::to_string(file) + " round " + std::to_string(round) + " writer " +
                       std::to_string(writer) + "\n";
    // For size 100 and writer 1 the 24 bytes of a first line with one-digit numbers are followed
    // by 76 times "b". A size smaller than the first line cuts it off, as with the size of 10 used
    // further down.
    text.resize(size, static_cast<char>('a' + writer));
    return text + "end\n";
}

std::vector<FileToWrite> Set(const fs::path& out, int round, int writer, std::size_t size) {
    std::vector<FileToWrite> set;
    for (int file = 0; file < kSetSize; ++file)
        set.push_back(
            {(out / ("f" + std::to_string(file) + ".c")).string(), Version(file, round, writer, size)});
    return set;
}

} // namespace

// Two processes write different sets to the same names at the same moment, 50 times. Either may be
// the last, but all seven files must then be from that one.
TEST(SafeFiles, ConcurrentWritersEachLeaveAWholeSet) {
    TempDir dir;
    const fs::path out = dir.path / "gen";
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Works as a starting signal: both children wait in read until the parent writes, so
        // neither gets ahead because it was forked first.
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t children[2];
        for (int writer = 0; writer < 2; ++writer) {
            children[writer] = ::fork();
            if (children[writer] == 0) {
                ::close(start[1]);
                char go;
                // The child's exit status joins three conditions: it got its byte, the write
                // succeeded, and all seven files were reported as written. The last holds for
                // both, since each finds either no files, an older round or the other's set.
                const bool started = ::read(start[0], &go, 1) == 1;
                // Different sizes, so a mix of the two sets shows in every file.
                const auto written = WriteFiles(Set(out, round, writer, 100 + 4000 * writer));
                ::_exit(started && written && written.value() == std::vector<bool>(kSetSize, true) ? 0 : 1);
            }
        }
        ::close(start[0]);
        // Two bytes, one for each child, as each reads exactly one.
        ASSERT_EQ(::write(start[1], "gg", 2), 2);
        ::close(start[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string first = ReadText(out / "f0.c");
        // The first file decides which set should be there, and the whole of each file is then
        // compared with that set.
        const int winner = first.find("writer 1") != std::string::npos ? 1 : 0;
        for (int file = 0; file < kSetSize; ++file)
            EXPECT_EQ(ReadText(out / ("f" + std::to_string(file) + ".c")),
                      Version(file, round, winner, 100 + 4000 * winner));
        // Seven names and no more: neither writer may leave a temporary file or a journal.
        EXPECT_EQ(Entries(out).size(), std::size_t(kSetSize));
        // Stops after the first bad round, which would otherwise be followed by many repeats of
        // the same failure.
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST(SafeFiles, AKilledWriterLeavesOnlyWholeFiles) {
    TempDir dir;
    const fs::path out = dir.path / "gen";
    // The files exist from the start, and a kill may fall anywhere in the
    // writing of a set: the pauses span about one and a half sets.
    ASSERT_TRUE(WriteFiles(Set(out, 0, 0, 19000)));
    // Measures one full set on this machine, so that the random pauses fit its speed. The set
    // written is of another writer, so all the files really are replaced.
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(WriteFiles(Set(out, 0, 1, 19000)));
    const long setMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before)
            .count();
    // A fixed seed gives the same row of pauses in each run, though not the same instants, which
    // depend on the system. A set that takes 8000 microseconds gives pauses of up to 12000; the
    // upper bound is kept between 1000 and 50000.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<long> pause(0, std::clamp(setMicros * 3 / 2, 1000L, 50000L));
    for (int round = 0; round < 200; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            // Writes until it is killed. The writer changes with each version, so each set differs
            // from the one before and there is always something to write. The sizes go through
            // 1000, 10000 and 19000.
            for (int version = 0;; ++version)
                if (!WriteFiles(Set(out, round, version % 7, 1000 + 9000 * (version % 3))))
                    ::_exit(1);
        }
        ::usleep(static_cast<useconds_t>(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exit of its own would mean that a write had failed in the child, perhaps because of
        // what an earlier kill had left.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself in round " << round;
        for (int file = 0; file < kSetSize; ++file) {
            const fs::path path = out / ("f" + std::to_string(file) + ".c");
            // Asks just that the files found are whole. That the set belongs together is checked
            // by AKilledWriterLeavesTheWholeOldSetOrTheWholeNewOne.
            if (!Exists(path))
                continue;
            const std::string text = ReadText(path);
            int shownRound = -1, writer = -1;
            // Takes off the 4 bytes of the last line. The minimum keeps a shorter text from
            // wrapping round to a huge size; it gives 0, which the next check reports.
            const std::size_t size = text.size() - std::min<std::size_t>(text.size(), 4);
            ASSERT_TRUE(size == 1000 || size == 10000 || size == 19000)
                << "round " << round << ": " << path << " holds " << text.size() << " bytes";
            std::sscanf(text.c_str(), "file %*d round %d writer %d", &shownRound, &writer);
            // The file says itself which version it is. That version is built again and compared
            // byte for byte, so a file begun by one version and ended by another is found.
            ASSERT_EQ(text, Version(file, shownRound, writer, size)) << "round " << round << ", " << path;
        }
    }
    // A last write after the many kills must succeed and leave no remains of them: the check below
    // counts the seven files and nothing else.
    EXPECT_EQ(Describe(WriteFiles(Set(out, 999, 0, 10))), "1111111");
    EXPECT_EQ(Entries(out).size(), std::size_t(kSetSize));
}

namespace {

using vornesk::files::AfterEachRenameForTesting;
using vornesk::files::ReplaceSyncForTesting;
using vornesk::files::SyncCall;
using vornesk::files::WriteOptions;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The folders a firmware tree must not have as links.
const char* const kTreeFolders[] = {"generated", "generated/cmsis", "src", "cmake"};

// A firmware tree's set in small: generated files that change every round,
// and the user's files, written once.
std::vector<FileToWrite> TreeSet(const fs::path& dir, int round) {
    // Each text holds the name and the round, so the generated files differ in each round. `root`
    // names the folder below which no folder may be a link; the others in this file that leave it
    // out are not held to that rule.
    std::vector<FileToWrite> set;
    const auto add = [&](const std::string& name, bool user = false) {
        set.push_back({.path = (dir / name).string(),
                       .bytes = name + " round " + std::to_string(round) + "\n",
                       .onlyWhenAbsent = user,
                       .root = dir.string()});
    };
    add("generated/a.c");
    add("generated/b.c");
    add("generated/cmsis/h.h");
    add("CMakeLists.txt", true);
    add("src/main.c", true);
    add("cmake/tools.cmake", true);
    return set;
}

// "" when the tree holds exactly the generated files of `round`, the user's
// files of round 0 and nothing else; else what is wrong.
std::string TreeHolds(const fs::path& dir, int round) {
    // The full list, folders included, so a leftover or a lost name is found before any text is
    // compared.
    const std::set<std::string> names = {
        "CMakeLists.txt",      "cmake",         "cmake/tools.cmake",
        "generated",           "generated/a.c", "generated/b.c",
        "generated/cmsis",     "src",           "src/main.c",
        "generated/cmsis/h.h",
    };
    if (Entries(dir) != names)
        return "the tree holds other names";
    const auto now = TreeSet(dir, round);
    const auto first = TreeSet(dir, 0);
    for (std::size_t i = 0; i < now.size(); ++i) {
        // The user's files exist from round 0 on and are wanted only when absent, so they must
        // still have the text of that round.
        const std::string& expected = now[i].onlyWhenAbsent ? first[i].bytes : now[i].bytes;
        if (ReadText(now[i].path) != expected)
            return now[i].path + " holds " + ReadText(now[i].path);
    }
    return "";
}

} // namespace

TEST(SafeFiles, AFolderOfTheTreeThatIsALinkRefusesTheSet) {
    TempDir dir;
    const fs::path tree = dir.path / "tree";
    const fs::path outside = dir.path / "outside";
    for (const char* folder : kTreeFolders) {
        // A link to nothing is tried as well, because making the missing folder through it would
        // also create something outside the tree.
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(folder) + (dangling ? ", a link to nothing" : ", a link outside"));
            fs::remove_all(tree);
            fs::remove_all(outside);
            fs::create_directories(outside);
            // Each case starts from a complete tree of round 0; after that one of its folders is
            // taken away and a link is put in its place.
            ASSERT_TRUE(WriteFiles(TreeSet(tree, 0)));
            fs::remove_all(tree / folder);
            fs::create_directory_symlink(dangling ? outside / "nothing" : outside, tree / folder);
            const std::set<std::string> before = Entries(tree);
            for (const auto& result : {FilesThatDiffer(TreeSet(tree, 1)), WriteFiles(TreeSet(tree, 1))}) {
                ASSERT_FALSE(result);
                // The closing quotation mark after the folder's name matters: with it the message
                // must name the link itself, so generated/cmsis is not accepted where generated is
                // the link.
                EXPECT_TRUE(Contains(result.error(), std::string(folder) + "»: это символическая ссылка"))
                    << result.error();
            }
            EXPECT_EQ(Entries(tree), before);
            EXPECT_TRUE(fs::is_empty(outside));
        }
    }

    // The root itself is the folder the user named: a link there is theirs to make.
    fs::remove_all(tree);
    fs::create_directories(tree);
    fs::create_directory_symlink(tree, dir.path / "named");
    EXPECT_EQ(Describe(WriteFiles(TreeSet(dir.path / "named", 0))), "111111");
    EXPECT_EQ(TreeHolds(tree, 0), "");

    // A name that climbs out of the root is no part of the tree.
    const auto climbing =
        WriteFiles({{.path = (tree / "generated/../../x.c").string(), .bytes = "x", .root = tree.string()}});
    // The name resolves to x.c beside the tree, one level above the root, and the last check looks
    // there.
    ASSERT_FALSE(climbing);
    EXPECT_TRUE(Contains(climbing.error(), "лежит вне папки")) << climbing.error();
    EXPECT_FALSE(Exists(dir.path / "x.c"));
}

// The owner of the tree swaps a folder of it for a link to an outside folder
// and back, as fast as the system lets them, while the set is written: what
// was checked before is worth nothing, and no write may follow the link.
TEST(SafeFiles, AFolderSwappedForALinkMeanwhileNeverTakesAWriteOutside) {
    TempDir dir;
    const fs::path tree = dir.path / "tree";
    const fs::path outside = dir.path / "outside";
    const fs::path link = dir.path / "link";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, link);
    ASSERT_TRUE(WriteFiles(TreeSet(tree, 0)));
    // One limit for all four folders together, so a slow machine does fewer rounds instead of
    // running on without end.
    const auto deadline = Clock::now() + 60s;
    // `round` goes up with each attempt, `last` with each set that was written. After a refusal
    // the tree must still hold the set of `last`.
    int round = 0, last = 0;
    for (const char* folder : kTreeFolders) {
        const fs::path swapped = tree / folder;
        int written = 0, refused = 0;
        for (int i = 0; i < 100 && Clock::now() < deadline; ++i) {
            ++round;
            std::atomic<bool> stop{false};
            std::atomic<long> swaps{0};
            // RENAME_EXCHANGE swaps the two names in one step, so there is no moment at which the
            // folder is missing. At any time the name in the tree is either the real folder or the
            // link.
            std::thread swapper([&] {
                while (!stop)
                    if (::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0)
                        ++swaps;
            });
            // Waits for the first swap, so that the write does not finish before the other thread
            // has begun.
            while (swaps == 0)
                std::this_thread::yield();
            const auto result = WriteFiles(TreeSet(tree, round));
            // The thread is stopped and joined before `swaps` is used to decide, as the number may
            // still change until then.
            stop = true;
            swapper.join();
            // After an odd number of swaps the link is in the tree and the real folder outside it.
            // One more swap puts both back, so that the checks and the next round find the usual
            // places.
            if (swaps % 2 == 1) {
                ASSERT_EQ(::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);
            }
            SCOPED_TRACE(std::string(folder) + ", round " + std::to_string(round));
            ASSERT_TRUE(IsLink(link));
            // The message is evaluated just when the check fails, which is when there is an entry
            // to show.
            ASSERT_TRUE(fs::is_empty(outside)) << *fs::directory_iterator(outside);
            if (result) {
                last = round;
                ++written;
            } else {
                ++refused;
                ASSERT_TRUE(Contains(result.error(), "это символическая ссылка") ||
                            Contains(result.error(), "изменилась во время записи"))
                    << result.error();
                // The message promises that nothing was changed, and TreeHolds then checks the
                // promise against the last set that was written.
                ASSERT_TRUE(Contains(result.error(), "Ни один файл не изменён")) << result.error();
            }
            ASSERT_EQ(TreeHolds(tree, last), "");
        }
        std::cout << "[ note ] " << folder << ": " << written << " sets written, " << refused << " refused\n";
        // At least one refusal shows that the link was met during the writing. Without one, the
        // rounds would have passed without testing anything.
        EXPECT_GT(refused, 0) << folder << ": the race was never met";
    }
}

namespace {

// A process that holds a shared lock on a folder for `holdFor`, as a user
// who may only read the folder can.
struct LockedByAnother {
    pid_t pid = -1;
    bool locked = false;
    // Returns once the child has answered, so the lock is already held when `locked` is true and
    // the test need not guess how long to wait.
    LockedByAnother(const fs::path& folder, std::chrono::milliseconds holdFor) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            // Opened for reading, which is enough for a shared lock, and a shared lock keeps out a
            // writer that wants the folder to itself. It is let go when the child ends, as no
            // other process has this descriptor.
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            const bool held = fd >= 0 && ::flock(fd, LOCK_SH) == 0;
            (void)!::write(ready[1], held ? "1" : "0", 1);
            std::this_thread::sleep_for(holdFor);
            ::_exit(0);
        }
        ::close(ready[1]);
        char answer = 0;
        // A child that died without an answer gives end of file instead of a byte, and so counts
        // as not locked.
        locked = ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
    }
    // Ends the holder before its time is up, so a test that asked for 60 seconds does not last
    // that long. waitpid then removes the ended process.
    ~LockedByAnother() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// What the code under test says on stderr meanwhile.
struct StderrCapture {
    // The members are set up before the constructor's body, so the file exists and the old stderr
    // is kept before dup2 replaces it.
    FILE* file = std::tmpfile();
    int saved = ::dup(STDERR_FILENO);
    StderrCapture() { ::dup2(::fileno(file), STDERR_FILENO); }
    // Puts the old stderr back first, so this ends the capture; what is said later goes to the
    // usual place.
    std::string text() {
        ::dup2(saved, STDERR_FILENO);
        std::string said;
        // The file and the redirected stderr share one position, which is at the end after the
        // writing, so reading must start over from the beginning.
        std::rewind(file);
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            said.append(buffer, got);
        return said;
    }
    // Restores stderr again for a test that ends before text() is called. After text() this
    // repeats what was already done.
    ~StderrCapture() {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        std::fclose(file);
    }
};

// Cuts off parts of a millisecond, so a time of 299.9 counts as 299.
long Millis(Clock::duration duration) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

} // namespace

TEST(SafeFiles, AFolderLockedByAnotherIsWaitedForABoundedTimeThenRefused) {
    TempDir dir;
    const fs::path out = dir.path / "out";
    WriteText(out / "old.c", "old\n");
    const std::vector<FileToWrite> set = {{(out / "old.c").string(), "new\n"},
                                          {(out / "new/deep/n.c").string(), "n\n"}};
    const std::set<std::string> before = Entries(out);
    // 60 seconds is far longer than the three waits together, 1.5 seconds, so the lock cannot run
    // out by itself during the cases.
    LockedByAnother holder(out, 60s);
    ASSERT_TRUE(holder.locked);
    // Who holds it is known where the kernel's table of locks can be read.
    const std::string who = fs::exists("/proc/locks") ? "(процесс " + std::to_string(holder.pid) : "";
    // A wait of 0 is refused at once, and its message speaks of no time. The wait of 300 ms passes
    // in silence, while the one of 1200 ms is announced on stderr.
    const struct {
        std::chrono::milliseconds wait;
        const char* said; // on stderr while it waits
        const char* after;
    } cases[] = {
        {0ms, "", "записью"},
        {300ms, "", "за 300 мс она не освободилась"},
        {1200ms, "ждём до 1200 мс", "за 1200 мс она не освободилась"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wait.count()) + " ms");
        // Captures around the one call alone: text() ends the capture before the checks, so their
        // own output is not caught.
        StderrCapture stderrText;
        const auto start = Clock::now();
        const auto result = WriteFiles(set, WriteOptions{.lockWait = c.wait});
        const long took = Millis(Clock::now() - start);
        const std::string said = stderrText.text();
        ASSERT_FALSE(result);
        EXPECT_GE(took, c.wait.count());
        EXPECT_LT(took, c.wait.count() + 2000) << "a loaded machine is slow, but not this slow";
        EXPECT_TRUE(Contains(result.error(), "out»: папка занята другой записью " + who)) << result.error();
        EXPECT_TRUE(Contains(result.error(), c.after)) << result.error();
        EXPECT_TRUE(Contains(result.error(), "Ни один файл не изменён.")) << result.error();
        // An empty `said` means that nothing at all may appear on stderr.
        if (*c.said) {
            // Said once, and whom it waits for.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_TRUE(Contains(said, "vornesk: папка «")) << said;
            EXPECT_TRUE(Contains(said, "out» занята другой записью " + who)) << said;
            EXPECT_TRUE(Contains(said, c.said)) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        // The new folders of the set must not be there either, so the wait comes before anything
        // is made or is undone after it.
        EXPECT_EQ(Entries(out), before);
        EXPECT_EQ(ReadText(out / "old.c"), "old\n");
    }
}

TEST(SafeFiles, AFolderLetGoWithinTheBoundIsWrittenThen) {
    TempDir dir;
    const fs::path out = dir.path / "out";
    WriteText(out / "old.c", "old\n");
    // Taken before the holder starts, so the time measured includes the whole of its 400 ms and
    // the lower bound below holds.
    const auto start = Clock::now();
    LockedByAnother holder(out, 400ms);
    ASSERT_TRUE(holder.locked);
    EXPECT_EQ(Describe(WriteFiles({{(out / "old.c").string(), "new\n"}}, WriteOptions{.lockWait = 5s})), "1");
    EXPECT_GE(Millis(Clock::now() - start), 400);
    EXPECT_EQ(ReadText(out / "old.c"), "new\n");
}

namespace {

// The number of the sync that is to fail, counted down by the function below. It must be set
// before a write; once past zero it goes on below it and no further sync fails.
std::atomic<int> g_syncsLeft{0};

// fsync, failing for the file whose turn comes when the count runs out.
int SyncFailingOnTheNthFile(int fd) {
    struct stat st;
    // Folders are synced for real and not counted, because the count goes down just for regular
    // files. With 2 set, the first file is synced, the second fails, and later ones are synced
    // again.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && --g_syncsLeft == 0) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// Puts the earlier function back on leaving, also when an ASSERT ends the test early, so that no
// later test meets a failing sync.
struct SyncGuard {
    SyncCall saved;
    explicit SyncGuard(SyncCall sync) : saved(ReplaceSyncForTesting(sync)) {}
    ~SyncGuard() { ReplaceSyncForTesting(saved); }
};

} // namespace

// A file renamed over the old one before its bytes are on the disk may be
// empty after a crash: a failing sync is a failed write, whichever file it hits.
TEST(SafeFiles, AFileThatCannotBeSyncedRefusesTheSet) {
    const char* const names[] = {"a.c", "b.c", "new/c.c"};
    // `failing` is both the number of the sync and the place in `names`. This relies on the files
    // being synced in the order of the set, before any other regular file.
    for (int failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(names[failing - 1]);
        TempDir dir;
        const fs::path out = dir.path;
        WriteText(out / "a.c", "old a\n");
        WriteText(out / "b.c", "old b\n");
        const std::set<std::string> before = Entries(out);
        std::vector<FileToWrite> set;
        for (const char* name : names)
            set.push_back({(out / name).string(), std::string("new ") + name});
        g_syncsLeft = failing;
        SyncGuard guard(&SyncFailingOnTheNthFile);
        const auto result = WriteFiles(set);
        ASSERT_FALSE(result);
        EXPECT_TRUE(Contains(result.error(), "ошибка ввода-вывода")) << result.error();
        EXPECT_TRUE(Contains(result.error(), names[failing - 1])) << result.error();
        // Here the folder new, made for the third file, must be gone as well.
        EXPECT_EQ(Entries(out), before);
        EXPECT_EQ(ReadText(out / "a.c"), "old a\n");
        EXPECT_EQ(ReadText(out / "b.c"), "old b\n");
    }
}

TEST(SafeFiles, ASetRemovesFilesThatMustNoLongerExistWithTheRest) {
    enum class Before { Nothing, File, Link, Directory, Fifo };
    // A file to be removed that is not there is no error and no change, so its digit is 0. A
    // folder or a FIFO refuses the whole set, and kept.c keeps its old text.
    const struct {
        const char* name;
        Before before;
        const char* refusal; // nullptr: the set is written
        bool removed;
    } cases[] = {
        {"a regular file", Before::File, nullptr, true},
        {"a link, not what it leads to", Before::Link, nullptr, true},
        {"nothing", Before::Nothing, nullptr, false},
        {"a directory", Before::Directory, "не обычный файл (папка)", false},
        {"a FIFO", Before::Fifo, "не обычный файл (FIFO)", false},
    };
    TempDir dir;
    HangGuard hang;
    const fs::path victim = dir.path / "victim";
    WriteText(victim, "precious\n");
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir.path / std::to_string(index++);
        fs::create_directories(out);
        WriteText(out / "kept.c", "old\n");
        const fs::path gone = out / "gone.c";
        switch (c.before) {
        case Before::Nothing:
            break;
        case Before::File:
            WriteText(gone, "stale\n");
            break;
        case Before::Link:
            fs::create_symlink(victim, gone);
            break;
        case Before::Directory:
            fs::create_directory(gone);
            break;
        case Before::Fifo:
            ASSERT_EQ(::mkfifo(gone.c_str(), 0666), 0);
            break;
        }
        const std::set<std::string> before = Entries(out);
        // The entry to be removed names its fields, as it has no bytes of its own; kept.c comes
        // first, so its digit is the first one in the answer.
        const std::vector<FileToWrite> set = {{(out / "kept.c").string(), "new\n"},
                                              {.path = gone.string(), .bytes = {}, .remove = true}};
        const std::string expected = std::string("1") + (c.removed ? "1" : "0");
        for (const auto& result : {FilesThatDiffer(set), WriteFiles(set)}) {
            if (c.refusal) {
                ASSERT_FALSE(result);
                EXPECT_TRUE(Contains(result.error(), c.refusal)) << result.error();
            } else {
                EXPECT_EQ(Describe(result), expected);
            }
        }
        if (c.refusal) {
            EXPECT_EQ(Entries(out), before);
            EXPECT_EQ(ReadText(out / "kept.c"), "old\n");
        } else {
            EXPECT_EQ(Entries(out), std::set<std::string>{"kept.c"});
            EXPECT_EQ(ReadText(out / "kept.c"), "new\n");
            // Asked again, the set has nothing left to do: a file that is already gone does not
            // differ.
            EXPECT_EQ(Describe(FilesThatDiffer(set)), "00");
        }
    }
    // Shows for the linked case that the link was removed and not the file it leads to.
    EXPECT_EQ(ReadText(victim), "precious\n");
}

// A user may remove their own file from a sticky folder but not replace
// root's: the file removed first must come back when the replacement fails.
TEST(SafeFiles, AFailedSetBringsBackTheFilesItRemoved) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a part as another user";
    TempDir dir;
    const fs::path shared = StickyFolder(dir, "gone.c", "stale\n");
    const ino_t inode = LinkStat(shared / "gone.c").st_ino;

    // Three kinds of change in one set: a removal, a new file and a replacement that must fail.
    // Undoing it means bringing gone.c back and taking new.c away again.
    EXPECT_EQ(RefusedAtRootsFileAsNobody({{.path = (shared / "gone.c").string(), .bytes = {}, .remove = true},
                                          {(shared / "new.c").string(), "new\n"},
                                          {(shared / "b.c").string(), "new b\n"}}),
              "");
    EXPECT_EQ(ReadText(shared / "gone.c"), "stale\n");
    // It is the original file that came back, not a new one with its text.
    EXPECT_EQ(LinkStat(shared / "gone.c").st_ino, inode);
    EXPECT_EQ(Entries(shared), (std::set<std::string>{"gone.c", "b.c"}));
}

namespace {

int g_signal = 0;
// Counted down in the child alone, which sets it after the fork, so the parent's value stays 0.
int g_renamesLeft = 0;

void SignalAtTheChosenRename() {
    // With 3 set, the first two renames pass and the signal is raised at the third. Later calls
    // find the number below zero and do nothing.
    if (--g_renamesLeft == 0)
        ::raise(g_signal);
}

// A set over two folders, so that a commit spans both.
std::vector<FileToWrite> TwoFolderSet(const fs::path& out, int round, int writer, std::size_t size,
                                      bool onlyWhenAbsent = false) {
    std::vector<FileToWrite> set;
    for (int file = 0; file < kSetSize; ++file) {
        // Files 0 to 3 go to the top folder and 4 to 6 to sub, which makes four and three.
        const fs::path path = file < 4 ? out / ("f" + std::to_string(file) + ".c")
                                       : out / "sub" / ("g" + std::to_string(file) + ".c");
        set.push_back({path.string(), Version(file, round, writer, size), onlyWhenAbsent});
    }
    return set;
}

// "" when every file of the set is one writer's version of one round.
std::string OneWholeSet(const fs::path& out) {
    // Takes the round, writer and size from the first file, asks the others for the same, and then
    // builds that set again to compare each byte.
    int round = -1, writer = -1;
    std::size_t size = 0;
    // Built here for its paths alone; the round, writer and size of 0 are not used.
    for (const FileToWrite& file : TwoFolderSet(out, 0, 0, 0)) {
        if (!IsRegular(file.path))
            return file.path + " is missing";
        const std::string text = ReadText(file.path);
        int shownRound = -1, shownWriter = -1;
        std::sscanf(text.c_str(), "file %*d round %d writer %d", &shownRound, &shownWriter);
        // If the first file has no readable first line, `round` stays at -1 and the next file is
        // used instead. The comparison of the bytes below then reports the first file.
        if (round < 0) {
            round = shownRound;
            writer = shownWriter;
            size = text.size() - std::min<std::size_t>(text.size(), 4);
        }
        if (shownRound != round || shownWriter != writer)
            return file.path + " is of another set: " + text.substr(0, 40);
    }
    for (const FileToWrite& file : TwoFolderSet(out, round, writer, size))
        if (ReadText(file.path) != file.bytes)
            return file.path + " is not whole";
    return "";
}

} // namespace

// A run killed at any instant leaves the whole old set or the whole new one:
// Ctrl+C waits for the renames to end, and after kill -9 the next writer of
// the folders finishes what the journal says before it does anything else.
TEST(SafeFiles, AKilledWriterLeavesTheWholeOldSetOrTheWholeNewOne) {
    TempDir dir;
    const fs::path out = dir.path / "gen";
    // There must be a whole old set before the first kill. The second write is timed, to fit the
    // pauses to this machine.
    ASSERT_TRUE(WriteFiles(TwoFolderSet(out, 0, 0, 19000)));
    const auto before = Clock::now();
    ASSERT_TRUE(WriteFiles(TwoFolderSet(out, 0, 1, 19000)));
    const long setMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before).count();
    std::mt19937 random(20270104);
    std::uniform_int_distribution<long> pause(0, std::clamp(setMicros * 3 / 2, 1000L, 50000L));
    const auto deadline = Clock::now() + 90s;
    int rounds = 0, finished = 0, mixed = 0;
    for (int round = 1; round <= 300 && Clock::now() < deadline; ++round, ++rounds) {
        // Odd rounds send Ctrl+C, which the writer can hold back, and even rounds kill -9, which
        // no process can.
        const int signal = round % 2 == 0 ? SIGKILL : SIGINT;
        // One round in three the signal comes right after a chosen rename of
        // a commit, each of the seven in turn; the others at a random instant.
        const int atRename = round % 3 == 0 ? 1 + round / 3 % kSetSize : 0;
        // Round 3 stops at rename 2, as 1 + 3 / 3 % 7 is 2; round 18 stops at rename 7 and round
        // 21 at 1 again. These rounds are odd and even by turns, so within 42 rounds each of the
        // seven renames has met both signals.
        SCOPED_TRACE("round " + std::to_string(round) + (signal == SIGKILL ? ", kill -9" : ", Ctrl+C") +
                     (atRename ? " after rename " + std::to_string(atRename) : ""));
        const pid_t child = ::fork();
        if (child == 0) {
            // Set after the fork, so the hook and its numbers exist in the child and the parent's
            // own writes are not interrupted.
            g_signal = signal;
            g_renamesLeft = atRename;
            if (atRename)
                AfterEachRenameForTesting(&SignalAtTheChosenRename);
            for (int version = 0;; ++version)
                if (!WriteFiles(TwoFolderSet(out, round, version % 7, 1000 + 9000 * (version % 3))))
                    ::_exit(1);
        }
        // In the other rounds the child sends itself the signal, and the parent just waits.
        if (!atRename) {
            ::usleep(static_cast<useconds_t>(pause(random)));
            ::kill(child, signal);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The signal must also be the one that was sent: a Ctrl+C that was held back still has to
        // end the process in the end.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "the writer stopped by itself";
        if (signal == SIGINT) {
            // Held back until the renames were over: nothing is left to finish.
            ASSERT_FALSE(Exists(out / ".vornesk-journal"));
            ASSERT_FALSE(Exists(out / "sub" / ".vornesk-journal"));
            ASSERT_EQ(OneWholeSet(out), "");
        }
        // Counted before the next writer runs, as that one finishes the work and removes the
        // journals. A journal in either folder shows that the kill fell into a commit.
        finished += Exists(out / ".vornesk-journal") || Exists(out / "sub" / ".vornesk-journal");
        mixed += !OneWholeSet(out).empty();
        // The next writer, which itself changes nothing here.
        ASSERT_EQ(Describe(WriteFiles(TwoFolderSet(out, 0, 0, 0, true))), "0000000");
        // The write above wanted its files only when absent and reported seven zeros, so it put
        // none of its own texts here. A set that was a mix before is whole now because the journal
        // was carried out.
        ASSERT_EQ(OneWholeSet(out), "");
        ASSERT_TRUE(Temporaries(out).empty());
        ASSERT_TRUE(Temporaries(out / "sub").empty());
    }
    std::cout << "[ note ] " << rounds << " rounds, " << finished << " sets killed in their commit, " << mixed
              << " of them a mix until the next writer finished them\n";
    // A machine too slow for 100 rounds within the 90 seconds fails here, instead of passing after
    // a few tries.
    EXPECT_GE(rounds, 100);
}

// Only a journal this user wrote is obeyed: one planted by someone else, or
// one that cannot be read, stops the set instead of steering its renames.
TEST(SafeFiles, AJournalNotWrittenByThisRunsUserIsRefused) {
    // The first two rows have a proper first line and are refused for their owner or their mode
    // alone. The third is no journal at all, and the last has the right form but a step with a
    // name that is not accepted.
    const struct {
        const char* name;
        const char* text;
        uid_t owner; // 0: this user
        mode_t mode;
        const char* cause;
    } cases[] = {
        {"another user's", "vornesk-journal 1\n", kNobody, 0600, "журнал записан не этим пользователем"},
        {"open to others", "vornesk-journal 1\n", 0, 0644, "журнал записан не этим пользователем"},
        {"not a journal", "rm -rf /\n", 0, 0600, "журнал испорчен"},
        {"a step outside its temporary names",
         "vornesk-journal 1\n2:id\nfolder 1 1 1:/\nstep 0 R 1 3:a.c 6:passwd\nend\n", 0, 0600,
         "журнал испорчен"},
    };
    TempDir dir;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving the journal to another user takes root; without it this row is left out.
        if (c.owner != 0 && ::geteuid() != 0)
            continue;
        const fs::path out = dir.path / std::to_string(index++);
        WriteText(out / "a.c", "old\n");
        WriteText(out / ".vornesk-journal", c.text);
        // Set explicitly, because the mode matters in this test: the same text with 0644 is
        // refused for being open to others.
        ASSERT_EQ(::chmod((out / ".vornesk-journal").c_str(), c.mode), 0);
        if (c.owner != 0) {
            ASSERT_EQ(::chown((out / ".vornesk-journal").c_str(), c.owner, c.owner), 0);
        }
        const std::set<std::string> before = Entries(out);
        const auto result = WriteFiles({{(out / "a.c").string(), "new\n"}});
        ASSERT_FALSE(result);
        EXPECT_TRUE(Contains(result.error(), c.cause)) << result.error();
        EXPECT_TRUE(Contains(result.error(), "Ни один файл не изменён")) << result.error();
        // The names noted before include the journal, so a refused journal stays where it was
        // found.
        EXPECT_EQ(Entries(out), before);
        EXPECT_EQ(ReadText(out / "a.c"), "old\n");
    }
}
