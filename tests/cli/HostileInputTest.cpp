// The command line against careless and hostile input, run as a build or CI
// runs it: the real program in its own process. Each row is a situation, the
// exit code and message it must give, and the state of the folder after it.

#include "project/Firmware.h"
#include "project/ProjectSubjects.h"
#include "project/ProjectTexts.h"
#include "support/Process.h"
#include "support/TempFiles.h"
#include "support/TextEdits.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using vornesk::testing::ProcessRun;
using vornesk::testing::ReadText;
using vornesk::testing::Replaced;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;
using vornesk::testing::WriteText;

namespace {

namespace fs = std::filesystem;

// The files a run writes, as the table of subjects names them.
const std::vector<std::string> kFiles = [] {
    // Filled once, before any test runs. The helpers and tests below use this one list both to
    // write old files and to count new ones, so a name added to the table of subjects is covered
    // without an edit here.
    std::vector<std::string> names;
    for (const std::string& name : vornesk::project::CodeFileNames())
        names.push_back(name);
    return names;
}();

// What a folder holds, entry by entry: kind, mode, bytes or link target.
using Snapshot = std::map<std::string, std::string>;

// Walks the tree and records entries by lstat, so a link is described by its own mode and target
// and not by what it points to. A regular 0644 file holding "a\n" becomes "33188:a\n", 33188 being
// octal 100644. Times and inode numbers are not recorded: a file rewritten with the same bytes and
// mode looks unchanged here.
Snapshot SnapshotOf(const fs::path& root) {
    Snapshot snapshot;
    std::error_code error;
    // The error_code forms are used so that a walk that fails ends the loop instead of throwing;
    // what was gathered until then is returned.
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path path = it->path();
        struct stat info {};
        ::lstat(path.c_str(), &info);
        std::string entry = std::to_string(info.st_mode);
        // Only regular files are read. Opening a FIFO would wait for a writer, and a link to
        // /dev/zero would never come to an end.
        if (S_ISREG(info.st_mode))
            entry += ":" + ReadText(path);
        else if (S_ISLNK(info.st_mode))
            entry += "->" + fs::read_symlink(path, error).string();
        // The key is the path below the root with its leading slash, such as "/out/clock.c", so
        // that two snapshots of one folder can be compared entry by entry and print readably when
        // they differ.
        snapshot[path.string().substr(root.string().size())] = entry;
        // Keeps the walk from going on behind a link, where it could leave the sandbox or go round
        // in a circle.
        if (S_ISLNK(info.st_mode) || S_ISFIFO(info.st_mode))
            it.disable_recursion_pending();
    }
    return snapshot;
}

// Newline is the one control character let through, so a tab counts as raw too. The cast matters:
// where char is signed, the byte 0xD0 of a Russian letter is -48, which is below 0x20, and every
// Russian message would be reported as holding control characters.
bool HasRawControl(const std::string& text) {
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F)
            return true;
    return false;
}

// A folder of the test's own with a project in it, the program and what a
// good run writes.
struct Sandbox {
    // Must stay the first member. Members are initialised in the order they are declared, and dir,
    // project, out and outside are each built from the ones above them. As the owner of the folder
    // it is also destroyed last.
    TempDir temp;
    fs::path dir = temp.path;
    fs::path project = dir / "board.vornesk";
    fs::path out = dir / "out";
    fs::path outside = dir / "outside.txt";
    std::string program = VORNESK_PROGRAM;

    // Works on a copy of the fixture, so a test may rename, link or rewrite its project without
    // touching the others. The file outside the output folder is a sentinel: a run that writes
    // through a planted link changes its text.
    Sandbox() {
        fs::copy_file(fs::path(VORNESK_FIXTURES_DIR) / "project" / "board.vornesk", project);
        WriteText(outside, "not to be touched\n");
    }

    // Callers give the arguments without the program, which is put in front here. Unless a test
    // passes its own environment the program runs without a display, so that no row can open a
    // window on the machine of whoever runs the tests.
    ProcessRun run(std::vector<std::string> args, int timeout = 20,
                   std::vector<std::string> environment = vornesk::testing::NoDisplay()) const {
        args.insert(args.begin(), program);
        return RunProcess(args, timeout, {}, std::move(environment));
    }

    // Runs the plain command into the sandbox's output folder, with any further options placed
    // after the usual ones.
    ProcessRun generate(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {"generate", project.string(), "-o", out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }

    // The files as a good run writes them, from a folder of their own.
    std::map<std::string, std::string> expectedSet() const {
        // The reference is made by the program itself from the project as it is at the moment of
        // the call, so a test that changes the project first gets the set of the changed one. The
        // folder is removed again to leave no trace in a later snapshot.
        const fs::path reference = dir / ".reference";
        run({"generate", project.string(), "-o", reference.string()});
        std::map<std::string, std::string> set;
        for (const std::string& name : kFiles)
            set[name] = ReadText(reference / name);
        fs::remove_all(reference);
        return set;
    }

    // The output folder holds exactly the files of a good run, as plain files.
    void expectCompleteSet() const {
        // Each entry found must be a known name, and names in a folder do not repeat, so an equal
        // count at the end proves that no file is missing. An ASSERT here leaves this function
        // alone, and the calling test goes on.
        const auto expected = expectedSet();
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(out)) {
            ++entries;
            const std::string name = entry.path().filename().string();
            ASSERT_TRUE(expected.count(name)) << "unexpected " << name;
            // symlink_status looks at the entry itself. With status a link to a file with the
            // right bytes would pass as a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry.path()))) << name;
            EXPECT_EQ(ReadText(entry.path()), expected.at(name)) << name;
        }
        EXPECT_EQ(entries, std::size(kFiles));
    }
};

// The folder after the run: as it was, the new files and nothing else,
// or whatever the row's own check says.
enum class After { Unchanged, CompleteSet, AsChecked };

// One row of a table. The paths of a sandbox are known only once it exists, so the row holds
// functions that RunSituations calls with the fresh sandbox, not ready-made arguments.
struct SituationCase {
    const char* name;
    std::function<void(Sandbox&)> setUp;
    std::function<std::vector<std::string>(Sandbox&)> args;
    int exitCode;
    const char* saying; // in stderr; "" when the run succeeds
    After after;
    std::function<void(Sandbox&)> alsoCheck = nullptr;
};

// Has the signature of the args field, as Check does, so a table row can name the function itself.
std::vector<std::string> Generate(Sandbox& s) {
    return {"generate", s.project.string(), "-o", s.out.string()};
}

// The same command as Generate with --check, which compares and writes nothing: 0 when the files
// match, 1 when they would change, 2 when it refuses.
std::vector<std::string> Check(Sandbox& s) {
    return {"generate", s.project.string(), "-o", s.out.string(), "--check"};
}

// A request that can be met, 24 MHz from an 8 MHz crystal, so that in the rows using it the path
// of the project is what the run fails on.
std::vector<std::string> SolveInto(const fs::path& project) {
    return {"solve", "--device", "f100", "--hse", "8", "--sysclk", "24", "--project", project.string()};
}

