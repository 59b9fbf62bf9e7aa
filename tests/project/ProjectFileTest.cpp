/*
 * Tests that hold the project format to one canonical text: a project written, read and written
 * again must give the same bytes, and a text outside the format must be refused with a message
 * that leads to the place. Most tests start from a good text, a written sample or a stored
 * fixture, edit one spot of it as text or as a JSON tree, and pass the result to ProjectFromJson.
 * Accepted results are compared as Project values and often again as text; refused ones by the
 * error's start, parts or whole. Later tests do the same with files of older versions, which must
 * open as current projects while their keys are still checked by their own version's rules. The
 * helpers in the unnamed namespaces build the edited texts and the trial values; the tests share
 * no mutable state.
 */
#include "project/ProjectFile.h"
#include "project/ProjectSamples.h"
#include "project/ProjectSubjects.h"

#include "support/JsonPath.h"
#include "support/TempFiles.h"
#include "support/TextEdits.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>

using namespace vornesk::project;
using vornesk::testing::ReadText;
using vornesk::testing::Replaced;
using vornesk::testing::SampleProjects;
using vornesk::testing::TempDir;

namespace {

namespace fs = std::filesystem;

// The example of the format's documentation: the text between "```json" and "```".
std::string DocumentedExample() {
    // Read from the source tree, so an edit to the documentation changes what the test compares
    // without any copy to keep in step.
    const std::string doc = ReadText(fs::path(VORNESK_SOURCE_DIR) / "docs" / "project-format.md");
    const std::string open = "```json\n";
    // If the opening fence is absent, start is npos, and adding the 8 characters of the fence
    // wraps round to 7. The second search is still well defined, and the test of start below turns
    // the case into an empty result.
    const auto start = doc.find(open);
    const auto end = doc.find("```\n", start + open.size());
    if (start == std::string::npos || end == std::string::npos)
        return {};
    // The line break before the closing fence stays in the result, so the example ends in a
    // newline, as the writer's own text does.
    return doc.substr(start + open.size(), end - start - open.size());
}

// A file the reader must refuse: what the message says (its start, or the
// whole of it).
struct RefusedText {
    // Shown in the trace of a failing row; it takes no part in the comparison.
    const char* name;
    std::string text;
    // The expected error in the reader's own words, beginning with the path of the key where the
    // error has one.
    const char* message;
};
// Start lets a row give the path and the first words of a longer message; Whole also catches
// anything added after the expected text.
enum class Says { Start, Whole };

// Each text refused as its row says; every text must differ from the
// fixtures it was edited from, or an edit replaced nothing and the row
// proves nothing.
void ExpectRefused(std::span<const RefusedText> rows, Says says,
                   std::initializer_list<std::string_view> editedFrom = {}) {
    // The ASSERT macros return from this helper, not from the test that called it: after a fatal
    // failure the remaining rows are skipped, but the caller runs on.
    for (const RefusedText& row : rows) {
        SCOPED_TRACE(row.name);
        // A caller whose rows come from several fixtures passes them all, and a row is compared
        // with each. With the default empty list this check does nothing.
        for (const std::string_view fixture : editedFrom)
            ASSERT_NE(row.text, fixture) << "the fixture changed: nothing was replaced";
        const auto read = ProjectFromJson(row.text);
        ASSERT_FALSE(read.ok());
        // rfind with position 0 can match only at the very start, so it gives 0 for a prefix and
        // npos otherwise, without searching the rest of the message.
        if (says == Says::Whole)
            EXPECT_EQ(read.error(), row.message);
        else
            EXPECT_EQ(read.error().rfind(row.message, 0), 0u) << read.error();
    }
}

} // namespace

// Equality of projects and equality of text are both needed: the first shows that no setting is
// lost, the second that the written form does not depend on whether the project was built in code
// or read from a file.
TEST(ProjectFile, EverySampleReadsBackAsItself) {
    for (const auto& [name, project] : SampleProjects()) {
        SCOPED_TRACE(name);
        const auto text = ProjectToJson(project);
        // Fatal, since the next lines use the text itself and there is none after an error.
        ASSERT_TRUE(text.ok()) << text.error();
        const auto back = ProjectFromJson(*text);
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(*back, project);
        EXPECT_EQ(ProjectToJson(*back).value(), *text) << "a second write gives other bytes";
        // The newline at the end and the absence of carriage returns are part of the format, so
        // that a saved project has the same bytes wherever it was written.
        EXPECT_EQ(text->back(), '\n');
        EXPECT_EQ(text->find('\r'), std::string::npos);
    }
}

// The firmware fixtures written in this version read and write back byte
// for byte: what the firmware and QEMU tests run is what the window saves.
TEST(ProjectFile, FirmwareFixturesOfThisVersionReadBackByteForByte) {
    for (const char* name : {"two_of_each", "three_usarts"}) {
        SCOPED_TRACE(name);
        const fs::path path = fs::path(VORNESK_FIXTURES_DIR) / "firmware" / (std::string(name) + ".vornesk");
        // Goes through LoadProject and not ProjectFromJson, so the path from disk to project is
        // covered too.
        const auto project = LoadProject(path.string());
        ASSERT_TRUE(project.ok()) << project.error();
        // A fixture left at an older version might still load, but would be written in the current
        // form and fail here. It then has to be saved anew.
        EXPECT_EQ(ProjectToJson(*project).value(), ReadText(path));
    }
}

TEST(ProjectFile, DocumentedExampleIsWhatTheProgramWrites) {
    // Without the fences this is an empty string, which the reader refuses, so the test stops at
    // the next assertion instead of comparing nothing with nothing.
    const std::string example = DocumentedExample();
    const auto project = ProjectFromJson(example);
    ASSERT_TRUE(project.ok()) << project.error();
    // Ties the documentation to a project built in code: the example must mean these settings, not
    // merely be text that reads and writes back unchanged.
    EXPECT_EQ(*project, vornesk::testing::F103At72MHz());
    EXPECT_EQ(ProjectToJson(*project).value(), example);
    // The command-line test runs on the same file.
    EXPECT_EQ(ReadText(fs::path(VORNESK_FIXTURES_DIR) / "project" / "board.vornesk"), example);
}

// Keeps saved projects easy to compare in version control: one setting moved in the window must
// not reorder or reflow the rest of the text.
TEST(ProjectFile, OneChangedSettingChangesOneLine) {
    const Project base = vornesk::testing::F103At72MHz();
    // Each change must give a value that differs from the base project's, or the count of
    // differing lines would be 0 instead of 1. For example, the base multiplier is 9 and the first
    // change makes it 6.
    std::vector<std::function<void(Project&)>> changes{
        [](Project& p) { p.clock.pllMul = 6; },
        [](Project& p) { p.usarts.front().baudRate = "9600"; },
        [](Project& p) { p.dmaChannels.front().circular = true; },
        [](Project& p) { p.rtcs.front().source = vornesk::rtc::RtcSource::Lsi; },
        [](Project& p) { p.gpio.chosen().mode = PinMode::Input; },
    };
    const auto lines = [](const std::string& text) {
        std::vector<std::string> result;
        // getline drops the line breaks, so only the contents of the lines are compared.
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    };
    const auto before = lines(ProjectToJson(base).value());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A fresh copy for each change; carried over, the second change would show two differing
        // lines.
        Project changed = base;
        changes[i](changed);
        const auto after = lines(ProjectToJson(changed).value());
        // Must be fatal: the loop below indexes both lists by the length of the first, and a
        // shorter second list would be read past its end.
        ASSERT_EQ(after.size(), before.size()) << "change " << i;
        int differing = 0;
        // The comparison yields a bool, which adds 0 or 1 to the count.
        for (std::size_t line = 0; line < before.size(); ++line)
            differing += before[line] != after[line];
        EXPECT_EQ(differing, 1) << "change " << i;
    }
}

