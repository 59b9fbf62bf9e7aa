#include "project/ProjectFile.h"

#include "base/SafeFiles.h"
#include "project/Firmware.h"
#include "project/ProjectSubjects.h"
#include "text/MessageText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <set>

namespace vornesk::project {

namespace {

using Json = nlohmann::ordered_json;

struct Refusal {
    std::string path;
    std::string reason;
};

// A value the writer cannot name: the project holds something no control offers.
struct Unwritable {
    std::string reason;
};

std::string PathOf(const std::string& parent, std::string_view key) {
    return parent.empty() ? std::string(key) : parent + "." + std::string(key);
}

std::string Listed(std::span<const int> values) {
    std::string list;
    for (const int v : values)
        list += (list.empty() ? "" : ", ") + std::to_string(v);
    return list;
}

template <class E, std::size_t N> std::vector<int> NumbersOf(const Numbered<E> (&table)[N]) {
    std::vector<int> numbers;
    for (const Numbered<E>& entry : table)
        numbers.push_back(entry.number);
    return numbers;
}

// ---------------------------------------------------------------- writing

// Writes one subject's fields into a JSON object, in the order of its list.
class FieldWriter {
public:
    explicit FieldWriter(std::string path) : m_path(std::move(path)) {}

    Json take() { return std::move(m_object); }

    void boolean(const char* key, bool value) { m_object[key] = value; }
    void integer(const char* key, int value, text::WholeRange) { m_object[key] = value; }
    void number(const char* key, int value, std::span<const int>) { m_object[key] = value; }
    void port(const char* key, char port, char, char) { m_object[key] = std::string(1, port); }
    void text(const char* key, const std::string& value) { m_object[key] = value; }
    template <class Check> void rule(const char*, Check&&) {}
    void since(const char*, int) {}

    template <class E, std::size_t N> void numbered(const char* key, E value, const Numbered<E> (&table)[N]) {
        for (const Numbered<E>& entry : table)
            if (entry.value == value) {
                m_object[key] = entry.number;
                return;
            }
        throw noControl(key);
    }

    template <class E, std::size_t N> void named(const char* key, E value, const Named<E> (&table)[N]) {
        for (const Named<E>& entry : table)
            if (entry.value == value) {
                m_object[key] = std::string(entry.name);
                return;
            }
        throw noControl(key);
    }

    void pins(const char* key, std::uint16_t mask) {
        Json pins = Json::array();
        for (auto pin = kPinNumbers.min; pin <= kPinNumbers.max; ++pin)
            if (mask & (1U << pin))
                pins.push_back(pin);
        m_object[key] = std::move(pins);
    }

    void selected(const char* key, int value, std::size_t) { m_object[key] = value; }

    template <class T> void list(const char* key, std::vector<T>& items, std::size_t, std::size_t) {
        Json list = Json::array();
        for (std::size_t i = 0; i < items.size(); ++i) {
            FieldWriter out(PathOf(m_path, key) + "[" + std::to_string(i) + "]");
            Fields(out, items[i]);
            list.push_back(out.take());
        }
        m_object[key] = std::move(list);
    }

    // What the page would refuse as typed, the file cannot hold.
    template <class Parse>
    void typed(const char* key, const std::string& typed, text::WholeRange, Parse parse) {
        const auto number = parse(typed);
        if (!number)
            throw Unwritable{PathOf(m_path, key) + ": " + number.error()};
        m_object[key] = *number;
    }

    // A typed decimal is kept as text, in the one form of its value.
    template <class Parse> void decimal(const char* key, const std::string& typed, Parse parse) {
        if (const auto number = parse(typed); !number)
            throw Unwritable{PathOf(m_path, key) + ": " + number.error()};
        m_object[key] = text::SettledDecimal(typed);
    }

private:
    Unwritable noControl(const char* key) const {
        return {PathOf(m_path, key) + ": такого значения нет ни у одного элемента управления"};
    }

