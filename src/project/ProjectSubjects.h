#pragma once

#include "base/Result.h"
#include "clock/ClockFields.h"
#include "dma/DmaRequests.h"
#include "firmware/Devices.h"
#include "project/Firmware.h"
#include "project/Project.h"
#include "project/ProjectTexts.h"
#include "text/MessageText.h"
#include "text/NumberText.h"
#include "timer/TimerSolver.h"
#include "usart/BaudRate.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// What a project is made of, in one place: every subject's key in the project
// file, the files `vornesk generate` writes from it, and the one list of its
// fields from which the file is both written and read (and its limits listed).
namespace vornesk::project {

// ---------------------------------------------------------------- closed lists

// A value and the name the file holds for it.
template <class E> struct Named {
    E value;
    std::string_view name;
};

// A value and the number the file holds for it.
template <class E> struct Numbered {
    E value;
    int number;
};

inline constexpr Named<PinMode> kPinModes[] = {{PinMode::Input, "input"},
                                               {PinMode::Output2MHz, "output-2MHz"},
                                               {PinMode::Output10MHz, "output-10MHz"},
                                               {PinMode::Output50MHz, "output-50MHz"}};
inline constexpr Named<InputConfig> kInputConfigs[] = {{InputConfig::Analog, "analog"},
                                                       {InputConfig::Floating, "floating"},
                                                       {InputConfig::PullUp, "pull-up"},
                                                       {InputConfig::PullDown, "pull-down"}};
inline constexpr Named<OutputConfig> kOutputConfigs[] = {
    {OutputConfig::PushPull, "push-pull"},
    {OutputConfig::OpenDrain, "open-drain"},
    {OutputConfig::AlternatePushPull, "alternate-push-pull"},
    {OutputConfig::AlternateOpenDrain, "alternate-open-drain"}};
inline constexpr Named<bool> kOutputWrites[] = {{true, "bits"}, {false, "port"}};
inline constexpr Named<gpio::InputStatement> kStatements[] = {{gpio::InputStatement::TestPinHigh, "pin-is-1"},
                                                              {gpio::InputStatement::TestPinLow, "pin-is-0"},
                                                              {gpio::InputStatement::ReadPin, "pin"},
                                                              {gpio::InputStatement::ReadPort, "port"}};
inline constexpr Named<DeviceLine> kDevices[] = {{DeviceLine::F100, "STM32F100xx"},
                                                 {DeviceLine::F103, "STM32F103xx"}};
inline constexpr Named<bool> kPllSources[] = {{false, "HSI/2"}, {true, "HSE"}};
inline constexpr Named<bool> kPllXtpre[] = {{false, "HSE"}, {true, "HSE/2"}};
inline constexpr Named<clock::SysClkSource> kSysClkSources[] = {
    {clock::SysClkSource::Hsi, "HSI"}, {clock::SysClkSource::Pll, "PLL"}, {clock::SysClkSource::Hse, "HSE"}};
inline constexpr Named<bool> kUsbDividers[] = {{false, "1"}, {true, "1.5"}};
inline constexpr Named<usart::UsartRemap> kUsartPins[] = {{usart::UsartRemap::None, "default"},
                                                          {usart::UsartRemap::Full, "remap"},
                                                          {usart::UsartRemap::Partial, "partial-remap"}};
inline constexpr Numbered<usart::WordLength> kWordLengths[] = {{usart::WordLength::Bits8, 8},
                                                               {usart::WordLength::Bits9, 9}};
inline constexpr Named<usart::StopBits> kStopBits[] = {{usart::StopBits::One, "1"},
                                                       {usart::StopBits::Half, "0.5"},
                                                       {usart::StopBits::Two, "2"},
                                                       {usart::StopBits::OneAndHalf, "1.5"}};
inline constexpr Named<usart::Parity> kParities[] = {
    {usart::Parity::None, "none"}, {usart::Parity::Even, "even"}, {usart::Parity::Odd, "odd"}};
// dma::DmaSettings keeps a data size as its register code.
inline constexpr Numbered<int> kDataSizes[] = {{0, 8}, {1, 16}, {2, 32}};
inline constexpr Named<bool> kDirections[] = {{true, "memory-to-peripheral"},
                                              {false, "peripheral-to-memory"}};
inline constexpr Named<int> kPriorities[] = {{0, "low"}, {1, "medium"}, {2, "high"}, {3, "very-high"}};
inline constexpr Named<rtc::RtcSource> kRtcSources[] = {
    {rtc::RtcSource::Lse, "LSE"}, {rtc::RtcSource::Lsi, "LSI"}, {rtc::RtcSource::HseDiv128, "HSE/128"}};
inline constexpr Named<timer::TimerUse> kTimerUses[] = {{timer::TimerUse::TimeBase, "time-base"},
                                                        {timer::TimerUse::Pwm, "pwm"},
                                                        {timer::TimerUse::Capture, "capture"},
                                                        {timer::TimerUse::Encoder, "encoder"}};
inline constexpr Named<bool> kTimerRates[] = {{false, "frequency"}, {true, "period"}};
inline constexpr Named<timer::CountAlignment> kAlignments[] = {{timer::CountAlignment::Edge, "edge"},
                                                               {timer::CountAlignment::Centre, "centre"}};
inline constexpr Numbered<timer::PwmMode> kPwmModes[] = {{timer::PwmMode::Mode1, 1},
                                                         {timer::PwmMode::Mode2, 2}};
inline constexpr Named<timer::Polarity> kPolarities[] = {{timer::Polarity::ActiveHigh, "high"},
                                                         {timer::Polarity::ActiveLow, "low"}};
inline constexpr Named<timer::CaptureMeasure> kMeasures[] = {
    {timer::CaptureMeasure::Period, "period"}, {timer::CaptureMeasure::PulseWidth, "pulse-width"}};
inline constexpr Named<timer::CaptureEdge> kCaptureEdges[] = {{timer::CaptureEdge::Rising, "rising"},
                                                              {timer::CaptureEdge::Falling, "falling"}};
inline constexpr Named<timer::EncoderMode> kEncoderModes[] = {{timer::EncoderMode::Ti1, "ti1"},
                                                              {timer::EncoderMode::Ti2, "ti2"},
                                                              {timer::EncoderMode::Ti1AndTi2, "ti1-ti2"}};
inline constexpr Named<text::CmsisHeader> kHeaders[] = {{text::CmsisHeader::Classic, "stm32f10x.h"},
                                                        {text::CmsisHeader::Current, "stm32f1xx.h"}};

inline constexpr char kFirstPort = 'A';
inline constexpr char kLastPort = 'G';
inline constexpr text::WholeRange kPinNumbers{0, 15};

// ---------------------------------------------------------------- field lists

// Why the values read so far break a rule across fields, or nothing.
using Why = std::optional<std::string>;

// Each subject's fields in the order of the file. A visitor `v` gets, per
// field, its key, the setting and what the file may hold for it:
//   v.boolean(key, bool&)
//   v.integer(key, int&, text::WholeRange)
//   v.number(key, int&, std::span<const int>)        a closed list of numbers
//   v.numbered(key, E&, const Numbered<E> (&)[N])    the same, for a value with a number
//   v.named(key, E&, const Named<E> (&)[N])          a closed list of names
//   v.port(key, char&, char first, char last)
//   v.pins(key, std::uint16_t&)                      a list of pin numbers, each once
//   v.typed(key, std::string&, text::WholeRange, parse)  a number the user types
//   v.decimal(key, std::string&, parse)              a decimal the user types, kept as text
//   v.text(key, std::string&)
//   v.list(key, std::vector<T>&, min, max)           min..max objects, each with Fields(visitor, T&)
//   v.selected(key, int&, count)                     an index into a list of `count` read before it:
//                                                    0..count-1, or -1 when the list is empty
//   v.rule(key, check)                               check() -> Why, on the fields before it
//   v.since(key, version)                            the field `key` that follows came with
//                                                    `version`: an older file takes its default
//                                                    and may not name it
// A field's limits may depend on a field before it (the crystals of the
// device line): a reader has read that one by then.

template <class V> void Fields(V& v, PinGroup& s) {
    v.port("port", s.port, kFirstPort, kLastPort);
    v.pins("pins", s.pins);
    v.named("mode", s.mode, kPinModes);
    v.named("inputConfig", s.inputConfig, kInputConfigs);
    v.named("outputConfig", s.outputConfig, kOutputConfigs);
    v.boolean("lock", s.lock);
}

// Why a pin of `groups` is in two of them, or nothing.
inline Why PinInTwoGroups(const std::vector<PinGroup>& groups) {
    for (std::size_t i = 0; i < groups.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (const std::uint16_t both = groups[i].pins & groups[j].pins;
                both != 0 && groups[i].port == groups[j].port) {
                int pin = 0;
                while ((both >> pin & 1U) == 0)
                    ++pin;
                return "вывод P" + std::string(1, groups[i].port) + std::to_string(pin) + " есть в группах " +
                       std::to_string(j) + " и " + std::to_string(i);
            }
    return std::nullopt;
}

// Why `name` cannot name an action's function, or nothing. The function
// stands beside every generated function, the CMSIS header and <stdint.h>
// in one firmware: a C keyword, a name of the implementation or one the
// generators or the header define would not compile or would take another's
// place.
Why ActionNameFault(std::string_view name);

// Why two actions share a name (the outputs' and the inputs' are one
// firmware's functions), naming both, or nothing.
Why ActionNameClash(const GpioPageSettings& gpio);

// Why an output would both set and reset a pin, or nothing.
inline Why SetAndReset(std::uint16_t setPins, std::uint16_t resetPins) {
    if (setPins & resetPins)
        return "вывод не может быть и в setPins, и в resetPins";
    return std::nullopt;
}

template <class V> void Fields(V& v, OutputAction& s) {
    v.text("name", s.name);
    v.rule("name", [&s]() { return ActionNameFault(s.name); });
    v.port("port", s.port, kFirstPort, kLastPort);
    v.pins("setPins", s.setPins);
    v.pins("resetPins", s.resetPins);
    v.rule("resetPins", [&s]() { return SetAndReset(s.setPins, s.resetPins); });
    v.named("write", s.bitByBit, kOutputWrites);
    v.boolean("atStart", s.atStart);
}

template <class V> void Fields(V& v, InputAction& s) {
    v.text("name", s.name);
    v.rule("name", [&s]() { return ActionNameFault(s.name); });
    v.port("port", s.port, kFirstPort, kLastPort);
    v.integer("pin", s.pin, kPinNumbers);
    v.named("read", s.statement, kStatements);
}

template <class V> void Fields(V& v, GpioPageSettings& s) {
    v.list("groups", s.groups, 1, kMaxPinGroups);
    v.rule("groups", [&s]() { return PinInTwoGroups(s.groups); });
    v.integer("group", s.group, {0, s.groups.size() - 1});
    v.list("outputs", s.outputs, 0, kMaxGpioActions);
    v.selected("output", s.output, s.outputs.size());
    v.list("inputs", s.inputs, 0, kMaxGpioActions);
    v.selected("input", s.input, s.inputs.size());
    v.rule("inputs", [&s]() { return ActionNameClash(s); });
}

template <class V> void Fields(V& v, ClockPageSettings& s) {
    v.named("device", s.device, kDevices);
    v.number("hseMHz", s.hseMHz, clock::HseMHzList(s.deviceIsF103()));
    v.integer("prediv1", s.prediv1, clock::kPrediv1Range);
    v.named("pllxtpre", s.hseHalfToPll, kPllXtpre);
    v.named("pllSource", s.pllFromHse, kPllSources);
    v.integer("pllMul", s.pllMul, clock::kPllMulRange);
    v.named("sysclk", s.sysClk, kSysClkSources);
    v.number("ahbDivider", s.ahbDivider, clock::AhbDividers());
    v.number("apb1Divider", s.apb1Divider, clock::ApbDividers());
    v.number("apb2Divider", s.apb2Divider, clock::ApbDividers());
    v.number("adcDivider", s.adcDivider, clock::AdcDividers());
    v.named("usbDivider", s.usbDivideBy1_5, kUsbDividers);
    v.since("usbUsed", 5);
    v.boolean("usbUsed", s.usbUsed);
    v.boolean("hsiOn", s.hsiOn);
    v.boolean("hseOn", s.hseOn);
    v.boolean("pllOn", s.pllOn);
    v.boolean("autoGenerate", s.autoGenerate);
}

template <class V> void Fields(V& v, UsartPageSettings& s) {
    v.integer("usart", s.usart, {1, usart::kUsartCount});
    v.named("pins", s.remap, kUsartPins);
    v.rule("pins", [&s]() -> Why {
        if (!usart::HasRemap(s.usart, s.remap))
            return "частичный ремапинг выводов есть только у USART3";
        return std::nullopt;
    });
    v.since("cts", 5);
    v.boolean("cts", s.cts);
    v.since("rts", 5);
    v.boolean("rts", s.rts);
    v.typed("baudRate", s.baudRate, usart::kBaudRates, usart::TypedBaudRate);
    v.numbered("wordLength", s.wordLength, kWordLengths);
    v.named("stopBits", s.stopBits, kStopBits);
    v.since("parity", 4);
    v.named("parity", s.parity, kParities);
    v.rule("parity", [&s]() -> Why {
        if (!usart::FrameHolds(s.wordLength, s.parity))
            return std::string(usart::kNoRoomForParity);
        return std::nullopt;
    });
    v.boolean("clockOn", s.clockOn);
    v.boolean("moduleOn", s.moduleOn);
    v.boolean("transmitterOn", s.transmitterOn);
    v.boolean("receiverOn", s.receiverOn);
    v.boolean("rxneInterrupt", s.rxneInterrupt);
    v.boolean("tcInterrupt", s.tcInterrupt);
}

template <class V> void Fields(V& v, dma::DmaSettings& s) {
    v.integer("channel", s.channel, {1, dma::kDmaChannelCount});
    v.text("request", s.request);
    v.rule("request", [&s]() -> Why {
        if (!dma::IsRequestOf(s.channel, s.request))
            return "у канала " + std::to_string(s.channel) + " нет запроса \"" + text::Shown(s.request) +
                   "\"";
        // The page works with the channel's first request only.
        if (const std::string_view first = dma::DmaRequestsOf(s.channel)[0]; s.request != first)
            return "канал " + std::to_string(s.channel) + " работает с запросом \"" + std::string(first) +
                   "\"";
        return std::nullopt;
    });
    v.typed("bufferSize", s.bufferSize, dma::kBufferSizes, dma::ParseBufferSize);
    v.numbered("peripheralSize", s.peripheralSize, kDataSizes);
    v.boolean("peripheralIncrement", s.peripheralIncrement);
    v.numbered("memorySize", s.memorySize, kDataSizes);
    v.boolean("memoryIncrement", s.memoryIncrement);
    v.named("direction", s.readFromMemory, kDirections);
    v.named("priority", s.priority, kPriorities);
    v.boolean("circular", s.circular);
    v.boolean("halfTransferInterrupt", s.halfTransferInterrupt);
    v.boolean("transferCompleteInterrupt", s.transferCompleteInterrupt);
    v.boolean("transferErrorInterrupt", s.transferErrorInterrupt);
}

template <class V> void Fields(V& v, timer::PwmChannel& s) {
    v.integer("channel", s.channel, {1, timer::kMaxChannels});
    v.decimal("duty", s.duty, timer::TypedDuty);
    v.named("polarity", s.polarity, kPolarities);
    v.boolean("complementary", s.complementary);
    v.named("complementaryPolarity", s.complementaryPolarity, kPolarities);
}

// Why a PWM channel is in the list twice, or nothing.
inline Why RepeatedChannel(const std::vector<timer::PwmChannel>& channels) {
    for (std::size_t i = 0; i < channels.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (channels[i].channel == channels[j].channel)
                return "канал " + std::to_string(channels[i].channel) + " есть и в channels[" +
                       std::to_string(j) + "], и в channels[" + std::to_string(i) + "]";
    return std::nullopt;
}

template <class V> void Fields(V& v, timer::TimerSettings& s) {
    v.integer("timer", s.timer, {1, 17});
    v.rule("timer", [&s]() -> Why {
        if (!timer::IsTimerNumber(s.timer))
            return "таймера TIM" + std::to_string(s.timer) + " нет ни в одной линейке STM32F10x";
        return std::nullopt;
    });
    v.named("use", s.use, kTimerUses);
    v.integer("pins", s.remap, {0, 3});
    v.named("rate", s.byPeriod, kTimerRates);
    v.decimal("frequency", s.frequency, timer::TypedFrequency);
    v.decimal("period", s.period, timer::TypedPeriod);
    v.boolean("updateInterrupt", s.updateInterrupt);
    v.boolean("updateDma", s.updateDma);
    v.named("alignment", s.alignment, kAlignments);
    v.numbered("pwmMode", s.pwmMode, kPwmModes);
    v.list("channels", s.channels, 0, timer::kMaxChannels);
    v.rule("channels", [&s]() { return RepeatedChannel(s.channels); });
    v.typed("deadTimeNs", s.deadTimeNs, timer::kDeadTimesNs, timer::TypedDeadTime);
    v.integer("captureChannel", s.captureChannel, {1, 2});
    v.named("measure", s.measure, kMeasures);
    v.named("captureEdge", s.captureEdge, kCaptureEdges);
    v.integer("capturePrescaler", s.capturePrescaler, timer::kPrescalers);
    v.integer("captureFilter", s.captureFilter, timer::kFilters);
    v.boolean("captureInterrupt", s.captureInterrupt);
    v.named("encoderMode", s.encoderMode, kEncoderModes);
    v.integer("countsPerRevolution", s.countsPerRevolution, timer::kCountsPerRevolution);
    v.boolean("encoderInvert", s.encoderInvert);
    v.integer("encoderFilter", s.encoderFilter, timer::kFilters);
}

template <class V> void Fields(V& v, RtcPageSettings& s) {
    v.named("source", s.source, kRtcSources);
    v.boolean("secondInterrupt", s.secondInterrupt);
    v.boolean("alarmInterrupt", s.alarmInterrupt);
    v.boolean("overflowInterrupt", s.overflowInterrupt);
}

// Why an instance repeats the `unit` (a USART, a channel) of an earlier one,
// naming both, or nothing.
template <class T> Why RepeatedUnit(const std::vector<T>& instances, int T::*unit, std::string_view what) {
    for (std::size_t i = 0; i < instances.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (instances[i].*unit == instances[j].*unit)
                return std::string(what) + std::to_string(instances[i].*unit) + " есть и в instances[" +
                       std::to_string(j) + "], и в instances[" + std::to_string(i) + "]";
    return std::nullopt;
}

// The peripheral pages as lists of instances; an empty list is a page that is off.
template <class V> void Fields(V& v, std::vector<UsartPageSettings>& s) {
    v.list("instances", s, 0, kMaxUsarts);
    v.rule("instances", [&s]() { return RepeatedUnit(s, &UsartPageSettings::usart, "USART"); });
}

template <class V> void Fields(V& v, std::vector<dma::DmaSettings>& s) {
    v.list("instances", s, 0, kMaxDmaChannels);
    v.rule("instances", [&s]() { return RepeatedUnit(s, &dma::DmaSettings::channel, "канал "); });
}

template <class V> void Fields(V& v, std::vector<RtcPageSettings>& s) {
    v.list("instances", s, 0, kMaxRtcs);
}

template <class V> void Fields(V& v, std::vector<timer::TimerSettings>& s) {
    v.list("instances", s, 0, kMaxTimers);
    v.rule("instances", [&s]() { return RepeatedUnit(s, &timer::TimerSettings::timer, "TIM"); });
}

template <class V> void Fields(V& v, ProjectOptions& s) {
    v.named("header", s.header, kHeaders);
}

// The pages a firmware may take, in the order of the subjects' table (see
// kSubjects below): their key in the file (and in --pages), their flag, their
// title in vornesk.h and the version that brought them.
struct FirmwarePage {
    const char* key;
    bool FirmwareSettings::*chosen;
    std::string_view title;
    int since;
};
std::span<const FirmwarePage> FirmwarePages();

// The page of this key, or nothing.
const FirmwarePage* FindFirmwarePage(std::string_view key);

// The firmware pages' keys joined by `separator`: "gpio,clock,usart,dma,rtc".
std::string FirmwarePageKeys(std::string_view separator);

template <class V> void Fields(V& v, FirmwareSettings& s) {
    v.text("device", s.device);
    v.rule("device", [&s]() -> Why {
        if (!s.device.empty() && !firmware::FindDevice(s.device))
            return "устройство \"" + text::Shown(s.device) + "\" неизвестно";
        return std::nullopt;
    });
    for (const FirmwarePage& page : FirmwarePages()) {
        v.since(page.key, page.since);
        v.boolean(page.key, s.*page.chosen);
    }
}

// ---------------------------------------------------------------- the table

// Statements of a page that stand outside any function: in their file they
// are the body of a function of this kind (the file of actions has one per
// action, named by the user).
struct Wrapping {
    std::string_view returns;
    std::string_view function;
    std::string_view description;
};
inline constexpr Wrapping kGpioConfigWrapping{"void", kGpioConfigFunction,
                                              "//Function: конфигурирование выводов (страница «Порты»)"};
inline constexpr Wrapping kGpioOutputWrapping{"void", kGpioOutputFunction,
                                              "//Function: вывод данных в порт (страница «Порты»)"};
inline constexpr Wrapping kGpioInputWrapping{"uint32_t", kGpioInputFunction,
                                             "//Function: чтение данных из порта (страница «Порты»)"};

// A warning that a page's own text causes, allowed in its file alone.
struct AllowedWarning {
    std::string_view flag;
    std::string_view why;
};
inline constexpr AllowedWarning kUsartWarnings[] = {
    {"-Wunused-but-set-variable",
     "//Обработчик прерывания читает принятый байт в tmp и оставляет его вашему коду"}};
inline constexpr AllowedWarning kDmaWarnings[] = {
    {"-Wmisleading-indentation", "//В функции состояния канала return 0; стоит под своим if"}};

// What VorneskInit does with the result of a set-up function.
enum class InitResult {
    Ignored,
    ClearsClockAsSet, // not 0 (where it returns one): HSE did not start
    Kept,             // in a variable of its own, which vornesk.h declares
};

// Where VorneskInit calls the set-up functions of a file (and a file of
// actions its actions run at start): its place in the order the hardware
// needs, the comment of the call, and what becomes of the result.
struct InitPlace {
    int order = -1; // -1: the file sets nothing up
    std::string_view why;
    InitResult result = InitResult::Ignored;
};

// One file `vornesk generate` writes, its text (with the classic header's
// names: the writer renames them for the project's header) and what the text
// defines, and what a firmware's translation unit adds around it.
struct GeneratedFile {
    std::string_view name;
    Result<text::DefinedCode> (*code)(const Project& project);
    InitPlace init = {};
    const Wrapping* wrapping = nullptr;
    // A file of GPIO actions: each action's statements wrapped on its own.
    std::vector<NamedStatements> (*actions)(const Project& project) = nullptr;
    std::span<const AllowedWarning> allowed = {};
};

// Each instance's text of a file, in list order.
template <class Instance, class Text>
std::vector<Result<text::DefinedCode>> EachInstance(const std::vector<Instance>& instances, Text&& text) {
    std::vector<Result<text::DefinedCode>> texts;
    for (const Instance& instance : instances)
        texts.push_back(text(instance));
    return texts;
}

// The statements of actions, one after another, as the file's text.
inline Result<text::DefinedCode> ActionsCode(const std::vector<NamedStatements>& actions) {
    std::vector<Result<text::DefinedCode>> texts;
    for (const NamedStatements& action : actions)
        texts.push_back(text::DefinedCode{action.lines, {}});
    return InstancesCode(texts);
}

// The order the hardware needs. The clock comes first: the baud rates and the
// flash wait states were worked out for its frequencies. The ports next, their
// clock enabled by GpioConfig before the output actions that run at start
// write levels. The USART before the DMA, whose set-up writes the USART's CR3
// and so needs the USART's clock. The timers after the DMA, so that the
// channel an update request goes to is set up before the counter runs. The
// RTC last: it has its own clock domain and may wait for the LSE for a long
// time.
inline constexpr GeneratedFile kGpioFiles[] = {
    {"gpio_config.c",
     [](const Project& p) { return Result<text::DefinedCode>(GpioConfigCode(p)); },
     {1, "//Порты: тактирование и режимы выводов"},
     &kGpioConfigWrapping},
    {"gpio_output.c",
     [](const Project& p) { return ActionsCode(OutputActions(p)); },
     {2, "//Уровни на выходах, после тактирования порта"},
     &kGpioOutputWrapping,
     OutputActions},
    {"gpio_input.c",
     [](const Project& p) { return ActionsCode(InputActions(p)); },
     {},
     &kGpioInputWrapping,
     InputActions},
};
inline constexpr GeneratedFile kClockFiles[] = {
    {"clock.c",
     [](const Project& p) { return Result<text::DefinedCode>(InitClkCode(p)); },
     {0, "//Тактирование - первым: от него считаны BRR и задержка Flash", InitResult::ClearsClockAsSet}},
};
inline constexpr GeneratedFile kUsartFiles[] = {
    {"usart.c",
     [](const Project& p) {
         return InstancesCode(EachInstance(
             p.usarts, [&p](const UsartPageSettings& u) { return DefinedCodeOf(UsartCodeOf(p, u)); }));
     },
     {3, "//USART: тактирование, выводы, скорость"},
     nullptr,
     nullptr,
     kUsartWarnings},
};
inline constexpr GeneratedFile kDmaFiles[] = {
    {"dma.c",
     [](const Project& p) {
         std::vector<Result<text::DefinedCode>> texts;
         for (std::size_t i = 0; i < p.dmaChannels.size(); ++i)
             texts.push_back(DefinedCodeOf(DmaCodeOf(p, i)));
         return InstancesCode(texts);
     },
     {4, "//DMA1: пишет CR3 USART, поэтому после него"},
     nullptr,
     nullptr,
     kDmaWarnings},
};
inline constexpr GeneratedFile kRtcFiles[] = {
    {"rtc.c",
     [](const Project& p) {
         return InstancesCode(EachInstance(
             p.rtcs, [&p](const RtcPageSettings& r) { return Result<text::DefinedCode>(RtcCode(p, r)); }));
     },
     {6, "//RTC: своя область тактирования", InitResult::Kept}},
};
inline constexpr GeneratedFile kTimerFiles[] = {
    {"timer.c", TimersFileCode, {5, "//Таймеры: PSC и ARR считаны от тактирования, выводы после портов"}},
};

// A page of the window: its page widget's objectName and the tab's caption.
// The window takes the page's class from src/app/Pages.cpp by objectName.
struct WindowPage {
    std::string_view objectName;
    std::string_view caption;
};

template <class Settings> struct Subject {
    std::string_view key;                 // its object in the project file
    Settings Project::*settings;          // its part of the project; Fields(visitor, settings) lists its keys
    int since;                            // the format version that brought it: older files take its defaults
    std::span<const GeneratedFile> files; // in the order they are written
    // A subject with files is a page of the window and of a firmware: its
    // page, the flag that takes it into a firmware and its title in vornesk.h.
    WindowPage page = {};
    bool FirmwareSettings::*firmware = nullptr;
    std::string_view title = {};
};

// In the order of the file; the generated files, the window's tabs and the
// firmware's pages come in this order too.
inline constexpr std::tuple kSubjects{
    Subject<GpioPageSettings>{
        "gpio", &Project::gpio, 1, kGpioFiles, {"TabSheet1", "Порты"}, &FirmwareSettings::gpio, "Порты"},
    Subject<ClockPageSettings>{"clock",
                               &Project::clock,
                               1,
                               kClockFiles,
                               {"tsCLK", "Тактирование"},
                               &FirmwareSettings::clock,
                               "Тактирование"},
    Subject<std::vector<UsartPageSettings>>{
        "usart", &Project::usarts, 1, kUsartFiles, {"ts6", "USART"}, &FirmwareSettings::usart, "USART"},
    Subject<std::vector<dma::DmaSettings>>{
        "dma", &Project::dmaChannels, 1, kDmaFiles, {"ts8", "DMA1"}, &FirmwareSettings::dma, "DMA1"},
    Subject<std::vector<RtcPageSettings>>{
        "rtc", &Project::rtcs, 1, kRtcFiles, {"ts3", "RTC"}, &FirmwareSettings::rtc, "RTC"},
    Subject<std::vector<timer::TimerSettings>>{
        "timer", &Project::timers, 6, kTimerFiles, {"tsTIM", "Таймеры"}, &FirmwareSettings::timer, "Таймеры"},
    Subject<ProjectOptions>{"options", &Project::options, 1, {}},
    Subject<FirmwareSettings>{"firmware", &Project::firmware, 3, {}},
};

// The version of the last change to the file's keys (a key added to a
// section, one that means something else): raise it with the change, and
// give a key it adds its `since`.
inline constexpr int kKeysVersion = 5;

// The version files are written in: the last change to the keys, or the
// version that brought the newest subject, whichever is later.
inline constexpr int kProjectVersion = std::apply(
    [](const auto&... subject) {
        return std::max({kKeysVersion, subject.since...});
    },
    kSubjects);

// The window's page of no subject: the pin map, last.
inline constexpr WindowPage kReferencePage{"ts7", "Справка"};

// The window's pages in tab order: each subject's, then kReferencePage.
std::vector<WindowPage> WindowPages();

// The page of the subject of this key, or nothing.
std::optional<WindowPage> SubjectPage(std::string_view key);

// Calls `f` with each subject of kSubjects, in order.
template <class F> void ForEachSubject(F&& f) {
    std::apply([&f](const auto&... subject) { (f(subject), ...); }, kSubjects);
}

// The subjects' keys, in order.
std::vector<std::string_view> SubjectKeys();

// The names of every generated file, in the order they are written.
std::vector<std::string_view> GeneratedFileNames();

} // namespace vornesk::project
