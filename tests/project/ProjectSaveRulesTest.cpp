// A project in memory can hold what no file may: a number out of range, a
// text no list offers, a rule across fields broken. Saving such a project must
// refuse with the reader's own words and write nothing, or the user would
// save a file the program then refuses to open.

#include "project/ProjectFile.h"
#include "project/ProjectSamples.h"
#include "project/ProjectSubjects.h"

#include "support/JsonPath.h"
#include "support/TempFiles.h"
#include "text/MessageText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include <sys/stat.h>

using namespace vornesk::project;
using vornesk::Result;
using vornesk::testing::ReadText;
using vornesk::testing::SampleProjects;
using vornesk::testing::TempDir;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using vornesk::testing::At;

// A text as the writer lays it out; bytes that are no UTF-8 are replaced as it replaces them.
std::string Dumped(const Json& document) {
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// A project that breaks one rule of the reader.
struct Breach {
    std::string name;
    std::string path; // where the reader's message places it
    Project project;
    // The text of a file that holds the same values: the reader's message for
    // it is the one the save must give.
    std::optional<std::string> text;
    // The writer has no text for the value at all (an enumeration no control
    // offers, a typed number the page refuses): it says so itself, naming the field.
    bool unnamed = false;
};

// Breaks the field at `target` of a project in memory, its `way`-th way, by
// the field's own limits: its range, its list, its port letters. Walks the
// fields as the limits visitor does, so every field it lists is reached.
class Breaker {
public:
    struct Broken {
        std::string shown;         // the value, for the row's name
        std::optional<Json> value; // in the file, when a file can hold it
        bool unnamed = false;
    };

    Breaker(std::string path, const std::string& target, std::size_t way)
        : m_path(std::move(path)), m_target(target), m_way(way) {}

    const std::optional<Broken>& broken() const { return m_broken; }

    void boolean(const char*, bool&) {}       // both values are the file's
    void pins(const char*, std::uint16_t&) {} // sixteen bits, sixteen pins

    void integer(const char* key, int& value, vornesk::text::WholeRange range) {
        if (!mine(key))
            return;
        std::vector<long long> beyond{static_cast<long long>(range.min) - 1,
                                      static_cast<long long>(range.max) + 1};
        takeNumber(value, beyond);
    }

    void number(const char* key, int& value, std::span<const int> allowed) {
        if (!mine(key))
            return;
        std::vector<long long> beyond;
        for (const int n : allowed)
            for (const long long beside : {n - 1LL, n + 1LL})
                if (std::find(allowed.begin(), allowed.end(), beside) == allowed.end() &&
                    std::find(beyond.begin(), beyond.end(), beside) == beyond.end())
                    beyond.push_back(beside);
        takeNumber(value, beyond);
    }

    template <class E, std::size_t N>
    void numbered(const char* key, E& value, const Numbered<E> (&table)[N]) {
        if (mine(key))
            takeUnlisted(value, table);
    }

    template <class E, std::size_t N> void named(const char* key, E& value, const Named<E> (&table)[N]) {
        if (mine(key))
            takeUnlisted(value, table);
    }

    void port(const char* key, char& value, char first, char last) {
        if (!mine(key))
            return;
        const std::vector<char> beyond{static_cast<char>(first - 1), static_cast<char>(last + 1),
                                       static_cast<char>(first - 'A' + 'a'), '\0', '\xC3'};
        if (m_way < beyond.size()) {
            value = beyond[m_way];
            m_broken =
                Broken{Json(std::string(1, value)).dump(-1, ' ', false, Json::error_handler_t::replace),
                       Json(std::string(1, value)), false};
        }
    }

    template <class Parse>
    void typed(const char* key, std::string& value, vornesk::text::WholeRange range, Parse&&) {
        if (!mine(key))
            return;
        // Below a range from 0 no whole number is left: a sign, which the page refuses too.
        const std::optional<unsigned long long> below =
            range.min > 0 ? std::optional<unsigned long long>(range.min - 1) : std::nullopt;
        const std::vector<std::optional<unsigned long long>> numbers{below, range.max + 1, std::nullopt,
                                                                     std::nullopt};
        const std::vector<std::string> typed{below ? std::to_string(*below) : "-1",
                                             std::to_string(range.max + 1), "", "1e3"};
        if (m_way >= typed.size())
            return;
        value = typed[m_way];
        m_broken = Broken{"\"" + value + "\"", std::nullopt, true};
        if (numbers[m_way])
            m_broken->value = Json(*numbers[m_way]);
    }

    // A text field is checked against the fields before it: nothing unknown passes.
    void text(const char* key, std::string& value) {
        if (!mine(key))
            return;
        const std::vector<std::string> unknown{"?", "\xC3"};
        if (m_way < unknown.size()) {
            value = unknown[m_way];
            m_broken =
                Broken{Json(value).dump(-1, ' ', false, Json::error_handler_t::replace), Json(value), false};
        }
    }

    // A typed decimal: what is no number, or below zero.
    template <class Parse> void decimal(const char* key, std::string& value, Parse&&) {
        if (!mine(key))
            return;
        const std::vector<std::string> unknown{"", "-1", "1e3", "12,"};
        if (m_way < unknown.size()) {
            value = unknown[m_way];
            m_broken = Broken{"\"" + value + "\"", Json(value), false};
        }
    }

    // Beyond the list, and -1 where it has an element to select.
    void selected(const char* key, int& value, std::size_t count) {
        if (!mine(key))
            return;
        const long long size = static_cast<long long>(count);
        takeNumber(value, count == 0 ? std::vector<long long>{-2, 0} : std::vector<long long>{-1, size});
    }

    // The limits visitor lists the fields of a list's first element for every one.
    template <class T> void list(const char* key, std::vector<T>& items, std::size_t, std::size_t) {
        if (items.empty())
            return;
        Breaker element(m_path + "." + key + "[0]", m_target, m_way);
        Fields(element, items.front());
        m_broken = m_broken ? m_broken : element.m_broken;
    }

    template <class Check> void rule(const char*, Check&&) {}
    void since(const char*, int) {}

private:
    bool mine(const char* key) const { return m_path + "." + key == m_target; }

    void takeNumber(int& value, std::vector<long long> beyond) {
        std::erase_if(beyond, [](long long n) { return n < INT_MIN || n > INT_MAX; });
        if (m_way >= beyond.size())
            return;
        value = static_cast<int>(beyond[m_way]);
        m_broken = Broken{std::to_string(value), Json(value), false};
    }

    // A value of the setting's type that no entry of the table has (none for a bool).
    template <class E, class Table> void takeUnlisted(E& value, const Table& table) {
        long long low = LLONG_MAX;
        long long high = LLONG_MIN;
        for (const auto& entry : table) {
            low = std::min(low, static_cast<long long>(entry.value));
            high = std::max(high, static_cast<long long>(entry.value));
        }
        std::vector<E> unlisted;
        for (const long long n : {low - 1, high + 1}) {
            const E candidate = static_cast<E>(n);
            if (std::none_of(std::begin(table), std::end(table),
                             [&](const auto& entry) { return entry.value == candidate; }))
                unlisted.push_back(candidate);
        }
        if (m_way < unlisted.size()) {
            value = unlisted[m_way];
            m_broken = Broken{"(" + std::to_string(static_cast<long long>(value)) + ")", std::nullopt, true};
        }
    }

    std::string m_path;
    const std::string& m_target;
    std::size_t m_way;
    std::optional<Broken> m_broken;
};

// The key paths of the reader's rules across fields.
class RuleLister {
public:
    explicit RuleLister(std::string path, std::set<std::string>& rules)
        : m_path(std::move(path)), m_rules(rules) {}

    template <class... A> void boolean(const char*, A&&...) {}
    void integer(const char*, int, vornesk::text::WholeRange) {}
    template <class... A> void number(const char*, A&&...) {}
    template <class... A> void numbered(const char*, A&&...) {}
    template <class... A> void named(const char*, A&&...) {}
    template <class... A> void port(const char*, A&&...) {}
    template <class... A> void pins(const char*, A&&...) {}
    template <class... A> void typed(const char*, A&&...) {}
    template <class... A> void text(const char*, A&&...) {}
    template <class... A> void decimal(const char*, A&&...) {}
    void selected(const char*, int, std::size_t) {}
    template <class T> void list(const char* key, std::vector<T>& items, std::size_t, std::size_t) {
        T first = items.empty() ? T{} : items.front();
        RuleLister element(m_path + "." + key + "[0]", m_rules);
        Fields(element, first);
    }
    template <class Check> void rule(const char* key, Check&&) { m_rules.insert(m_path + "." + key); }
    void since(const char*, int) {}

private:
    std::string m_path;
    std::set<std::string>& m_rules;
};

std::set<std::string> RulePaths(Project project) {
    std::set<std::string> rules;
    ForEachSubject([&](const auto& subject) {
        RuleLister lister(std::string(subject.key), rules);
        Fields(lister, project.*subject.settings);
    });
    return rules;
}

// Every way the limits visitor's list of fields can be broken in memory, on
// each sample project: a field added to the list with a limit gets its rows here.
std::vector<Breach> FieldBreaches() {
    std::vector<Breach> breaches;
    for (const auto& [sample, project] : SampleProjects()) {
        const Json good = Json::parse(ProjectToJson(project).value());
        for (const FieldLimits& field : ProjectFieldLimits(project)) {
            for (std::size_t way = 0;; ++way) {
                Project broken = project;
                std::optional<Breaker::Broken> found;
                ForEachSubject([&](const auto& subject) {
                    Breaker breaker(std::string(subject.key), field.path, way);
                    Fields(breaker, broken.*subject.settings);
                    found = found ? found : breaker.broken();
                });
                if (!found)
                    break;
                Breach breach{sample + ": " + field.path + " = " + found->shown, field.path, broken,
                              std::nullopt, found->unnamed};
                if (found->value) {
                    Json document = good;
                    At(document, field.path) = *found->value;
                    breach.text = Dumped(document);
                }
                breaches.push_back(std::move(breach));
            }
        }
    }
    return breaches;
}

// The rules across fields and the one limit of a list, which the list of
// fields has no row for: each broken by hand, in memory and in a file alike.
std::vector<Breach> RuleBreaches() {
    const Project base = vornesk::testing::F103At72MHz();
    const Json good = Json::parse(ProjectToJson(base).value());
    std::vector<Breach> breaches;
    const auto add = [&](std::string name, std::string path, const std::function<void(Project&)>& inMemory,
                         const std::function<void(Json&)>& inFile) {
        Breach breach{std::move(name), std::move(path), base, std::nullopt, false};
        inMemory(breach.project);
        Json document = good;
        inFile(document);
        breach.text = Dumped(document);
        breaches.push_back(std::move(breach));
    };

    add(
        "no pin group", "gpio.groups", [](Project& p) { p.gpio.groups.clear(); },
        [](Json& d) { d["gpio"]["groups"] = Json::array(); });
    add(
        "one pin group more than the page holds", "gpio.groups",
        [](Project& p) { p.gpio.groups.assign(kMaxPinGroups + 1, p.gpio.groups.front()); },
        [](Json& d) {
            const Json group = d["gpio"]["groups"][0];
            d["gpio"]["groups"] = Json::array();
            for (std::size_t i = 0; i <= kMaxPinGroups; ++i)
                d["gpio"]["groups"].push_back(group);
        });
    add(
        "PC13 in two groups", "gpio.groups",
        [](Project& p) { p.gpio.groups.push_back(p.gpio.groups.front()); },
        [](Json& d) { d["gpio"]["groups"].push_back(d["gpio"]["groups"][0]); });
    add(
        "PC13 both set and reset", "gpio.outputs[0].resetPins",
        [](Project& p) { p.gpio.outputs.front().resetPins = p.gpio.outputs.front().setPins; },
        [](Json& d) { d["gpio"]["outputs"][0]["resetPins"] = d["gpio"]["outputs"][0]["setPins"]; });
    add(
        "USART2 on a partial remap, which USART3 alone has", "usart.instances[0].pins",
        [](Project& p) {
            p.usarts.front().usart = 2;
            p.usarts.front().remap = vornesk::usart::UsartRemap::Partial;
        },
        [](Json& d) {
            d["usart"]["instances"][0]["usart"] = 2;
            d["usart"]["instances"][0]["pins"] = "partial-remap";
        });
    add(
        "9 data bits and a parity bit", "usart.instances[0].parity",
        [](Project& p) {
            p.usarts.front().wordLength = vornesk::usart::WordLength::Bits9;
            p.usarts.front().parity = vornesk::usart::Parity::Even;
        },
        [](Json& d) {
            d["usart"]["instances"][0]["wordLength"] = 9;
            d["usart"]["instances"][0]["parity"] = "even";
        });
    int channel = 1;
    while (vornesk::dma::DmaRequestsOf(channel)[1].empty())
        ++channel;
    const std::string second(vornesk::dma::DmaRequestsOf(channel)[1]);
    add(
        "the channel's second request", "dma.instances[0].request",
        [&](Project& p) {
            p.dmaChannels.front().channel = channel;
            p.dmaChannels.front().request = second;
        },
        [&](Json& d) {
            d["dma"]["instances"][0]["channel"] = channel;
            d["dma"]["instances"][0]["request"] = second;
        });
    add(
        "USART1 twice", "usart.instances", [](Project& p) { p.usarts.push_back(p.usarts.front()); },
        [](Json& d) { d["usart"]["instances"].push_back(d["usart"]["instances"][0]); });
    add(
        "channel 4 twice", "dma.instances",
        [](Project& p) { p.dmaChannels.push_back(p.dmaChannels.front()); },
        [](Json& d) { d["dma"]["instances"].push_back(d["dma"]["instances"][0]); });
    add(
        "a second RTC", "rtc.instances", [](Project& p) { p.rtcs.push_back(p.rtcs.front()); },
        [](Json& d) { d["rtc"]["instances"].push_back(d["rtc"]["instances"][0]); });
    add(
        "an output named as a C keyword", "gpio.outputs[0].name",
        [](Project& p) { p.gpio.outputs.front().name = "int"; },
        [](Json& d) { d["gpio"]["outputs"][0]["name"] = "int"; });
    add(
        "an input named as a generated function", "gpio.inputs[0].name",
        [](Project& p) { p.gpio.inputs.front().name = "USART1_Init"; },
        [](Json& d) { d["gpio"]["inputs"][0]["name"] = "USART1_Init"; });
    add(
        "an input named as the output", "gpio.inputs",
        [](Project& p) { p.gpio.inputs.front().name = p.gpio.outputs.front().name; },
        [](Json& d) { d["gpio"]["inputs"][0]["name"] = d["gpio"]["outputs"][0]["name"]; });
    add(
        "a crystal of the other line", "clock.hseMHz", [](Project& p) { p.clock.hseMHz = 20; },
        [](Json& d) { d["clock"]["hseMHz"] = 20; });
    // The base has no timer: a TIM2 time base as the writer writes it.
    Project withTimer = base;
    withTimer.timers.emplace_back();
    const Json tim2 = Json::parse(ProjectToJson(withTimer).value())["timer"]["instances"][0];
    add(
        "TIM2 twice", "timer.instances",
        [](Project& p) { p.timers.assign(2, vornesk::timer::TimerSettings{}); },
        [&](Json& d) {
            d["timer"]["instances"] = Json::array({tim2, tim2});
        });
    add(
        "TIM9, which neither line has", "timer.instances[0].timer",
        [](Project& p) {
            p.timers.emplace_back();
            p.timers.back().timer = 9;
        },
        [&](Json& d) {
            d["timer"]["instances"] = Json::array({tim2});
            d["timer"]["instances"][0]["timer"] = 9;
        });
    add(
        "PWM channel 1 twice", "timer.instances[0].channels",
        [](Project& p) {
            p.timers.emplace_back();
            p.timers.back().channels.push_back(p.timers.back().channels.front());
        },
        [&](Json& d) {
            d["timer"]["instances"] = Json::array({tim2});
            d["timer"]["instances"][0]["channels"].push_back(tim2["channels"][0]);
        });
    return breaches;
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ino_t Inode(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

// Each row breaks one rule: the save over an existing file and the save under
// a new name both refuse with the message the reader gives the file that
// would have been written, the old file stays byte for byte, and no other
// file (a temporary, the new name) is left in the folder.
TEST(ProjectSave, RefusesEveryRuleOfTheReaderAndWritesNothing) {
    std::vector<Breach> breaches = FieldBreaches();
    std::set<std::string> broken;
    for (const Breach& breach : breaches)
        broken.insert(breach.path);
    // A field with a range, a list of numbers or a text to check must have a way to break it.
    for (const FieldLimits& field : ProjectFieldLimits(vornesk::testing::F103At72MHz())) {
        if (field.kind == FieldLimits::Kind::Integer || field.kind == FieldLimits::Kind::Numbers ||
            field.kind == FieldLimits::Kind::Text || field.kind == FieldLimits::Kind::Decimal) {
            EXPECT_TRUE(broken.contains(field.path)) << field.path << ": no row breaks it";
        }
    }
    for (Breach& breach : RuleBreaches()) {
        broken.insert(breach.path);
        breaches.push_back(std::move(breach));
    }
    for (const std::string& rule : RulePaths(vornesk::testing::F103At72MHz()))
        EXPECT_TRUE(broken.contains(rule)) << rule << ": a rule no row breaks";

    TempDir dir;
    const fs::path existing = dir.path / "board.vornesk";
    const fs::path fresh = dir.path / "new.vornesk";
    const std::string before = ProjectToJson(vornesk::testing::F103At72MHz()).value();

    for (const Breach& breach : breaches) {
        SCOPED_TRACE(breach.name);
        std::optional<std::string> reader;
        if (breach.text) {
            const Result<Project> read = ProjectFromJson(*breach.text);
            ASSERT_FALSE(read.ok()) << "the row breaks no rule of the reader";
            EXPECT_EQ(read.error().rfind(breach.path + ": ", 0), 0u) << read.error();
            reader = read.error();
        }
        // Each row starts from the same folder, whatever the row before left.
        for (const auto& entry : fs::directory_iterator(dir.path))
            fs::remove_all(entry.path());
        vornesk::testing::WriteText(existing, before);
        const ino_t file = Inode(existing);

        for (const fs::path& path : {existing, fresh}) {
            const Result<Done> saved = SaveProject(path.string(), breach.project);
            if (saved.ok()) {
                ADD_FAILURE() << path << ": saved";
                continue;
            }
            const std::string shown = vornesk::text::ShownPath(path.string()) + ": ";
            if (breach.unnamed) {
                EXPECT_EQ(saved.error().rfind(shown + breach.path + ": ", 0), 0u) << saved.error();
            } else {
                EXPECT_EQ(saved.error(), shown + reader.value());
            }
        }
        EXPECT_EQ(ReadText(existing), before);
        EXPECT_EQ(Inode(existing), file) << "the file was replaced";
        EXPECT_EQ(Names(dir.path), std::vector<std::string>{"board.vornesk"});
    }
}
