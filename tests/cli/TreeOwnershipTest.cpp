// A firmware tree's generated/ as a whole, through the real program: what an
// earlier run wrote and this one does not is removed in the same set, what
// the user put there stays, --check names what would go, and another
// project's tree is written over only with --force. Each row is a tree as a
// first run (and what happened to it since) left it, a second run, and the
// tree after it: as it was, or exactly what the second run writes into an
// empty folder, beside the user's own files.

#include "project/Firmware.h"
#include "project/ProjectSubjects.h"
#include "support/Process.h"
#include "support/TempFiles.h"
#include "support/TextEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

using vornesk::testing::ProcessRun;
using vornesk::testing::ReadText;
using vornesk::testing::Replaced;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;
using vornesk::testing::WriteText;

namespace {

namespace fs = std::filesystem;

// Every entry under `root` by its path below it: a file's bytes, or what
// else it is.
using Files = std::map<std::string, std::string>;

// Takes a snapshot that can be compared with ==: names relative to `root` with forward slashes,
// folders and links included, so that an emptied folder or a replaced link shows up too. A root
// that cannot be opened gives an empty map.
Files FilesUnder(const fs::path& root) {
    Files files;
    std::error_code error;
    // The walk advances with increment(error) because ++ would throw. An error ends the loop, and
    // what was gathered so far is returned.
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().lexically_relative(root).generic_string();
        // symlink_status looks at the link itself. With status a link would be recorded with the
        // bytes of its target, and one without a target could not be recorded as a link.
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            files[name] = "link to " + fs::read_symlink(it->path()).string();
            it.disable_recursion_pending();
        } else if (fs::is_directory(status))
            files[name] = "folder";
        else
            files[name] = ReadText(it->path());
    }
    return files;
}

// The names below generated/ that a run's report says it removed (or would).
std::set<std::string> SaidRemoved(const std::string& out, const std::string& saying) {
    // Takes the names from lines that begin with `saying`, so "удалён: " does not pick up "был бы
    // удалён: ". A line "удалён: …/fw/generated/cmsis/stm32f10x.h" gives "cmsis/stm32f10x.h".
    std::set<std::string> names;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Tied to the folder names of Sandbox, where the tree is `fw`. A removal reported outside
        // generated/ does not enter the set; the snapshots of the whole folder are what would show
        // it.
        const auto at = line.find("/fw/generated/");
        if (line.starts_with(saying) && at != std::string::npos)
            names.insert(line.substr(at + std::string_view("/fw/generated/").size()));
    }
    return names;
}

// The world of one case: three project files, a file outside the tree and the place of the tree.
// The members are initialised in the order they are declared and build on one another, so `temp`
// has to come first, then `dir`, then the paths made from it.
struct Sandbox {
    TempDir temp;
    fs::path dir = temp.path;
    fs::path project = dir / "board.vornesk";
    // A project of another name: an STM32F103RB without the RTC page.
    fs::path other = dir / "other.vornesk";
    // The same file name in another folder, without the RTC page.
    fs::path sameName = dir / "elsewhere" / "board.vornesk";
    fs::path tree = dir / "fw";
    fs::path generated = tree / "generated";

    Sandbox() {
        const std::string board = ReadText(fs::path(VORNESK_FIXTURES_DIR) / "project" / "board.vornesk");
        WriteText(project, board);
        // The line break is part of the text replaced, so it is the whole line of the page list
        // that changes. Of the projects here `board` alone keeps the RTC page, hence rtc.c among
        // the files that go when another one takes over.
        const std::string noRtc = Replaced(board, "\"rtc\": true,\n", "\"rtc\": false,\n");
        // An empty device in the fixture means that none is named; the linker script written then
        // is STM32F103C8.ld, as the rows below expect. Naming the STM32F103RB changes that file
        // too.
        WriteText(other, Replaced(noRtc, "\"device\": \"\"", "\"device\": \"STM32F103RB\""));
        WriteText(sameName, noRtc);
        // A witness beside the tree: a written list further down names it both by its absolute
        // path and by a relative one, and it has to survive.
        WriteText(dir / "outside.txt", "not to be touched\n");
    }