    std::string m_path;
    Json m_object = Json::object();
};

// ---------------------------------------------------------------- reading

// Reads one JSON object key by key, in any order. Every key must be read
// (a missing one is refused) and no other may be there.
class FieldReader {
public:
    // `version`: the file's, which says what keys it may hold.
    FieldReader(const Json& object, std::string path, int version = kProjectVersion)
        : m_object(object), m_path(std::move(path)), m_version(version) {
        if (!m_object.is_object())
            throw Refusal{m_path, "ожидается объект {…}"};
    }

    const Json& at(const char* key) {
        m_read.push_back(key);
        const auto found = m_object.find(key);
        if (found == m_object.end())
            throw Refusal{pathOf(key), "ключа нет"};
        return *found;
    }

    std::string pathOf(std::string_view key) const { return PathOf(m_path, key); }

    std::string string(const char* key) {
        const Json& value = at(key);
        if (!value.is_string())
            throw Refusal{pathOf(key), "ожидается строка \"…\""};
        return value.get<std::string>();
    }

    void finish() const {
        for (const auto& [key, value] : m_object.items())
            if (std::find(m_read.begin(), m_read.end(), key) == m_read.end())
                throw Refusal{pathOf(text::Shown(key)), "неизвестный ключ"};
    }

    // The fields.

    void boolean(const char* key, bool& out) {
        if (skipped(key))
            return;
        const Json& value = at(key);
        if (!value.is_boolean())
            throw Refusal{pathOf(key), "ожидается true или false"};
        out = value.get<bool>();
    }

    void integer(const char* key, int& out, text::WholeRange range) {
        if (skipped(key))
            return;
        out = static_cast<int>(
            wholeNumber(key, static_cast<long long>(range.min), static_cast<long long>(range.max)));
    }

    void number(const char* key, int& out, std::span<const int> allowed) {
        if (skipped(key))
            return;
        const long long number = wholeNumber(key, *std::min_element(allowed.begin(), allowed.end()),
                                             *std::max_element(allowed.begin(), allowed.end()));
        if (std::find(allowed.begin(), allowed.end(), number) == allowed.end())
            throw Refusal{pathOf(key), "допустимо одно из: " + Listed(allowed)};
        out = static_cast<int>(number);
    }

    template <class E, std::size_t N> void numbered(const char* key, E& out, const Numbered<E> (&table)[N]) {
        if (skipped(key))
            return;
        int number = 0;
        this->number(key, number, NumbersOf(table));
        for (const Numbered<E>& entry : table)
            if (entry.number == number)
                out = entry.value;
    }

    template <class E, std::size_t N> void named(const char* key, E& out, const Named<E> (&table)[N]) {
        if (skipped(key))
            return;
        const std::string name = string(key);
        std::string known;
        for (const Named<E>& entry : table) {
            if (name == entry.name) {
                out = entry.value;
                return;
            }
            known += (known.empty() ? "\"" : ", \"") + std::string(entry.name) + "\"";
        }
        throw Refusal{pathOf(key), "\"" + text::Shown(name) + "\" — не одно из: " + known};
    }

    void port(const char* key, char& out, char first, char last) {
        if (skipped(key))
            return;
        const std::string port = string(key);
        if (port.size() != 1 || port[0] < first || port[0] > last)
            throw Refusal{pathOf(key),
                          std::string("ожидается порт от \"") + first + "\" до \"" + last + "\""};
        out = port[0];
    }

    void pins(const char* key, std::uint16_t& out) {
        if (skipped(key))
            return;
        const Json& value = at(key);
        if (!value.is_array())
            throw Refusal{pathOf(key), "ожидается список номеров выводов [ … ]"};
        const auto first = static_cast<long long>(kPinNumbers.min);
        const auto last = static_cast<long long>(kPinNumbers.max);
        std::uint16_t mask = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string where = pathOf(key) + "[" + std::to_string(i) + "]";
            const Json& pin = value[i];
            if (!pin.is_number_integer() || pin.get<long long>() < first || pin.get<long long>() > last)
                throw Refusal{where, "ожидается номер вывода от " + std::to_string(first) + " до " +
                                         std::to_string(last)};
            const auto bit = static_cast<std::uint16_t>(1U << pin.get<int>());
            if (mask & bit)
                throw Refusal{where, "вывод " + std::to_string(pin.get<int>()) + " указан дважды"};
            mask |= bit;
        }
        out = mask;
    }

