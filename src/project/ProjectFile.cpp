#include "project/ProjectFile.h"

#include "base/SafeFiles.h"
#include "dma/DmaRequests.h"
#include "text/MessageText.h"
#include "text/NumberText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <set>

namespace vornesk::project {

namespace {

using Json = nlohmann::ordered_json;

// ---------------------------------------------------------------- names

template <class E> struct Named {
    E value;
    const char* name;
};

constexpr Named<PinMode> kPinModes[] = {{PinMode::Input, "input"},
                                        {PinMode::Output2MHz, "output-2MHz"},
                                        {PinMode::Output10MHz, "output-10MHz"},
                                        {PinMode::Output50MHz, "output-50MHz"}};
constexpr Named<InputConfig> kInputConfigs[] = {{InputConfig::Analog, "analog"},
                                                {InputConfig::Floating, "floating"},
                                                {InputConfig::PullUp, "pull-up"},
                                                {InputConfig::PullDown, "pull-down"}};
constexpr Named<OutputConfig> kOutputConfigs[] = {{OutputConfig::PushPull, "push-pull"},
                                                  {OutputConfig::OpenDrain, "open-drain"},
                                                  {OutputConfig::AlternatePushPull, "alternate-push-pull"},
                                                  {OutputConfig::AlternateOpenDrain, "alternate-open-drain"}};
constexpr Named<bool> kOutputWrites[] = {{true, "bits"}, {false, "port"}};
constexpr Named<gpio::InputStatement> kStatements[] = {{gpio::InputStatement::TestPinHigh, "pin-is-1"},
                                                       {gpio::InputStatement::TestPinLow, "pin-is-0"},
                                                       {gpio::InputStatement::ReadPin, "pin"},
                                                       {gpio::InputStatement::ReadPort, "port"}};
constexpr Named<DeviceLine> kDevices[] = {{DeviceLine::F100, "STM32F100xx"},
                                          {DeviceLine::F103, "STM32F103xx"}};
constexpr Named<bool> kPllSources[] = {{false, "HSI/2"}, {true, "HSE"}};
constexpr Named<bool> kPllXtpre[] = {{false, "HSE"}, {true, "HSE/2"}};
constexpr Named<clock::SysClkSource> kSysClkSources[] = {
    {clock::SysClkSource::Hsi, "HSI"}, {clock::SysClkSource::Pll, "PLL"}, {clock::SysClkSource::Hse, "HSE"}};
constexpr Named<bool> kUsbDividers[] = {{false, "1"}, {true, "1.5"}};
constexpr Named<bool> kUsartPins[] = {{false, "default"}, {true, "remap"}};
constexpr Named<usart::StopBits> kStopBits[] = {{usart::StopBits::One, "1"},
                                                {usart::StopBits::Half, "0.5"},
                                                {usart::StopBits::Two, "2"},
                                                {usart::StopBits::OneAndHalf, "1.5"}};
constexpr Named<bool> kDirections[] = {{true, "memory-to-peripheral"}, {false, "peripheral-to-memory"}};
constexpr Named<int> kPriorities[] = {{0, "low"}, {1, "medium"}, {2, "high"}, {3, "very-high"}};
constexpr Named<text::CmsisHeader> kHeaders[] = {{text::CmsisHeader::Classic, "stm32f10x.h"},
                                                 {text::CmsisHeader::Current, "stm32f1xx.h"}};
constexpr Named<rtc::RtcSource> kRtcSources[] = {
    {rtc::RtcSource::Lse, "LSE"}, {rtc::RtcSource::Lsi, "LSI"}, {rtc::RtcSource::HseDiv128, "HSE/128"}};

// A value the writer cannot name: the project holds something no control offers.
struct Unwritable {
    std::string reason;
};

template <class E, std::size_t N> const char* NameOf(const Named<E> (&table)[N], E value, const char* what) {
    for (const Named<E>& entry : table)
        if (entry.value == value)
            return entry.name;
    throw Unwritable{std::string(what) + ": такого значения нет ни у одного элемента управления"};
}

Json PinList(std::uint16_t mask) {
    Json pins = Json::array();
    for (int pin = 0; pin < 16; ++pin)
        if (mask & (1U << pin))
            pins.push_back(pin);
    return pins;
}

int SizeBits(int sizeCode) {
    return sizeCode >= 0 && sizeCode <= 2 ? 8 << sizeCode : 0;
}

// ---------------------------------------------------------------- writing

Json GpioJson(const GpioPageSettings& g) {
    Json j;
    j["port"] = std::string(1, g.port);
    j["pins"] = PinList(g.pins);
    j["mode"] = NameOf(kPinModes, g.mode, "gpio.mode");
    j["inputConfig"] = NameOf(kInputConfigs, g.inputConfig, "gpio.inputConfig");
    j["outputConfig"] = NameOf(kOutputConfigs, g.outputConfig, "gpio.outputConfig");
    j["lock"] = g.lock;
    j["setPins"] = PinList(g.setPins);
    j["resetPins"] = PinList(g.resetPins);
    j["write"] = NameOf(kOutputWrites, g.bitByBit, "gpio.write");
    j["inputPin"] = g.inputPin;
    j["read"] = NameOf(kStatements, g.statement, "gpio.read");
    return j;
}

Json ClockJson(const ClockPageSettings& c) {
    Json j;
    j["device"] = NameOf(kDevices, c.device, "clock.device");
    j["hseMHz"] = c.hseMHz;
    j["prediv1"] = c.prediv1;
    j["pllxtpre"] = NameOf(kPllXtpre, c.hseHalfToPll, "clock.pllxtpre");
    j["pllSource"] = NameOf(kPllSources, c.pllFromHse, "clock.pllSource");
    j["pllMul"] = c.pllMul;
    j["sysclk"] = NameOf(kSysClkSources, c.sysClk, "clock.sysclk");
    j["ahbDivider"] = c.ahbDivider;
    j["apb1Divider"] = c.apb1Divider;
    j["apb2Divider"] = c.apb2Divider;
    j["adcDivider"] = c.adcDivider;
    j["usbDivider"] = NameOf(kUsbDividers, c.usbDivideBy1_5, "clock.usbDivider");
    j["hsiOn"] = c.hsiOn;
    j["hseOn"] = c.hseOn;
    j["pllOn"] = c.pllOn;
    j["autoGenerate"] = c.autoGenerate;
    return j;
}

// A typed number as the file holds it: digits only, at most nine of them.
std::uint32_t TypedNumber(const std::string& typed, const char* what) {
    const bool digits =
        !typed.empty() && typed.size() <= 9 && typed.find_first_not_of("0123456789") == std::string::npos;
    if (!digits)
        throw Unwritable{std::string(what) + ": «" + typed + "» — не целое число"};
    return static_cast<std::uint32_t>(std::stoul(typed));
}

Json UsartJson(const UsartPageSettings& u) {
    Json j;
    j["usart"] = u.usart;
    j["pins"] = NameOf(kUsartPins, u.remap, "usart.pins");
    j["baudRate"] = TypedNumber(u.baudRate, "usart.baudRate");
    j["wordLength"] = u.wordLength == usart::WordLength::Bits8 ? 8 : 9;
    j["stopBits"] = NameOf(kStopBits, u.stopBits, "usart.stopBits");
    j["clockOn"] = u.clockOn;
    j["moduleOn"] = u.moduleOn;
    j["transmitterOn"] = u.transmitterOn;
    j["receiverOn"] = u.receiverOn;
    j["rxneInterrupt"] = u.rxneInterrupt;
    j["tcInterrupt"] = u.tcInterrupt;
    return j;
}

Json DmaJson(const dma::DmaSettings& d) {
    Json j;
    j["channel"] = d.channel;
    j["request"] = d.request;
    // The page's own rule: a text it refuses (a leading zero reads as octal in C) is no size.
    const Result<int> size = dma::ParseBufferSize(d.bufferSize);
    if (!size)
        throw Unwritable{"dma.bufferSize: " + size.error()};
    j["bufferSize"] = *size;
    j["peripheralSize"] = SizeBits(d.peripheralSize);
    j["peripheralIncrement"] = d.peripheralIncrement;
    j["memorySize"] = SizeBits(d.memorySize);
    j["memoryIncrement"] = d.memoryIncrement;
    j["direction"] = NameOf(kDirections, d.readFromMemory, "dma.direction");
    j["priority"] = NameOf(kPriorities, d.priority, "dma.priority");
    j["circular"] = d.circular;
    j["halfTransferInterrupt"] = d.halfTransferInterrupt;
    j["transferCompleteInterrupt"] = d.transferCompleteInterrupt;
    j["transferErrorInterrupt"] = d.transferErrorInterrupt;
    return j;
}

Json RtcJson(const RtcPageSettings& r) {
    Json j;
    j["source"] = NameOf(kRtcSources, r.source, "rtc.source");
    j["hseMHz"] = r.hseMHz;
    j["secondInterrupt"] = r.secondInterrupt;
    j["alarmInterrupt"] = r.alarmInterrupt;
    j["overflowInterrupt"] = r.overflowInterrupt;
    return j;
}

Json OptionsJson(const ProjectOptions& o) {
    Json j;
    j["header"] = NameOf(kHeaders, o.header, "options.header");
    return j;
}

// ---------------------------------------------------------------- reading

struct Refusal {
    std::string path;
    std::string reason;
};

// Reads one JSON object key by key, in any order. Every key must be read
// (a missing one is refused) and no other may be there.
class ObjectReader {
public:
    ObjectReader(const Json& object, std::string path) : m_object(object), m_path(std::move(path)) {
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

    std::string pathOf(std::string_view key) const {
        return m_path.empty() ? std::string(key) : m_path + "." + std::string(key);
    }

    bool boolean(const char* key) {
        const Json& value = at(key);
        if (!value.is_boolean())
            throw Refusal{pathOf(key), "ожидается true или false"};
        return value.get<bool>();
    }

    long long integer(const char* key, long long min, long long max) {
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

    // A whole number out of a fixed set.
    int oneOf(const char* key, std::initializer_list<int> allowed) {
        const long long number = integer(key, std::min(allowed), std::max(allowed));
        if (std::find(allowed.begin(), allowed.end(), number) == allowed.end())
            throw Refusal{pathOf(key), "допустимо одно из: " + Listed(allowed)};
        return static_cast<int>(number);
    }

    std::string string(const char* key) {
        const Json& value = at(key);
        if (!value.is_string())
            throw Refusal{pathOf(key), "ожидается строка \"…\""};
        return value.get<std::string>();
    }

    template <class E, std::size_t N> E named(const char* key, const Named<E> (&table)[N]) {
        const std::string name = string(key);
        std::string known;
        for (const Named<E>& entry : table) {
            if (name == entry.name)
                return entry.value;
            known += (known.empty() ? "\"" : ", \"") + std::string(entry.name) + "\"";
        }
        throw Refusal{pathOf(key), "\"" + text::Shown(name) + "\" — не одно из: " + known};
    }

    std::uint16_t pins(const char* key) {
        const Json& value = at(key);
        if (!value.is_array())
            throw Refusal{pathOf(key), "ожидается список номеров выводов [ … ]"};
        std::uint16_t mask = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string where = pathOf(key) + "[" + std::to_string(i) + "]";
            const Json& pin = value[i];
            if (!pin.is_number_integer() || pin.get<long long>() < 0 || pin.get<long long>() > 15)
                throw Refusal{where, "ожидается номер вывода от 0 до 15"};
            const auto bit = static_cast<std::uint16_t>(1U << pin.get<int>());
            if (mask & bit)
                throw Refusal{where, "вывод " + std::to_string(pin.get<int>()) + " указан дважды"};
            mask |= bit;
        }
        return mask;
    }

    void finish() const {
        for (const auto& [key, value] : m_object.items())
            if (std::find(m_read.begin(), m_read.end(), key) == m_read.end())
                throw Refusal{pathOf(text::Shown(key)), "неизвестный ключ"};
    }

    static std::string Listed(std::initializer_list<int> values) {
        std::string list;
        for (int v : values)
            list += (list.empty() ? "" : ", ") + std::to_string(v);
        return list;
    }

private:
    const Json& m_object;
    std::string m_path;
    std::vector<std::string> m_read;
};

GpioPageSettings ReadGpio(ObjectReader in) {
    GpioPageSettings g;
    const std::string port = in.string("port");
    if (port.size() != 1 || port[0] < 'A' || port[0] > 'G')
        throw Refusal{in.pathOf("port"), "ожидается порт от \"A\" до \"G\""};
    g.port = port[0];
    g.pins = in.pins("pins");
    g.mode = in.named("mode", kPinModes);
    g.inputConfig = in.named("inputConfig", kInputConfigs);
    g.outputConfig = in.named("outputConfig", kOutputConfigs);
    g.lock = in.boolean("lock");
    g.setPins = in.pins("setPins");
    g.resetPins = in.pins("resetPins");
    if (g.setPins & g.resetPins)
        throw Refusal{in.pathOf("resetPins"), "вывод не может быть и в setPins, и в resetPins"};
    g.bitByBit = in.named("write", kOutputWrites);
    g.inputPin = static_cast<int>(in.integer("inputPin", 0, 15));
    g.statement = in.named("read", kStatements);
    in.finish();
    return g;
}

ClockPageSettings ReadClock(ObjectReader in) {
    ClockPageSettings c;
    c.device = in.named("device", kDevices);
    c.hseMHz =
        c.deviceIsF103() ? in.oneOf("hseMHz", {4, 8, 12, 16}) : in.oneOf("hseMHz", {4, 8, 12, 16, 20, 24});
    c.prediv1 = static_cast<int>(in.integer("prediv1", 1, 16));
    c.hseHalfToPll = in.named("pllxtpre", kPllXtpre);
    c.pllFromHse = in.named("pllSource", kPllSources);
    c.pllMul = static_cast<int>(in.integer("pllMul", 2, 16));
    c.sysClk = in.named("sysclk", kSysClkSources);
    c.ahbDivider = in.oneOf("ahbDivider", {1, 2, 4, 8, 16, 64, 128, 256, 512});
    c.apb1Divider = in.oneOf("apb1Divider", {1, 2, 4, 8, 16});
    c.apb2Divider = in.oneOf("apb2Divider", {1, 2, 4, 8, 16});
    c.adcDivider = in.oneOf("adcDivider", {2, 4, 6, 8});
    c.usbDivideBy1_5 = in.named("usbDivider", kUsbDividers);
    c.hsiOn = in.boolean("hsiOn");
    c.hseOn = in.boolean("hseOn");
    c.pllOn = in.boolean("pllOn");
    c.autoGenerate = in.boolean("autoGenerate");
    in.finish();
    return c;
}

UsartPageSettings ReadUsart(ObjectReader in) {
    UsartPageSettings u;
    u.usart = static_cast<int>(in.integer("usart", 1, usart::kUsartCount));
    u.remap = in.named("pins", kUsartPins);
    if (u.remap && u.usart != 1)
        throw Refusal{in.pathOf("pins"), "вторая группа выводов есть только у USART1"};
    // The fastest rate any clock of the two lines gives: 72 MHz / 16.
    u.baudRate = std::to_string(in.integer("baudRate", 1, 4'500'000));
    u.wordLength = in.oneOf("wordLength", {8, 9}) == 8 ? usart::WordLength::Bits8 : usart::WordLength::Bits9;
    u.stopBits = in.named("stopBits", kStopBits);
    u.clockOn = in.boolean("clockOn");
    u.moduleOn = in.boolean("moduleOn");
    u.transmitterOn = in.boolean("transmitterOn");
    u.receiverOn = in.boolean("receiverOn");
    u.rxneInterrupt = in.boolean("rxneInterrupt");
    u.tcInterrupt = in.boolean("tcInterrupt");
    in.finish();
    return u;
}

int SizeCode(ObjectReader& in, const char* key) {
    const int bits = in.oneOf(key, {8, 16, 32});
    return bits == 8 ? 0 : bits == 16 ? 1 : 2;
}

dma::DmaSettings ReadDma(ObjectReader in) {
    dma::DmaSettings d;
    d.channel = static_cast<int>(in.integer("channel", 1, dma::kDmaChannelCount));
    d.request = in.string("request");
    if (!dma::IsRequestOf(d.channel, d.request))
        throw Refusal{in.pathOf("request"), "у канала " + std::to_string(d.channel) + " нет запроса \"" +
                                                text::Shown(d.request) + "\""};
    // Not a request the page uses: the channel's first one is the one in use.
    if (d.request != dma::DmaRequestsOf(d.channel)[0])
        throw Refusal{in.pathOf("request"), "канал " + std::to_string(d.channel) + " работает с запросом \"" +
                                                std::string(dma::DmaRequestsOf(d.channel)[0]) + "\""};
    d.bufferSize = std::to_string(in.integer("bufferSize", 1, 65535));
    d.peripheralSize = SizeCode(in, "peripheralSize");
    d.peripheralIncrement = in.boolean("peripheralIncrement");
    d.memorySize = SizeCode(in, "memorySize");
    d.memoryIncrement = in.boolean("memoryIncrement");
    d.readFromMemory = in.named("direction", kDirections);
    d.priority = in.named("priority", kPriorities);
    d.circular = in.boolean("circular");
    d.halfTransferInterrupt = in.boolean("halfTransferInterrupt");
    d.transferCompleteInterrupt = in.boolean("transferCompleteInterrupt");
    d.transferErrorInterrupt = in.boolean("transferErrorInterrupt");
    in.finish();
    return d;
}

RtcPageSettings ReadRtc(ObjectReader in) {
    RtcPageSettings r;
    r.source = in.named("source", kRtcSources);
    r.hseMHz = in.oneOf("hseMHz", {4, 8, 12, 16});
    r.secondInterrupt = in.boolean("secondInterrupt");
    r.alarmInterrupt = in.boolean("alarmInterrupt");
    r.overflowInterrupt = in.boolean("overflowInterrupt");
    in.finish();
    return r;
}

ProjectOptions ReadOptions(ObjectReader in) {
    ProjectOptions o;
    o.header = in.named("header", kHeaders);
    in.finish();
    return o;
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

Project ReadProject(const Json& document) {
    ObjectReader in(document, "");
    if (in.string("format") != kProjectFormat)
        throw Refusal{"format", "это не проект Ворнеск (ожидается \"" + std::string(kProjectFormat) + "\")"};
    const Json& version = in.at("version");
    if (!version.is_number_integer() || version.get<long long>() != kProjectVersion)
        throw Refusal{"version", "версия " + ShownValue(version) +
                                     " не поддерживается (программа читает версию " +
                                     std::to_string(kProjectVersion) + ")"};
    Project project;
    project.gpio = ReadGpio({in.at("gpio"), "gpio"});
    project.clock = ReadClock({in.at("clock"), "clock"});
    project.usart = ReadUsart({in.at("usart"), "usart"});
    project.dma = ReadDma({in.at("dma"), "dma"});
    project.rtc = ReadRtc({in.at("rtc"), "rtc"});
    project.options = ReadOptions({in.at("options"), "options"});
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

// A project nests four levels deep (the file, a page, a pin list, a number).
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
    try {
        document["format"] = kProjectFormat;
        document["version"] = kProjectVersion;
        document["gpio"] = GpioJson(project.gpio);
        document["clock"] = ClockJson(project.clock);
        document["usart"] = UsartJson(project.usart);
        document["dma"] = DmaJson(project.dma);
        document["rtc"] = RtcJson(project.rtc);
        document["options"] = OptionsJson(project.options);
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

Result<Project> LoadProject(const std::string& path) {
    const Result<std::string> text = files::ReadRegularFile(path, kMaxProjectFileSize);
    if (!text)
        return Result<Project>::failure(text.error());
    Result<Project> project = ProjectFromJson(*text);
    if (!project)
        return Result<Project>::failure(text::ShownPath(path) + ": " + project.error());
    return project;
}

Result<Done> SaveProject(const std::string& path, const Project& project) {
    Result<std::string> text = ProjectToJson(project);
    if (!text)
        return Result<Done>::failure(text::ShownPath(path) + ": " + text.error());
    // A project file kept elsewhere behind a link is written where it lies.
    return files::WriteFile(path, *text, files::LinkPolicy::Follow);
}

} // namespace vornesk::project
