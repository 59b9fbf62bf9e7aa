#pragma once

#include "clock/ClockSolver.h"
#include "clock/ClockTree.h"
#include "dma/DmaRequests.h"
#include "dma/GenDmaCode.h"
#include "gpio/PinConfig.h"
#include "gpio/PortInput.h"
#include "gpio/PortOutput.h"
#include "rtc/GenRtcCode.h"
#include "text/HeaderNames.h"
#include "timer/TimerSettings.h"
#include "usart/UsartCode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The settings of every page as values: what a project file holds and what
// the window shows. A default-constructed Project is the window's start state.
namespace vornesk::project {

enum class PinMode { Input, Output2MHz, Output10MHz, Output50MHz };
enum class InputConfig { Analog, Floating, PullUp, PullDown };
enum class OutputConfig { PushPull, OpenDrain, AlternatePushPull, AlternateOpenDrain };

// The configurations as the generator's CNF code (gpio::PinConfigSettings)
// numbers them: the output ones follow the input ones.
constexpr int CnfCodeOf(InputConfig config) {
    return static_cast<int>(config);
}
constexpr int CnfCodeOf(OutputConfig config) {
    return gpio::kFirstOutputCnfCode + static_cast<int>(config);
}
// Back from a CNF code of the matching kind.
constexpr InputConfig InputConfigOfCnf(int cnfCode) {
    return static_cast<InputConfig>(cnfCode);
}
constexpr OutputConfig OutputConfigOfCnf(int cnfCode) {
    return static_cast<OutputConfig>(cnfCode - gpio::kFirstOutputCnfCode);
}

// Pins of one port that share one mode and configuration: what the
// "Конфигурирование выводов" sub-page edits.
struct PinGroup {
    char port = 'A'; // 'A'..'G'
    // "Конфигурирование выводов": bit n set, pin n ticked.
    std::uint16_t pins = 0;
    PinMode mode = PinMode::Input;
    // Both configuration groups keep their choice; the mode says which counts.
    InputConfig inputConfig = InputConfig::Floating;
    OutputConfig outputConfig = OutputConfig::PushPull;
    bool lock = false;

    bool operator==(const PinGroup&) const = default;
};

// Every port (A..G) holds 16 pins: a board never needs more groups than pins.
inline constexpr std::size_t kMaxPinGroups = 7 * 16;

// "Вывод данных": a function of its own, independent of the groups, that sets
// and resets pins of one port.
struct OutputAction {
    std::string name = "GpioOutput"; // a C identifier, its function's name
    char port = 'A';
    std::uint16_t setPins = 0;
    std::uint16_t resetPins = 0;
    bool bitByBit = true;
    // VorneskInit calls it right after GpioConfig, as a board's start levels.
    bool atStart = true;

    bool operator==(const OutputAction&) const = default;
};

// "Чтение данных": a function of its own that reads one pin or a port.
struct InputAction {
    std::string name = "GpioInput";
    char port = 'A';
    int pin = 0;
    gpio::InputStatement statement = gpio::InputStatement::TestPinHigh;

    bool operator==(const InputAction&) const = default;
};

// A board never needs more actions than it has pins.
inline constexpr std::size_t kMaxGpioActions = 7 * 16;

struct GpioPageSettings {
    // Never empty; no pin is in two groups.
    std::vector<PinGroup> groups{PinGroup{}};
    // The group the page shows and edits.
    int group = 0;
    // The actions, each a function of the firmware; the selected one is the
    // one the sub-page shows and edits, -1 only when its list is empty.
    std::vector<OutputAction> outputs{OutputAction{}};
    int output = 0;
    std::vector<InputAction> inputs{InputAction{}};
    int input = 0;

    PinGroup& chosen() { return groups.at(static_cast<std::size_t>(group)); }
    const PinGroup& chosen() const { return groups.at(static_cast<std::size_t>(group)); }
    bool operator==(const GpioPageSettings&) const = default;
};

// The output and input actions the page shows and edits, or nothing when the
// list is empty (or the index is out of it).
const OutputAction* SelectedOutput(const GpioPageSettings& gpio);
const InputAction* SelectedInput(const GpioPageSettings& gpio);

// The pins of `port` that groups other than the one at `except` hold.
std::uint16_t PinsHeldElsewhere(const GpioPageSettings& gpio, char port, int except);

// The group "Добавить" adds: no pins yet, on the chosen group's port while
// it has a pin no group holds, else on the first such port; nothing when
// every pin is held or the list is full.
std::optional<PinGroup> NewPinGroup(const GpioPageSettings& gpio);

enum class DeviceLine { F100, F103 };

struct ClockPageSettings {
    DeviceLine device = DeviceLine::F100;
    int hseMHz = 8;
    int prediv1 = 1;           // STM32F100xx: HSE divider before the PLL, 1..16
    bool hseHalfToPll = false; // STM32F103xx: PLLXTPRE
    bool pllFromHse = false;   // PLLSRC
    int pllMul = 2;            // 2..16
    clock::SysClkSource sysClk = clock::SysClkSource::Hsi;
    int ahbDivider = 1;  // 1, 2, 4, ... 512 (not 32)
    int apb1Divider = 1; // 1, 2, 4, 8, 16
    int apb2Divider = 1;
    int adcDivider = 2;          // 2, 4, 6, 8
    bool usbDivideBy1_5 = false; // STM32F103xx
    // STM32F103xx: whether the firmware uses the USB controller. Only then
    // must USBCLK be 48 MHz and are PA11/PA12 taken by it.
    bool usbUsed = false;
    bool hsiOn = false;
    bool hseOn = false;
    bool pllOn = false;
    bool autoGenerate = false;