    void selected(const char* key, int& out, std::size_t count) {
        if (skipped(key))
            return;
        // Nothing to select in an empty list.
        const long long last = static_cast<long long>(count) - 1;
        out = static_cast<int>(wholeNumber(key, count == 0 ? -1 : 0, last));
    }

    template <class T> void list(const char* key, std::vector<T>& out, std::size_t min, std::size_t max) {
        if (skipped(key))
            return;
        const Json& value = at(key);
        if (!value.is_array() || value.size() < min || value.size() > max)
            throw Refusal{pathOf(key), "ожидается список от " + std::to_string(min) + " до " +
                                           std::to_string(max) + " объектов [{…}, …]"};
        std::vector<T> items(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            FieldReader element(value[i], pathOf(key) + "[" + std::to_string(i) + "]", m_version);
            Fields(element, items[i]);
            element.finish();
        }
        out = std::move(items);
    }

    // The file holds the number; the project keeps it as the page shows it typed.
    template <class Parse> void typed(const char* key, std::string& out, text::WholeRange range, Parse&&) {
        if (skipped(key))
            return;
        out = std::to_string(
            wholeNumber(key, static_cast<long long>(range.min), static_cast<long long>(range.max)));
    }

    void text(const char* key, std::string& out) {
        if (!skipped(key))
            out = string(key);
    }

    template <class Parse> void decimal(const char* key, std::string& out, Parse parse) {
        if (skipped(key))
            return;
        const std::string typed = string(key);
        if (const auto number = parse(typed); !number)
            throw Refusal{pathOf(key), number.error()};
        out = text::SettledDecimal(typed);
    }

    template <class Check> void rule(const char* key, Check&& check) {
        if (const Why why = check())
            throw Refusal{pathOf(key), *why};
    }

    // The field `key` that follows came with `version`: a file of an older
    // version cannot name it, and its setting keeps its default.
    void since(const char* key, int version) {
        if (m_version >= version)
            return;
        if (m_object.contains(key))
            throw Refusal{pathOf(key), "неизвестный ключ (он есть с версии " + std::to_string(version) +
                                           ", а файл версии " + std::to_string(m_version) + ")"};
        m_skip = key;
    }

private:
    long long wholeNumber(const char* key, long long min, long long max) {
        const Json& value = at(key);
        if (!value.is_number_integer())
            throw Refusal{pathOf(key), "ожидается целое число"};
        const long long number = value.is_number_unsigned()
                                     ? static_cast<long long>(std::min<std::uint64_t>(
                                           value.get<std::uint64_t>(), static_cast<std::uint64_t>(max) + 1))
                                     : value.get<long long>();
        if (number < min || number > max)
            throw Refusal{pathOf(key), "допустимо от " + std::to_string(min) + " до " + std::to_string(max)};
        return number;
    }

    // Whether the field `key` is one that `since` said the file cannot hold.
    bool skipped(const char* key) {
        if (m_skip.empty() || m_skip != key)
            return false;
        m_skip.clear();
        return true;
    }

    const Json& m_object;
    std::string m_path;
    int m_version;
    std::vector<std::string> m_read;
    std::string m_skip; // the key `since` left out
};

// ---------------------------------------------------------------- limits

// Lists what the reader takes for each field.
class LimitLister {
public:
    explicit LimitLister(std::string path, std::vector<FieldLimits>& limits)
        : m_path(std::move(path)), m_limits(limits) {}