    ProcessRun generate(const fs::path& which, const fs::path& into,
                        const std::vector<std::string>& extra) const {
        // Used for the first run, the second run and the reference run, so these differ by
        // project, target folder and options alone.
        std::vector<std::string> args = {VORNESK_PROGRAM, "generate", which.string(), "--firmware",
                                         into.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProcess(args);
    }
};

// The first line Ворнеск gives a file of `kind` ("c", "block", "hash").
std::string MadeFor(const std::string& project, const std::string& kind) {
    // The C form ends after the project's name, while the block and hash forms go on with `rest`
    // on the same line. Files in these tests are recognised by this line, so it has to match what
    // the program writes to the letter.
    const std::string made = "Создано программой Ворнеск из проекта " + project;
    const std::string rest = ". Не правьте: файл переписывается при каждой генерации.";
    return kind == "c"       ? "//" + made + "\n"
           : kind == "block" ? "/* " + made + rest + " */\n"
                             : "# " + made + rest + "\n";
}

void RemoveList(Sandbox& s) {
    // fs::remove returns false when there was nothing to remove, so this also proves that the
    // first run had written the list.
    ASSERT_TRUE(fs::remove(s.generated / vornesk::project::kWrittenListFile));
}

// Unchanged: the whole sandbox is as it was before the second run. NewSet: generated/ holds what
// the second run would write into an empty folder, plus the files in `kept`.
enum class After { Unchanged, NewSet };

// The rows use designated initialisers, which C++ takes in the order of declaration alone, so
// moving a member means reordering the rows that name it.
struct Case {
    const char* name;
    std::vector<std::string> first; // the options of the run that wrote the tree
    // Runs after the first run and before the snapshots, so what it changes is part of the state
    // compared against. By default it does nothing.
    std::function<void(Sandbox&)> since = [](Sandbox&) {};
    // A pointer to a member, because the rows are built before any Sandbox exists. The loop
    // applies it to the sandbox of the case.
    fs::path Sandbox::*project = &Sandbox::project; // the project of the second run
    std::vector<std::string> second;
    int exitCode = 0;
    After after = After::NewSet;
    std::set<std::string> removed = {}; // below generated/, as the report names them
    // Folders are listed as well as the files in them ("mine" and "mine/usart.c"), since the
    // snapshots have an entry for both.
    std::set<std::string> kept = {};    // the user's files below generated/, kept as they were
    // The empty default is found in any text, so a row without it sets no condition on stderr.
    const char* saying = "";            // in stderr
};

} // namespace

// The files of every firmware page but `pages`, and `more`: what a tree of
// every page loses when --pages names only those.
std::set<std::string> FilesOfPagesBut(const std::set<std::string>& pages, std::set<std::string> more = {}) {
    // Built from the project's own table of subjects, so a new firmware page enters the
    // expectation by itself. `more` is a copy that serves as the accumulator: {"STM32F103C8.ld"}
    // goes in and comes back with the files of the pages left out.
    vornesk::project::ForEachSubject([&](const auto& subject) {
        if (subject.firmware && !pages.contains(std::string(subject.key)))
            for (const vornesk::project::GeneratedFile& file : subject.files)
                more.insert(std::string(file.name));
    });
    return more;
}