// The table goes from broken JSON, through the format name and version, to single fields, and
// checks that each message names the place in terms of the file: a line for text that does not
// parse, a path such as clock.pllMul for a value.
TEST(ProjectFile, RefusesAnyFileThatIsNotTheFormatAndSaysWhere) {
    const std::string good = ProjectToJson(vornesk::testing::F103At72MHz()).value();
    // Built from the constant, so the version rows still find their text after the version is
    // raised. The row that removes the key searches for the comma as well, to leave valid JSON
    // behind.
    const std::string kVersionLine = "\"version\": " + std::to_string(kProjectVersion);
    // Several rows put in 18446744073709551615, the largest unsigned 64-bit number: it must be
    // reported as too large and not wrap to -1 on the way. The rows that replace a whole list or
    // page keep the old contents under the key x, so the text stays valid JSON and the error is
    // about the key under test. The limit of 112 groups equals 7 ports, A to G, of 16 pins.
    const struct {
        const char* name;
        std::string text;
        // Fragments and not whole messages, since the JSON errors include wording of the parsing
        // library. All of a row's fragments must occur, in any order.
        std::vector<std::string> saying; // parts of the message the user must see
    } cases[] = {
        {"empty", "", {"строка 1", "JSON"}},
        // Found by the fuzzer: numbers no double holds once ended the program.
        {"number beyond a double", "1e999", {"JSON", "overflow"}},
        {"huge number in a page", Replaced(good, "\"pin\": 0", "\"pin\": 1e400"), {"JSON"}},
        {"not JSON", "project = 1", {"строка 1", "JSON"}},
        {"cut short", good.substr(0, good.size() / 2), {"строка", "JSON"}},
        {"a list at the top", "[]", {"объект"}},
        {"another format", Replaced(good, "vornesk-project", "other"), {"format", "не проект Ворнеск"}},
        {"a newer version",
         Replaced(good, kVersionLine, "\"version\": " + std::to_string(kProjectVersion + 1)),
         {"version: версия " + std::to_string(kProjectVersion + 1) +
          ": файл записан более новой версией Ворнеск; эта читает версии 1–" +
          std::to_string(kProjectVersion)}},
        {"a far newer version",
         Replaced(good, kVersionLine, "\"version\": 18446744073709551615"),
         {"version: версия 18446744073709551615: файл записан более новой версией Ворнеск"}},
        {"version 0",
         Replaced(good, kVersionLine, "\"version\": 0"),
         {"version: версия 0 не поддерживается (эта программа читает версии 1–" +
          std::to_string(kProjectVersion) + ")"}},
        {"version as text",
         Replaced(good, kVersionLine, "\"version\": \"2\""),
         {"version", "не поддерживается"}},
        {"version with a fraction",
         Replaced(good, kVersionLine, "\"version\": 2.0"),
         {"version", "не поддерживается"}},
        {"no version", Replaced(good, kVersionLine + ",", ""), {"version: ключа нет"}},
        // Version 2 has no RTC crystal of its own: the key is as unknown as any other.
        {"the RTC crystal of version 1",
         Replaced(good, "\"source\": \"LSE\",", "\"source\": \"LSE\", \"hseMHz\": 8,"),
         {"rtc.instances[0].hseMHz: неизвестный ключ"}},
        {"port H",
         Replaced(good, "\"port\": \"C\"", "\"port\": \"H\""),
         {"gpio.groups[0].port: ожидается порт от \"A\" до \"G\""}},
        {"port as a lower-case letter",
         Replaced(good, "\"port\": \"C\"", "\"port\": \"c\""),
         {"gpio.groups[0].port: "}},
        {"PREDIV1 17",
         Replaced(good, "\"prediv1\": 1", "\"prediv1\": 17"),
         {"clock.prediv1: допустимо от 1 до 16"}},
        {"unknown device", Replaced(good, "STM32F103xx", "STM32F107xx"), {"clock.device", "STM32F107xx"}},
        {"unknown key",
         Replaced(good, "\"lock\": false", "\"lock\": false, \"colour\": 1"),
         {"gpio.groups[0].colour", "неизвестный ключ"}},
        {"missing key", Replaced(good, "\"pllMul\": 9,", ""), {"clock.pllMul", "ключа нет"}},
        {"wrong type", Replaced(good, "\"pllMul\": 9", "\"pllMul\": \"9\""), {"clock.pllMul", "целое число"}},
        {"multiplier out of range",
         Replaced(good, "\"pllMul\": 9", "\"pllMul\": 17"),
         {"clock.pllMul", "от 2 до 16"}},
        {"huge number",
         Replaced(good, "\"pllMul\": 9", "\"pllMul\": 18446744073709551615"),
         {"clock.pllMul", "от 2 до 16"}},
        {"divider no list offers",
         Replaced(good, "\"ahbDivider\": 1", "\"ahbDivider\": 32"),
         {"clock.ahbDivider", "одно из"}},
        {"HSE the device lacks",
         Replaced(good, "\"hseMHz\": 8,\n    \"prediv1\"", "\"hseMHz\": 24,\n    \"prediv1\""),
         {"clock.hseMHz"}},
        {"baud rate zero",
         Replaced(good, "\"baudRate\": 115200", "\"baudRate\": 0"),
         {"usart.instances[0].baudRate"}},
        {"baud rate fraction",
         Replaced(good, "\"baudRate\": 115200", "\"baudRate\": 9600.5"),
         {"usart.instances[0].baudRate"}},
        {"partial remap of USART2",
         Replaced(Replaced(good, "\"usart\": 1", "\"usart\": 2"), "\"default\"", "\"partial-remap\""),
         {"usart.instances[0].pins", "USART3"}},
        {"pin choice no list offers",
         Replaced(good, "\"default\"", "\"full-remap\""),
         {"usart.instances[0].pins", "одно из"}},
        {"request of another channel",
         Replaced(good, "USART1_TX", "ADC1"),
         {"dma.instances[0].request", "ADC1"}},
        {"buffer too large",
         Replaced(good, "\"bufferSize\": 32", "\"bufferSize\": 70000"),
         {"dma.instances[0].bufferSize", "65535"}},
        {"pin out of range",
         Replaced(good, "\"pins\": [\n          13", "\"pins\": [\n          16"),
         {"gpio.groups[0].pins[0]"}},
        {"pin twice",
         Replaced(good, "\"pins\": [\n          13", "\"pins\": [\n          13, 13"),
         {"gpio.groups[0].pins[1]", "дважды"}},
        {"pin set and reset",
         Replaced(good, "\"resetPins\": []", "\"resetPins\": [13]"),
         {"gpio.outputs[0].resetPins"}},
        {"no group of pins",
         Replaced(good, "\"groups\": [", "\"groups\": [], \"x\": ["),
         {"gpio.groups", "от 1 до 112"}},
        {"a pin in two groups",
         Replaced(good, "\"lock\": false\n      }",
                  "\"lock\": false\n      }, {\"port\": \"C\", \"pins\": [0, 13], \"mode\": \"input\", "
                  "\"inputConfig\": \"analog\", \"outputConfig\": \"push-pull\", \"lock\": true}"),
         {"gpio.groups: вывод PC13 есть в группах 0 и 1"}},
        {"chosen group beyond the list",
         Replaced(good, "\"group\": 0", "\"group\": 1"),
         {"gpio.group", "от 0 до 0"}},
        {"a page that is not an object",
         Replaced(good, "\"rtc\": {", "\"rtc\": 5, \"x\": {"),
         {"rtc", "объект"}},
    };
    // The text is parsed as given, without a file, so the expected messages hold no file name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto project = ProjectFromJson(c.text);
        // Fatal, because an accepted text has no error to search.
        ASSERT_FALSE(project.ok());
        for (const std::string& part : c.saying)
            EXPECT_NE(project.error().find(part), std::string::npos) << project.error();
    }
}

