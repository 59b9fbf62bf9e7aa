// The table of subjects as everything else reads it: a subject with code
// that lacks its page, its firmware flag or its place in VorneskInit would be
// left out of the window, of a firmware or of the start-up without a word.

#include "project/ProjectSubjects.h"
#include "project/CodeFiles.h"
#include "project/Firmware.h"
#include "project/ProjectTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace vornesk::project;

TEST(Subjects, EverySubjectWithCodeHasItsPageItsFirmwareFlagAndItsPlaceInVorneskInit) {
    std::set<std::string_view> objectNames{kReferencePage.objectName};
    std::set<int> places;
    std::vector<bool FirmwareSettings::*> flags;
    ForEachSubject([&](const auto& subject) {
        SCOPED_TRACE(std::string(subject.key));
        if (subject.files.empty()) {
            EXPECT_TRUE(subject.page.objectName.empty() && !subject.firmware)
                << "a subject without code has no page of its own";
            return;
        }
        EXPECT_FALSE(subject.page.objectName.empty()) << "no page in the window";
        EXPECT_FALSE(subject.page.caption.empty()) << "no caption";
        EXPECT_TRUE(objectNames.insert(subject.page.objectName).second) << "a page of another subject";
        ASSERT_TRUE(subject.firmware) << "no flag in the firmware's pages";
        EXPECT_EQ(std::find(flags.begin(), flags.end(), subject.firmware), flags.end())
            << "the flag of another subject";
        flags.push_back(subject.firmware);
        EXPECT_FALSE(subject.title.empty()) << "no title in vornesk.h";
        bool setsUp = false;
        for (const GeneratedFile& file : subject.files)
            if (file.init.order >= 0) {
                setsUp = true;
                EXPECT_TRUE(places.insert(file.init.order).second)
                    << file.name << ": the place in VorneskInit of another file";
                EXPECT_TRUE(file.init.why.starts_with("//")) << file.name << ": the call's comment";
            }
        EXPECT_TRUE(setsUp) << "no place in VorneskInit: nothing would set the page up";
    });
    EXPECT_EQ(WindowPages().back().objectName, kReferencePage.objectName);
}

// Every set-up the generators mark in a new project's texts is called by its
// VorneskInit, at its file's place; a file with a place in VorneskInit marks a
// set-up (a file of actions: an action run at start). A new project has no
// timer: it gets the page's first.
TEST(Subjects, VorneskInitCallsEverySetUpTheGeneratorsMark) {
    Project project;
    project.timers.emplace_back();
    const std::vector<SourceFile> files = CodeFiles(project, "p.vornesk");
    const auto init =
        std::find_if(files.begin(), files.end(), [](const SourceFile& f) { return f.name == kInitFile; });
    ASSERT_TRUE(init != files.end() && init->bytes.ok());
    std::size_t at = 0;
    int lastPlace = -1;
    std::size_t next = 0;
    const std::vector<ProjectFile> pages = ProjectFiles(project);
    std::vector<std::pair<int, std::string>> marked;
    ForEachSubject([&](const auto& subject) {
        for (const GeneratedFile& file : subject.files) {
            const ProjectFile& page = pages.at(next++);
            ASSERT_EQ(page.name, file.name);
            if (file.init.order < 0)
                continue;
            std::vector<std::string> setUps;
            if (file.actions) {
                for (const NamedStatements& action : file.actions(project))
                    if (action.atStart)
                        setUps.push_back(action.function);
            } else {
                for (const CodeFunction& f :
                     WrappedPage(file, *page.lines, page.defines).definitions.functions)
                    if (f.setUp)
                        setUps.push_back(f.name);
            }
            EXPECT_FALSE(setUps.empty()) << file.name << " has a place in VorneskInit and sets nothing up";
            for (const std::string& name : setUps)
                marked.push_back({file.init.order, name});
        }
    });
    std::stable_sort(marked.begin(), marked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [place, name] : marked) {
        SCOPED_TRACE(name);
        const std::size_t call = init->bytes->find("  " + name + "();", at);
        const std::size_t tested = init->bytes->find(" " + name + "()", at);
        ASSERT_NE(std::min(call, tested), std::string::npos)
            << "not called, or not in the order of the places";
        at = std::min(call, tested);
        EXPECT_GE(place, lastPlace);
        lastPlace = place;
    }
}

namespace {

// Every key's version, from `since`, over one instance of every list.
struct KeyVersions {
    std::vector<int> versions;
    void since(const char*, int version) { versions.push_back(version); }
    template <class T> void list(const char*, std::vector<T>&, std::size_t, std::size_t) {
        T element{};
        Fields(*this, element);
    }
    template <class... A> void boolean(A&&...) {}
    void integer(const char*, int&, vornesk::text::WholeRange) {}
    template <class... A> void number(A&&...) {}
    template <class... A> void numbered(A&&...) {}
    template <class... A> void named(A&&...) {}
    template <class... A> void port(A&&...) {}
    template <class... A> void pins(A&&...) {}
    template <class Parse> void typed(const char*, std::string&, vornesk::text::WholeRange, Parse&&) {}
    template <class... A> void text(A&&...) {}
    template <class... A> void decimal(A&&...) {}
    template <class... A> void selected(A&&...) {}
    template <class... A> void rule(A&&...) {}
};

} // namespace

// A file is written in a version that holds every key and subject it writes:
// a key or subject of a later version would make the file one that this very
// program refuses to read back as older.
TEST(Subjects, NoKeyOrSubjectIsOfALaterVersionThanTheFile) {
    Project project;
    ForEachSubject([&](const auto& subject) {
        SCOPED_TRACE(std::string(subject.key));
        EXPECT_LE(subject.since, kProjectVersion);
        KeyVersions keys;
        Fields(keys, project.*subject.settings);
        for (const int version : keys.versions)
            EXPECT_LE(version, kProjectVersion);
    });
}
