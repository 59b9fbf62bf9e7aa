// Random projects, each built into its firmware's code and run on the register
// model: whatever a person may set, VorneskInit must bring the chip up.
//
// A few hundred projects are drawn from what the project file allows and kept
// when `vornesk generate --firmware --strict` would take them. Their firmware
// files (the page files, vornesk.h and vornesk_init.c, as the tree has them)
// are compiled against the model, one program per project, and VorneskInit
// runs with every oscillator starting. It must return 1, the model must see no
// fault (a bus above its limit, an access of a peripheral whose clock is off,
// an RTC write before RTOFF...), and a USART it starts must get the BRR of its
// rate at the clock the chip then runs.
//
// The seed is printed; VORNESK_RANDOM_SEED=<number> draws another set. A
// failure names the seed and the case and prints the project file, so that
// `vornesk generate --firmware` reproduces it.
#include "clock/ClockTree.h"
#include "clock/InitClk.h"
#include "device/DeviceHarness.h"
#include "firmware/Devices.h"
#include "project/Board.h"
#include "project/Firmware.h"
#include "project/PinMap.h"
#include "project/ProjectFile.h"
#include "project/ProjectLimits.h"
#include "project/ProjectSubjects.h"
#include "timer/TimerFacts.h"
#include "usart/BaudRate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vornesk::device {
namespace {

using project::Project;

constexpr std::uint64_t kSeed = 20270104;
constexpr int kProjects = 300;
// Drawn projects that the strict generation refuses are drawn again; this
// many refusals in a row mean the drawing itself is broken.
constexpr int kDrawsPerProject = 5000;
constexpr const char* kProjectName = "random.vornesk";

std::uint64_t SeedOfRun() {
    const char* given = std::getenv("VORNESK_RANDOM_SEED");
    return given && *given ? std::strtoull(given, nullptr, 0) : kSeed;
}

// Draws every field of a subject from what the project file takes for it
// (the visitor of project::Fields). Lists get a few elements and pin sets a
// few pins, as boards have them; the rules across fields are left to the
// file's reader, which refuses what breaks them.
class FieldDrawer {
public:
    explicit FieldDrawer(std::mt19937_64& random) : m_random(random) {}

    void boolean(const char*, bool& value) { value = below(2) == 1; }
    void integer(const char*, int& value, text::WholeRange range) {
        value = static_cast<int>(range.min + below(range.max - range.min + 1));
    }
    // A divider is 1 half the time: most of the slow ones leave the ADC below
    // its least clock, and a project would hardly ever be taken.
    void number(const char* key, int& value, std::span<const int> allowed) {
        value = std::string_view(key).ends_with("Divider") && below(2) == 0 ? allowed[0]
                                                                            : allowed[below(allowed.size())];
    }
    template <class E, std::size_t N>
    void numbered(const char*, E& value, const project::Numbered<E> (&table)[N]) {
        value = table[below(N)].value;
    }
    template <class E, std::size_t N> void named(const char*, E& value, const project::Named<E> (&table)[N]) {
        value = table[below(N)].value;
    }
    void port(const char*, char& value, char first, char last) {
        value =
            static_cast<char>(first + static_cast<int>(below(static_cast<std::uint64_t>(last - first + 1))));
    }
    void pins(const char*, std::uint16_t& value) {
        value = 0;
        for (std::uint64_t n = below(4); n > 0; --n)
            value = static_cast<std::uint16_t>(value | 1U << below(16));
    }
    // A list of at least its least and at most three or four: DrawProject
    // then makes its USARTs, channels and names differ.
    template <class T> void list(const char*, std::vector<T>& items, std::size_t min, std::size_t max) {
        const std::size_t most = std::max(min, std::min<std::size_t>(max, 4));
        items.assign(min + below(most - min + 1), T{});
        for (T& item : items)
            project::Fields(*this, item);
    }
    void selected(const char*, int& value, std::size_t count) {
        value = count == 0 ? -1 : static_cast<int>(below(count));
    }
    // Typed numbers: the usual baud rates most of the time, else any number
    // of the range, evenly over its orders of magnitude.
    template <class Parse> void typed(const char* key, std::string& value, text::WholeRange range, Parse&&) {
        static constexpr unsigned long kUsualRates[] = {300,   1200,  2400,  4800,   9600,   19200,
                                                        38400, 57600, 76800, 115200, 230400, 460800};
        if (std::string_view(key) == "baudRate" && below(4) != 0) {
            value = std::to_string(kUsualRates[below(std::size(kUsualRates))]);
            return;
        }
        const double low = std::log(static_cast<double>(std::max<std::uint64_t>(range.min, 1))),
                     high = std::log(static_cast<double>(range.max) + 1);
        const double at = low + (high - low) * std::uniform_real_distribution<double>(0, 1)(m_random);
        value = std::to_string(
            std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::exp(at)), range.min, range.max));
    }
    // Typed decimals: a duty anywhere from 0 to 100 %, rates and periods a
    // board uses.
    template <class Parse> void decimal(const char* key, std::string& value, Parse&&) {
        static constexpr const char* kRates[] = {"0.01", "1", "50", "1000", "7000", "20000", "100000"};
        static constexpr const char* kPeriods[] = {"0.0001", "0.001", "0.5", "2.5", "10"};
        if (std::string_view(key) == "duty")
            value = std::to_string(below(101));
        else if (std::string_view(key) == "period")
            value = kPeriods[below(std::size(kPeriods))];
        else
            value = kRates[below(std::size(kRates))];
    }
    // The texts name another field's choice (the DMA request, the device):
    // DrawProject sets them.
    void text(const char*, std::string&) {}
    template <class Check> void rule(const char*, Check&&) {}
    void since(const char*, int) {}