    bool deviceIsF103() const { return device == DeviceLine::F103; }
    bool operator==(const ClockPageSettings&) const = default;
};

struct UsartPageSettings {
    int usart = 1;                                     // 1..3
    usart::UsartRemap remap = usart::UsartRemap::None; // one the USART has (usart::HasRemap)
    bool cts = false;                                  // hardware flow control: CTSE and its pin
    bool rts = false;                                  // RTSE and its pin
    // As typed: the page reports a text that is no rate in its memo.
    std::string baudRate = "9600";
    usart::WordLength wordLength = usart::WordLength::Bits8;
    usart::StopBits stopBits = usart::StopBits::Two;
    // Never with 9 data bits (usart::FrameHolds).
    usart::Parity parity = usart::Parity::None;
    bool clockOn = true;
    bool moduleOn = true;
    bool transmitterOn = true;
    bool receiverOn = true;
    bool tcInterrupt = false;
    bool rxneInterrupt = false;

    bool operator==(const UsartPageSettings&) const = default;
};

// The RTC's HSE/128 source runs from the clock page's crystal: a board has one.
struct RtcPageSettings {
    rtc::RtcSource source = rtc::RtcSource::Lse;
    bool secondInterrupt = false;
    bool alarmInterrupt = false;
    bool overflowInterrupt = false;

    bool operator==(const RtcPageSettings&) const = default;
};

// What goes into a firmware tree (`vornesk generate --firmware`, "Экспорт
// прошивки…"): the exact device, for its memory, vector table and CMSIS
// device macro, and the pages whose code it takes. Plain generation writes
// every page whatever this says.
struct FirmwareSettings {
    std::string device; // "STM32F103C8"; empty: the default device of the project's line
    bool gpio = true;
    bool clock = true;
    bool usart = true;
    bool dma = true;
    bool rtc = true;
    bool timer = true;

    bool operator==(const FirmwareSettings&) const = default;
};

// Choices that hold for the whole window.
struct ProjectOptions {
    text::CmsisHeader header = text::CmsisHeader::Classic;

    bool operator==(const ProjectOptions&) const = default;
};

// The DMA1 channels a project may set up, each at most once.
inline constexpr std::size_t kMaxDmaChannels = dma::kDmaChannelCount;
// USART1..USART3, each at most once.
inline constexpr std::size_t kMaxUsarts = usart::kUsartCount;
// The chip has one RTC.
inline constexpr std::size_t kMaxRtcs = 1;
// TIM1..TIM8 and TIM12..TIM17, each at most once.
inline constexpr std::size_t kMaxTimers = 14;

// Every peripheral page is a list of instances; an empty list is a page that
// is off: it writes no code, claims no pin and adds no call to VorneskInit.
struct Project {
    GpioPageSettings gpio;
    ClockPageSettings clock;
    std::vector<UsartPageSettings> usarts{UsartPageSettings{}};
    // Each channel's buffer size as typed, like the baud rate.
    std::vector<dma::DmaSettings> dmaChannels{dma::DmaSettings{}};
    std::vector<RtcPageSettings> rtcs{RtcPageSettings{}};
    // None in a new project: the page came after projects that had no timers.
    std::vector<timer::TimerSettings> timers;
    ProjectOptions options;
    FirmwareSettings firmware;

    bool operator==(const Project&) const = default;
};

// The control state of the clock diagram of the project's device line.
clock::ClockTreeSettings TreeSettingsOf(const ClockPageSettings& clock);
// The values back from a diagram's control state (the enable boxes and
// "Автогенерация" are not part of it and stay as `base` has them).
ClockPageSettings ClockSettingsFrom(const clock::ClockTreeSettings& tree, ClockPageSettings base);

// The clock page's settings with a clock solver's solution: its device line
// and its diagram. A "вкл" box the solved route needs is fixed on and keeps
// what `base` holds; the route needs no other oscillator, so every other box
// is cleared. "Автогенерация" stays as `base` has it; USB stays used where
// `base` uses it.
ClockPageSettings ClockSettingsSolved(const clock::ClockSolution& solution, const ClockPageSettings& base);

// The generators' own settings, with whatever one page takes from another
// (the USART's PCLK from the clock tree) computed from the project.
gpio::PinConfigSettings PinConfigSettingsOf(const PinGroup& group);
// Every group, in order: what the port configuration file configures.
std::vector<gpio::PinConfigSettings> PinConfigSettingsOf(const GpioPageSettings& gpio);
gpio::PortOutputSettings PortOutputSettingsOf(const OutputAction& action);
gpio::PortInputSettings PortInputSettingsOf(const InputAction& action);
// One USART of the project, with its bus clock from the project's clock page.
usart::UsartSettings UsartSettingsOf(const Project& project, const UsartPageSettings& usart);
// The RTC page with the crystal its HSE/128 source divides (the clock page's).
rtc::RtcSettings RtcSettingsOf(const RtcPageSettings& rtc, int hseMHz);

// The project as its file holds it: a typed number that is a value of its
// setting in the form the file writes it ("09600" as "9600"). What the user is
// typing stays as typed; the window settles it when the typing ends.
Project Settled(Project project);

// The item index of `value` in a divider list, or -1.
int AhbIndex(int divider);
int ApbIndex(int divider);
int AdcIndex(int divider);

} // namespace vornesk::project