// Gives every output file a text that no good run writes. All of them then need replacing, and a
// run that stops after only some of them shows up in the snapshot.
void OldSet(Sandbox& s) {
    fs::create_directories(s.out);
    for (const std::string& name : kFiles)
        WriteText(s.out / name, "old " + name + "\n");
}

// Each row gets a sandbox of its own. The snapshot is taken after setUp, so that what the row
// planted counts as the state to be kept, and before args is called, so args must only build
// strings and create nothing.
void RunSituations(const std::vector<SituationCase>& cases) {
    for (const SituationCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        c.setUp(sandbox);
        const Snapshot before = SnapshotOf(sandbox.dir);
        const ProcessRun run = sandbox.run(c.args(sandbox));
        // A program that opens a FIFO or reads an endless device does not come back by itself; the
        // time limit of the run turns that into a failure with a name.
        EXPECT_FALSE(run.timedOut) << "hangs";
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // An empty text is found at position 0 of any string, so rows that expect success pass
        // here whatever stderr holds.
        EXPECT_NE(run.err.find(c.saying), std::string::npos) << run.err;
        EXPECT_FALSE(HasRawControl(run.err)) << run.err;
        // A complete set is compared by running the program again, so it is done after the checks
        // of this run's own result.
        if (c.after == After::Unchanged)
            EXPECT_EQ(SnapshotOf(sandbox.dir), before) << "the folder changed";
        else if (c.after == After::CompleteSet)
            sandbox.expectCompleteSet();
        // Rows without a check of their own leave the function empty, and calling an empty
        // std::function would throw.
        if (c.alsoCheck)
            c.alsoCheck(sandbox);
    }
}

} // namespace

// Three outcomes are told apart. A FIFO or a directory under an output name is refused with code
// 2, with --check too. A link is replaced by a regular file, and what it points to is neither read
// nor written. With --check a link counts as a difference, code 1, and stays where it is.
TEST(HostileOutput, EveryThingUnderAnOutputNameIsRefusedOrReplacedWhole) {
    RunSituations({
        {"a FIFO named clock.c",
         [](Sandbox& s) {
             // The old files around the FIFO make the row strict: the refusal has to come before
             // the first of them is replaced, or the snapshot differs.
             OldSet(s);
             fs::remove(s.out / "clock.c");
             ::mkfifo((s.out / "clock.c").c_str(), 0644);
         },
         Generate, 2, "не обычный файл", After::Unchanged},
        {"a FIFO named clock.c, --check",
         [](Sandbox& s) {
             OldSet(s);
             // The old file has to go first, since mkfifo fails on a name that exists and the row
             // would then test an ordinary file.
             fs::remove(s.out / "clock.c");
             ::mkfifo((s.out / "clock.c").c_str(), 0644);
         },
         Check, 2, "не обычный файл", After::Unchanged},
        {"a directory named dma.c",
         [](Sandbox& s) {
             OldSet(s);
             // The name has to be free before a directory can take it.
             fs::remove(s.out / "dma.c");
             fs::create_directory(s.out / "dma.c");
         },
         Generate, 2, "не обычный файл", After::Unchanged},
        {"clock.c linked to /dev/zero is replaced, never read",
         [](Sandbox& s) {
             // /dev/zero has no end, so a run that compared the old contents by reading through
             // the link would not finish in time.
             OldSet(s);
             fs::remove(s.out / "clock.c");
             fs::create_symlink("/dev/zero", s.out / "clock.c");
         },
         Generate, 0, "", After::CompleteSet},
        {"clock.c linked to /dev/urandom, --check says it would change",
         [](Sandbox& s) {
             // Like /dev/zero this device never ends, so the answer "would change" has to come
             // from the entry being a link and not from comparing bytes.
             OldSet(s);
             fs::remove(s.out / "clock.c");
             fs::create_symlink("/dev/urandom", s.out / "clock.c");
         },
         Check, 1, "", After::Unchanged},
        {"clock.c linked to a file outside: the link is replaced, the file untouched",
         [](Sandbox& s) {
             // Writing to clock.c in place would follow the link and put code into the outside
             // file; replacing the name leaves that file as it was, which the row's own check
             // confirms.
             OldSet(s);
             fs::remove(s.out / "clock.c");
             fs::create_symlink(s.outside, s.out / "clock.c");
         },
         Generate, 0, "", After::CompleteSet,
         [](Sandbox& s) { EXPECT_EQ(ReadText(s.outside), "not to be touched\n"); }},
        {"temporary-looking names planted as links are never followed",
         [](Sandbox& s) {
             // Plants 39 links for each output file, clock.c.~1 to clock.c.~39, all leading to the
             // outside file. A run that opened such a name for its temporary file without
             // insisting on creating it would write there.
             OldSet(s);
             for (const std::string& name : kFiles)
                 for (int pid = 1; pid < 40; ++pid)
                     fs::create_symlink(s.outside, s.out / (std::string(name) + ".~" + std::to_string(pid)));
         },
         Generate, 0, "", After::AsChecked,
         [](Sandbox& s) {
             // The planted links may remain in the folder, so the exact count of a complete set
             // cannot be used here; the sentinel and one finished file are looked at instead.
             EXPECT_EQ(ReadText(s.outside), "not to be touched\n");
             EXPECT_EQ(ReadText(s.out / "clock.c"), s.expectedSet().at("clock.c"));
         }},
        {"the output folder is a file", [](Sandbox& s) { WriteText(s.out, "a file\n"); }, Generate, 2,
         "не папка", After::Unchanged},
    });
}

// Old contents make the first run replace every file, the read-only one included, so a mode seen
// afterwards was carried over to the new file and is not that of a file left alone.
TEST(HostileOutput, ModesAreKeptAndUnchangedFilesLeftAlone) {
    Sandbox s;
    OldSet(s);
    ::chmod((s.out / "clock.c").c_str(), 0444);
    ::chmod((s.out / "rtc.c").c_str(), 0600);
    // The rest compares files of a successful run and would mean nothing after a failed one.
    ASSERT_EQ(s.generate().exitCode, 0);
    s.expectCompleteSet();
    struct stat info {};
    ::stat((s.out / "clock.c").c_str(), &info);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky,
    // so the comparison with 0444 is exact.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    ::stat((s.out / "rtc.c").c_str(), &info);
    // A newly created file would seldom have 0600 by itself; with the common umask of 022 it would
    // be 0644.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // A second run finds every file as it should be and writes none.
    ::stat((s.out / "usart.c").c_str(), &info);
    // A file replaced by a new one under the same name has another inode, so an equal number after
    // the second run shows that usart.c was not replaced.
    const auto inode = info.st_ino;
    const ProcessRun again = s.generate();
    EXPECT_EQ(again.exitCode, 0);
    // An overwrite in place would keep the inode, so the report is checked as well: it must name
    // no file as written.
    EXPECT_EQ(again.out.find("записан:"), std::string::npos) << again.out;
    ::stat((s.out / "usart.c").c_str(), &info);
    EXPECT_EQ(info.st_ino, inode);
}