private:
    std::uint64_t below(std::uint64_t n) {
        return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(m_random);
    }

    std::mt19937_64& m_random;
};

// One project drawn over every setting the file holds; the firmware's device
// is the `index`th of firmware::Devices() (all of them come in turn), or,
// now and then, the default device of its line. The whole drawing is here.
Project DrawProject(std::mt19937_64& random, std::size_t index) {
    Project p;
    project::ForEachSubject([&](const auto& subject) {
        FieldDrawer drawer(random);
        project::Fields(drawer, p.*subject.settings);
    });
    const std::span<const firmware::Device> devices = firmware::Devices();
    const firmware::Device& device = devices[index % devices.size()];
    p.clock.device =
        device.line == firmware::Line::F103 ? project::DeviceLine::F103 : project::DeviceLine::F100;
    const std::vector<int> crystals = clock::HseMHzList(p.clock.deviceIsF103());
    if (std::find(crystals.begin(), crystals.end(), p.clock.hseMHz) == crystals.end())
        p.clock.hseMHz = crystals[random() % crystals.size()];
    p.firmware.device = random() % 8 == 0 ? std::string() : std::string(device.name);
    // The GPIO groups on the pins the package has and the chip leaves to the
    // port (the debug port's are its own), and "Вывод данных" on outputs, as
    // a board would use them: drawn over all sixteen pins of all seven
    // ports, nearly every project would be refused.
    const std::string ports = project::PortsOf(project::ProjectDevice(p));
    std::map<char, std::uint16_t> portPins;
    for (const project::PackagePin& pin : project::MapPins(p).pins)
        if (pin.portPin.size() >= 3 && std::none_of(pin.uses.begin(), pin.uses.end(),
                                                    [](const project::PinUse& use) { return !use.page; }))
            portPins[pin.portPin[1]] |= static_cast<std::uint16_t>(1U << std::stoi(pin.portPin.substr(2)));
    for (project::PinGroup& group : p.gpio.groups) {
        group.port = ports[random() % ports.size()];
        group.pins &= portPins[group.port];
    }
    // Each action on the port of a group, an output writing its outputs; the
    // names differ.
    for (std::size_t i = 0; i < p.gpio.outputs.size(); ++i) {
        project::OutputAction& action = p.gpio.outputs[i];
        action.name = "Output" + std::to_string(i);
        action.port = p.gpio.groups[random() % p.gpio.groups.size()].port;
        std::uint16_t outputs = 0;
        for (const project::PinGroup& group : p.gpio.groups)
            if (group.port == action.port && group.mode != project::PinMode::Input)
                outputs |= group.pins;
        action.setPins &= outputs;
        action.resetPins &= static_cast<std::uint16_t>(outputs & ~action.setPins);
    }
    for (std::size_t i = 0; i < p.gpio.inputs.size(); ++i) {
        p.gpio.inputs[i].name = "Input" + std::to_string(i);
        p.gpio.inputs[i].port = p.gpio.groups[random() % p.gpio.groups.size()].port;
    }
    // Each USART and channel once; a channel works with its first request.
    // A USART with its clock off and a channel whose USART the firmware does
    // not set up (channel 1 serves ADC1, which no page does) are warned of,
    // so the drawing keeps to the channels of the project's USARTs, in the
    // direction of their data, but now and then: those are refused.
    // A board that moves USART data by DMA sets up its USARTs: most of the
    // time the USART page goes into a firmware with the DMA page.
    if (p.firmware.dma && !p.firmware.usart && random() % 4 != 0)
        p.firmware.usart = true;
    std::vector<int> usarts{1, 2, 3};
    std::shuffle(usarts.begin(), usarts.end(), random);
    for (std::size_t i = 0; i < p.usarts.size(); ++i) {
        p.usarts[i].usart = usarts[i];
        p.usarts[i].clockOn = p.usarts[i].clockOn || random() % 8 != 0;
    }
    // A board that clocks its RTC from HSE/128 starts the HSE, most of the
    // time: without it the RTC is warned of and the project refused.
    const bool rtcOnHse = std::any_of(p.rtcs.begin(), p.rtcs.end(), [](const project::RtcPageSettings& r) {
        return r.source == rtc::RtcSource::HseDiv128;
    });
    if (rtcOnHse && random() % 4 != 0 && !project::RunningOscillatorsOf(p).hse) {
        p.firmware.clock = true;
        p.clock.sysClk = clock::SysClkSource::Hse;
    }
    std::vector<int> channels;
    const bool anyChannel = random() % 8 == 0;
    for (int channel = 1; channel <= dma::kDmaChannelCount; ++channel) {
        const std::string_view request = dma::DmaRequestsOf(channel)[0];
        if (anyChannel ||
            (dma::IsUsartRequest(request) &&
             std::any_of(p.usarts.begin(), p.usarts.end(),
                         [&](const project::UsartPageSettings& u) { return u.usart == request[5] - '0'; })))
            channels.push_back(channel);
    }
    std::shuffle(channels.begin(), channels.end(), random);
    if (p.dmaChannels.size() > channels.size())
        p.dmaChannels.resize(channels.size());
    for (std::size_t i = 0; i < p.dmaChannels.size(); ++i) {
        dma::DmaSettings& d = p.dmaChannels[i];
        d.channel = channels[i];
        d.request = std::string(dma::DmaRequestsOf(channels[i])[0]);
        if (random() % 8 != 0)
            d.readFromMemory = dma::IsTransmitRequest(d.request);
    }
    // Each timer once and one the device has; its use one its kind serves,
    // on the channels it has (PWM's each once), mostly on its default pins.
    std::vector<timer::DeviceTimer> timers = timer::TimersOf(project::ProjectDevice(p));
    std::shuffle(timers.begin(), timers.end(), random);
    if (p.timers.size() > timers.size())
        p.timers.resize(timers.size());
    for (std::size_t i = 0; i < p.timers.size(); ++i) {
        timer::TimerSettings& t = p.timers[i];
        const timer::TimerFacts& facts = *timers[i].facts;
        t.timer = facts.number;
        t.remap = facts.mappings.empty() || random() % 4 != 0
                      ? 0
                      : static_cast<int>(facts.mappings[random() % facts.mappings.size()].value);
        if (facts.channels == 0 || (t.use == timer::TimerUse::Encoder && facts.channels < 2))
            t.use = timer::TimerUse::TimeBase;
        t.captureChannel = 1 + static_cast<int>(random() % std::min(2, std::max(facts.channels, 1)));
        std::vector<int> free;
        for (int channel = 1; channel <= facts.channels; ++channel)
            free.push_back(channel);
        std::shuffle(free.begin(), free.end(), random);
        if (t.channels.size() > free.size())
            t.channels.resize(free.size());
        if (t.channels.empty() && !free.empty())
            t.channels.emplace_back();
        for (std::size_t c = 0; c < t.channels.size(); ++c) {
            t.channels[c].channel = free[c];
            t.channels[c].complementary = t.channels[c].complementary && free[c] <= facts.complementary;
        }
    }
    return p;
}

