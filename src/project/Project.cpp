/*
 * Turns the settings a project's pages hold into the inputs of the clock, GPIO, USART and RTC
 * modules, and clock settings back into page form. Most functions are plain conversions that take
 * their input by value or const reference and return a new value, so they share no state and need
 * no call order. The clock path runs both ways: page settings go to a tree, and a solver's result
 * comes back over the page's earlier settings. The USART path needs the whole project, since its
 * bus clock depends on more than its own page.
 */
#include "project/Project.h"

#include "clock/ClockFields.h"
#include "clock/ClockTree.h"
#include "clock/InitClk.h"
#include "project/Board.h"
#include "timer/TimerSolver.h"

#include <string>

namespace vornesk::project {

// Works on its own copy and returns it. Text that does not parse stays exactly as typed, so an
// unfinished entry is not lost.
Project Settled(Project project) {
    for (UsartPageSettings& u : project.usarts)
        if (const Result<unsigned long> rate = usart::TypedBaudRate(u.baudRate))
            u.baudRate = std::to_string(*rate);
    for (timer::TimerSettings& t : project.timers) {
        // The parsed value serves only as a test here: the text itself is settled, whereas the
        // baud rate and dead time are rebuilt from the parsed integer.
        if (timer::TypedFrequency(t.frequency))
            t.frequency = text::SettledDecimal(t.frequency);
        if (timer::TypedPeriod(t.period))
            t.period = text::SettledDecimal(t.period);
        if (const Result<unsigned long> ns = timer::TypedDeadTime(t.deadTimeNs))
            t.deadTimeNs = std::to_string(*ns);
        for (timer::PwmChannel& c : t.channels)
            if (timer::TypedDuty(c.duty))
                c.duty = text::SettledDecimal(c.duty);
    }
    return project;
}

int AhbIndex(int divider) {
    return clock::AhbIndexOf(divider);
}

int ApbIndex(int divider) {
    return clock::ApbIndexOf(divider);
}

int AdcIndex(int divider) {
    return clock::AdcIndexOf(divider);
}

// ClockSettingsFrom is the way back; a field added to one usually belongs in the other too, or it
// is dropped on a round trip.
clock::ClockTreeSettings TreeSettingsOf(const ClockPageSettings& c) {
    clock::ClockTreeSettings tree;
    tree.deviceIsF103 = c.deviceIsF103();
    tree.hseMHz = c.hseMHz;
    tree.prediv1 = c.prediv1;
    tree.pllXtpreHalf = c.hseHalfToPll;
    tree.pllSourceHse = c.pllFromHse;
    tree.pllMul = c.pllMul;
    tree.sysClk = c.sysClk;
    tree.ahbDivider = c.ahbDivider;
    tree.apb1Divider = c.apb1Divider;
    tree.apb2Divider = c.apb2Divider;
    tree.adcDivider = c.adcDivider;
    tree.usbDivideBy1_5 = c.usbDivideBy1_5;
    tree.usbUsed = c.usbUsed;
    tree.hseOn = c.hseOn;
    tree.pllOn = c.pllOn;
    return tree;
}

// The by-value `c` supplies whatever is not assigned below. That includes hseOn and pllOn, which
// ClockSettingsSolved decides for itself.
ClockPageSettings ClockSettingsFrom(const clock::ClockTreeSettings& tree, ClockPageSettings c) {
    c.device = tree.deviceIsF103 ? DeviceLine::F103 : DeviceLine::F100;
    c.hseMHz = tree.hseMHz;
    c.prediv1 = tree.prediv1;
    c.hseHalfToPll = tree.pllXtpreHalf;
    c.pllFromHse = tree.pllSourceHse;
    c.pllMul = tree.pllMul;
    c.sysClk = tree.sysClk;
    c.ahbDivider = tree.ahbDivider;
    c.apb1Divider = tree.apb1Divider;
    c.apb2Divider = tree.apb2Divider;
    c.adcDivider = tree.adcDivider;
    c.usbDivideBy1_5 = tree.usbDivideBy1_5;
    c.usbUsed = tree.usbUsed;
    return c;
}

ClockPageSettings ClockSettingsSolved(const clock::ClockSolution& solution, const ClockPageSettings& base) {
    ClockPageSettings c = ClockSettingsFrom(solution.settings, base);
    // A goal without USB says nothing about whether the board uses it.
    c.usbUsed = base.usbUsed || solution.settings.usbUsed;
    // A box the solved route needs is fixed on whatever it holds; the route
    // needs no other oscillator, so a free box is cleared.
    c.hseOn = c.pllOn = false;
    // Both boxes are off at this point, so the tree is computed from the route and usbUsed without
    // the user's boxes.
    const clock::Oscillators needs =
        clock::RunningOscillators(clock::ComputeClockTree(TreeSettingsOf(c)).model);
    // With the box ticked in `base`, a route that needs HSE keeps it ticked and one that does not
    // clears it; an unticked box stays unticked.
    c.hseOn = !needs.hseNeed.empty() && base.hseOn;
    c.pllOn = !needs.pllNeed.empty() && base.pllOn;
    return c;
}

namespace {

// The negative test must come before the cast, which would turn -1 into a huge index. The pointer
// refers into the vector, so it is good only until the vector changes or goes away.
template <class T> const T* Selected(const std::vector<T>& items, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return nullptr;
    return &items[static_cast<std::size_t>(index)];
}

} // namespace

const OutputAction* SelectedOutput(const GpioPageSettings& gpio) {
    return Selected(gpio.outputs, gpio.output);
}

const InputAction* SelectedInput(const GpioPageSettings& gpio) {
    return Selected(gpio.inputs, gpio.input);
}

// ORs the masks of the other groups on the port: with 0x0003 in group 0 and 0x0200 in group 1,
// both on port A, except = 0 gives 0x0200. An `except` of -1 matches no index, so every group
// counts.
std::uint16_t PinsHeldElsewhere(const GpioPageSettings& gpio, char port, int except) {
    std::uint16_t held = 0;
    for (std::size_t i = 0; i < gpio.groups.size(); ++i)
        if (static_cast<int>(i) != except && gpio.groups[i].port == port)
            held |= gpio.groups[i].pins;
    return held;
}

std::optional<PinGroup> NewPinGroup(const GpioPageSettings& gpio) {
    if (gpio.groups.size() >= kMaxPinGroups)
        return std::nullopt;
    constexpr std::uint16_t kAllPins = 0xFFFF;
    // The chosen port goes first to be preferred; for C the order is "CABCDEFG", and trying C
    // twice does no harm.
    std::string ports(1, gpio.chosen().port);
    for (char port = 'A'; port <= 'G'; ++port)
        ports += port;
    for (const char port : ports)
        if (PinsHeldElsewhere(gpio, port, -1) != kAllPins) {
            // Only the port is set; the other fields keep PinGroup's defaults. The caller gets
            // nothing if the group limit is reached or all ports are full.
            PinGroup group;
            group.port = port;
            return group;
        }
    return std::nullopt;
}

gpio::PinConfigSettings PinConfigSettingsOf(const PinGroup& g) {
    const bool output = g.mode != PinMode::Input;
    // Input and output modes have separate configurations; the one that does not match the mode is
    // ignored.
    const int cnf = output ? CnfCodeOf(g.outputConfig) : CnfCodeOf(g.inputConfig);
    // The mode is passed as the enumerator's number, so renumbering PinMode changes what the GPIO
    // code receives.
    return {static_cast<int>(g.mode), cnf, g.port, g.lock, g.pins};
}

std::vector<gpio::PinConfigSettings> PinConfigSettingsOf(const GpioPageSettings& gpio) {
    std::vector<gpio::PinConfigSettings> groups;
    for (const PinGroup& group : gpio.groups)
        groups.push_back(PinConfigSettingsOf(group));
    return groups;
}

gpio::PortOutputSettings PortOutputSettingsOf(const OutputAction& a) {
    return {a.setPins, a.resetPins, a.port, a.bitByBit};
}

gpio::PortInputSettings PortInputSettingsOf(const InputAction& a) {
    return {a.statement, a.pin, a.port};
}

usart::UsartSettings UsartSettingsOf(const Project& project, const UsartPageSettings& u) {
    // The bus clock the chip runs: without the clock page in the firmware,
    // the reset HSI's 8 MHz.
    const clock::ClockTree tree = BoardClockTree(project);
    // One flag picks the clock's name, frequency and readout, so the three always describe the
    // same bus.
    const bool apb2 = usart::OnApb2(u.usart);

    usart::UsartSettings s;
    s.usartNumber = u.usart;
    s.remap = u.remap;
    s.ctsOn = u.cts;
    s.rtsOn = u.rts;
    s.clockName = apb2 ? "PCLK2" : "PCLK1";
    s.clock = apb2 ? tree.clocks.pclk2 : tree.clocks.pclk1;
    s.clockReadout = apb2 ? tree.pclk2.text : tree.pclk1.text;
    s.baudText = u.baudRate;
    s.wordLength = u.wordLength;
    s.stopBits = u.stopBits;
    s.parity = u.parity;
    s.clockOn = u.clockOn;
    s.moduleOn = u.moduleOn;
    s.transmitterOn = u.transmitterOn;
    s.receiverOn = u.receiverOn;
    s.tcInterrupt = u.tcInterrupt;
    s.rxneInterrupt = u.rxneInterrupt;
    return s;
}

rtc::RtcSettings RtcSettingsOf(const RtcPageSettings& r, int hseMHz) {
    rtc::RtcSettings s;
    s.source = r.source;
    // The cast comes before the multiplication to keep it unsigned: 8 MHz becomes 8,000,000 Hz.
    s.clockText = rtc::RtcClockText(r.source, static_cast<std::uint32_t>(hseMHz) * 1'000'000U);
    s.secondInterrupt = r.secondInterrupt;
    s.alarmInterrupt = r.alarmInterrupt;
    s.overflowInterrupt = r.overflowInterrupt;
    return s;
}

} // namespace vornesk::project