// The project keeps these numbers as the text typed into the page, so it can hold something that
// is no number. The writer has to refuse it, or the saved file could not be read again.
TEST(ProjectFile, TypedTextThatIsNoNumberIsNotWritten) {
    Project project;
    // The last two characters are capital letters O, not zeros.
    project.usarts.front().baudRate = "96OO";
    auto text = ProjectToJson(project);
    ASSERT_FALSE(text.ok());
    EXPECT_NE(text.error().find("usart.instances[0].baudRate"), std::string::npos) << text.error();

    // Back to a default project, so that the bad baud rate cannot be the reason for the second
    // refusal.
    project = {};
    project.dmaChannels.front().bufferSize = "032"; // octal in C: the page itself refuses it
    text = ProjectToJson(project);
    ASSERT_FALSE(text.ok());
    EXPECT_NE(text.error().find("dma.instances[0].bufferSize"), std::string::npos) << text.error();
}

// LoadProject puts the file's path before the reason, which tells the user which file failed when
// the reason itself is only a line number.
TEST(ProjectFile, LoadNamesTheFileAndRefusesHugeFilesUnread) {
    TempDir dir;
    const fs::path missing = dir.path / "none.vornesk";
    auto loaded = LoadProject(missing.string());
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find(missing.string()), std::string::npos) << loaded.error();
    EXPECT_NE(loaded.error().find("нет такого файла"), std::string::npos) << loaded.error();

    const fs::path huge = dir.path / "huge.vornesk";
    // One byte over the limit is enough. The content is blanks, so a loader that went on to parse
    // it would complain of JSON, and the search for the size below would fail. The stream is a
    // temporary: it is closed, and its data written out, at the end of this statement, before the
    // load.
    std::ofstream(huge) << std::string(kMaxProjectFileSize + 1, ' ');
    loaded = LoadProject(huge.string());
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("1 МиБ"), std::string::npos) << loaded.error();

    const fs::path bad = dir.path / "bad.vornesk";
    std::ofstream(bad) << "{\n  \"format\": \"vornesk-project\",\n  oops\n}\n";
    loaded = LoadProject(bad.string());
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find(bad.string() + ": строка 3"), std::string::npos) << loaded.error();
}

// Three ways to fail are tried after one good save: a project that has no text, a folder that
// takes no new file, and a folder that does not exist. The first two must leave the bytes of the
// good save on disk.
TEST(ProjectFile, SaveReplacesTheFileWholeOrLeavesItAlone) {
    TempDir dir;
    const fs::path path = dir.path / "p.vornesk";
    const Project first = vornesk::testing::F103At72MHz();
    ASSERT_TRUE(SaveProject(path.string(), first).ok());
    // Kept as the reference for the later checks, which compare the file's bytes and not just
    // whether it still loads.
    const std::string saved = ReadText(path);
    EXPECT_EQ(saved, ProjectToJson(first).value());
    EXPECT_EQ(LoadProject(path.string()).value(), first);

    // A project that cannot be written leaves the old file as it was.
    Project unwritable = first;
    // An empty baud rate cannot be written as a number, so the failure comes from turning the
    // project into text, not from the disk.
    unwritable.usarts.front().baudRate = "";
    EXPECT_FALSE(SaveProject(path.string(), unwritable).ok());
    EXPECT_EQ(ReadText(path), saved);

    // So does a folder the file cannot be written to, and nothing is left behind.
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    // The result is only stored here. Asserting on it now could leave the test while the folder is
    // still read-only, and the folder could then not be cleaned up. A default project is used so
    // that a save that did go through would change the bytes.
    const auto result = SaveProject(path.string(), Project{});
    // Write permission returns before the first assertion that can end the test.
    fs::permissions(dir.path, fs::perms::owner_all);
    // For root the permission bits do not stop the write, so the save may succeed and the checks
    // of the old content would not apply.
    if (::geteuid() != 0) { // root writes anywhere
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().find(path.string()), std::string::npos) << result.error();
        EXPECT_EQ(ReadText(path), saved);
    }
    // One entry means the project file alone; a temporary file left by a failed save would make it
    // two. This holds for root as well, where the save replaces the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    // Saving does not create folders on the way to the file.
    const auto intoMissingFolder = SaveProject((dir.path / "no" / "p.vornesk").string(), first);
    EXPECT_FALSE(intoMissingFolder.ok());
}