    void boolean(const char* key, bool) { add(key, FieldLimits::Kind::Boolean); }
    void integer(const char* key, int, text::WholeRange range) {
        add(key, FieldLimits::Kind::Integer).range = range;
    }
    void number(const char* key, int, std::span<const int> allowed) {
        add(key, FieldLimits::Kind::Numbers).numbers.assign(allowed.begin(), allowed.end());
    }
    template <class E, std::size_t N> void numbered(const char* key, E, const Numbered<E> (&table)[N]) {
        add(key, FieldLimits::Kind::Numbers).numbers = NumbersOf(table);
    }
    template <class E, std::size_t N> void named(const char* key, E, const Named<E> (&table)[N]) {
        FieldLimits& limits = add(key, FieldLimits::Kind::Names);
        for (const Named<E>& entry : table)
            limits.names.emplace_back(entry.name);
    }
    void port(const char* key, char, char first, char last) {
        FieldLimits& limits = add(key, FieldLimits::Kind::Names);
        for (char port = first; port <= last; ++port)
            limits.names.emplace_back(1, port);
    }
    void pins(const char* key, std::uint16_t) { add(key, FieldLimits::Kind::Pins).range = kPinNumbers; }
    // With nothing to select the index is -1 alone, which no range here holds.
    void selected(const char* key, int, std::size_t count) {
        if (count > 0)
            add(key, FieldLimits::Kind::Integer).range = {0, count - 1};
    }
    // The fields of the list's first element stand for those of every one;
    // an empty list has none to list.
    template <class T> void list(const char* key, std::vector<T>& items, std::size_t, std::size_t) {
        if (items.empty())
            return;
        LimitLister element(PathOf(m_path, key) + "[0]", m_limits);
        Fields(element, items.front());
    }
    template <class Parse> void typed(const char* key, const std::string&, text::WholeRange range, Parse&&) {
        add(key, FieldLimits::Kind::Integer).range = range;
    }
    void text(const char* key, const std::string&) { add(key, FieldLimits::Kind::Text); }
    template <class Parse> void decimal(const char* key, const std::string&, Parse&&) {
        add(key, FieldLimits::Kind::Decimal);
    }
    template <class Check> void rule(const char*, Check&&) {}
    void since(const char*, int) {}

private:
    FieldLimits& add(const char* key, FieldLimits::Kind kind) {
        FieldLimits limits;
        limits.path = PathOf(m_path, key);
        limits.kind = kind;
        m_limits.push_back(std::move(limits));
        return m_limits.back();
    }