// Why `vornesk generate --firmware --strict` would refuse the project, or
// nothing: its file must read back as the same project, the device be one of
// its line, no clock break a limit, no pin be claimed twice, the board have
// no warning, every page of the firmware have code.
std::optional<std::string> StrictRefusal(const Project& p) {
    // The cheap checks that refuse the most come first.
    if (const auto breaches = project::ClockLimitBreaches(p); !breaches.empty())
        return breaches.front();
    if (const auto conflicts = project::PinConflicts(p); !conflicts.empty())
        return conflicts.front().text;
    if (const auto warnings = project::BoardWarnings(p); !warnings.empty())
        return warnings.front().text;
    const Result<std::string> json = project::ProjectToJson(p);
    if (!json)
        return json.error();
    const Result<Project> read = project::ProjectFromJson(*json);
    if (!read)
        return read.error();
    if (!(*read == p))
        return std::string("the file reads back as another project");
    if (const auto device = project::FirmwareDevice(p); !device)
        return device.error();
    for (const project::SourceFile& file : project::CodeFiles(p, kProjectName, false))
        if (!file.bytes)
            return file.name + ": " + file.bytes.error();
    return std::nullopt;
}

// ---------------------------------------------------------------- what the chip does

bool Chosen(const Project& p, std::string_view page) {
    const project::FirmwarePage* found = project::FindFirmwarePage(page);
    return found && p.firmware.*found->chosen;
}