namespace {

using Json = nlohmann::ordered_json;

using vornesk::testing::At;

// The project text with one field set to `value`. For a field a rule ties to
// another, the other follows, so that only the value tried decides.
std::string WithField(const std::string& text, const std::string& path, const Json& value) {
    // The ordered JSON type keeps the keys in the order of the text, so the result differs from
    // the input in the edited values and not in layout.
    Json document = Json::parse(text);
    // The object that holds the field: a page's, or an instance's in its list.
    Json& section = At(document, path.substr(0, path.rfind('.')));
    // The value goes in first and the companions follow, each in the object that section refers
    // to. The reference stays good when the list is trimmed below, as only elements after the
    // first are erased.
    At(document, path) = value;
    // A DMA request belongs to a channel, so a new channel takes the first request of its own
    // list. The type is checked before the number is taken out, and the range before the list is
    // asked for: channel 0 keeps the old request and is refused for its number.
    if (path == "dma.instances[0].channel" && value.is_number_integer() && value.get<int>() >= 1 &&
        value.get<int>() <= vornesk::dma::kDmaChannelCount)
        section["request"] = std::string(vornesk::dma::DmaRequestsOf(value.get<int>())[0]);
    // Each USART and channel once: the first alone tries its value.
    for (const char* list : {"usart", "dma"})
        if (Json& instances = document[list]["instances"];
            path.starts_with(std::string(list) + ".instances[0].") && instances.size() > 1)
            instances.erase(instances.begin() + 1, instances.end());
    // A remap can be tied to one USART: a partial remap left over from USART3 would be refused on
    // USART1 and hide whether the number itself is taken.
    if (path == "usart.instances[0].usart")
        section["pins"] = "default";
    if (path == "usart.instances[0].pins")
        section["usart"] = 3; // the USART with every pin group
    // 9 data bits and a parity bit do not fit one frame, so a sample with parity would refuse a
    // word length that is itself within the limits.
    if (path == "usart.instances[0].wordLength")
        section["parity"] = "none";
    // The same rule from the other side: with 8 data bits any of the parity names can stand.
    if (path == "usart.instances[0].parity")
        section["wordLength"] = 8;
    // The crystals allowed depend on the line: a sample at 24 MHz switched to the F103 would be
    // refused for the crystal and not for the device.
    if (path == "clock.device")
        section["hseMHz"] = 8; // a crystal of both lines
    // Two blanks of indent and a final newline, the form the writer itself uses.
    return document.dump(2) + "\n";
}

// One value to put into a field and whether the reader must take it. The value is JSON, so
// numbers, names and lists of pins can share one list of trials.
struct Trial {
    Json value;
    bool accepted;
};

// Every value at a limit of the field, and the values just beyond it.
std::vector<Trial> TrialsOf(const FieldLimits& field) {
    std::vector<Trial> trials;
    // The arithmetic is done in long long, so that a minimum of 0 gives -1 and not a huge unsigned
    // number, and the maximum plus one cannot overflow a narrower type.
    const auto min = static_cast<long long>(field.range.min);
    const auto max = static_cast<long long>(field.range.max);
    switch (field.kind) {
    case FieldLimits::Kind::Integer:
        // For a range from 1 to 16 this tries 0, 1, 16 and 17. Where both bounds are the same,
        // such as 0 to 0 for the index into a list of one, the accepted value is simply tried
        // twice.
        trials = {{min - 1, false}, {min, true}, {max, true}, {max + 1, false}};
        break;
    case FieldLimits::Kind::Pins:
        // The field is a list, so each number is wrapped in a list of one. That is also the form
        // in which the value is compared after writing.
        trials = {{Json::array({min - 1}), false},
                  {Json::array({min}), true},
                  {Json::array({max}), true},
                  {Json::array({max + 1}), false}};
        break;
    case FieldLimits::Kind::Numbers: {
        // A neighbour of one listed number can itself be listed and must then not be expected to
        // fail. With 1, 2 and 4 listed, the neighbours of 2 are 1, which is skipped, and 3, which
        // must be refused.
        const auto listed = [&field](int n) {
            return std::find(field.numbers.begin(), field.numbers.end(), n) != field.numbers.end();
        };
        for (const int n : field.numbers) {
            trials.push_back({n, true});
            for (const int beside : {n - 1, n + 1})
                if (!listed(beside))
                    trials.push_back({beside, false});
        }
        break;
    }
    case FieldLimits::Kind::Names: {
        const auto listed = [&field](const std::string& name) {
            return std::find(field.names.begin(), field.names.end(), name) != field.names.end();
        };
        // The empty name is tried as a refused value of its own; the loop below takes the last
        // character of each listed name, so those must not be empty.
        trials.push_back({"", false});
        for (const std::string& name : field.names) {
            trials.push_back({name, true});
            // The nearest wrong names: LSE gives LSD and LSF. A neighbour that is listed is left
            // out, as B is beside A in a list of port letters.
            for (const char step : {-1, 1}) {
                std::string beside = name;
                beside.back() = static_cast<char>(beside.back() + step);
                if (!listed(beside))
                    trials.push_back({beside, false});
            }
        }
        break;
    }
    case FieldLimits::Kind::Decimal:
        // These fields are tried as JSON strings: empty text, a sign and an exponent must be
        // refused, and a plain 1 taken.
        trials.push_back({"", false});
        trials.push_back({"-1", false});
        trials.push_back({"1e3", false});
        trials.push_back({"1", true});
        break;
    // No trials for these kinds, so the caller's loop passes over the field.
    case FieldLimits::Kind::Boolean:
    case FieldLimits::Kind::Text:
        break;
    }
    return trials;
}

} // namespace

// Every limit the reader knows, on both device lines: each bound and each
// listed value is taken and written back as it was; the value just beyond is
// refused with the field's path.
TEST(ProjectFile, EveryLimitOfEveryFieldFromBothSides) {
    // The limits come from the program's own description of the fields, so a field described there
    // is tried here without a change to this test. Two sources are compared: what the description
    // promises and what the reader does.
    for (const auto& [sample, project] : SampleProjects()) {
        const std::string good = ProjectToJson(project).value();
        // Asked for each project, since the limits depend on it: its device decides the crystals,
        // the length of a list the highest index.
        for (const FieldLimits& field : ProjectFieldLimits(project)) {
            for (const Trial& trial : TrialsOf(field)) {
                // Sample, path and value together name the one trial that failed out of a long
                // run.
                SCOPED_TRACE(sample + ": " + field.path + " = " + trial.value.dump());
                const auto read = ProjectFromJson(WithField(good, field.path, trial.value));
                if (!trial.accepted) {
                    ASSERT_FALSE(read.ok());
                    // A prefix is enough: for a list of pins the error names the element, for
                    // example pins[0], which still begins with the field's path.
                    EXPECT_EQ(read.error().rfind(field.path, 0), 0u) << read.error();
                    continue;
                }
                ASSERT_TRUE(read.ok()) << read.error();
                Json back = Json::parse(ProjectToJson(*read).value());
                // Only the tried field is compared, as WithField may have changed others along
                // with it.
                EXPECT_EQ(At(back, field.path), trial.value);
            }
        }
    }
}

// The limits are those of the project's device line.
TEST(ProjectFile, CrystalLimitsFollowTheDeviceLine) {
    // Finds the list for the crystal by its path. If no field has that path the result is empty,
    // and both expectations below fail.
    const auto crystals = [](const Project& project) {
        for (const FieldLimits& field : ProjectFieldLimits(project))
            if (field.path == "clock.hseMHz")
                return field.numbers;
        return std::vector<int>{};
    };
    EXPECT_EQ(crystals(vornesk::testing::F103At72MHz()), (std::vector<int>{4, 8, 12, 16}));
    // A default project is of a different line from the F103 sample, and its list goes on to 20
    // and 24 MHz.
    EXPECT_EQ(crystals(Project{}), (std::vector<int>{4, 8, 12, 16, 20, 24}));
}

TEST(ProjectFile, UnknownKeyInEverySectionIsRefusedWithItsPath) {
    const std::string good = ProjectToJson(vornesk::testing::F103At72MHz()).value();
    // The empty string stands for the top level of the document. The other sections come from the
    // program's list of subjects, so a page added there is covered too.
    std::vector<std::string> sections{""};
    for (const std::string_view key : SubjectKeys())
        sections.emplace_back(key);
    for (const std::string& section : sections) {
        SCOPED_TRACE(section);
        // Parsed anew each time, so a document carries one unknown key and the message can point
        // to one section only.
        Json document = Json::parse(good);
        (section.empty() ? document : document[section])["colour"] = 1;
        const auto read = ProjectFromJson(document.dump(2));
        ASSERT_FALSE(read.ok());
        // The whole message is compared. At the top level the path is the bare key, colour; in a
        // page it has the section before it, as in clock.colour.
        EXPECT_EQ(read.error(), (section.empty() ? "" : section + ".") + "colour: неизвестный ключ");
    }
}