// A disk that fills up half-way leaves the old set whole and no new folder.
TEST(HostileOutput, FullDiskChangesNothing) {
    // Uses a real file system of 64 KiB, so the failure comes from the kernel in the middle of the
    // work, where a wrong order of writing and replacing would leave a mix of old and new files.
    Sandbox s;
    const fs::path disk = s.dir / "disk";
    fs::create_directory(disk);
    // The user is checked first, so mount is not even tried without root. A mount refused to root,
    // as in many containers, also skips the test.
    if (::geteuid() != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
    // Declared after the sandbox and so destroyed before it: the file system is gone by the time
    // the temporary folder is removed, also when the test ends early. MNT_DETACH takes it off the
    // tree even if something still uses it.
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const fs::path out = disk / "out";
    fs::create_directory(out);
    for (const std::string& name : kFiles)
        WriteText(out / name, "old " + name + "\n");
    // Leave room for about one file of code.
    WriteText(disk / "filler", std::string(64 * 1024 - 12 * 1024, 'x'));
    // The first target exists and holds the old set. The second needs two new folders, and neither
    // "new" nor "new/sub" may remain after the failure.
    for (const fs::path& target : {out, disk / "new" / "sub"}) {
        SCOPED_TRACE(target.string());
        // Only the small disk is compared, as that is where both targets lie.
        const Snapshot before = SnapshotOf(disk);
        const ProcessRun run = s.run({"generate", s.project.string(), "-o", target.string()});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("на диске нет места"), std::string::npos) << run.err;
        EXPECT_EQ(SnapshotOf(disk), before);
    }
}

