// Texts written to break the reader rather than to describe a project: each
// must be refused with the place and the reason, in a message short and safe
// enough to print on a terminal.

#include "project/ProjectFile.h"
#include "project/ProjectSamples.h"

#include "support/TextEdits.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vornesk::project;

using vornesk::testing::Replaced;

namespace {

std::string Repeated(const std::string& part, std::size_t times) {
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

// The line of the first `what` in a text with LF line ends.
std::string LineOf(const std::string& text, const std::string& what) {
    const auto at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return "строка " + std::to_string(1 + std::count(text.begin(), text.begin() + at, '\n')) + ":";
}

std::string LineEndsAs(std::string text, const std::string& end) {
    std::string converted;
    for (char c : text)
        converted += c == '\n' ? end : std::string(1, c);
    return converted;
}

} // namespace

TEST(ProjectFileHostile, RefusesWithThePlaceAndAShortSafeMessage) {
    using namespace std::string_literals;
    const std::string good = ProjectToJson(vornesk::testing::F103At72MHz()).value();
    const std::string version = "\"version\": " + std::to_string(kProjectVersion);
    const std::string lastLine =
        "строка " + std::to_string(1 + std::count(good.begin(), good.end(), '\n')) + ":";
    const std::size_t deep = 50'000;
    const std::string deepList = Repeated("[", deep) + Repeated("]", deep);
    const std::string tooDeep = ": вложенность глубже 16 уровней";
    const std::string huge(900'000, 'A');
    const auto rtcAt = good.find("\"rtc\": {");
    const std::string rtcSection = good.substr(rtcAt, good.find('}', rtcAt) + 1 - rtcAt);
    // A syntax error on the line of pllMul, for the three kinds of line end.
    const std::string badMultiplier = Replaced(good, "\"pllMul\": 9", "\"pllMul\": nine");

    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> saying; // parts of the message, the key path and the reason
    } cases[] = {
        // Copying a value this deep once took the whole stack.
        {"deep lists", "{\"a\":" + deepList + ",\"b\":1}", {"a" + Repeated("[0]", 15) + tooDeep}},
        {"deep objects",
         "{" + Repeated("\"a\":{", deep) + Repeated("}", deep + 1),
         {"a" + Repeated(".a", 15) + tooDeep}},
        {"deep version",
         Replaced(good, version, "\"version\": " + deepList),
         {"version[0]" + Repeated("[0]", 14) + tooDeep}},
        {"16 levels pass the depth check",
         Replaced(good, "\"options\": {",
                  "\"x\": " + Repeated("[", 15) + Repeated("]", 15) + ", \"options\": {"),
         {"x: неизвестный ключ"}},
        {"17 levels do not",
         Replaced(good, "\"options\": {",
                  "\"x\": " + Repeated("[", 16) + Repeated("]", 16) + ", \"options\": {"),
         {"x" + Repeated("[0]", 15) + tooDeep}},

        // The last of two would win, and the file would not say what it means.
        {"key twice at the top",
         Replaced(good, version, version + ", " + version),
         {"version: ключ указан дважды"}},
        {"key twice in a page",
         Replaced(good, "\"pllMul\": 9", "\"pllMul\": 9, \"pllMul\": 16"),
         {"clock.pllMul: ключ указан дважды"}},
        {"key twice, once spelt with an escape",
         Replaced(good, "\"pllMul\": 9", "\"pllMul\": 9, \"pll\\u004Dul\": 16"),
         {"clock.pllMul: ключ указан дважды"}},
        {"page twice",
         Replaced(good, "\"options\": {", rtcSection + ",\n  \"options\": {"),
         {"rtc: ключ указан дважды"}},
        {"header twice",
         Replaced(good, "\"header\": \"stm32f10x.h\"",
                  "\"header\": \"stm32f1xx.h\", \"header\": \"stm32f10x.h\""),
         {"options.header: ключ указан дважды"}},

        // The parser stops at a NUL as at the end of the text.
        {"NUL in the middle",
         Replaced(good, "\"pllMul\": 9", "\"pllMul\": 9\0"s),
         {LineOf(good, "pllMul") + " нулевой байт (\\0)"}},
        {"NUL then garbage at the end", good + "\0garbage"s, {lastLine + " нулевой байт (\\0)"}},
        {"garbage after the closing brace",
         good + "garbage\n",
         {lastLine + " после конца JSON есть ещё текст"}},
        {"a second object after the first",
         good + "\n\n{}",
         {"строка " + std::to_string(3 + std::count(good.begin(), good.end(), '\n')) + ": после конца JSON"}},

        // Escapes in the file decode to bytes a terminal acts on.
        {"ESC and NUL in an unknown key",
         Replaced(good, "\"lock\": false", "\"lock\": false, \"\\u001b[2J\\u0000x\": 1"),
         {"gpio.groups[0].\\e[2J\\0x: неизвестный ключ"}},
        {"ESC and NUL in a bad value",
         Replaced(good, "STM32F103xx", "STM32\\u001b]0;title\\u0007\\u0000"),
         {"clock.device: \"STM32\\e]0;title\\x07\\0\" — не одно из"}},
        {"raw ESC in a string",
         Replaced(good, "STM32F103xx", "STM32\x1B[2J"),
         {LineOf(good, "STM32F103xx"), "U+001B"}},
        {"string cut by its line end",
         Replaced(good, "\"STM32F103xx\"", "\"STM32F103xx"),
         {LineOf(good, "STM32F103xx"), "это не JSON"}},

        // A megabyte in a message is a megabyte on the terminal.
        {"900 KB bad value",
         Replaced(good, "STM32F103xx", huge),
         {"clock.device: \"" + std::string(39, 'A') + "…\""}},
        {"900 KB unknown key",
         Replaced(good, "\"lock\": false", "\"lock\": false, \"" + huge + "\": 1"),
         {"gpio.groups[0]." + std::string(39, 'A') + "…: неизвестный ключ"}},
        {"900 KB version",
         Replaced(good, version, "\"version\": \"" + huge + "\""),
         {"version: версия \"AAA", "…\" не поддерживается"}},
        {"900 KB string the parser stops in",
         Replaced(good, "STM32F103xx", huge + "\x1B"),
         {LineOf(good, "STM32F103xx"), "last read: '\"" + std::string(38, 'A') + "…'"}},
        {"900 KB number",
         Replaced(good, "\"pllMul\": 9", "\"pllMul\": 1" + std::string(900'000, '0')),
         {"overflow"}},

        // The line an editor shows, whatever ends the lines.
        {"LF", badMultiplier, {LineOf(good, "pllMul") + " это не JSON"}},
        {"CR only", LineEndsAs(badMultiplier, "\r"), {LineOf(good, "pllMul") + " это не JSON"}},
        {"CRLF", LineEndsAs(badMultiplier, "\r\n"), {LineOf(good, "pllMul") + " это не JSON"}},
        {"CR only, garbage after the end",
         LineEndsAs(good + "garbage", "\r"),
         {lastLine + " после конца JSON"}},
        {"CRLF, NUL",
         LineEndsAs(Replaced(good, "\"pllMul\": 9", "\"pllMul\": 9\0"s), "\r\n"),
         {LineOf(good, "pllMul") + " нулевой байт"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto project = ProjectFromJson(c.text);
        if (project.ok()) {
            ADD_FAILURE() << "accepted";
            continue;
        }
        const std::string& message = project.error();
        for (const std::string& part : c.saying)
            EXPECT_NE(message.find(part), std::string::npos) << message;
        EXPECT_LE(message.size(), 256u) << message;
        EXPECT_TRUE(std::none_of(message.begin(), message.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        })) << message;
    }
}

// Bytes that are not UTF-8, raw in a key or a value, and a lone surrogate
// spelt as an escape: refused, and the message stays UTF-8 with each bad
// byte escaped.
TEST(ProjectFileHostile, RefusesWhatIsNotUtf8) {
    const std::string good = ProjectToJson(vornesk::testing::F103At72MHz()).value();
    const struct {
        const char* name;
        std::string text;
        std::string saying;
    } cases[] = {
        {"F8 in a value", Replaced(good, "STM32F103xx", "b\xF8\x80\x80"), "\\xF8"},
        {"overlong slash in a value", Replaced(good, "STM32F103xx", "\xE0\x80\xAF"), "\\xE0"},
        {"surrogate in a value", Replaced(good, "STM32F103xx", "STM32\xED\xA0\x80"), "\\xED"},
        {"above U+10FFFF in a key", Replaced(good, "\"pllMul\"", "\"pll\xF4\x90\x80\x80Mul\""), "\\xF4"},
        {"cut at the end of a value", Replaced(good, "STM32F103xx", "STM32\xD0"), "\\xD0"},
        {"lone surrogate as an escape", Replaced(good, "STM32F103xx", "\\uD800"), "это не JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto project = ProjectFromJson(c.text);
        ASSERT_FALSE(project.ok());
        EXPECT_NE(project.error().find(c.saying), std::string::npos) << project.error();
        EXPECT_TRUE(vornesk::text::IsValidUtf8(project.error())) << project.error();
    }
}