// What InitClk leaves running: the route's oscillators and the ticked ones.
clock::Oscillators Running(const Project& p) {
    return clock::RunningOscillators(clock::ComputeClockTree(project::TreeSettingsOf(p.clock)).model);
}

// The USART of the firmware with this number, or none.
const project::UsartPageSettings* UsartIn(const Project& p, int n) {
    if (!Chosen(p, "usart"))
        return nullptr;
    for (const project::UsartPageSettings& u : p.usarts)
        if (u.usart == n)
            return &u;
    return nullptr;
}

template <class T, class F> bool AnyOf(const std::vector<T>& list, F&& f) {
    return std::any_of(list.begin(), list.end(), f);
}

// "USART2"
std::string UsartName(int n) {
    return "USART" + std::to_string(n);
}

// What went wrong in one project's run, one line each.
struct Outcome {
    std::vector<std::string> problems;
    std::string report; // the model's report without the registers
};

// A USART that the firmware starts must get the BRR of its rate at the bus
// clock the chip runs when VorneskInit returns: the nearest one, pclk / rate.
std::optional<std::string> BaudRateProblem(const Project& p, const project::UsartPageSettings& u,
                                           const DeviceRun& run) {
    if (!Chosen(p, "usart"))
        return std::nullopt;
    const int n = u.usart;
    const std::string usart = UsartName(n);
    const bool clocked = n == 1 ? (run.reg("RCC.APB2ENR") & (1U << 14)) != 0
                                : (run.reg("RCC.APB1ENR") & (1U << (16 + n))) != 0;
    if (!clocked || (run.reg(usart + ".CR1") & (1U << 13)) == 0) // USARTnEN, UE
        return std::nullopt;
    const Result<unsigned long> rate = usart::TypedBaudRate(u.baudRate);
    const auto pclk = run.clocks.find(n == 1 ? "PCLK2" : "PCLK1");
    if (!rate || pclk == run.clocks.end())
        return std::nullopt;
    // The model's clocks are whole hertz, a few below a PLL's exact one: a
    // BRR that is the nearest for a clock a millionth away passes too.
    const double exact = static_cast<double>(pclk->second) / static_cast<double>(*rate);
    const std::uint32_t brr = run.reg(usart + ".BRR");
    if (exact < 16 || exact > 0xFFFF || std::fabs(brr - exact) <= 0.5 + exact * 1e-6)
        return std::nullopt;
    return usart + ".BRR " + std::to_string(brr) + " gives " + std::to_string(brr ? pclk->second / brr : 0) +
           " baud at " + pclk->first + " " + std::to_string(pclk->second) + " Hz; " + std::to_string(*rate) +
           " baud needs " + std::to_string(std::llround(exact));
}