// Rewriting a project keeps what the user set on the file: its mode, and a
// link to where the project really lies.
TEST(HostileProject, SolveKeepsTheModeAndWritesThroughALink) {
    // A file replaced by a fresh one would lose the 0600 given to it here, and a link replaced in
    // the same way would turn into a separate file; the two halves of the test look at one case
    // each.
    Sandbox s;
    ::chmod(s.project.c_str(), 0600);
    ASSERT_EQ(s.run(SolveInto(s.project)).exitCode, 0);
    struct stat info {};
    ::stat(s.project.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    const fs::path link = s.dir / "link.vornesk";
    // The target is the bare file name, which is resolved from the folder of the link, so the link
    // works wherever the sandbox lies.
    fs::create_symlink(s.project.filename(), link);
    // Read after the first solve, so it is the project for 24 MHz. The next run asks for 16 MHz,
    // which makes sure that the bytes have to change.
    const std::string before = ReadText(s.project);
    const ProcessRun run =
        s.run({"solve", "--device", "f100", "--hse", "8", "--sysclk", "16", "--project", link.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Checked together with the contents below: an updated file whose link is gone, or a kept link
    // with an old file behind it, is each a failure.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(ReadText(s.project), before) << "the file behind the link was not updated";
}

// In every row the path itself is at fault, and stderr must give the cause in words. The snapshot
// shows that no file was created on the way.
TEST(HostileProject, BadPathsAreRefusedWithTheirCause) {
    // Longer than the 255 bytes that the usual Linux file systems allow for one name, so the
    // system refuses it before anything can exist under it.
    const std::string longName(300, 'n');
    RunSituations({
        {"solve into a symlink loop",
         [](Sandbox& s) {
             // Each link names the other, so following either never reaches a file. A link may be
             // created before its target, which is why the first call succeeds.
             fs::create_symlink("loop-b", s.dir / "loop-a");
             fs::create_symlink("loop-a", s.dir / "loop-b");
         },
         [](Sandbox& s) { return SolveInto(s.dir / "loop-a"); }, 2, "петля", After::Unchanged},
        {"solve into a 300-character name", [](Sandbox&) {},
         [longName](Sandbox& s) { return SolveInto(s.dir / longName); }, 2, "слишком длинное имя",
         After::Unchanged},
        {"solve into a FIFO", [](Sandbox& s) { ::mkfifo((s.dir / "p.vornesk").c_str(), 0644); },
         [](Sandbox& s) { return SolveInto(s.dir / "p.vornesk"); }, 2, "не обычный файл", After::Unchanged},
        {"generate a FIFO", [](Sandbox& s) { ::mkfifo((s.dir / "p.vornesk").c_str(), 0644); },
         [](Sandbox& s) {
             // Written out because Generate would pass board.vornesk; here the FIFO takes the
             // project's place.
             return std::vector<std::string>{"generate", (s.dir / "p.vornesk").string(), "-o",
                                             s.out.string()};
         },
         2, "не обычный файл", After::Unchanged},
        {"generate a link to /dev/zero",
         [](Sandbox& s) { fs::create_symlink("/dev/zero", s.dir / "p.vornesk"); },
         [](Sandbox& s) {
             // Here the link is the input and not an output name: it may be followed, but what it
             // leads to is a device, not a regular file, and reading it would not end.
             return std::vector<std::string>{"generate", (s.dir / "p.vornesk").string(), "-o",
                                             s.out.string()};
         },
         2, "не обычный файл", After::Unchanged},
        {"generate a folder", [](Sandbox& s) { fs::create_directory(s.dir / "p.vornesk"); },
         [](Sandbox& s) {
             return std::vector<std::string>{"generate", (s.dir / "p.vornesk").string(), "-o",
                                             s.out.string()};
         },
         2, "не обычный файл", After::Unchanged},
        {"generate a file that is not there", [](Sandbox&) {},
         [](Sandbox& s) {
             // No output folder is given, which does no harm as the run stops at the missing
             // project.
             return std::vector<std::string>{"generate", (s.dir / "nope.vornesk").string()};
         },
         2, "нет такого файла", After::Unchanged},
    });
}

// As a user without rights, the message names the permission.
TEST(HostileProject, NoPermissionSaysSo) {
    // Root itself is not held back by permission bits, so the program has to run as someone else,
    // and only root may switch to another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    Sandbox s;
    ::chmod(s.dir.c_str(), 0755);
    ::chmod(s.project.c_str(), 0644);
    // The modes set above let the other user enter the sandbox and read the project, so that a
    // refusal can only concern the target. This folder, 0555, can be listed but takes no new
    // entries.
    const fs::path readOnly = s.dir / "rodir";
    fs::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    // Belongs to root with mode 0700, so the other user cannot even look up a name inside it. That
    // is a different failure from the read-only folder, yet must give the same message.
    const fs::path closed = s.dir / "closed";
    fs::create_directory(closed);
    ::chmod(closed.c_str(), 0700);
    // setpriv changes user and group, drops the further groups and then becomes the program, so
    // the exit code read below is the program's own. Root's groups must go too, or they could
    // still grant access.
    const std::vector<std::string> asNobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups", s.program};
    // The rows are a new folder that cannot be made, an existing one that cannot be written into,
    // and a project that cannot be reached.
    const struct {
        std::vector<std::string> args;
    } cases[] = {
        {{"generate", s.project.string(), "-o", (readOnly / "new").string()}},
        {{"generate", s.project.string(), "-o", readOnly.string()}},
        {{"solve", "--device", "f100", "--hse", "8", "--sysclk", "24", "--project",
          (closed / "p.vornesk").string()}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = asNobody;
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The last argument is the path being refused, which tells the rows apart.
        SCOPED_TRACE(args.back());
        const ProcessRun run = RunProcess(args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("нет прав доступа"), std::string::npos) << run.err;
    }
    // Both generate rows aimed at this folder, so one look after the loop covers them.
    EXPECT_TRUE(fs::is_empty(readOnly));
}

// The expected texts pin down which mistake is named: a value missing because an option follows,
// an empty one, an option given twice, or one that takes no value. 1e-999 and 1e999 are
// well-formed numbers that a double cannot hold, being too small and too large, and must be
// refused as frequencies.
TEST(HostileArguments, MistakesAreNamedAndNothingIsWritten) {
    // An option that would set the terminal's title and clear the screen if it were echoed as it
    // is. The expected message shows ESC as \e and the byte 07 as \x07.
    const std::string esc = "--x\x1b]0;pwned\x07\x1b[2J";
    const struct {
        std::vector<std::string> args;
        const char* saying;
    } cases[] = {
        {{"solve", "--device", "f100", "--hse", "8", "--sysclk", "24", "--project", "--usb"},
         "--project требует значение, а за ним идёт параметр «--usb»"},
        {{"solve", "--device", "f100", "--hse", "8", "--sysclk", "24", "--project", ""},
         "--project требует значение, а оно пустое"},
        {{"solve", "--device", "f100", "--hse", "8", "--sysclk", "24", "--project="},
         "--project требует значение, а оно пустое"},
        {{"solve", "--device", "f100", "--hse", "8", "--sysclk", "24", "--sysclk", "16"},
         "параметр --sysclk указан дважды"},
        {{"solve", "--device", "f100", "--hse", "8", "--sysclk", "1e-999"}, "«1e-999» — не частота в МГц"},
        {{"solve", "--device", "f100", "--hse", "8", "--sysclk", "1e999"}, "«1e999» — не частота в МГц"},
        {{"generate", "board.vornesk", "-o", ""}, "--output требует значение, а оно пустое"},
        {{"generate", "board.vornesk", "--output="}, "--output требует значение, а оно пустое"},
        {{"generate", "board.vornesk", "-o", "a", "-o", "b"}, "параметр --output указан дважды"},
        {{"generate", "board.vornesk", "--check", "--check"}, "параметр --check указан дважды"},
        {{"generate", "board.vornesk", "--header", "--check"}, "--header требует значение"},
        {{"generate", "board.vornesk", "--check=yes"}, "--check не принимает значения"},
        {{"generate", "board.vornesk", esc}, "неизвестный параметр --x\\e]0;pwned\\x07\\e[2J"},
        {{"generate", "board.vornesk", "other.vornesk"}, "лишний аргумент «other.vornesk»"},
        {{"generate"}, "не указан файл проекта"},
        {{"generate", ""}, "пустой аргумент"},
        {{"generate", "--", ""}, "пустой аргумент"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saying);
        Sandbox s;
        const Snapshot before = SnapshotOf(s.dir);
        std::vector<std::string> args = c.args;
        // The table is built before any sandbox exists, so this name stands in for the path and is
        // exchanged here. The project is then a real one, and the mistake in the arguments is what
        // is left to complain about.
        for (std::string& arg : args)
            if (arg == "board.vornesk")
                arg = s.project.string();
        // Relative names land in the sandbox, should anything be written.
        const fs::path cwd = fs::current_path();
        // The working folder belongs to the whole test process and is passed on to the program, so
        // it is put back right after the run, before the sandbox with that folder is removed.
        fs::current_path(s.dir);
        const ProcessRun run = s.run(args);
        fs::current_path(cwd);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.saying), std::string::npos) << run.err;
        EXPECT_FALSE(HasRawControl(run.err)) << run.err;
        // The complaint belongs on stderr alone; a script that reads the answer must find nothing
        // there.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(SnapshotOf(s.dir), before);
    }
}

// A mistake in the arguments of the window is said by the command line at
// once: the window never starts, so there is no window saying "gen: No such
// file" and, without a display, no abort in Qt. With no display and with one
// that does not exist, either would show in the exit code or in Qt's words.
TEST(HostileArguments, MistakesMeantForTheWindowNeverStartIt) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* saying;
    } cases[] = {
        {"a mistyped command", {"gen", "board.vornesk"}, "неизвестная команда «gen»: может быть, generate?"},
        {"an unknown command",
         {"frobnicate"},
         "неизвестная команда «frobnicate»: команды — generate, pins, solve, timer и interrupts"},
        {"an unknown option", {"--colour"}, "неизвестный параметр --colour"},
        {"an option of generate given to the window",
         {"board.vornesk", "--strict"},
         "неизвестный параметр --strict"},
        {"Qt's platform without its name", {"board.vornesk", "-platform"}, "-platform требует значение"},
        {"an option of generate without its value",
         {"generate", "board.vornesk", "-o"},
         "vornesk generate: --output требует значение"},
        {"a project that is not there", {"nope.vornesk"}, "nope.vornesk: нет такого файла"},
        {"a folder", {"folder.vornesk"}, "folder.vornesk: это папка, а не файл проекта"},
        {"a FIFO", {"fifo.vornesk"}, "fifo.vornesk: не обычный файл"},
        {"two projects", {"board.vornesk", "board.vornesk"}, "лишний аргумент «"},
    };
    // With no display Qt would abort; with a display that no server answers it would try to
    // connect first. Both are run because a window started by mistake fails differently in each.
    const std::vector<std::string> noDisplay = vornesk::testing::NoDisplay();
    const std::vector<std::string> missingDisplay = {"DISPLAY=:97", "WAYLAND_DISPLAY=", "LANG=C.UTF-8",
                                                     "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
    for (const auto& c : cases) {
        // Pointers let the trace below tell the two environments apart by address without
        // comparing their contents.
        for (const std::vector<std::string>* environment : {&noDisplay, &missingDisplay}) {
            SCOPED_TRACE(std::string(c.name) +
                         (environment == &noDisplay ? ", no display" : ", DISPLAY=:97"));
            Sandbox s;
            // Made for every row, though only two rows use the folder and the FIFO; nope.vornesk
            // is deliberately left out so that it is missing.
            fs::create_directory(s.dir / "folder.vornesk");
            ::mkfifo((s.dir / "fifo.vornesk").c_str(), 0644);
            std::vector<std::string> args = c.args;
            // Names ending in .vornesk become paths in the sandbox, while options and commands
            // such as "gen" stay as they are. The expected texts still match, as a path ends in
            // the name they start with.
            for (std::string& arg : args)
                if (arg.ends_with(".vornesk"))
                    arg = (s.dir / arg).string();
            const Snapshot before = SnapshotOf(s.dir);
            // The steady clock is not moved by changes of the system time, so the limit below
            // holds on a machine that sets its clock meanwhile.
            const auto start = std::chrono::steady_clock::now();
            const ProcessRun run = s.run(args, 20, *environment);
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(run.exitCode, 2) << run.err;
            EXPECT_NE(run.err.find(c.saying), std::string::npos) << run.err;
            // The hint must be the last line: words from Qt after it would mean that the program
            // went on to the window.
            EXPECT_TRUE(run.err.ends_with("\nПодробнее: vornesk --help\n")) << run.err;
            // Qt starts its messages with a category such as qt.qpa, so this text in stderr
            // betrays a window that was tried.
            EXPECT_EQ(run.err.find("qt."), std::string::npos) << "the window started: " << run.err;
            // Five seconds lie well below the 20 that the run is allowed, so a slow start is
            // reported here before it becomes a hang.
            EXPECT_LT(took, std::chrono::seconds(5)) << "the window started";
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(SnapshotOf(s.dir), before);
        }
    }
}

// What the window does take still reaches it: the complaint about a platform
// that does not exist can only come from Qt in vornesk-window.
TEST(HostileArguments, TheWindowStillOpensWithNothingOrOneProject) {
    // Qt aborts there; its core would only fill the disk.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // The limit set above is inherited by the programs started below. With the hard limit at zero
    // as well it also stays in force for the rest of this test process.
    Sandbox s;
    // The platform's name is one that Qt cannot have, so Qt must complain by that name. No screen
    // is needed for that, and none is opened on the machine.
    const std::vector<std::string> noPlatform = {"QT_QPA_PLATFORM=no-such-platform", "LANG=C.UTF-8",
                                                 "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
    // Nothing, one project, one of Qt's own options with its value before the project, and the
    // platform given as an option after it: all of these must be handed on and not refused as
    // mistakes.
    const std::vector<std::string> cases[] = {
        {},
        {s.project.string()},
        {"-style", "fusion", s.project.string()},
        {s.project.string(), "--platform", "no-such-platform"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args.empty() ? std::string("no arguments") : args.front());
        const ProcessRun run = s.run(args, 20, noPlatform);
        EXPECT_NE(run.err.find("no-such-platform"), std::string::npos) << run.err;
        // This word belongs to the hint after a refused argument, so its absence shows that the
        // command line let the arguments pass. The exit code is not compared, since Qt ends the
        // run by aborting.
        EXPECT_EQ(run.err.find("Подробнее"), std::string::npos) << run.err;
    }
}

// With no screen at all the window is not tried: the program says so in
// Russian instead of Qt's English abort.
TEST(HostileArguments, NoScreenIsSaidBeforeTheWindowStarts) {
    Sandbox s;
    // Both variables are present but empty, which has to count as no screen just as a missing
    // variable would.
    const std::vector<std::string> noScreen = {"DISPLAY=", "WAYLAND_DISPLAY=", "LANG=C.UTF-8",
                                               "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {s.project.string()}}) {
        SCOPED_TRACE(args.empty() ? std::string("no arguments") : args.front());
        const ProcessRun run = s.run(args, 20, noScreen);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        // Compared from the first byte, so no line of Qt may come before the message.
        EXPECT_TRUE(run.err.starts_with("vornesk: окну нужен экран, а DISPLAY и WAYLAND_DISPLAY пусты.\n"))
            << run.err;
        // The message must also offer a way on: running under a virtual screen.
        EXPECT_NE(run.err.find("xvfb-run -a vornesk"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("qt."), std::string::npos) << "the window started: " << run.err;
    }
}

// The project's file name goes into the first comment line of every file:
// whatever it is called, the code below it stays as it is.
TEST(HostileNames, AFileNameNeverChangesTheCode) {
    // A backslash at the end of a // comment joins the next line to it, and some compilers allow
    // spaces after it, so both forms become "_" and the trailing space goes. Two question marks
    // can begin a trigraph, so the second is replaced; the literal is split to keep this test's
    // own compiler from seeing one. Each bad byte gives one "_": the bytes FF FE become "__".
    // Valid Russian letters stay.
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"board\\", "board_"},
        {"board\\ ", "board_"},
        {"x.vornesk\\", "x.vornesk_"},
        {"a?"
         "?=b",
         "a?_=b"},
        {"x.vornesk\x1b]0;title\x07", "x.vornesk_]0;title_"},
        {"bad\xff\xfeutf8", "bad__utf8"},
        {"tab\there", "tab_here"},
        {"плата.vornesk", "плата.vornesk"},
    };
    Sandbox s;
    // Taken once from the project under its plain name; the copies below have the same bytes, so
    // only the first line may differ.
    const auto expected = s.expectedSet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path project = s.dir / c.name;
        fs::copy_file(s.project, project, fs::copy_options::overwrite_existing);
        const fs::path out = s.dir / "named";
        const ProcessRun run = s.run({"generate", project.string(), "-o", out.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const std::string& file : kFiles) {
            const std::string bytes = ReadText(out / file);
            const std::string reference = expected.at(file);
            // The line is compared whole: anything the name added after it, or a break inside it,
            // would show here or in the comparison of the rest.
            const auto firstLine = bytes.substr(0, bytes.find('\n'));
            EXPECT_EQ(firstLine, "//Создано программой Ворнеск из проекта " + c.shown) << file;
            // Everything after the first line is the code of the well-named project.
            EXPECT_EQ(bytes.substr(bytes.find('\n')), reference.substr(reference.find('\n'))) << file;
        }
        // Without this the next name would meet the files of the previous one, and the test would
        // no longer be about a fresh folder.
        fs::remove_all(out);
    }
}

// Two runs of different projects into one folder at once leave one whole set.
TEST(HostileOutput, ConcurrentRunsLeaveOneConsistentSet) {
    Sandbox s;
    const fs::path other = s.dir / "other.vornesk";
    // Two values are changed, the PLL multiplier and a port, so that the projects differ in more
    // than one subject and a mixed set can be recognised.
    WriteText(other, Replaced(Replaced(ReadText(s.project), "\"pllMul\": 9", "\"pllMul\": 6"),
                              "\"port\": \"C\"", "\"port\": \"B\""));
    // Index 0 holds the files of the first project, index 1 those of the other, each made by a run
    // of its own with nothing beside it.
    std::map<std::string, std::string> sets[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path reference = s.dir / ("ref" + std::to_string(i));
        s.run({"generate", (i == 0 ? s.project : other).string(), "-o", reference.string()});
        for (const std::string& name : kFiles)
            sets[i][name] = ReadText(reference / name);
    }
    // If the fixture no longer held the texts replaced above, both sets would be equal and any
    // mixture would pass; the test stops here instead.
    ASSERT_NE(sets[0].at("clock.c"), sets[1].at("clock.c"));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Every round starts without the folder, so the runs also compete to create it.
        fs::remove_all(s.out);
        std::vector<pid_t> children;
        // Two runs of each project, alternating, so that equal and different sets meet.
        for (const fs::path& project : {s.project, other, s.project, other}) {
            // The child leaves through _exit, which runs no destructors: its copy of the sandbox
            // must not delete the folder that the parent and the other children still use. It also
            // hands the program's exit code on to the parent.
            const pid_t child = ::fork();
            if (child == 0) {
                const ProcessRun run = s.run({"generate", project.string(), "-o", s.out.string()});
                ::_exit(run.exitCode);
            }
            children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            // Coming second is no failure: each of the four runs has to end with 0, whichever set
            // remains.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // Either project may win, so clock.c decides which set is expected, and the other files
        // must then belong to the same one.
        const bool first = ReadText(s.out / "clock.c") == sets[0].at("clock.c");
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(s.out)) {
            ++entries;
            const std::string name = entry.path().filename().string();
            // Also catches temporary files or locks that a run forgot in the folder.
            ASSERT_TRUE(sets[0].count(name)) << "left behind: " << name;
            EXPECT_EQ(ReadText(entry.path()), sets[first ? 0 : 1].at(name))
                << name << " is of the other project";
        }
        EXPECT_EQ(entries, std::size(kFiles));
    }
}