// Each older sample opens as exactly the current project kept beside it, and
// a board's file written again is the current text.
TEST(ProjectFile, OlderFilesOpenAsTheirCurrentProjects) {
    const fs::path fixtures = fs::path(VORNESK_FIXTURES_DIR) / "project";
    // Each row pairs an old file with the file it must equal once opened. Several versions of the
    // board lead to the same current file, so the steps between versions must agree on their
    // result.
    const struct {
        fs::path old;
        int version;
        fs::path current;
        bool canonical; // written by the program, not by hand
    } samples[] = {
        {fixtures / "v1" / "board.vornesk", 1, fixtures / "board.vornesk", true},
        {fixtures / "v1" / "f100-hse-remap.vornesk", 1,
         fs::path(VORNESK_SOURCE_DIR) / "fuzz" / "corpus" / "project_loader" / "f100-hse-remap.vornesk",
         false},
        {fixtures / "v2" / "board.vornesk", 2, fixtures / "board.vornesk", true},
        // One port's pins become the project's one group.
        {fixtures / "v3" / "board.vornesk", 3, fixtures / "board.vornesk", true},
        // Each page a list of one; the statements one output and one input on the group's port.
        {fixtures / "v4" / "board.vornesk", 4, fixtures / "board.vornesk", true},
        // No timers: the page came after it.
        {fixtures / "v5" / "board.vornesk", 5, fixtures / "board.vornesk", true},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.old.string());
        const std::string old = ReadText(sample.old);
        const std::string current = ReadText(sample.current);
        // Guards the fixture itself: a sample saved again by the current program would carry the
        // new version number, and the row would no longer test any conversion.
        ASSERT_NE(old.find("\"version\": " + std::to_string(sample.version) + ","), std::string::npos);
        const auto fromOld = ProjectFromJson(old);
        ASSERT_TRUE(fromOld.ok()) << fromOld.error();
        const auto fromCurrent = ProjectFromJson(current);
        ASSERT_TRUE(fromCurrent.ok()) << fromCurrent.error();
        // Compared as projects, since the two texts differ by design in version and keys.
        EXPECT_EQ(*fromOld, *fromCurrent);
        // A stored file of the current version is the very text the program writes.
        const bool isCurrent =
            current.find("\"version\": " + std::to_string(kProjectVersion) + ",") != std::string::npos;
        // A file written by hand may be laid out differently from the program's output, so its
        // text is not compared, only the project it gives.
        if (sample.canonical && isCurrent) {
            EXPECT_EQ(ProjectToJson(*fromOld).value(), current);
        }
    }
}

// A version 3 file has one port's keys where version 4 has its groups: a
// group's key missing there, or the new keys, are refused with the path.
TEST(ProjectFile, Version3PortKeysAreCheckedAsVersion3HadThem) {
    const std::string v3 = ReadText(fs::path(VORNESK_FIXTURES_DIR) / "project" / "v3" / "board.vornesk");
    // A missing or unknown key is reported by the path it has in the old file, gpio.lock. A wrong
    // value that passes into the new structure is reported where it then lies,
    // gpio.groups[0].port.
    const RefusedText refused[] = {
        {"no lock", Replaced(v3, "\"lock\": false,", ""), "gpio.lock: ключа нет"},
        {"groups in version 3", Replaced(v3, "\"lock\": false,", "\"lock\": false, \"groups\": [],"),
         "gpio.groups: неизвестный ключ"},
        {"port H", Replaced(v3, "\"port\": \"C\"", "\"port\": \"H\""), "gpio.groups[0].port: ожидается порт"},
    };
    ExpectRefused(refused, Says::Start);
}

// Parity came with version 4: an older file has none, and its frames carry no
// parity bit. A file of version 4 or later names it, one the frame can hold.
TEST(ProjectFile, ParityIsNoneInOlderFilesAndNamedInVersion4) {
    const fs::path fixtures = fs::path(VORNESK_FIXTURES_DIR) / "project";
    const std::string v3 = ReadText(fixtures / "v3" / "board.vornesk");
    // The parity keys as the current file holds them.
    const std::string v4 = ReadText(fixtures / "board.vornesk");
    // The plain version 3 file must open before the rows that break it mean anything.
    const auto old = ProjectFromJson(v3);
    ASSERT_TRUE(old.ok()) << old.error();
    EXPECT_EQ(old->usarts.front().parity, vornesk::usart::Parity::None);

    // Edited as text and compared as text after the round trip, which shows that the parity is
    // written back and nothing else moved.
    const std::string odd = Replaced(v4, "\"parity\": \"none\"", "\"parity\": \"odd\"");
    const auto read = ProjectFromJson(odd);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->usarts.front().parity, vornesk::usart::Parity::Odd);
    EXPECT_EQ(ProjectToJson(*read).value(), odd);

    // The same key is an error in both directions: present in a version 3 file, or absent from a
    // current one. The last row needs two edits, as 9 data bits are refused only together with a
    // parity bit.
    const RefusedText refused[] = {
        {"parity in version 3",
         Replaced(v3, "\"stopBits\": \"2\",", "\"stopBits\": \"2\", \"parity\": \"none\","),
         "usart.instances[0].parity: неизвестный ключ (он есть с версии 4, а файл версии 3)"},
        {"no parity in version 4", Replaced(v4, "\"parity\": \"none\",", ""),
         "usart.instances[0].parity: ключа нет"},
        {"a name no control offers", Replaced(v4, "\"parity\": \"none\"", "\"parity\": \"mark\""),
         "usart.instances[0].parity: \"mark\" — не одно из: \"none\", \"even\", \"odd\""},
        {"9 data bits with parity",
         Replaced(Replaced(v4, "\"wordLength\": 8", "\"wordLength\": 9"), "\"parity\": \"none\"",
                  "\"parity\": \"even\""),
         "usart.instances[0].parity: 9 бит данных и бит чётности не помещаются в кадр USART"},
    };
    // The rows are edited from two fixtures, so both are passed for the check that each edit took
    // hold.
    ExpectRefused(refused, Says::Start, {v3, v4});
}

// Whether USB is used came with version 5. An older file had no such
// setting and opens with USB not used, whatever its USB clock (the Blue Pill
// of version 1 and 3 runs USBCLK at 48 MHz).
TEST(ProjectFile, UsbIsUnusedInOlderFilesAndNamedInVersion5) {
    const fs::path fixtures = fs::path(VORNESK_FIXTURES_DIR) / "project";
    // Relative to the fixture folder; the names also serve as the trace of the failing file.
    for (const char* older : {"v1/board.vornesk", "v3/board.vornesk", "v4/board.vornesk"}) {
        SCOPED_TRACE(older);
        const auto old = ProjectFromJson(ReadText(fixtures / older));
        ASSERT_TRUE(old.ok()) << old.error();
        EXPECT_FALSE(old->clock.usbUsed);
    }

    // The refusals use the files on either side of the change, version 4 without the key and
    // version 5 with it, and so stay tied to those versions when the current one moves on.
    const std::string v4 = ReadText(fixtures / "v4" / "board.vornesk");
    const std::string v5 = ReadText(fixtures / "v5" / "board.vornesk");
    // The accepted case starts from the current file, because its text must come back byte for
    // byte and the writer writes the current version only.
    const std::string used =
        Replaced(ReadText(fixtures / "board.vornesk"), "\"usbUsed\": false", "\"usbUsed\": true");
    const auto read = ProjectFromJson(used);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(read->clock.usbUsed);
    EXPECT_EQ(ProjectToJson(*read).value(), used);

    const RefusedText refused[] = {
        {"usbUsed in version 4",
         Replaced(v4, "\"usbDivider\": \"1\",", "\"usbDivider\": \"1\", \"usbUsed\": true,"),
         "clock.usbUsed: неизвестный ключ"},
        {"no usbUsed in version 5", Replaced(v5, "\"usbUsed\": false,", ""), "clock.usbUsed: ключа нет"},
    };
    ExpectRefused(refused, Says::Start, {v4, v5});
}