// ---------------------------------------------------------------- known faults

// A fault of the generated firmware that is known and not mended yet. A
// problem of a run is put down to it only where the project is one the fault
// concerns and the problem is the one it causes; every other problem fails
// the test. Remove an entry once its fault is mended: the projects it held
// back then run like all the others.
struct KnownFault {
    const char* name;
    std::function<bool(const Project&)> concerns;
    std::function<bool(const Project&, const std::string& problem)> causes;
};

const std::vector<KnownFault>& KnownFaults() {
    // None is known now. The faults held back here until they were mended
    // (a DMA request of a USART the firmware does not configure, the RTC on
    // HSE/128 with no HSE started, BRR for the project's clock without the
    // clock page, USART3 on a device with two USARTs, a USART page with its
    // clock off writing the USART) are warnings of the board now, and a
    // project with a warning is refused by the strict generation.
    static const std::vector<KnownFault> known;
    return known;
}

// ---------------------------------------------------------------- coverage

// What the drawn projects must take in between them, so that a drawing that
// stopped reaching a setting (a new field, a list it no longer fills) fails.
struct Coverage {
    std::string setting;
    std::function<bool(const Project&)> has;
};

std::vector<Coverage> CoverageRows() {
    using clock::SysClkSource;
    std::vector<Coverage> rows = {
        {"SYSCLK from HSI", [](const Project& p) { return p.clock.sysClk == SysClkSource::Hsi; }},
        {"SYSCLK from HSE", [](const Project& p) { return p.clock.sysClk == SysClkSource::Hse; }},
        {"SYSCLK from the PLL on HSI/2",
         [](const Project& p) { return p.clock.sysClk == SysClkSource::Pll && !p.clock.pllFromHse; }},
        {"SYSCLK from the PLL on HSE",
         [](const Project& p) { return p.clock.sysClk == SysClkSource::Pll && p.clock.pllFromHse; }},
        {"an AHB divider", [](const Project& p) { return p.clock.ahbDivider > 1; }},
        {"an APB1 divider", [](const Project& p) { return p.clock.apb1Divider > 1; }},
        {"an APB2 divider", [](const Project& p) { return p.clock.apb2Divider > 1; }},
        {"the current header",
         [](const Project& p) { return p.options.header == text::CmsisHeader::Current; }},
        {"two GPIO groups", [](const Project& p) { return p.gpio.groups.size() > 1; }},
        {"a DMA transfer to a USART",
         [](const Project& p) {
             return Chosen(p, "dma") && AnyOf(p.dmaChannels, [](const dma::DmaSettings& d) {
                        return dma::IsTransmitRequest(d.request);
                    });
         }},
        {"HSE ticked beside a route that does not need it",
         [](const Project& p) { return Chosen(p, "clock") && p.clock.hseOn && Running(p).hseNeed.empty(); }},
        {"the PLL ticked beside a route that does not need it",
         [](const Project& p) { return Chosen(p, "clock") && p.clock.pllOn && Running(p).pllNeed.empty(); }},
        {"USB used on the STM32F103xx",
         [](const Project& p) { return p.clock.deviceIsF103() && p.clock.usbUsed; }},
        {"a USART on its remapped pins",
         [](const Project& p) {
             return Chosen(p, "usart") && AnyOf(p.usarts, [](const project::UsartPageSettings& u) {
                        return u.remap != usart::UsartRemap::None;
                    });
         }},
        {"two USARTs", [](const Project& p) { return Chosen(p, "usart") && p.usarts.size() > 1; }},
        {"two DMA channels", [](const Project& p) { return Chosen(p, "dma") && p.dmaChannels.size() > 1; }},
        {"two output actions", [](const Project& p) { return p.gpio.outputs.size() > 1; }},
    };
    for (const project::FirmwarePage& page : project::FirmwarePages()) {
        const std::string key = page.key;
        rows.push_back(
            {"the " + key + " page in the firmware", [key](const Project& p) { return Chosen(p, key); }});
        rows.push_back(
            {"the " + key + " page left out", [key](const Project& p) { return !Chosen(p, key); }});
    }
    for (int n = 1; n <= usart::kUsartCount; ++n)
        rows.push_back(
            {UsartName(n) + " in the firmware", [n](const Project& p) { return UsartIn(p, n) != nullptr; }});
    // Channel 1 serves ADC1 and timers, which no page sets up: a firmware
    // with it is warned of and never valid.
    for (int channel = 2; channel <= dma::kDmaChannelCount; ++channel)
        rows.push_back(
            {"DMA1 channel " + std::to_string(channel) + " in the firmware", [channel](const Project& p) {
                 return Chosen(p, "dma") && AnyOf(p.dmaChannels, [channel](const dma::DmaSettings& d) {
                            return d.channel == channel;
                        });
             }});
    for (const auto& source : project::kRtcSources)
        rows.push_back({"the RTC from " + std::string(source.name) + " in the firmware",
                        [value = source.value](const Project& p) {
                            return Chosen(p, "rtc") &&
                                   AnyOf(p.rtcs, [value](const project::RtcPageSettings& r) {
                                       return r.source == value;
                                   });
                        }});
    const auto timers = [](const Project& p, const std::function<bool(const timer::TimerSettings&)>& has) {
        return Chosen(p, "timer") && AnyOf(p.timers, has);
    };
    for (const auto& use : project::kTimerUses)
        rows.push_back({"a timer's " + std::string(use.name) + " in the firmware",
                        [timers, value = use.value](const Project& p) {
                            return timers(p,
                                          [value](const timer::TimerSettings& t) { return t.use == value; });
                        }});
    rows.push_back({"a timer on remapped pins", [timers](const Project& p) {
                        return timers(p, [](const timer::TimerSettings& t) { return t.remap != 0; });
                    }});
    rows.push_back({"a timer's update request", [timers](const Project& p) {
                        return timers(p, [](const timer::TimerSettings& t) { return t.updateDma; });
                    }});
    rows.push_back(
        {"two timers", [](const Project& p) { return Chosen(p, "timer") && p.timers.size() > 1; }});
    return rows;
}