// The project under a name the run writes, however it is reached (its own
// name, another spelling, a hard link, a link to it, the output folder
// through a link), is refused before anything is written: the run would
// otherwise put generated code where the project was. Paths are relative to
// the sandbox, where the program runs.
TEST(HostileProject, TheProjectIsNeverAnOutput) {
    // Takes the project itself to the new place, leaving no copy at the old one, so a row's path
    // is the one name under which it exists.
    const auto move = [](Sandbox& s, const fs::path& to) {
        fs::create_directories((s.dir / to).parent_path());
        fs::rename(s.project, s.dir / to);
    };
    // The refusals must hold for the file and not for its spelling: "./out/../out/clock.c" and
    // "out/clock.c" are one file, and a hard link has a different path altogether. Firmware trees
    // are covered through files outside the list of code files, such as src/main.c. Two rows that
    // must succeed keep the rule from growing too wide.
    const struct {
        const char* name;
        std::function<void(Sandbox&)> setUp;
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {"a project named clock.c in the output folder",
         [&](Sandbox& s) { move(s, "out/clock.c"); },
         {"generate", "out/clock.c", "-o", "out"},
         2},
        {"the same, --check",
         [&](Sandbox& s) { move(s, "out/clock.c"); },
         {"generate", "out/clock.c", "-o", "out", "--check"},
         2},
        {"the same, spelt otherwise",
         [&](Sandbox& s) { move(s, "out/clock.c"); },
         {"generate", "./out/../out/clock.c", "-o", "./out/"},
         2},
        {"the output folder reached through a link",
         [&](Sandbox& s) {
             // The project lies in "real" and the output goes to "out", which is a link to it, so
             // the two paths share no folder name although the file is the same.
             move(s, "real/usart.c");
             fs::create_directory_symlink("real", s.dir / "out");
         },
         {"generate", "real/usart.c", "-o", "out"},
         2},
        {"a hard link of the project under an output name",
         [](Sandbox& s) {
             // A hard link has no target to follow; the two names can only be recognised as one
             // file by its device and inode.
             fs::create_directory(s.out);
             fs::create_hard_link(s.project, s.out / "dma.c");
         },
         {"generate", "board.vornesk", "-o", "out"},
         2},
        {"the project is a link to an output name",
         [&](Sandbox& s) {
             // The path given is not an output name, but the file behind it is, so the link has to
             // be resolved before comparing.
             move(s, "out/rtc.c");
             fs::create_symlink("out/rtc.c", s.dir / "link.vornesk");
         },
         {"generate", "link.vornesk", "-o", "out"},
         2},
        {"the project is read through a link under an output name",
         [](Sandbox& s) {
             // The reverse of the row above: the real project is outside the outputs, but the name
             // it was given by is one of them, and replacing that link would take away the path
             // the user works with. The target is relative to "out", hence the "..".
             fs::create_directory(s.out), fs::create_symlink("../board.vornesk", s.out / "gpio_config.c");
         },
         {"generate", "out/gpio_config.c", "-o", "out"},
         2},
        {"vornesk.h in the current folder",
         [&](Sandbox& s) { move(s, "vornesk.h"); },
         {"generate", "vornesk.h"},
         2},
        {"the tree's vornesk.cmake",
         [&](Sandbox& s) { move(s, "fw/generated/vornesk.cmake"); },
         {"generate", "fw/generated/vornesk.cmake", "--firmware", "fw"},
         2},
        {"the tree's own main.c",
         [&](Sandbox& s) { move(s, "fw/src/main.c"); },
         {"generate", "fw/src/main.c", "--firmware", "fw"},
         2},
        {"the tree's own CMakeLists.txt",
         [&](Sandbox& s) { move(s, "fw/CMakeLists.txt"); },
         {"generate", "fw/CMakeLists.txt", "--firmware", "./fw/../fw"},
         2},
        // What is not the project is written as ever.
        {"a project named clock.c elsewhere",
         [&](Sandbox& s) { move(s, "clock.c"); },
         {"generate", "clock.c", "-o", "out"},
         0},
        {"an output name linked to the project: the link is replaced, the project kept",
         [](Sandbox& s) {
             // The same link as in the refused row, but the project is given by its own name.
             // Replacing the link then costs the user nothing, and the run goes ahead.
             fs::create_directory(s.out), fs::create_symlink("../board.vornesk", s.out / "gpio_config.c");
         },
         {"generate", "board.vornesk", "-o", "out"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox s;
        c.setUp(s);
        const Snapshot before = SnapshotOf(s.dir);
        const fs::path cwd = fs::current_path();
        // The rows use relative paths, and the program takes them from the working folder it
        // inherits; the old folder is restored as soon as the run is over.
        fs::current_path(s.dir);
        const ProcessRun run = s.run(c.args);
        fs::current_path(cwd);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.exitCode == 2) {
            // Both halves of the message are required: the reason for the refusal and the
            // assurance that nothing was written.
            EXPECT_NE(run.err.find(": это файл проекта, а генерация писала бы в него"), std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find("ничего не записано"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(SnapshotOf(s.dir), before) << "the folder changed";
        } else {
            // The second argument is the project's path in every row. It is compared with the
            // fixture, so a project overwritten by generated code is noticed even though the run
            // reported success.
            EXPECT_EQ(ReadText(s.dir / c.args[1]),
                      ReadText(fs::path(VORNESK_FIXTURES_DIR) / "project" / "board.vornesk"));
            // Both successful rows write into "out". In the second one this name was a link
            // before, so a regular file here proves that it was replaced.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.out / "gpio_config.c")));
        }
    }
}

// What a command prints is its answer: standard output that cannot be
// written (a full disk) is a failure said on stderr, for every command.
TEST(HostileOutput, AnUnwritableStandardOutputIsAFailure) {
    // Each write to this device fails as if the disk were full, which gives the error without
    // filling anything.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    Sandbox s;
    // The tree is made beforehand so that the later commands on it, --check included, find it
    // complete.
    ASSERT_EQ(s.run({"generate", s.project.string(), "--firmware", (s.dir / "fw").string()}).exitCode, 0);
    const std::string project = s.project.string();
    // The order matters: the plain generate stands before its --check, so that the check finds
    // matching files and ends with 0 when its output can be written.
    const std::vector<std::vector<std::string>> commands = {
        {"--help"},
        {"--version"},
        {"pins", project},
        {"pins", project, "--json"},
        {"solve", "--device", "f103", "--hse", "8", "--sysclk", "72"},
        {"solve", "--device", "f100", "--hse", "8", "--sysclk", "24", "--project",
         (s.dir / "s.vornesk").string()},
        {"generate", project, "-o", s.out.string()},
        {"generate", project, "-o", s.out.string(), "--check"},
        {"generate", project, "--firmware", (s.dir / "fw").string()},
        {"generate", project, "--firmware", (s.dir / "fw").string(), "--check"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front() + (command.size() > 1 ? " " + command.back() : ""));
        for (const char* sink : {"/dev/full", "/dev/null"}) {
            // The shell does the redirection. The argument after the script becomes $0, the
            // program, and the rest "$@", so names with spaces survive. exec puts the program in
            // the shell's place, and its exit code comes back unchanged.
            std::vector<std::string> args = {"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" >") + sink,
                                             s.program};
            args.insert(args.end(), command.begin(), command.end());
            const ProcessRun run = RunProcess(args);
            // The control run: the same command with a sink that accepts everything must succeed,
            // so the failure with the other sink is due to the output alone.
            if (std::string_view(sink) == "/dev/null") {
                EXPECT_EQ(run.exitCode, 0) << run.err;
                continue;
            }
            EXPECT_EQ(run.exitCode, 2) << run.err;
            EXPECT_NE(
                run.err.find("vornesk: не удалось вывести ответ в стандартный вывод: на диске нет места"),
                std::string::npos)
                << run.err;
        }
    }
}

// --pages, --device and --header each replace only what they name: the rest
// of the tree still follows the project (here an STM32F103RB with every page
// and the classic header, whose memory differs from the line's usual C8).
TEST(HostileArguments, FirmwareOptionsKeepWhatTheyDoNotName) {
    // A page's files start with its key (gpio_config.c).
    std::set<std::string> allPages;
    // Read from the program's own table, so a new page is expected here without changing the test.
    for (const vornesk::project::FirmwarePage& page : vornesk::project::FirmwarePages())
        allPages.insert(page.key);
    // Each row gives the options and the whole result, also the parts that the options do not
    // mention; an option that reset another setting to its default would fail in those.
    const struct {
        std::vector<std::string> options;
        const char* device;
        std::set<std::string> pages;
        const char* header;
    } cases[] = {
        {{}, "STM32F103RB", allPages, "stm32f10x.h"},
        {{"--pages", "gpio"}, "STM32F103RB", {"gpio"}, "stm32f10x.h"},
        {{"--device", "STM32F103C8"}, "STM32F103C8", allPages, "stm32f10x.h"},
        {{"--header", "stm32f1xx"}, "STM32F103RB", allPages, "stm32f1xx.h"},
        {{"--pages", "usart,gpio", "--device", "STM32F103C8"},
         "STM32F103C8",
         {"gpio", "usart"},
         "stm32f10x.h"},
        {{"--pages", "clock", "--header", "stm32f1xx"}, "STM32F103RB", {"clock"}, "stm32f1xx.h"},
        {{"--header", "stm32f1xx.h", "--device", "STM32F103C8"}, "STM32F103C8", allPages, "stm32f1xx.h"},
        {{"--device", "STM32F103C8", "--header", "stm32f1xx", "--pages", "rtc"},
         "STM32F103C8",
         {"rtc"},
         "stm32f1xx.h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        Sandbox s;
        // The fixture leaves the device empty. Naming the RB gives the project a device other than
        // the default, so a lost setting can be told from a kept one.
        WriteText(s.project,
                  Replaced(ReadText(s.project), "\"device\": \"\"", "\"device\": \"STM32F103RB\""));
        const fs::path tree = s.dir / "fw";
        std::vector<std::string> args = {"generate", s.project.string(), "--firmware", tree.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessRun run = s.run(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::set<std::string> pages;
        std::vector<std::string> scripts;
        for (const auto& entry : fs::directory_iterator(tree / "generated")) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".ld"))
                scripts.push_back(name);
            else if (name.ends_with(".c") && name != "startup_stm32f10x.c" && name != "vornesk_init.c")
                pages.insert(name.substr(0, name.find_first_of("_.")));
        }
        EXPECT_EQ(pages, c.pages);
        // Comparing the whole list demands exactly one linker script; a second one for another
        // device would be a failure too.
        EXPECT_EQ(scripts, std::vector<std::string>{std::string(c.device) + ".ld"});
        const std::string cmake = ReadText(tree / "generated" / "vornesk.cmake");
        EXPECT_NE(cmake.find("set(VORNESK_DEVICE " + std::string(c.device) + ")"), std::string::npos);
        EXPECT_NE(cmake.find("set(VORNESK_CMSIS_HEADER " + std::string(c.header) + ")"), std::string::npos);
        EXPECT_TRUE(fs::exists(tree / "generated" / "cmsis" / c.header));
        // The memory of the device, not of the line's usual one.
        const std::string script = ReadText(tree / "generated" / (std::string(c.device) + ".ld"));
        // The RB must have 128K of flash and the C8 64K. The view makes == compare the letters;
        // between two plain char pointers it would compare addresses.
        EXPECT_NE(script.find(std::string_view(c.device) == "STM32F103RB" ? "128K" : "64K"),
                  std::string::npos)
            << script;
    }
}

// A stray comma in --pages is no page left out quietly: the start, the
// middle and the end, and nothing is written.
TEST(HostileArguments, EmptyPagesAreRefused) {
    // The single comma is the extreme case, with an empty name on both sides and no page at all.
    for (const char* pages : {",gpio", "gpio,,clock", "gpio,", ",", "gpio,clock,"}) {
        SCOPED_TRACE(pages);
        Sandbox s;
        const Snapshot before = SnapshotOf(s.dir);
        const ProcessRun run =
            s.run({"generate", s.project.string(), "--firmware", (s.dir / "fw").string(), "--pages", pages});
        EXPECT_EQ(run.exitCode, 2);
        // The list is repeated whole in the message, so the user can see where the extra comma is.
        EXPECT_NE(run.err.find("--pages «" + std::string(pages) + "»: пустое имя страницы (лишняя запятая)"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(SnapshotOf(s.dir), before);
    }
}

// Bytes that are not UTF-8 in every place a run takes text from: the
// project's file name and folder, the output folder and the values of the
// options. Whatever the run does with them, every file it leaves and all it
// says stay UTF-8, a bad byte shown escaped ("\xF8") and kept out of the
// generated code's first line.
TEST(HostileNames, BytesThatAreNotUtf8NeverReachAFileOrTheTerminalRaw) {
    // F8 cannot begin a character in UTF-8, and the two 80 bytes continue nothing, so three bad
    // bytes give "___" in a generated line and \xF8\x80\x80 in a message.
    const std::string f8 = "\xF8\x80\x80";
    const struct {
        const char* name;
        std::string projectName; // in the sandbox, under this name
        // Called with the project's final path and the sandbox, both of which are known only
        // inside the loop.
        std::function<std::vector<std::string>(const fs::path& project, const fs::path& dir)> args;
        int exitCode;
        std::string saying; // in stderr, or for a run that succeeds in the first line of every file
    } cases[] = {
        {"F8 in the file name", "b" + f8 + ".vornesk",
         [](const fs::path& p, const fs::path& d) {
             return std::vector<std::string>{"generate", p.string(), "-o", (d / "out").string()};
         },
         0, "проекта b___.vornesk"},
        {"F8 in the file name, firmware tree", "b" + f8 + ".vornesk",
         [](const fs::path& p, const fs::path& d) {
             return std::vector<std::string>{"generate", p.string(), "--firmware", (d / "fw").string()};
         },
         0, "проекта b___.vornesk"},
        {"overlong form in the file name", "b\xE0\x80\xAF.vornesk",
         [](const fs::path& p, const fs::path& d) {
             // E0 80 AF would be a "/" spelt in three bytes instead of one. UTF-8 forbids such
             // long forms, so each of the bytes is replaced.
             return std::vector<std::string>{"generate", p.string(), "-o", (d / "out").string()};
         },
         0, "проекта b___.vornesk"},
        {"surrogate in the file name", "b\xED\xA0\x80.vornesk",
         [](const fs::path& p, const fs::path& d) {
             // ED A0 80 would decode to U+D800, half of a surrogate pair, which has no place in
             // UTF-8 although the bit pattern looks like a proper three-byte character.
             return std::vector<std::string>{"generate", p.string(), "-o", (d / "out").string()};
         },
         0, "проекта b___.vornesk"},
        {"above U+10FFFF in the file name",
         "\xF4\x90\x80\x80"
         "b.vornesk",
         [](const fs::path& p, const fs::path& d) {
             // F4 90 80 80 would be U+110000, one past the last code point, and gives four
             // underscores. The literal is split before the "b" because b is a hex digit and would
             // be read as part of \x80.
             return std::vector<std::string>{"generate", p.string(), "-o", (d / "out").string()};
         },
         0, "проекта ____b.vornesk"},
        {"cut character at the end of the file name", "board.vornesk\xD0",
         [](const fs::path& p, const fs::path& d) {
             // D0 begins a two-byte character whose second byte is missing, so the check must not
             // look beyond the end of the name.
             return std::vector<std::string>{"generate", p.string(), "--firmware", (d / "fw").string()};
         },
         0, "проекта board.vornesk_"},
        {"F8 in the project's folder", "dir" + f8 + "/board.vornesk",
         [](const fs::path& p, const fs::path& d) {
             // The generated line holds the file name without its folder, so the bad bytes of the
             // folder must not show up in it, not even as underscores.
             return std::vector<std::string>{"generate", p.string(), "--firmware", (d / "fw").string()};
         },
         0, "проекта board.vornesk"},
        {"F8 in the output folder", "board.vornesk",
         [f8](const fs::path& p, const fs::path& d) {
             // The output folder has to be created under exactly these bytes; the files in it do
             // not mention it.
             return std::vector<std::string>{"generate", p.string(), "-o", (d / ("out" + f8)).string()};
         },
         0, "проекта board.vornesk"},
        {"F8 in the firmware folder", "board.vornesk",
         [f8](const fs::path& p, const fs::path& d) {
             return std::vector<std::string>{"generate", p.string(), "--firmware",
                                             (d / ("fw" + f8)).string()};
         },
         0, "проекта board.vornesk"},
        {"F8 in --device", "board.vornesk",
         [f8](const fs::path& p, const fs::path& d) {
             return std::vector<std::string>{"generate",          p.string(), "--firmware",
                                             (d / "fw").string(), "--device", "STM32F103C8" + f8};
         },
         2, "устройство «STM32F103C8\\xF8\\x80\\x80» неизвестно"},
        {"F8 in --pages", "board.vornesk",
         [f8](const fs::path& p, const fs::path& d) {
             // The bad name stands between two good pages, and the message must quote that one
             // alone.
             return std::vector<std::string>{"generate",          p.string(), "--firmware",
                                             (d / "fw").string(), "--pages",  "gpio," + f8 + ",clock"};
         },
         2, "страницы «\\xF8\\x80\\x80» нет"},
        {"F8 in --header", "board.vornesk",
         [f8](const fs::path& p, const fs::path&) {
             return std::vector<std::string>{"generate", p.string(), "--header", "stm32f10x" + f8};
         },
         2, "заголовок «stm32f10x\\xF8\\x80\\x80» неизвестен"},
        {"F8 in an unknown option", "board.vornesk",
         [f8](const fs::path& p, const fs::path&) {
             return std::vector<std::string>{"generate", p.string(), "--x" + f8};
         },
         2, "неизвестный параметр --x\\xF8\\x80\\x80"},
        {"F8 in a project that is not there", "board.vornesk",
         [f8](const fs::path&, const fs::path& d) {
             return std::vector<std::string>{"generate", (d / ("nope" + f8)).string()};
         },
         2, "nope\\xF8\\x80\\x80»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox s;
        const fs::path project = s.dir / c.projectName;
        // A row that keeps the usual name has nothing to move. The others may need a folder first,
        // as the row with the bad bytes in the project's folder does.
        if (project != s.project) {
            fs::create_directories(project.parent_path());
            fs::rename(s.project, project);
        }
        const ProcessRun run = s.run(c.args(project, s.dir));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Checked for every row, successful or not, since the file names also appear in the
        // reports of a run that succeeds.
        EXPECT_TRUE(vornesk::text::IsValidUtf8(run.err)) << run.err;
        EXPECT_TRUE(vornesk::text::IsValidUtf8(run.out)) << run.out;
        if (c.exitCode != 0) {
            EXPECT_NE(run.err.find(c.saying), std::string::npos) << run.err;
        }
        std::size_t written = 0;
        for (const auto& entry : fs::recursive_directory_iterator(s.dir)) {
            // The project is the input and is skipped; whatever else lies in the sandbox has to be
            // valid UTF-8.
            if (!entry.is_regular_file() || entry.path() == project)
                continue;
            const std::string bytes = ReadText(entry.path());
            EXPECT_TRUE(vornesk::text::IsValidUtf8(bytes)) << entry.path();
            // The generated code names the project on its first line (a
            // comment of C, CMake or a linker script).
            if (bytes.find("Создано программой Ворнеск") != std::string::npos) {
                // Counting keeps the loop honest: without it a run that wrote nothing would pass
                // with no line compared.
                ++written;
                const std::string firstLine = bytes.substr(0, bytes.find('\n'));
                EXPECT_NE(firstLine.find(c.saying), std::string::npos) << entry.path() << ": " << firstLine;
            }
        }
        // A firmware tree holds more generated files than the plain set, so the count is a lower
        // bound. After a refusal not one may exist.
        if (c.exitCode == 0)
            EXPECT_GE(written, std::size(kFiles)) << "files written";
        else
            EXPECT_EQ(written, 0u);
    }
}