// Flow control came with version 5: an older file opens with CTS and RTS off,
// and may not name them; the remaps of USART2 and USART3 came with it too.
TEST(ProjectFile, FlowControlIsOffInOlderFilesAndNamedInVersion5) {
    const fs::path fixtures = fs::path(VORNESK_FIXTURES_DIR) / "project";
    const std::string v4 = ReadText(fixtures / "v4" / "board.vornesk");
    const std::string v5 = ReadText(fixtures / "v5" / "board.vornesk");
    for (const std::string& older : {v4, ReadText(fixtures / "v3" / "board.vornesk")}) {
        const auto old = ProjectFromJson(older);
        ASSERT_TRUE(old.ok()) << old.error();
        EXPECT_FALSE(old->usarts.front().cts);
        EXPECT_FALSE(old->usarts.front().rts);
    }

    // The innermost edit moves the board to USART3, since the partial remap is refused on USART1.
    // The remap and the two flow control lines are then switched on in the same text.
    const std::string flow = Replaced(
        Replaced(Replaced(Replaced(ReadText(fixtures / "board.vornesk"), "\"usart\": 1", "\"usart\": 3"),
                          "\"default\"", "\"partial-remap\""),
                 "\"cts\": false", "\"cts\": true"),
        "\"rts\": false", "\"rts\": true");
    const auto read = ProjectFromJson(flow);
    ASSERT_TRUE(read.ok()) << read.error();
    // Two separate keys, so both are checked: one read into the other's field would otherwise go
    // unseen.
    EXPECT_TRUE(read->usarts.front().cts && read->usarts.front().rts);
    EXPECT_EQ(read->usarts.front().remap, vornesk::usart::UsartRemap::Partial);
    EXPECT_EQ(ProjectToJson(*read).value(), flow);

    // The last row makes the remap edit without moving the USART, which leaves USART1 with a remap
    // it does not have.
    const RefusedText refused[] = {
        {"cts in version 4", Replaced(v4, "\"pins\": \"default\",", "\"pins\": \"default\", \"cts\": true,"),
         "usart.instances[0].cts: неизвестный ключ (он есть с версии 5, а файл версии 4)"},
        {"no rts in version 5", Replaced(v5, "\"rts\": false,", ""), "usart.instances[0].rts: ключа нет"},
        {"partial remap of USART1", Replaced(v5, "\"default\"", "\"partial-remap\""),
         "usart.instances[0].pins: частичный ремапинг выводов есть только у USART3"},
    };
    ExpectRefused(refused, Says::Start, {v4, v5});
}

// The timers came with version 6: an older file has none and its firmware
// takes the page (which then has nothing to set up); it may name neither.
TEST(ProjectFile, TimersAreNoneInOlderFilesAndNamedInVersion6) {
    const fs::path fixtures = fs::path(VORNESK_FIXTURES_DIR) / "project";
    const std::string v5 = ReadText(fixtures / "v5" / "board.vornesk");
    const std::string current = ReadText(fixtures / "board.vornesk");
    const auto old = ProjectFromJson(v5);
    ASSERT_TRUE(old.ok()) << old.error();
    // An older file has no timer page, which reads as an empty list and not as a missing key.
    EXPECT_TRUE(old->timers.empty());
    // The firmware's switch for the page opens as on, although the file says nothing of it. A
    // timer added later then goes into the firmware without another setting to change.
    EXPECT_TRUE(old->firmware.timer);

    // The edits must leave valid JSON, or the error would be about syntax. The removed timer page
    // goes with the comma after it; the firmware's key is the last in its object and goes with the
    // comma before it.
    const RefusedText refused[] = {
        {"timers in version 5",
         Replaced(v5, "\n  \"options\": {", "\n  \"timer\": {\"instances\": []},\n  \"options\": {"),
         "timer: неизвестный ключ"},
        {"the firmware's timers in version 5",
         Replaced(v5, "\"rtc\": true\n", "\"rtc\": true, \"timer\": true\n"),
         "firmware.timer: неизвестный ключ"},
        {"no timers in version 6", Replaced(current, "  \"timer\": {\n    \"instances\": []\n  },\n", ""),
         "timer: ключа нет"},
        {"no firmware timers in version 6", Replaced(current, ",\n    \"timer\": true", ""),
         "firmware.timer: ключа нет"},
    };
    ExpectRefused(refused, Says::Start, {v5, current});
}

// The RTC crystal of a version 1 file gives way to the clock's, and is still
// held to what version 1 allowed; nothing else loosens.
TEST(ProjectFile, Version1RtcCrystalIsCheckedThenDropped) {
    const std::string v1 = ReadText(fs::path(VORNESK_FIXTURES_DIR) / "project" / "v1" / "board.vornesk");
    // A version 1 file has two keys named hseMHz, the clock's and the RTC's. The edits include the
    // start of the next line, prediv1 or second, to pick the right one. Here the clock's crystal
    // becomes 12 MHz and, below, the RTC's 16 MHz.
    const std::string onHse = Replaced(Replaced(v1, "\"source\": \"LSE\"", "\"source\": \"HSE/128\""),
                                       "\"hseMHz\": 8,\n    \"prediv1\"", "\"hseMHz\": 12,\n    \"prediv1\"");
    const auto project =
        ProjectFromJson(Replaced(onHse, "\"hseMHz\": 8,\n    \"second", "\"hseMHz\": 16,\n    \"second"));
    ASSERT_TRUE(project.ok()) << project.error();
    // Shows which crystal won: 12 000 000 / 128 = 93 750, while the RTC's own 16 MHz would have
    // given 125 000.
    EXPECT_EQ(RtcSettingsOf(project->rtcs.front(), project->clock.hseMHz).clockText, "93750"); // 12 MHz / 128

    // Two checks follow one another for a crystal: 20 is outside the range and gets the range as
    // its message, while 10 is inside it but not listed and gets the list.
    const RefusedText refused[] = {
        {"crystal the RTC list never had",
         Replaced(v1, "\"hseMHz\": 8,\n    \"second", "\"hseMHz\": 20,\n    \"second"),
         "rtc.hseMHz: допустимо от 4 до 16"},
        {"crystal between the listed ones",
         Replaced(v1, "\"hseMHz\": 8,\n    \"second", "\"hseMHz\": 10,\n    \"second"),
         "rtc.hseMHz: допустимо одно из: 4, 8, 12, 16"},
        {"no crystal", Replaced(v1, "\"hseMHz\": 8,\n    \"second", "\"second"), "rtc.hseMHz: ключа нет"},
        {"unknown key", Replaced(v1, "\"lock\": false", "\"lock\": false, \"colour\": 1"),
         "gpio.colour: неизвестный ключ"},
    };
    ExpectRefused(refused, Says::Whole);
}

