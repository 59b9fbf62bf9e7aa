#include "project/ProjectFile.h"
#include "project/ProjectSamples.h"

#include "support/TempFiles.h"
#include "support/TextEdits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    const std::string doc = ReadText(fs::path(VORNESK_SOURCE_DIR) / "docs" / "project-format.md");
    const std::string open = "```json\n";
    const auto start = doc.find(open);
    const auto end = doc.find("```\n", start + open.size());
    if (start == std::string::npos || end == std::string::npos)
        return {};
    return doc.substr(start + open.size(), end - start - open.size());
}

} // namespace

TEST(ProjectFile, EverySampleReadsBackAsItself) {
    for (const auto& [name, project] : SampleProjects()) {
        SCOPED_TRACE(name);
        const auto text = ProjectToJson(project);
        ASSERT_TRUE(text.ok()) << text.error();
        const auto back = ProjectFromJson(*text);
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(*back, project);
        EXPECT_EQ(ProjectToJson(*back).value(), *text) << "a second write gives other bytes";
        EXPECT_EQ(text->back(), '\n');
        EXPECT_EQ(text->find('\r'), std::string::npos);
    }
}

TEST(ProjectFile, DocumentedExampleIsWhatTheProgramWrites) {
    const std::string example = DocumentedExample();
    const auto project = ProjectFromJson(example);
    ASSERT_TRUE(project.ok()) << project.error();
    EXPECT_EQ(*project, vornesk::testing::F103At72MHz());
    EXPECT_EQ(ProjectToJson(*project).value(), example);
    // The command-line test runs on the same file.
    EXPECT_EQ(ReadText(fs::path(VORNESK_FIXTURES_DIR) / "project" / "board.vornesk"), example);
}

TEST(ProjectFile, OneChangedSettingChangesOneLine) {
    const Project base = vornesk::testing::F103At72MHz();
    std::vector<std::function<void(Project&)>> changes{
        [](Project& p) { p.clock.pllMul = 6; },
        [](Project& p) { p.usart.baudRate = "9600"; },
        [](Project& p) { p.dma.circular = true; },
        [](Project& p) { p.rtc.source = vornesk::rtc::RtcSource::Lsi; },
        [](Project& p) { p.gpio.mode = PinMode::Input; },
    };
    const auto lines = [](const std::string& text) {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    };
    const auto before = lines(ProjectToJson(base).value());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Project changed = base;
        changes[i](changed);
        const auto after = lines(ProjectToJson(changed).value());
        ASSERT_EQ(after.size(), before.size()) << "change " << i;
        int differing = 0;
        for (std::size_t line = 0; line < before.size(); ++line)
            differing += before[line] != after[line];
        EXPECT_EQ(differing, 1) << "change " << i;
    }
}