TEST(FirmwareTreeAsAWhole, WhatIsNoLongerWrittenGoesAndNothingElse) {
    const std::set<std::string> laterPages = FilesOfPagesBut({"gpio", "clock"});
    // The rows go from a changed selection of pages, device or header, through --check and files
    // of the user's, to trees without a list, a list with strange entries, and trees of another
    // owner.
    const Case cases[] = {
        {.name = "--pages gpio,clock after every page",
         .first = {},
         .second = {"--pages", "gpio,clock"},
         .removed = laterPages},
        {.name = "another --device",
         .first = {"--device", "STM32F103C8"},
         .second = {"--device", "STM32F103RB"},
         .removed = {"STM32F103C8.ld"}},
        {.name = "another --header",
         .first = {"--header", "stm32f10x"},
         .second = {"--header", "stm32f1xx"},
         .removed = {"cmsis/stm32f10x.h"}},
        {.name = "all three at once, and back",
         .first = {"--pages", "gpio", "--device", "STM32F103RB", "--header", "stm32f1xx"},
         .second = {},
         .removed = {"STM32F103RB.ld", "cmsis/stm32f1xx.h"}},
        {.name = "--check names what would go and changes nothing",
         .first = {},
         .second = {"--pages", "gpio,clock", "--device", "STM32F103RB", "--check"},
         .exitCode = 1,
         .after = After::Unchanged,
         .removed = FilesOfPagesBut({"gpio", "clock"}, {"STM32F103C8.ld"})},
        {.name = "the user's own files in generated/ are kept",
         .first = {},
         .since =
             [](Sandbox& s) {
                 WriteText(s.generated / "notes.txt", "my notes\n");
                 // A file of the user's in cmsis/, the folder that also holds a header Ворнеск
                 // writes and removes. Being in that folder is no reason to go.
                 WriteText(s.generated / "cmsis" / "core_cm3.h", "/* my CMSIS */\n");
                 // Ворнеск's own first line does not make this one removable: it lies in a
                 // subfolder of the user's.
                 WriteText(s.generated / "mine" / "usart.c", MadeFor("board.vornesk", "c"));
                 // Kept as a link: the snapshot stores "link to" and the target, so replacing the
                 // link by a file would fail the comparison.
                 fs::create_symlink("../outside.txt", s.generated / "link.c");
             },
         .second = {"--pages", "gpio"},
         .removed = FilesOfPagesBut({"gpio"}),
         .kept = {"notes.txt", "cmsis/core_cm3.h", "mine", "mine/usart.c", "link.c"}},
        {.name = "a tree of an earlier version: no list, Ворнеск's files known by their first line",
         .first = {},
         .since =
             [](Sandbox& s) {
                 // With the list gone there is nothing but the first line of a file to tell
                 // Ворнеск's files from the user's.
                 RemoveList(s);
                 // A linker script for a device that neither run uses, so it cannot be known from
                 // the options and has to be recognised by its block comment.
                 WriteText(s.generated / "STM32F100RB.ld", MadeFor("board.vornesk", "block") + "MEMORY {}\n");
                 WriteText(s.generated / "cmsis" / "stm32f1xx.h", MadeFor("board.vornesk", "block"));
                 // The line names another project than the tree's. It still marks the file as
                 // Ворнеск's, and the file goes.
                 WriteText(s.generated / "old_page.c", MadeFor("older.vornesk", "c") + "int x;\n");
                 WriteText(s.generated / "old.cmake", MadeFor("older.vornesk", "hash"));
                 // Not Ворнеск's first lines, however near.
                 WriteText(s.generated / "mine.c", "// my code\n");
                 // One slash too many in front: the text is there, but the line does not begin as
                 // Ворнеск's does.
                 WriteText(s.generated / "almost.c", "/" + MadeFor("board.vornesk", "c"));
                 // The right beginning without the rest of the sentence and the closing of the
                 // comment. A matching start is not enough in the block form.
                 WriteText(s.generated / "half.ld",
                           "/* Создано программой Ворнеск из проекта board.vornesk\n");
                 WriteText(s.generated / "empty.c", "");
             },
         .second = {"--pages", "gpio,clock"},
         .removed = FilesOfPagesBut({"gpio", "clock"},
                                    {"STM32F100RB.ld", "cmsis/stm32f1xx.h", "old_page.c", "old.cmake"}),
         .kept = {"mine.c", "almost.c", "half.ld", "empty.c"}},
        {.name = "a list naming what Ворнеск never writes: nothing outside generated/ goes",
         .first = {},
         .since =
             [](Sandbox& s) {
                 WriteText(s.generated / "mine" / "x.c", "mine\n");
                 // The heading is genuine and names this project, so the run is not refused and
                 // does get to the entries. These lead out of generated/ by relative, nested and
                 // absolute paths, or name a user's file, folders, a blank line and the list
                 // itself. No `removed` in this row means that not one of them may be reported as
                 // removed.
                 WriteText(s.generated / vornesk::project::kWrittenListFile,
                           MadeFor("board.vornesk", "hash") +
                               "../CMakeLists.txt\n../src/main.c\ncmsis/../../cmake/arm-none-eabi.cmake\n" +
                               (s.dir / "outside.txt").string() +
                               "\n../../outside.txt\nmine/x.c\nmine\ncmsis\n.\n"
                               "..\n\nvornesk-files.txt\n");
             },
         .second = {},
         .kept = {"mine", "mine/x.c"}},
        {.name = "another project's tree is refused",
         .first = {},
         .project = &Sandbox::other,
         .second = {},
         .exitCode = 2,
         .after = After::Unchanged,
         .saying = "прошивка другого проекта, board.vornesk: ничего не записано; с --force"},
        {.name = "the same with --check",
         .first = {},
         .project = &Sandbox::other,
         .second = {"--check"},
         .exitCode = 2,
         .after = After::Unchanged,
         .saying = "прошивка другого проекта, board.vornesk"},
        {.name = "another project's tree written over with --force, its own files gone",
         .first = {},
         .since = [](Sandbox& s) { WriteText(s.generated / "notes.txt", "my notes\n"); },
         .project = &Sandbox::other,
         .second = {"--force"},
         .removed = {"rtc.c", "STM32F103C8.ld"},
         .kept = {"notes.txt"}},
        {.name = "an earlier version's tree of another project is refused",
         .first = {},
         .since = RemoveList,
         .project = &Sandbox::other,
         .second = {"--pages", "gpio"},
         .exitCode = 2,
         .after = After::Unchanged,
         .saying = "прошивка другого проекта, board.vornesk"},
        {.name = "a vornesk.cmake Ворнеск did not write is refused",
         .first = {},
         .since =
             [](Sandbox& s) {
                 RemoveList(s);
                 // This is the line the refusal quotes between « and », so the text here and in
                 // `saying` change together.
                 WriteText(s.generated / "vornesk.cmake", "project(mine)\n");
             },
         .second = {},
         .exitCode = 2,
         .after = After::Unchanged,
         .saying = "файл generated/vornesk.cmake записан не Ворнеск («project(mine)»): ничего не записано"},
        {.name = "… and written over with --force",
         .first = {},
         .since =
             [](Sandbox& s) {
                 // The same state as in the row before. Since the list is missing here too, the
                 // files of the pages left out have to be found by their first lines once --force
                 // lets the run go on.
                 RemoveList(s);
                 WriteText(s.generated / "vornesk.cmake", "project(mine)\n");
             },
         .second = {"--force", "--pages", "gpio,clock,usart,dma"},
         .removed = FilesOfPagesBut({"gpio", "clock", "usart", "dma"})},
        {.name = "the same file name from another folder is the same project",
         .first = {},
         .project = &Sandbox::sameName,
         .second = {},
         .removed = {"rtc.c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sandbox for each row, so no tree or list is carried over from the case before.
        Sandbox s;
        const ProcessRun first = s.generate(s.project, s.tree, c.first);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        // The rows build on a tree that has its list; those that want one without it remove it in
        // `since`.
        ASSERT_TRUE(fs::exists(s.generated / vornesk::project::kWrittenListFile));
        c.since(s);
        // Taken after `since`, so the user's files count as part of the state before. The whole
        // sandbox is for what must not change, generated/ alone for the bytes of the kept files.
        const Files before = FilesUnder(s.dir);
        const Files generatedBefore = FilesUnder(s.generated);

        const fs::path& project = s.*c.project;
        const ProcessRun run = s.generate(project, s.tree, c.second);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.saying), std::string::npos) << run.err;
        const bool check = std::find(c.second.begin(), c.second.end(), "--check") != c.second.end();
        // --check words its lines as what would be removed, a real run as what was. The set has to
        // be equal, so a removal that is not reported fails as much as one too many.
        EXPECT_EQ(SaidRemoved(run.out, check ? "был бы удалён: " : "удалён: "), c.removed) << run.out;
        if (check) {
            // A check must not claim to have removed a file.
            EXPECT_EQ(SaidRemoved(run.out, "удалён: "), std::set<std::string>{}) << run.out;
        }

        // Compares the whole sandbox and not just the tree, project files included. There is no
        // new set to compare with after a refusal or a check, so the rest is passed over.
        if (c.after == After::Unchanged) {
            EXPECT_EQ(FilesUnder(s.dir), before) << "the folder changed";
            continue;
        }
        // Exactly what this run writes into an empty folder, and the user's own files.
        std::vector<std::string> fresh;
        // The reference goes into an empty folder, where there is nothing to write over; the other
        // options have to stay, since they decide which files are written.
        for (const std::string& option : c.second)
            if (option != "--force")
                fresh.push_back(option);
        // Made after the second run and inside the sandbox, so its folder is missing from `before`
        // and has to be filtered out of the comparison at the end.
        const ProcessRun reference = s.generate(project, s.dir / "reference", fresh);
        ASSERT_EQ(reference.exitCode, 0) << reference.err;
        Files expected = FilesUnder(s.dir / "reference" / "generated");
        // The bytes come from the snapshot before the second run, so a kept file must be unaltered
        // and not merely present. at() throws when a row names a file that was not there.
        for (const std::string& name : c.kept)
            expected[name] = generatedBefore.at(name);
        // Both ways at once: a stale file left behind, a file not written and a changed byte all
        // make the maps differ.
        EXPECT_EQ(FilesUnder(s.generated), expected);
        // Nothing outside generated/ changed: the user's files are the first run's.
        const auto outsideGenerated = [](Files files) {
            // Drops the entries below generated/ and the reference tree. The folder fw/generated
            // itself has no trailing slash and stays in on both sides.
            std::erase_if(files, [](const auto& entry) {
                return entry.first.starts_with("fw/generated/") || entry.first.starts_with("reference");
            });
            return files;
        };
        // Holds for another device, another project and --force as well: sources and build files
        // beside generated/ come from the first run and are not rewritten.
        EXPECT_EQ(outsideGenerated(FilesUnder(s.dir)), outsideGenerated(before));
    }
}