// The rules of the lists, each as the reader gives it: where and why. Every
// row starts from the current board (one USART, channel, RTC, output and
// input) and breaks one rule with a list of its own.
TEST(ProjectFile, InstanceRulesAreRefusedWithTheirPathAndReason) {
    // Kept as a tree and not as text, since the rows add and copy whole objects. The tree is
    // const, and each row edits a copy.
    const Json board = Json::parse(ReadText(fs::path(VORNESK_FIXTURES_DIR) / "project" / "board.vornesk"));
    // Takes a function that changes the tree and returns the text in the writer's layout, so
    // accepted rows can be compared with the output directly.
    const auto edited = [&](const std::function<void(Json&)>& edit) {
        Json document = board;
        edit(document);
        return document.dump(2) + "\n";
    };
    // Sets both names at once; a row that tests one passes the ordinary name for the other, so
    // that a single rule is broken.
    const auto named = [](const char* output, const char* input) {
        return [output, input](Json& d) {
            d["gpio"]["outputs"][0]["name"] = output;
            d["gpio"]["inputs"][0]["name"] = input;
        };
    };
    // Appends a copy of the first instance with one key changed. Given the number the first
    // already has, it makes a duplicate; given another, a second valid or out-of-range instance.
    const auto second = [](const char* section, const char* key, int value) {
        // Captured by value, as the returned function runs after this call has ended. The pointers
        // refer to string literals, which live as long as the program.
        return [section, key, value](Json& d) {
            Json& instances = d[section]["instances"];
            instances.push_back(instances[0]);
            instances[1][key] = value;
        };
    };
    // The board has no timer: a TIM2 time base as the writer writes it.
    Project withTimer;
    withTimer.timers.emplace_back();
    // Taken from the writer's output, so the object has the keys the reader asks for, in the order
    // in which they are written, and follows the format when it changes.
    const Json tim2 = Json::parse(ProjectToJson(withTimer).value())["timer"]["instances"][0];
    // Builds the list of timers from one edit per timer, each applied to its own copy of the TIM2
    // object. The number of edits is therefore the number of timers in the document.
    const auto timers = [tim2](std::vector<std::function<void(Json&)>> edits) {
        return [tim2, edits](Json& d) {
            for (const auto& edit : edits) {
                Json timer = tim2;
                edit(timer);
                d["timer"]["instances"].push_back(timer);
            }
        };
    };
    // Leaves a timer as it is; two of them in a row make TIM2 appear twice.
    const auto same = [](Json&) {};
    // Rows give the whole message, as both the place and the reason are shown to the user. A row
    // ending in a colon and a blank is compared up to there.
    const struct {
        const char* name;
        std::function<void(Json&)> edit;
        const char* message;
    } refused[] = {
        {"USART1 twice", second("usart", "usart", 1),
         "usart.instances: USART1 есть и в instances[0], и в instances[1]"},
        {"USART4", second("usart", "usart", 4), "usart.instances[1].usart: допустимо от 1 до 3"},
        {"four USARTs",
         [](Json& d) {
             // Runs three times, which with the board's own USART makes four. The copies all keep
             // the number 1, yet the message is about the length: the size of the list is judged
             // before duplicates are looked for.
             for (int usart = 2; usart <= 4; ++usart)
                 d["usart"]["instances"].push_back(d["usart"]["instances"][0]);
         },
         "usart.instances: ожидается список от 0 до 3 объектов [{…}, …]"},
        {"channel 4 twice", second("dma", "channel", 4),
         "dma.instances: канал 4 есть и в instances[0], и в instances[1]"},
        {"channel 8", second("dma", "channel", 8), "dma.instances[1].channel: допустимо от 1 до 7"},
        {"two RTCs", [](Json& d) { d["rtc"]["instances"].push_back(d["rtc"]["instances"][0]); },
         "rtc.instances: ожидается список от 0 до 1 объектов [{…}, …]"},
        {"no pin group", [](Json& d) { d["gpio"]["groups"] = Json::array(); },
         "gpio.groups: ожидается список от 1 до 112 объектов [{…}, …]"},
        {"output beyond the list", [](Json& d) { d["gpio"]["output"] = 1; },
         "gpio.output: допустимо от 0 до 0"},
        {"no output selected", [](Json& d) { d["gpio"]["output"] = -1; }, "gpio.output: допустимо от 0 до 0"},
        {"an output selected in an empty list", [](Json& d) { d["gpio"]["outputs"] = Json::array(); },
         "gpio.output: допустимо от -1 до -1"},
        {"a name with a blank", named("Led On", "GpioInput"),
         "gpio.outputs[0].name: \"Led On\" — не имя C: латинские буквы, цифры и _, первой не цифра"},
        {"a name starting with a digit", named("GpioOutput", "1st"),
         "gpio.inputs[0].name: \"1st\" — не имя C: латинские буквы, цифры и _, первой не цифра"},
        {"a Cyrillic name", named("Диод", "GpioInput"),
         "gpio.outputs[0].name: \"Диод\" — не имя C: латинские буквы, цифры и _, первой не цифра"},
        {"no name", named("", "GpioInput"), "gpio.outputs[0].name: имя функции не задано"},
        {"a long name", named("A23456789012345678901234567890123", "GpioInput"),
         "gpio.outputs[0].name: \"A23456789012345678901234567890123\" — длиннее 31 знака"},
        {"a C keyword", named("GpioOutput", "switch"), "gpio.inputs[0].name: \"switch\" — ключевое слово C"},
        {"a name of the implementation", named("_Led", "GpioInput"),
         "gpio.outputs[0].name: \"_Led\" — имя, занятое компилятором и библиотекой C"},
        {"main", named("main", "GpioInput"),
         "gpio.outputs[0].name: \"main\" — такое имя определяет сгенерированный код или заголовок CMSIS"},
        {"the port configuration", named("GpioConfig", "GpioInput"),
         "gpio.outputs[0].name: \"GpioConfig\" — такое имя определяет сгенерированный код или заголовок "
         "CMSIS"},
        {"a USART's init", named("GpioOutput", "USART2_Init"),
         "gpio.inputs[0].name: \"USART2_Init\" — такое имя определяет сгенерированный код или заголовок "
         "CMSIS"},
        {"a DMA start", named("StartDMAChannel7", "GpioInput"),
         "gpio.outputs[0].name: \"StartDMAChannel7\" — такое имя определяет сгенерированный код или "
         "заголовок "
         "CMSIS"},
        {"a handler", named("EXTI0_IRQHandler", "GpioInput"),
         "gpio.outputs[0].name: \"EXTI0_IRQHandler\" — такое имя определяет сгенерированный код или "
         "заголовок "
         "CMSIS"},
        {"a CMSIS peripheral", named("GPIOC", "GpioInput"),
         "gpio.outputs[0].name: \"GPIOC\" — такое имя определяет сгенерированный код или заголовок CMSIS"},
        {"the console", named("VorneskConsoleWrite", "GpioInput"),
         "gpio.outputs[0].name: \"VorneskConsoleWrite\" — такое имя определяет сгенерированный код или "
         "заголовок CMSIS"},
        {"VorneskInit's own variable", named("clockAsSet", "GpioInput"),
         "gpio.outputs[0].name: \"clockAsSet\" — такое имя определяет сгенерированный код или заголовок "
         "CMSIS"},
        {"an enumeration of the classic header", named("GpioOutput", "SET"),
         "gpio.inputs[0].name: \"SET\" — такое имя определяет сгенерированный код или заголовок CMSIS"},
        {"a register macro", named("RCC_CR_HSEON", "GpioInput"),
         "gpio.outputs[0].name: \"RCC_CR_HSEON\" — такое имя определяет сгенерированный код или заголовок "
         "CMSIS"},
        {"an output and an input of one name", named("Led", "Led"),
         "gpio.inputs: функция \"Led\" есть и в outputs[0], и в inputs[0]"},
        {"two outputs of one name", [](Json& d) { d["gpio"]["outputs"].push_back(d["gpio"]["outputs"][0]); },
         "gpio.inputs: функция \"GpioOutput\" есть и в outputs[0], и в outputs[1]"},
        {"TIM2 twice", timers({same, same}), "timer.instances: TIM2 есть и в instances[0], и в instances[1]"},
        {"TIM9, which neither line has", timers({[](Json& t) { t["timer"] = 9; }}),
         "timer.instances[0].timer: таймера TIM9 нет ни в одной линейке STM32F10x"},
        {"TIM18", timers({[](Json& t) { t["timer"] = 18; }}),
         "timer.instances[0].timer: допустимо от 1 до 17"},
        {"channel 1 twice", timers({[](Json& t) { t["channels"].push_back(t["channels"][0]); }}),
         "timer.instances[0].channels: канал 1 есть и в channels[0], и в channels[1]"},
        {"five channels", timers({[](Json& t) {
             // Adds channels 2 to 5 beside channel 1. Their numbers differ, so the list breaks its
             // limit of four without containing a duplicate.
             for (int channel = 2; channel <= 5; ++channel) {
                 t["channels"].push_back(t["channels"][0]);
                 t["channels"].back()["channel"] = channel;
             }
         }}),
         "timer.instances[0].channels: ожидается список от 0 до 4 объектов [{…}, …]"},
        {"a duty over 100", timers({[](Json& t) { t["channels"][0]["duty"] = "100.5"; }}),
         "timer.instances[0].channels[0].duty: "},
        {"a duty as a number", timers({[](Json& t) { t["channels"][0]["duty"] = 50; }}),
         "timer.instances[0].channels[0].duty: "},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const auto read = ProjectFromJson(edited(c.edit));
        ASSERT_FALSE(read.ok());
        // A message ending in ": " is the parser's own after the path.
        if (std::string_view(c.message).ends_with(": "))
            EXPECT_EQ(read.error().rfind(c.message, 0), 0u) << read.error();
        else
            EXPECT_EQ(read.error(), c.message);
    }

    // What the rules leave: every page off, two of each where the chip has two.
    const struct {
        const char* name;
        std::function<void(Json&)> edit;
    } accepted[] = {
        {"every list empty",
         [](Json& d) {
             // The board has something in most of these lists, so emptying them proves that a page
             // may be left out entirely.
             for (const char* section : {"usart", "dma", "rtc", "timer"})
                 d[section]["instances"] = Json::array();
             d["gpio"]["outputs"] = d["gpio"]["inputs"] = Json::array();
             // -1 is the one index an empty list allows; leaving 0 here would be refused, as the
             // row for an output selected in an empty list shows.
             d["gpio"]["output"] = d["gpio"]["input"] = -1;
         }},
        {"USART1 and USART3", second("usart", "usart", 3)},
        {"channels 4 and 7",
         [&](Json& d) {
             // The copied instance still holds the request of channel 4, which channel 7 does not
             // serve. Its request has to be replaced too, or the row would be refused for that.
             second("dma", "channel", 7)(d);
             d["dma"]["instances"][1]["request"] = "USART2_TX";
         }},
        {"LedOn and ButtonPressed", named("LedOn", "ButtonPressed")},
        // The reader takes what the line has not: the board warns of a timer its device lacks.
        {"TIM2 and TIM17", timers({same, [](Json& t) { t["timer"] = 17; }})},
        {"a timer without channels", timers({[](Json& t) { t["channels"] = Json::array(); }})},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.name);
        const std::string text = edited(c.edit);
        const auto read = ProjectFromJson(text);
        ASSERT_TRUE(read.ok()) << read.error();
        // The same bytes must come out, so an accepted list keeps its order and its contents, and
        // no default is filled in on the way.
        EXPECT_EQ(ProjectToJson(*read).value(), text);
    }
}