// ---------------------------------------------------------------- the runs

std::string WorkDir() {
    return std::string(VORNESK_DEVICE_WORK_DIR) + "/random";
}

const char* LineMacro(project::DeviceLine line) {
    return line == project::DeviceLine::F103 ? "STM32F10X_MD" : "STM32F10X_MD_VL";
}

std::string ModelObject(project::DeviceLine line, text::CmsisHeader header) {
    return WorkDir() + "/model_" + LineMacro(line) +
           (header == text::CmsisHeader::Current ? "_current" : "") + ".o";
}

std::string Flags(project::DeviceLine line, text::CmsisHeader header) {
    return std::string(" -D") + LineMacro(line) +
           (header == text::CmsisHeader::Current ? " -DVORNESK_CMSIS_CURRENT" : "") + " -I" +
           ShellQuoted(VORNESK_DEVICE_MODEL_DIR) + " -I" + ShellQuoted(VORNESK_REGISTERS_DIR);
}

// The model once for each line and header; the problems.
std::string BuildModels() {
    std::string problems;
    std::filesystem::create_directories(WorkDir());
    for (const project::DeviceLine line : {project::DeviceLine::F100, project::DeviceLine::F103})
        for (const text::CmsisHeader header : text::kCmsisHeaders) {
            std::string output;
            if (RunCommand(std::string(VORNESK_HOST_CC) + " -std=gnu11 -O1" + Flags(line, header) + " -c " +
                               ShellQuoted(std::string(VORNESK_DEVICE_MODEL_DIR) + "/HostHardware.c") +
                               " -o " + ShellQuoted(ModelObject(line, header)),
                           output) != 0)
                problems += output;
        }
    return problems;
}