TEST(ProjectFile, RefusesAnyFileThatIsNotTheFormatAndSaysWhere) {
    const std::string good = ProjectToJson(vornesk::testing::F103At72MHz()).value();
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> saying; // parts of the message the user must see
    } cases[] = {
        {"empty", "", {"строка 1", "JSON"}},
        // Found by the fuzzer: numbers no double holds once ended the program.
        {"number beyond a double", "1e999", {"JSON", "overflow"}},
        {"huge number in a page", Replaced(good, "\"inputPin\": 0", "\"inputPin\": 1e400"), {"JSON"}},
        {"not JSON", "project = 1", {"строка 1", "JSON"}},
        {"cut short", good.substr(0, good.size() / 2), {"строка", "JSON"}},
        {"a list at the top", "[]", {"объект"}},
        {"another format", Replaced(good, "vornesk-project", "other"), {"format", "не проект Ворнеск"}},
        {"another version",
         Replaced(good, "\"version\": 1", "\"version\": 2"),
         {"version", "не поддерживается"}},
        {"version as text", Replaced(good, "\"version\": 1", "\"version\": \"1\""), {"version"}},
        {"unknown device", Replaced(good, "STM32F103xx", "STM32F107xx"), {"clock.device", "STM32F107xx"}},
        {"unknown key",
         Replaced(good, "\"lock\": false", "\"lock\": false, \"colour\": 1"),
         {"gpio.colour", "неизвестный ключ"}},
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
        {"baud rate zero", Replaced(good, "\"baudRate\": 115200", "\"baudRate\": 0"), {"usart.baudRate"}},
        {"baud rate fraction",
         Replaced(good, "\"baudRate\": 115200", "\"baudRate\": 9600.5"),
         {"usart.baudRate"}},
        {"remap of USART2",
         Replaced(Replaced(good, "\"usart\": 1", "\"usart\": 2"), "\"default\"", "\"remap\""),
         {"usart.pins", "USART1"}},
        {"request of another channel", Replaced(good, "USART1_TX", "ADC1"), {"dma.request", "ADC1"}},
        {"buffer too large",
         Replaced(good, "\"bufferSize\": 32", "\"bufferSize\": 70000"),
         {"dma.bufferSize", "65535"}},
        {"pin out of range",
         Replaced(good, "\"pins\": [\n      13", "\"pins\": [\n      16"),
         {"gpio.pins[0]"}},
        {"pin twice",
         Replaced(good, "\"pins\": [\n      13", "\"pins\": [\n      13, 13"),
         {"gpio.pins[1]", "дважды"}},
        {"pin set and reset", Replaced(good, "\"resetPins\": []", "\"resetPins\": [13]"), {"gpio.resetPins"}},
        {"a page that is not an object",
         Replaced(good, "\"rtc\": {", "\"rtc\": 5, \"x\": {"),
         {"rtc", "объект"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto project = ProjectFromJson(c.text);
        ASSERT_FALSE(project.ok());
        for (const std::string& part : c.saying)
            EXPECT_NE(project.error().find(part), std::string::npos) << project.error();
    }
}

TEST(ProjectFile, TypedTextThatIsNoNumberIsNotWritten) {
    Project project;
    project.usart.baudRate = "96OO";
    auto text = ProjectToJson(project);
    ASSERT_FALSE(text.ok());
    EXPECT_NE(text.error().find("usart.baudRate"), std::string::npos) << text.error();

    project = {};
    project.dma.bufferSize = "032"; // octal in C: the page itself refuses it
    text = ProjectToJson(project);
    ASSERT_FALSE(text.ok());
    EXPECT_NE(text.error().find("dma.bufferSize"), std::string::npos) << text.error();
}

TEST(ProjectFile, LoadNamesTheFileAndRefusesHugeFilesUnread) {
    TempDir dir;
    const fs::path missing = dir.path / "none.vornesk";
    auto loaded = LoadProject(missing.string());
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find(missing.string()), std::string::npos) << loaded.error();
    EXPECT_NE(loaded.error().find("нет такого файла"), std::string::npos) << loaded.error();

    const fs::path huge = dir.path / "huge.vornesk";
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

TEST(ProjectFile, SaveReplacesTheFileWholeOrLeavesItAlone) {
    TempDir dir;
    const fs::path path = dir.path / "p.vornesk";
    const Project first = vornesk::testing::F103At72MHz();
    ASSERT_TRUE(SaveProject(path.string(), first).ok());
    const std::string saved = ReadText(path);
    EXPECT_EQ(saved, ProjectToJson(first).value());
    EXPECT_EQ(LoadProject(path.string()).value(), first);

    // A project that cannot be written leaves the old file as it was.
    Project unwritable = first;
    unwritable.usart.baudRate = "";
    EXPECT_FALSE(SaveProject(path.string(), unwritable).ok());
    EXPECT_EQ(ReadText(path), saved);

    // So does a folder the file cannot be written to, and nothing is left behind.
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = SaveProject(path.string(), Project{});
    fs::permissions(dir.path, fs::perms::owner_all);
    if (::geteuid() != 0) { // root writes anywhere
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().find(path.string()), std::string::npos) << result.error();
        EXPECT_EQ(ReadText(path), saved);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    const auto intoMissingFolder = SaveProject((dir.path / "no" / "p.vornesk").string(), first);
    EXPECT_FALSE(intoMissingFolder.ok());
}