    std::string m_path;
    std::vector<FieldLimits>& m_limits;
};

// ---------------------------------------------------------------- versions

// The crystals of the RTC page's own list, which version 1 kept.
constexpr int kVersion1RtcCrystals[] = {4, 8, 12, 16};

// Version 1 → 2: the RTC's HSE/128 source takes the clock's crystal, the one
// crystal of a board; the RTC's own is checked as version 1 read it, then
// dropped.
void DropRtcCrystal(Json& document) {
    const auto rtc = document.find("rtc");
    if (rtc == document.end() || !rtc->is_object())
        return; // the reader of the current version says what is wrong
    int mhz = 0;
    FieldReader(*rtc, "rtc").number("hseMHz", mhz, kVersion1RtcCrystals);
    rtc->erase("hseMHz");
}

// Version 3 → 4: the port page holds groups of pins. A file of one port is a
// project of one group, the one the page edits.
void GroupPins(Json& document) {
    const auto gpio = document.find("gpio");
    if (gpio == document.end() || !gpio->is_object())
        return; // the reader of the current version says what is wrong
    for (const char* later : {"groups", "group"})
        if (gpio->contains(later))
            throw Refusal{PathOf("gpio", later), "неизвестный ключ"};
    Json group = Json::object();
    for (const char* key : {"port", "pins", "mode", "inputConfig", "outputConfig", "lock"}) {
        const auto found = gpio->find(key);
        if (found == gpio->end())
            throw Refusal{PathOf("gpio", key), "ключа нет"};
        group[key] = std::move(*found);
        gpio->erase(key);
    }
    Json moved = Json::object();
    moved["groups"] = Json::array({std::move(group)});
    moved["group"] = 0;
    for (auto& [key, value] : gpio->items())
        moved[key] = std::move(value);
    *gpio = std::move(moved);
}

// Version 4 → 5: every peripheral page is a list of instances. A file of one
// USART, channel or RTC is a project of one.
void ListInstances(Json& document, const char* key) {
    const auto section = document.find(key);
    if (section == document.end() || !section->is_object())
        return; // the reader of the current version says what is wrong
    if (section->contains("instances"))
        throw Refusal{PathOf(key, "instances"), "неизвестный ключ"};
    Json listed = Json::object();
    listed["instances"] = Json::array({std::move(*section)});
    *section = std::move(listed);
}
void ListUsarts(Json& document) {
    ListInstances(document, "usart");
}
void ListDmaChannels(Json& document) {
    ListInstances(document, "dma");
}
void ListRtcs(Json& document) {
    ListInstances(document, "rtc");
}

// Version 4 → 5: "Вывод данных" and "Чтение данных" are functions of their
// own, no longer following the chosen group. The file's statements become one
// output and one input under the names the firmware gave them, on the port
// the chosen group had, the output still run by VorneskInit.
void ActionsOfStatements(Json& document) {
    const auto gpio = document.find("gpio");
    if (gpio == document.end() || !gpio->is_object())
        return; // the reader of the current version says what is wrong
    for (const char* later : {"outputs", "output", "inputs", "input"})
        if (gpio->contains(later))
            throw Refusal{PathOf("gpio", later), "неизвестный ключ"};
    const auto take = [&](const char* key) {
        const auto found = gpio->find(key);
        if (found == gpio->end())
            throw Refusal{PathOf("gpio", key), "ключа нет"};
        Json value = std::move(*found);
        gpio->erase(found);
        return value;
    };
    // A chosen group the reader will refuse leaves any port here: its refusal comes first.
    Json port = "A";
    const auto groups = gpio->find("groups");
    const auto group = gpio->find("group");
    if (groups != gpio->end() && group != gpio->end() && groups->is_array() && group->is_number_integer() &&
        group->get<long long>() >= 0 &&
        static_cast<std::uint64_t>(group->get<long long>()) < groups->size()) {
        const Json& chosen = (*groups)[static_cast<std::size_t>(group->get<long long>())];
        if (chosen.is_object() && chosen.contains("port"))
            port = chosen["port"];
    }
    Json output = Json::object();
    output["name"] = std::string(kGpioOutputFunction);
    output["port"] = port;
    output["setPins"] = take("setPins");
    output["resetPins"] = take("resetPins");
    output["write"] = take("write");
    output["atStart"] = true;
    Json input = Json::object();
    input["name"] = std::string(kGpioInputFunction);
    input["port"] = port;
    input["pin"] = take("inputPin");
    input["read"] = take("read");
    (*gpio)["outputs"] = Json::array({std::move(output)});
    (*gpio)["output"] = 0;
    (*gpio)["inputs"] = Json::array({std::move(input)});
    (*gpio)["input"] = 0;
}

// A document of version `from` as one of `from + 1`, where that version
// changed keys the file already had. A version that only brings a subject or
// a key needs no step: the subject's `since`, or the field's, gives an older
// file its defaults and refuses the key there.
// A version may take more than one step, each for its own change.
struct Migration {
    int from;
    void (*step)(Json& document);
};
constexpr Migration kMigrations[] = {{1, DropRtcCrystal}, {3, GroupPins},       {4, ActionsOfStatements},
                                     {4, ListUsarts},     {4, ListDmaChannels}, {4, ListRtcs}};
static_assert(std::ranges::is_sorted(kMigrations, {}, &Migration::from),
              "the steps run in the order of versions");
static_assert(std::ranges::all_of(kMigrations,
                                  [](const Migration& m) { return m.from >= 1 && m.from < kProjectVersion; }),
              "a step for a version that does not exist yet");

std::string VersionsRead() {
    return "1–" + std::to_string(kProjectVersion);
}

// A value of the file as a message shows it: a list or an object by its
// brackets alone, anything else cut and escaped like all outside text.
std::string ShownValue(const Json& value) {
    if (value.is_object())
        return "{…}";
    if (value.is_array())
        return "[…]";
    if (value.is_string())
        return "\"" + text::Shown(value.get_ref<const std::string&>()) + "\"";
    return text::Shown(value.dump());
}

// The file's version, when this program reads it.
int ReadVersion(FieldReader& in) {
    const Json& version = in.at("version");
    if (version.is_number_unsigned() &&
        version.get<std::uint64_t>() > static_cast<std::uint64_t>(kProjectVersion))
        throw Refusal{"version", "версия " + ShownValue(version) +
                                     ": файл записан более новой версией Ворнеск; эта читает версии " +
                                     VersionsRead()};
    if (!version.is_number_integer() || version.get<long long>() < 1)
        throw Refusal{"version", "версия " + ShownValue(version) +
                                     " не поддерживается (эта программа читает версии " + VersionsRead() +
                                     ")"};
    return version.get<int>();
}

Project ReadProject(Json& document) {
    FieldReader in(document, "");
    if (in.string("format") != kProjectFormat)
        throw Refusal{"format", "это не проект Ворнеск (ожидается \"" + std::string(kProjectFormat) + "\")"};
    const int version = ReadVersion(in);
    for (const Migration& migration : kMigrations)
        if (migration.from >= version)
            migration.step(document);

    Project project;
    ForEachSubject([&](const auto& subject) {
        // Absent from an older file: the defaults. Present there, it is an unknown key.
        if (subject.since > version)
            return;
        const std::string key(subject.key);
        FieldReader section(in.at(key.c_str()), key, version);
        Fields(section, project.*subject.settings);
        section.finish();
    });
    in.finish();
    return project;
}

// The line of the byte at `index` as an editor numbers it, whatever ends the
// lines: LF, CRLF, or a CR alone (JSON takes all three as blanks).
int LineOf(std::string_view text, std::size_t index) {
    index = std::min(index, text.size());
    int line = 1;
    for (std::size_t i = 0; i < index; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

bool IsJsonBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The parser counts the bytes it read up to the one it could not take, and
// that may be the line end after a cut string or the end of the text. The
// line to show is the one of the last thing written before it.
int LineOfParseError(std::string_view text, std::size_t bytesRead) {
    std::size_t end = std::min(bytesRead, text.size());
    while (end > 0 && IsJsonBlank(text[end - 1]))
        --end;
    return LineOf(text, end > 0 ? end - 1 : 0);
}

// A project nests six levels deep (the file, a page, the list of pin groups,
// a group, its pin list, a number).
// Sixteen leaves room for a later version's file to reach its version check,
// and is nothing to any stack.
constexpr std::size_t kMaxNesting = 16;

// A pass over the text before the document is built, for what the document
// would take without a word: a key given twice (the last one would win) and
// nesting without end (copying a nested value recurses once per level, so
// 50 000 levels end the program). The parser keeps its own nesting on the
// heap; this handler stops it at kMaxNesting, so nothing here recurses.
class TextCheck final : public nlohmann::json_sax<Json> {
public:
    explicit TextCheck(std::string_view text) : m_text(text) { m_levels.reserve(kMaxNesting); }

    // Set once the pass has returned false.
    const std::optional<Refusal>& refusal() const { return m_refusal; }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        Level& level = m_levels.back();
        // The keys as the parser decoded them: "pll\u004Dul" is "pllMul" too.
        const auto [at, added] = level.keys.insert(key);
        level.key = &*at;
        if (!added)
            return refuse(childPath(level), "ключ указан дважды");
        return true;
    }

    bool parse_error(std::size_t bytesRead, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        const std::string line = "строка " + std::to_string(LineOfParseError(m_text, bytesRead)) + ": ";
        if (m_ended)
            return refuse("", line + "после конца JSON есть ещё текст");
        std::string what = error.what();
        // The parser's own prefix counts lines by LF alone; its reason is what is kept.
        if (const auto at = what.find("syntax error"); at != std::string::npos)
            what.erase(0, at);
        else if (const auto close = what.find("] "); close != std::string::npos)
            what.erase(0, close + 2);
        // The token as read can be a whole string of the file: a megabyte, or bytes a terminal acts on.
        if (const auto at = what.find("'" + token + "'"); !token.empty() && at != std::string::npos)
            what.replace(at + 1, token.size(), text::Shown(token));
        return refuse("", line + "это не JSON: " + what);
    }

private:
    struct Level {
        bool array = false;
        std::string path;                 // as shown, "" for the document itself
        std::size_t next = 0;             // in a list: the index of the next element
        const std::string* key = nullptr; // in an object: the key of the value that comes next
        std::set<std::string> keys;
    };

    static std::string childPath(const Level& parent) {
        if (parent.array)
            return parent.path + "[" + std::to_string(parent.next) + "]";
        return (parent.path.empty() ? "" : parent.path + ".") + text::Shown(*parent.key);
    }

    bool value() {
        if (m_levels.empty())
            m_ended = true;
        else if (m_levels.back().array)
            ++m_levels.back().next;
        return true;
    }

    bool open(bool array) {
        std::string path;
        if (!m_levels.empty()) {
            path = childPath(m_levels.back());
            if (m_levels.back().array)
                ++m_levels.back().next;
        }
        if (m_levels.size() == kMaxNesting)
            return refuse(std::move(path), "вложенность глубже " + std::to_string(kMaxNesting) + " уровней");
        Level level;
        level.array = array;
        level.path = std::move(path);
        m_levels.push_back(std::move(level));
        return true;
    }

    bool close() {
        m_levels.pop_back();
        m_ended = m_levels.empty();
        return true;
    }

    bool refuse(std::string path, std::string reason) {
        // Sixteen keys of forty characters each are still too long for one line.
        m_refusal = Refusal{text::ShownPath(path, 100), std::move(reason)};
        return false;
    }

    std::string_view m_text;
    std::vector<Level> m_levels;
    bool m_ended = false; // the document's value is whole: only blanks may follow
    std::optional<Refusal> m_refusal;
};

} // namespace

Result<std::string> ProjectToJson(const Project& project) {
    Json document;
    document["format"] = kProjectFormat;
    document["version"] = kProjectVersion;
    Project written = project;
    try {
        ForEachSubject([&](const auto& subject) {
            const std::string key(subject.key);
            FieldWriter out(key);
            Fields(out, written.*subject.settings);
            document[key] = out.take();
        });
    } catch (const Unwritable& unwritable) {
        return Result<std::string>::failure(unwritable.reason);
    }
    std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    // One reader decides what a project may hold: what it refuses, nobody writes.
    if (Result<Project> back = ProjectFromJson(text); !back)
        return Result<std::string>::failure(back.error());
    return text;
}

Result<Project> ProjectFromJson(std::string_view text) {
    const auto refused = [](const Refusal& refusal) {
        return Result<Project>::failure((refusal.path.empty() ? "" : refusal.path + ": ") + refusal.reason);
    };
    // The parser takes a NUL for the end of the text: what follows it would go unread.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        return Result<Project>::failure("строка " + std::to_string(LineOf(text, nul)) +
                                        ": нулевой байт (\\0), в тексте JSON его быть не может");
    TextCheck check(text);
    if (!Json::sax_parse(text.begin(), text.end(), &check))
        return refused(check.refusal().value_or(Refusal{"", "это не JSON"}));
    Json document;
    try {
        document = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        // The same parser took the same text a moment ago: this is not expected to happen.
        return Result<Project>::failure("это не JSON: " + vornesk::text::Shown(error.what(), 200));
    }
    try {
        return ReadProject(document);
    } catch (const Refusal& refusal) {
        return refused(refusal);
    } catch (const Json::exception& error) {
        return Result<Project>::failure(error.what());
    }
}

std::vector<FieldLimits> ProjectFieldLimits(const Project& project) {
    std::vector<FieldLimits> limits;
    Project listed = project;
    ForEachSubject([&](const auto& subject) {
        LimitLister lister(std::string(subject.key), limits);
        Fields(lister, listed.*subject.settings);
    });
    return limits;
}

Result<Project> LoadProject(const std::string& path) {
    const Result<std::string> text = files::ReadRegularFile(path, kMaxProjectFileSize);
    if (!text)
        return Result<Project>::failure(text.error());
    Result<Project> project = ProjectFromJson(*text);
    if (!project)
        return Result<Project>::failure(text::ShownPath(path) + ": " + project.error());
    return project;
}

Result<Done> SaveProject(const std::string& path, const Project& project,
                         std::chrono::milliseconds lockWait) {
    Result<std::string> text = ProjectToJson(project);
    if (!text)
        return Result<Done>::failure(text::ShownPath(path) + ": " + text.error());
    // A project file kept elsewhere behind a link is written where it lies.
    return files::WriteFile(path, *text,
                            files::WriteOptions{.links = files::LinkPolicy::Follow, .lockWait = lockWait});
}

} // namespace vornesk::project