// The program that runs VorneskInit once, with every oscillator starting.
std::string MainFile(const Project& p) {
    return "#include \"vornesk.h\"\n"
           "#include \"HostHardware.h\"\n"
           "\n"
           "static void run(void)\n"
           "{\n"
           "  int result;\n"
           "  hw.hse_hz = " +
           std::to_string(p.clock.hseMHz) +
           "000000ul;\n"
           "  hw_attach();\n"
           "  result = VorneskInit();\n"
           "  hw_detach();\n"
           "  hw_value(\"VorneskInit\", (unsigned long)result);\n"
           "#ifdef VORNESK_RTC\n"
           "  hw_value(\"VorneskRtcResult\", VorneskRtcResult);\n"
           "#endif\n"
           "}\n"
           "\n"
           "static const hw_case cases[] = {run};\n"
           "int main(int argc, char **argv) { return hw_main(argc, argv, cases, 1); }\n";
}

// vornesk.h includes the CMSIS header; the firmware tree ships a stand-in
// for it, here the model's registers stand in.
constexpr const char* kCmsisStandIn = "#pragma once\n#include \"vornesk_registers.h\"\n";

std::string WithoutRegisterLines(const std::string& output) {
    std::string text;
    std::size_t at = 0;
    while (at < output.size()) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        if (output.compare(at, 4, "REG ") != 0)
            text += output.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return text;
}

Outcome BuildAndRun(const Project& p, const std::string& dir) {
    Outcome outcome;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string sources;
    for (const project::SourceFile& file : project::CodeFiles(p, kProjectName, false)) {
        std::ofstream(dir + "/" + file.name, std::ios::binary) << *file.bytes;
        if (file.name.ends_with(".c"))
            sources += " " + ShellQuoted(dir + "/" + file.name);
    }
    std::ofstream(dir + "/stm32f10x.h", std::ios::binary) << kCmsisStandIn;
    std::ofstream(dir + "/stm32f1xx.h", std::ios::binary) << kCmsisStandIn;
    std::ofstream(dir + "/main.c", std::ios::binary) << MainFile(p);
    const text::CmsisHeader header = p.options.header;
    std::string output;
    // Warnings are the other device tests' business: the firmware is built
    // as it is, here to see what it does.
    if (RunCommand(std::string(VORNESK_HOST_CC) + " -std=c11 -O1 -w -fsanitize=undefined " +
                       "-fno-sanitize-recover=undefined -no-pie" + Flags(p.clock.device, header) + " -I" +
                       ShellQuoted(dir) + sources + " " + ShellQuoted(dir + "/main.c") + " " +
                       ShellQuoted(ModelObject(p.clock.device, header)) + " -o " + ShellQuoted(dir + "/run"),
                   output) != 0) {
        outcome.problems.push_back("the firmware does not compile:\n" + output);
        return outcome;
    }
    const int code = RunCommand(ShellQuoted(dir + "/run") + " 0", output);
    const DeviceRun run = ParseRunReport(output);
    outcome.report = WithoutRegisterLines(output);
    if (!run.hungOn.empty()) {
        outcome.problems.push_back("VorneskInit never returns (the model last trapped " + run.hungOn + ")");
    } else if (code != 0) {
        outcome.problems.push_back("the run ended with exit code " + std::to_string(code));
        return outcome;
    } else if (const auto result = run.values.find("VorneskInit");
               result == run.values.end() || result->second != 1) {
        outcome.problems.push_back("VorneskInit does not return 1 though every oscillator starts");
    }
    // RtcInit's 2: the RTC's oscillator did not start, and its clock stands.
    if (const auto rtc = run.values.find("VorneskRtcResult"); rtc != run.values.end() && rtc->second == 2)
        outcome.problems.push_back("RtcInit returns 2 (the RTC's clock does not run) though every oscillator "
                                   "starts");
    for (const std::string& fault : run.faults)
        outcome.problems.push_back(fault);
    if (run.hungOn.empty())
        for (const project::UsartPageSettings& u : p.usarts)
            if (const auto brr = BaudRateProblem(p, u, run))
                outcome.problems.push_back(*brr);
    // The low-density devices have two USARTs: the model has all three.
    const firmware::Device& device = project::ProjectDevice(p);
    if (firmware::IsLowDensity(device) && (run.reg("RCC.APB1ENR") & (1U << 18)) != 0) // USART3EN
        outcome.problems.push_back("USART3 clocked on " + std::string(device.name) + ", which has no USART3");
    return outcome;
}