// Version 4's statements followed the chosen group: they become actions on
// that group's port. Its keys are checked as version 4 had them.
TEST(ProjectFile, Version4StatementsBecomeActionsOnTheChosenGroupsPort) {
    const std::string v4 = ReadText(fs::path(VORNESK_FIXTURES_DIR) / "project" / "v4" / "board.vornesk");
    // A second group on port B, chosen: the statements act on port B.
    Json twoGroups = Json::parse(v4);
    // A copy and not a reference, since the port is changed next and the list it came from grows.
    // Both groups hold pin 13, which is allowed on different ports.
    Json group = twoGroups["gpio"]["groups"][0];
    group["port"] = "B";
    twoGroups["gpio"]["groups"].push_back(group);
    // Selects the new group by its index from 0. Without this the statements would land on port C
    // and the test could not tell the chosen group from the first.
    twoGroups["gpio"]["group"] = 1;
    const auto read = ProjectFromJson(twoGroups.dump(2));
    ASSERT_TRUE(read.ok()) << read.error();
    // Fatal size checks, as front() on an empty list is undefined.
    ASSERT_EQ(read->gpio.outputs.size(), 1u);
    ASSERT_EQ(read->gpio.inputs.size(), 1u);
    // Pins are kept as a bit mask: 1U << 13 is 0x2000, pin 13 alone, and the 0 after it means that
    // no pin is reset. The letter B comes from the chosen group.
    EXPECT_EQ(read->gpio.outputs.front(), (OutputAction{"GpioOutput", 'B', 1U << 13, 0, true, true}));
    EXPECT_EQ(read->gpio.inputs.front(),
              (InputAction{"GpioInput", 'B', 0, vornesk::gpio::InputStatement::TestPinHigh}));
    // The single action made from the old statement is also the selected one, index 0 in its list.
    EXPECT_EQ(read->gpio.output, 0);
    EXPECT_EQ(read->gpio.input, 0);

    // Again the path depends on when the error is found: a missing key is named as version 4
    // spelled it, gpio.inputPin, while a pin number out of range is reported at its new place,
    // gpio.inputs[0].pin.
    const RefusedText refused[] = {
        {"no input pin", Replaced(v4, "\"inputPin\": 0,", ""), "gpio.inputPin: ключа нет"},
        {"outputs in version 4", Replaced(v4, "\"group\": 0,", "\"group\": 0, \"outputs\": [],"),
         "gpio.outputs: неизвестный ключ"},
        {"instances in version 4", Replaced(v4, "\"usart\": 1,", "\"usart\": 1, \"instances\": [],"),
         "usart.instances: неизвестный ключ"},
        {"an input pin beyond the port", Replaced(v4, "\"inputPin\": 0", "\"inputPin\": 16"),
         "gpio.inputs[0].pin: допустимо от 0 до 15"},
    };
    ExpectRefused(refused, Says::Whole, {v4});
}