// The known fault each problem is put down to, or nullptr.
const KnownFault* KnownCause(const Project& p, const std::string& problem) {
    for (const KnownFault& known : KnownFaults())
        if (known.concerns(p) && known.causes(p, problem))
            return &known;
    return nullptr;
}

TEST(RandomProjects, VorneskInitBringsUpEveryStrictlyValidProjectWithoutAFault) {
    const std::uint64_t seed = SeedOfRun();
    std::cout << "random projects: seed " << seed << " (VORNESK_RANDOM_SEED=<number> draws others)\n";
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string modelProblems = BuildModels();
    ASSERT_EQ(modelProblems, "");

    std::mt19937_64 random(seed);
    std::vector<Project> projects;
    for (std::size_t i = 0; i < kProjects; ++i) {
        int draws = 0;
        Project p;
        std::optional<std::string> refusal;
        do {
            p = DrawProject(random, i);
            refusal = StrictRefusal(p);
            ASSERT_LT(++draws, kDrawsPerProject)
                << "case " << i << ": every drawn project is refused, the last: " << refusal.value_or("");
        } while (refusal);
        projects.push_back(std::move(p));
    }

    for (const Coverage& row : CoverageRows())
        EXPECT_TRUE(std::any_of(projects.begin(), projects.end(), row.has))
            << "seed " << seed << ": no project drawn with " << row.setting;

    std::vector<Outcome> outcomes(projects.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < projects.size();)
                outcomes[i] = BuildAndRun(projects[i], WorkDir() + "/case" + std::to_string(i));
        });
    for (std::thread& worker : workers)
        worker.join();

    // Each known fault's cases, and the first problem it was given.
    std::map<std::string, std::vector<std::size_t>> known;
    std::map<std::string, std::string> firstProblem;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        std::vector<std::string> unexplained;
        for (const std::string& problem : outcomes[i].problems) {
            if (const KnownFault* cause = KnownCause(projects[i], problem)) {
                auto& cases = known[cause->name];
                if (cases.empty())
                    firstProblem[cause->name] = problem;
                if (cases.empty() || cases.back() != i)
                    cases.push_back(i);
            } else {
                unexplained.push_back(problem);
            }
        }
        if (!unexplained.empty())
            ADD_FAILURE() << "seed " << seed << ", case " << i << ":\n"
                          << JoinProblems(unexplained) << "--- the model's report\n"
                          << outcomes[i].report << "--- the project file (vornesk generate --firmware "
                          << "--strict takes it)\n"
                          << project::ProjectToJson(projects[i]).value();
    }
    for (const auto& [name, cases] : known)
        std::cout << "random projects: known fault, not yet mended: " << name << ": " << cases.size()
                  << " of " << projects.size() << " (first: case " << cases.front() << ", "
                  << firstProblem[name] << ")\n";
}

} // namespace
} // namespace vornesk::device
