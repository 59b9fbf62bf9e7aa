// The pin map: who takes each pin of the project's package, the conflicts
// between the pages, and the package tables the map stands on.

#include "project/PinMap.h"
#include "project/ProjectFile.h"
#include "project/ProjectSamples.h"
#include "reference/PackagePins.h"
#include "support/Golden.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using vornesk::project::ConflictKind;
using vornesk::project::ConflictNote;
using vornesk::project::InputConfig;
using vornesk::project::OutputConfig;
using vornesk::project::PinConflict;
using vornesk::project::PinGroup;
using vornesk::project::PinMode;
using vornesk::project::PinPage;
using vornesk::project::Project;

namespace {

// Expected goTo of a note that sends the reader nowhere: a missing, debug or slow pin has one page
// concerned and no second user to go to.
constexpr std::optional<PinPage> kNoPage = std::nullopt;

// What the tables expect of one ConflictNote: the page it stands on, its exact text, and the page
// it points to, if there is one.
struct Note {
    PinPage page;
    std::string text;
    std::optional<PinPage> goTo;
};

// One expected conflict. An empty notes list means that only the kind and the pin are checked,
// which the row about ordering uses.
struct Expected {
    ConflictKind kind;
    std::string pin;
    std::vector<Note> notes;
};

// "Вывод данных" and the groups as a person leaves them: one group, chosen.
PinGroup Group(char port, std::uint16_t pins, PinMode mode, InputConfig input = InputConfig::Floating,
               OutputConfig output = OutputConfig::PushPull) {
    // The pins are a bit mask, bit n for pin n of the port: 1 << 13 is pin 13 alone, 3 << 9 is
    // pins 9 and 10, and 0 is a group that names a port but holds no pin.
    return {.port = port,
            .pins = pins,
            .mode = mode,
            .inputConfig = input,
            .outputConfig = output,
            .lock = false};
}

// The Blue Pill: STM32F103C8 at 72 MHz from 8 MHz, USB at 48 MHz, RTC from LSE.
Project BluePill() {
    // Starts from a default Project and relies on it holding at least one input and one USART,
    // since front() is used on both lists below. What isn't set here, such as the RTC's source and
    // the USART's number, stays at the default.
    Project p;
    p.firmware.device = "STM32F103C8";
    p.clock.device = vornesk::project::DeviceLine::F103;
    p.clock.pllFromHse = true;
    // 8 MHz times 9 is the 72 MHz of SYSCLK, and APB1 divided by 2 then runs at 36 MHz.
    p.clock.pllMul = 9;
    p.clock.sysClk = vornesk::clock::SysClkSource::Pll;
    p.clock.apb1Divider = 2;
    // 72 MHz divided by 1.5 gives USB its 48 MHz. The divider doesn't decide who owns the pins:
    // usbUsed does, as the usbUnused and usbAt72 rows below show.
    p.clock.usbDivideBy1_5 = true;
    p.clock.usbUsed = true;
    // hseOn makes the crystal claim OSC_IN and OSC_OUT, which are also PD0 and PD1 on this
    // package.
    p.clock.hseOn = p.clock.pllOn = true;
    // Bit 13 alone, so PC13. 2 MHz is the speed PC13 to PC15 allow, so the group brings no SlowPin
    // conflict.
    p.gpio.groups = {Group('C', 1 << 13, PinMode::Output2MHz)};
    // As the fixture: the input on the LED's pin.
    p.gpio.inputs.front().port = 'C';
    // The group above configures pin 13, so this read is no UnconfiguredRead. A read of pin 0
    // would be one, because no group here has PC0.
    p.gpio.inputs.front().pin = 13;
    p.gpio.inputs.front().statement = vornesk::gpio::InputStatement::TestPinLow;
    p.usarts.front().baudRate = "115200";
    return p;
}

// The groups alone: no input action reads a pin they leave (the reads have rows of their own).
Project WithGroups(Project p, std::vector<PinGroup> groups) {
    // The whole list is replaced, so the chosen index goes back to 0 to stay within the new one.
    // Callers pass at least one group, because written() below asks for the chosen one.
    p.gpio.groups = std::move(groups);
    p.gpio.group = 0;
    p.gpio.inputs.clear();
    // No input is chosen while the list is empty. The reading() helper below fills the list again
    // and sets the index to 0, so it has to wrap WithGroups and not the other way round.
    p.gpio.input = -1;
    return p;
}

// Turns conflicts into text: a line with pin, kind as a number and full text, then an indented
// line for each note with its page, text and target page, or "-" for no target. It serves as a
// failure message and also as the value compared, where an empty string means no conflicts at all.
std::string Describe(const std::vector<PinConflict>& conflicts) {
    std::string out;
    for (const PinConflict& c : conflicts) {
        out += c.pin + " [" + std::to_string(static_cast<int>(c.kind)) + "] " + c.text + "\n";
        for (const ConflictNote& n : c.notes)
            out += "    " + std::string(PinPageTitle(n.page)) + ": " + n.text + " -> " +
                   (n.goTo ? std::string(PinPageTitle(*n.goTo)) : "-") + "\n";
    }
    return out;
}

} // namespace

// Each row gives a project and the conflicts it must have, in order. The projects are built first,
// each one step away from the default or the Blue Pill, and the rows then lay groups over them, so
// that a row shows the effect of one setting.
TEST(PinConflicts, EachKindWithItsNotes) {
    Project f100; // STM32F100RB: USART1 on PA9/PA10, RTC from LSE, HSI
    Project lsi = f100;
    // The internal oscillator needs no crystal, so PC14 and PC15 become free for groups.
    lsi.rtcs.front().source = vornesk::rtc::RtcSource::Lsi;
    Project hseTicked = lsi; // SYSCLK from HSI
    // Only the oscillator is switched on here, while SYSCLK still comes from HSI. The crystal pins
    // must be claimed because HSE runs, not because the system clock uses it.
    hseTicked.clock.hseOn = true;
    Project remapped = BluePill();
    // The remap moves USART1 to PB6 and PB7. Its row puts a group on PA9 and PA10 as well, to
    // prove that the default pins are no longer claimed.
    remapped.usarts.front().remap = vornesk::usart::UsartRemap::Full;
    Project usart3OnQfn = BluePill();
    usart3OnQfn.firmware.device = "STM32F103T8";
    usart3OnQfn.usarts.front().usart = 3;
    // The Blue Pill's own group sits on PC13, which the VFQFPN36 lacks. It is swapped for PA0 so
    // that the row reports nothing but the USART's pins.
    usart3OnQfn = WithGroups(usart3OnQfn, {Group('A', 1 << 0, PinMode::Output2MHz)});
    // With LSE, PC14 and PC15 would be reported missing from this package too, next to PB10 and
    // PB11.
    usart3OnQfn.rtcs.front().source = vornesk::rtc::RtcSource::Lsi;
    Project lseOnQfn = BluePill();
    lseOnQfn.firmware.device = "STM32F103TB";
    // PA0 again replaces the missing PC13, but LSE stays on: its two absent pins are what this row
    // is about.
    lseOnQfn = WithGroups(lseOnQfn, {Group('A', 1 << 0, PinMode::Output2MHz)});
    Project bigPackage = BluePill();
    // On the LQFP100 the crystal has pins of its own, so PD0 and PD1 are ordinary port pins even
    // with HSE running.
    bigPackage.firmware.device = "STM32F103VB";
    Project usbUnused = BluePill(); // USBCLK at its 48 MHz, but nothing uses USB
    usbUnused.clock.usbUsed = false;
    Project usbAt72 = BluePill(); // used at a wrong clock: the clock limit says so, the pins stay taken
    // Without the divider USB would get the full 72 MHz. The claim on PA11 and PA12 must not
    // depend on the frequency being right.
    usbAt72.clock.usbDivideBy1_5 = false;
    Project usart2Remapped = f100; // port D of the remap is not on the LQFP64
    usart2Remapped.usarts.front().usart = 2;
    usart2Remapped.usarts.front().remap = vornesk::usart::UsartRemap::Full;
    // Flow control adds CTS and RTS to TX and RX, so the full remap needs all of PD3 to PD6 and
    // the row expects four missing pins.
    usart2Remapped.usarts.front().cts = usart2Remapped.usarts.front().rts = true;
    Project usart3Partial = BluePill(); // PC10/PC11 are not on the LQFP48
    usart3Partial.usarts.front().usart = 3;
    // The partial remap puts TX and RX on PC10 and PC11. The row also occupies the default PB10
    // and PB11 with a group, which must not be reported.
    usart3Partial.usarts.front().remap = vornesk::usart::UsartRemap::Partial;
    Project ctsOnly = f100;
    // CTS is PA11 and RTS is PA12. The row's group covers both pins, and only PA11 may conflict,
    // since RTS is off.
    ctsOnly.usarts.front().cts = true;
    Project flowOverUsb = BluePill();
    // On the F103 these two signals fall on USBDM and USBDP, so two pages collide here without any
    // port group involved.
    flowOverUsb.usarts.front().cts = flowOverUsb.usarts.front().rts = true;

    // On the chosen group's port, as a file of version 4 had it.
    const auto written = [](Project p, std::uint16_t set, std::uint16_t reset, bool bitByBit) {
        // WithGroups leaves group 0 chosen, so the write goes to the port of the first group in
        // the row. A row that lists port B before port A therefore writes to port B, and the PA1
        // input beside it is untouched.
        p.gpio.outputs.front().port = p.gpio.chosen().port;
        p.gpio.outputs.front().setPins = set;
        p.gpio.outputs.front().resetPins = reset;
        // An input's pull direction is its ODR bit, so a write can flip it. Writing the whole port
        // touches every bit: with bits 0, 2 and 3 set, the pull-up on PA1 is cleared and the
        // pull-down on PA3 is set, while PA2 and PA4 keep theirs. Bit by bit, only the named pins
        // change: setting 0 and 4 and resetting 1 and 5 loses just PA1 and PA4.
        p.gpio.outputs.front().bitByBit = bitByBit;
        return p;
    };

    // Puts reads back after WithGroups has cleared them. A read is accepted when a group, a USART
    // or the chip itself holds the pin. Reading a whole port raises nothing about a single pin,
    // and a group without pins is enough to have its port clocked.
    const auto reading = [](Project p, std::vector<vornesk::project::InputAction> inputs) {
        p.gpio.inputs = std::move(inputs);
        p.gpio.input = 0;
        return p;
    };
    using Read = vornesk::gpio::InputStatement;

    // The order of the conflicts is part of what is expected: the package's pin order first, then
    // the pins it lacks. The last row shows it, with PC13 before PA9 because its pin number is
    // lower, and PE0 at the end.
    const struct {
        const char* name;
        Project project;
        std::vector<Expected> conflicts;
    } cases[] = {
        {"a group on USART1_TX",
         WithGroups(f100, {Group('A', 1 << 9, PinMode::Output2MHz)}),
         {{ConflictKind::SharedPin,
           "PA9",
           {{PinPage::Gpio, "PA9: также USART1_TX на странице USART", PinPage::Usart},
            {PinPage::Usart, "PA9: также вывод на странице Порты", PinPage::Gpio}}}}},
        {"an input on USART1_RX is configured over it too",
         WithGroups(f100, {Group('A', 1 << 10, PinMode::Input)}),
         {{ConflictKind::SharedPin,
           "PA10",
           {{PinPage::Gpio, "PA10: также USART1_RX на странице USART", PinPage::Usart},
            {PinPage::Usart, "PA10: также вывод на странице Порты", PinPage::Gpio}}}}},
        {"the remapped USART1 on PB6, its default pins free",
         WithGroups(remapped, {Group('A', 3 << 9, PinMode::Output2MHz), Group('B', 1 << 6, PinMode::Input)}),
         {{ConflictKind::SharedPin,
           "PB6",
           {{PinPage::Gpio, "PB6: также USART1_TX на странице USART", PinPage::Usart},
            {PinPage::Usart, "PB6: также вывод на странице Порты", PinPage::Gpio}}}}},
        {"PC14 while the RTC runs from LSE",
         WithGroups(f100, {Group('C', 1 << 14, PinMode::Input)}),
         {{ConflictKind::SharedPin,
           "PC14",
           {{PinPage::Gpio, "PC14: также OSC32_IN (LSE) на странице RTC", PinPage::Rtc},
            {PinPage::Rtc, "PC14: также вывод на странице Порты", PinPage::Gpio}}}}},
        {"PC14/PC15 with LSI: free", WithGroups(lsi, {Group('C', 3 << 14, PinMode::Input)}), {}},
        {"PD1 while the crystal runs",
         WithGroups(BluePill(), {Group('D', 1 << 1, PinMode::Output2MHz)}),
         {{ConflictKind::SharedPin,
           "PD1",
           {{PinPage::Gpio, "PD1: также OSC_OUT (HSE) на странице Тактирование", PinPage::Clock},
            {PinPage::Clock, "PD1: также вывод на странице Порты", PinPage::Gpio}}}}},
        {"PD0 with HSI: free", WithGroups(lsi, {Group('D', 1 << 0, PinMode::Output2MHz)}), {}},
        {"PD0 with HSI and the HSE box ticked: the crystal runs beside it",
         WithGroups(hseTicked, {Group('D', 1 << 0, PinMode::Output2MHz)}),
         {{ConflictKind::SharedPin,
           "PD0",
           {{PinPage::Gpio, "PD0: также OSC_IN (HSE) на странице Тактирование", PinPage::Clock},
            {PinPage::Clock, "PD0: также вывод на странице Порты", PinPage::Gpio}}}}},
        {"PD0 of an LQFP100 is no crystal pin",
         WithGroups(bigPackage, {Group('D', 3, PinMode::Output2MHz)}),
         {}},
        {"an output on USB's PA12",
         WithGroups(BluePill(), {Group('A', 1 << 12, PinMode::Output50MHz)}),
         {{ConflictKind::SharedPin,
           "PA12",
           {{PinPage::Gpio, "PA12: также USBDP (USB) на странице Тактирование", PinPage::Clock},
            {PinPage::Clock, "PA12: также вывод на странице Порты", PinPage::Gpio}}}}},
        {"inputs on USB's pins only listen",
         WithGroups(BluePill(), {Group('A', 3 << 11, PinMode::Input, InputConfig::PullUp)}),
         {}},
        {"USB not used takes no pin", WithGroups(usbUnused, {Group('A', 3 << 11, PinMode::Output2MHz)}), {}},
        {"USB used at 72 MHz still takes PA12",
         WithGroups(usbAt72, {Group('A', 1 << 12, PinMode::Output50MHz)}),
         {{ConflictKind::SharedPin,
           "PA12",
           {{PinPage::Gpio, "PA12: также USBDP (USB) на странице Тактирование", PinPage::Clock},
            {PinPage::Clock, "PA12: также вывод на странице Порты", PinPage::Gpio}}}}},
        {"port E on an LQFP48",
         WithGroups(BluePill(), {Group('E', 1 << 3, PinMode::Input)}),
         {{ConflictKind::MissingPin,
           "PE3",
           {{PinPage::Gpio, "PE3: нет в корпусе LQFP48 (STM32F103C8)", kNoPage}}}}},
        {"USART3 on the VFQFPN36, which stops at PB7",
         usart3OnQfn,
         {{ConflictKind::MissingPin,
           "PB10",
           {{PinPage::Usart, "PB10: нет в корпусе VFQFPN36 (STM32F103T8)", kNoPage}}},
          {ConflictKind::MissingPin,
           "PB11",
           {{PinPage::Usart, "PB11: нет в корпусе VFQFPN36 (STM32F103T8)", kNoPage}}}}},
        {"USART2's remap with flow control on the LQFP64, which has no PD3-PD6",
         usart2Remapped,
         {{ConflictKind::MissingPin,
           "PD3",
           {{PinPage::Usart, "PD3: нет в корпусе LQFP64 (STM32F100RB)", kNoPage}}},
          {ConflictKind::MissingPin,
           "PD4",
           {{PinPage::Usart, "PD4: нет в корпусе LQFP64 (STM32F100RB)", kNoPage}}},
          {ConflictKind::MissingPin,
           "PD5",
           {{PinPage::Usart, "PD5: нет в корпусе LQFP64 (STM32F100RB)", kNoPage}}},
          {ConflictKind::MissingPin,
           "PD6",
           {{PinPage::Usart, "PD6: нет в корпусе LQFP64 (STM32F100RB)", kNoPage}}}}},
        {"USART3's partial remap on the LQFP48, its default pins free",
         WithGroups(usart3Partial, {Group('B', 3 << 10, PinMode::Output2MHz)}),
         {{ConflictKind::MissingPin,
           "PC10",
           {{PinPage::Usart, "PC10: нет в корпусе LQFP48 (STM32F103C8)", kNoPage}}},
          {ConflictKind::MissingPin,
           "PC11",
           {{PinPage::Usart, "PC11: нет в корпусе LQFP48 (STM32F103C8)", kNoPage}}}}},
        {"CTS claimed when on, RTS left free when off",
         WithGroups(ctsOnly, {Group('A', 3 << 11, PinMode::Output2MHz)}),
         {{ConflictKind::SharedPin,
           "PA11",
           {{PinPage::Gpio, "PA11: также USART1_CTS на странице USART", PinPage::Usart},
            {PinPage::Usart, "PA11: также вывод на странице Порты", PinPage::Gpio}}}}},
        {"USART1's CTS and RTS on USB's pins",
         flowOverUsb,
         {{ConflictKind::SharedPin,
           "PA11",
           {{PinPage::Clock, "PA11: также USART1_CTS на странице USART", PinPage::Usart},
            {PinPage::Usart, "PA11: также USBDM (USB) на странице Тактирование", PinPage::Clock}}},
          {ConflictKind::SharedPin,
           "PA12",
           {{PinPage::Clock, "PA12: также USART1_RTS на странице USART", PinPage::Usart},
            {PinPage::Usart, "PA12: также USBDP (USB) на странице Тактирование", PinPage::Clock}}}}},
        {"LSE on the VFQFPN36, which has no PC14/PC15",
         lseOnQfn,
         {{ConflictKind::MissingPin,
           "PC14",
           {{PinPage::Rtc, "PC14: нет в корпусе VFQFPN36 (STM32F103TB)", kNoPage}}},
          {ConflictKind::MissingPin,
           "PC15",
           {{PinPage::Rtc, "PC15: нет в корпусе VFQFPN36 (STM32F103TB)", kNoPage}}}}},
        {"SWDIO and JTDO",
         WithGroups(f100, {Group('A', 1 << 13, PinMode::Input), Group('B', 1 << 3, PinMode::Output2MHz)}),
         {{ConflictKind::DebugPin,
           "PA13",
           {{PinPage::Gpio,
             "PA13: вывод отладчика SWDIO — порт им не управляет, пока включена отладка, а без неё "
             "отладчик не подключится",
             kNoPage}}},
          {ConflictKind::DebugPin,
           "PB3",
           {{PinPage::Gpio, "PB3: вывод JTAG JTDO — порт им не управляет: JTAG остаётся включённым",
             kNoPage}}}}},
        {"BOOT1 is free after reset", WithGroups(f100, {Group('B', 1 << 2, PinMode::Output2MHz)}), {}},
        {"PC13 at 50 MHz, PC15 at 10 MHz; 2 MHz is allowed",
         WithGroups(lsi, {Group('C', 1 << 13, PinMode::Output50MHz), Group('C', 1 << 14, PinMode::Output2MHz),
                          Group('C', 1 << 15, PinMode::Output10MHz, InputConfig::Floating,
                                OutputConfig::OpenDrain)}),
         {{ConflictKind::SlowPin,
           "PC13",
           {{PinPage::Gpio, "PC13: выход 50 МГц, а PC13–PC15 допускают выход не быстрее 2 МГц и до 30 пФ",
             kNoPage}}},
          {ConflictKind::SlowPin,
           "PC15",
           {{PinPage::Gpio, "PC15: выход 10 МГц, а PC13–PC15 допускают выход не быстрее 2 МГц и до 30 пФ",
             kNoPage}}}}},
        {"SET on a pin no group has, RES on an analog input",
         written(WithGroups(f100, {Group('A', 1 << 1, PinMode::Output2MHz),
                                   Group('A', 1 << 4, PinMode::Input, InputConfig::Analog)}),
                 1 << 1 | 1 << 5, 1 << 4, true),
         {{ConflictKind::NotAnOutput,
           "PA4",
           {{PinPage::Gpio, "PA4: «Вывод данных» задаёт уровень, а вывод — аналоговый вход", kNoPage}}},
          {ConflictKind::NotAnOutput,
           "PA5",
           {{PinPage::Gpio, "PA5: «Вывод данных» задаёт уровень, а вывод не настроен как выход", kNoPage}}}}},
        {"the output's own port only",
         written(
             WithGroups(f100, {Group('B', 1 << 1, PinMode::Output2MHz), Group('A', 1 << 1, PinMode::Input)}),
             1 << 1, 0, true),
         {}},
        {"the whole port written: a pull-up not set, a pull-down set",
         written(WithGroups(f100, {Group('A', 1 << 0, PinMode::Output2MHz),
                                   Group('A', 1 << 1 | 1 << 2, PinMode::Input, InputConfig::PullUp),
                                   Group('A', 1 << 3 | 1 << 4, PinMode::Input, InputConfig::PullDown)}),
                 1 << 0 | 1 << 2 | 1 << 3, 0, false),
         {{ConflictKind::PullLost,
           "PA1",
           {{PinPage::Gpio,
             "PA1: запись всего порта (ODR) сбросит бит — подтяжка к плюсу станет подтяжкой к минусу",
             kNoPage}}},
          {ConflictKind::PullLost,
           "PA3",
           {{PinPage::Gpio,
             "PA3: запись всего порта (ODR) установит бит — подтяжка к минусу станет подтяжкой к плюсу",
             kNoPage}}}}},
        {"bit by bit: only a write against the pull loses it",
         written(WithGroups(f100, {Group('A', 0x000F, PinMode::Input, InputConfig::PullUp),
                                   Group('A', 0x00F0, PinMode::Input, InputConfig::PullDown)}),
                 1 << 0 | 1 << 4, 1 << 1 | 1 << 5, true),
         {{ConflictKind::PullLost,
           "PA1",
           {{PinPage::Gpio, "PA1: «Вывод данных» сбросит бит — подтяжка к плюсу станет подтяжкой к минусу",
             kNoPage}}},
          {ConflictKind::PullLost,
           "PA4",
           {{PinPage::Gpio, "PA4: «Вывод данных» установит бит — подтяжка к минусу станет подтяжкой к плюсу",
             kNoPage}}}}},
        {"LEDs on PC8/PC9, the button on PA0 read on the LEDs' port",
         reading(WithGroups(f100, {Group('C', 3 << 8, PinMode::Output2MHz),
                                   Group('A', 1 << 0, PinMode::Input, InputConfig::PullUp)}),
                 {{"ButtonPressed", 'C', 0, Read::TestPinLow}}),
         {{ConflictKind::UnconfiguredRead,
           "PC0",
           {{PinPage::Gpio,
             "PC0: «Чтение данных» ButtonPressed читает вывод, который не настраивает ни одна группа: после "
             "сброса это вход без подтяжки",
             kNoPage}}}}},
        {"reads of a group's pin, USART1_RX, SWDIO, the whole port, and a port USART1 clocks",
         reading(
             WithGroups(f100, {Group('A', 1 << 0, PinMode::Input), Group('C', 1 << 8, PinMode::Output2MHz)}),
             {{"Button", 'A', 0, Read::TestPinHigh},
              {"RxLine", 'A', 10, Read::ReadPin},
              {"Swdio", 'A', 13, Read::ReadPin},
              {"PortC", 'C', 3, Read::ReadPort}}),
         {}},
        {"a port no group has nor a USART uses, and a group without pins clocking its port",
         reading(WithGroups(f100, {Group('C', 1 << 8, PinMode::Output2MHz), Group('D', 0, PinMode::Input)}),
                 {{"Elsewhere", 'B', 5, Read::TestPinHigh},
                  {"Pinless", 'D', 2, Read::ReadPin},
                  {"BesideUsart", 'A', 1, Read::ReadPin}}),
         {{ConflictKind::UnconfiguredRead,
           "PB5",
           {{PinPage::Gpio,
             "PB5: «Чтение данных» Elsewhere читает порт B, которого нет ни в одной группе: его тактирование "
             "не "
             "включено, и IDR не видит вывод",
             kNoPage}}}}},
        {"in the package's order, the pins it lacks last",
         WithGroups(lsi,
                    {Group('E', 1 << 0, PinMode::Input), Group('A', 1 << 13 | 1 << 9, PinMode::Output2MHz),
                     Group('C', 1 << 13, PinMode::Output50MHz)}),
         {{ConflictKind::SlowPin, "PC13", {}},
          {ConflictKind::SharedPin, "PA9", {}},
          {ConflictKind::DebugPin, "PA13", {}},
          {ConflictKind::MissingPin, "PE0", {}}}},
    };
    for (const auto& c : cases) {
        // Adds the row's name to each failure inside the loop, which would otherwise show only an
        // index.
        SCOPED_TRACE(c.name);
        const std::vector<PinConflict> found = vornesk::project::PinConflicts(c.project);
        // The loop below indexes both lists by the same i, so a difference in size has to stop
        // here. ASSERT leaves the whole test, so later rows are not run after it.
        ASSERT_EQ(found.size(), c.conflicts.size()) << Describe(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].kind, c.conflicts[i].kind) << Describe(found);
            EXPECT_EQ(found[i].pin, c.conflicts[i].pin);
            // rfind with position 0 can match only at the start, so this checks that the text
            // begins with the pin's name, as in "PA9: ".
            EXPECT_EQ(found[i].text.rfind(found[i].pin + ": ", 0), 0u) << found[i].text;
            if (c.conflicts[i].notes.empty())
                continue; // the order alone
            // The same guard as for the conflicts: the notes are compared by index too.
            ASSERT_EQ(found[i].notes.size(), c.conflicts[i].notes.size()) << Describe(found);
            for (std::size_t n = 0; n < found[i].notes.size(); ++n) {
                EXPECT_EQ(found[i].notes[n].page, c.conflicts[i].notes[n].page);
                EXPECT_EQ(found[i].notes[n].text, c.conflicts[i].notes[n].text);
                // Both are optionals, so an empty one equals only another empty one: a note that
                // wrongly gained a target page fails as well as one that lost it.
                EXPECT_EQ(found[i].notes[n].goTo, c.conflicts[i].notes[n].goTo);
            }
        }
        // The map names the same conflicts and marks their pins.
        const vornesk::project::PinMap map = vornesk::project::MapPins(c.project);
        // Comparing the descriptions covers kind, pin, text, notes and order in one step, and
        // prints both sides when they differ.
        EXPECT_EQ(Describe(map.conflicts), Describe(found));
        for (const auto& pin : map.pins) {
            // Worked out from the conflicts alone, without looking at the flag the map has set.
            // Pins without a port name, such as supply pins, can never be named by a conflict.
            bool named = false;
            for (const PinConflict& conflict : found)
                named = named || (!pin.portPin.empty() && conflict.pin == pin.portPin);
            // An equality, so it fails both for a conflicting pin left unmarked and for a marked
            // pin with no conflict.
            EXPECT_EQ(pin.conflict, named) << pin.name;
        }
    }
}

TEST(PinConflicts, SharedPinWholeTextAndNotesOfOnePage) {
    // The default project has USART1 on PA9 and PA10, and 3 << 9 covers exactly those two, so
    // there is one conflict for each pin.
    const Project p = WithGroups(Project{}, {Group('A', 3 << 9, PinMode::Output2MHz)});
    const std::vector<PinConflict> conflicts = vornesk::project::PinConflicts(p);
    ASSERT_EQ(conflicts.size(), 2u) << Describe(conflicts);
    // The conflict's own text names both users with their pages, the port with its full mode. The
    // notes are shorter: each names only the other user, since it is read on its own page.
    EXPECT_EQ(conflicts[0].text,
              "PA9: занят дважды — выход 2 МГц, двухтактный на странице Порты и USART1_TX на странице USART");
    // Gathers one page's notes across all conflicts and keeps their order, so PA9 comes before
    // PA10.
    const std::vector<ConflictNote> usart = vornesk::project::NotesOf(conflicts, PinPage::Usart);
    ASSERT_EQ(usart.size(), 2u);
    EXPECT_EQ(usart[0].text, "PA9: также вывод на странице Порты");
    EXPECT_EQ(usart[1].text, "PA10: также вывод на странице Порты");
    // A page that takes part in no conflict gets an empty list.
    EXPECT_TRUE(vornesk::project::NotesOf(conflicts, PinPage::Rtc).empty());
}

// The samples are sound but for what every older file had: the input reads pin 0 of the group's
// port (PC0 beside the LED on PC13), a read the map names.
TEST(PinConflicts, NoneInTheSoundSamplesButTheirInheritedRead) {
    // Sample name to the one pin it is expected to read unconfigured. A sample not listed here
    // must have no conflict of any kind, so a new sample is held to that unless it is added.
    const std::map<std::string, std::string> inheritedRead = {
        {"f103_72mhz", "PC0"}, {"f103_remap_hse", "PB0"}, {"two_of_each", "PC0"}};
    for (const auto& [name, project] : vornesk::testing::SampleProjects()) {
        SCOPED_TRACE(name);
        const std::vector<PinConflict> found = vornesk::project::PinConflicts(project);
        const auto read = inheritedRead.find(name);
        if (read == inheritedRead.end()) {
            // Comparing the text with an empty string, instead of asking for empty(), makes a
            // failure print the conflicts themselves.
            EXPECT_EQ(Describe(found), "");
            continue;
        }
        // Exactly one, so the known read can't hide a second conflict. It also has to hold before
        // found[0] is used.
        ASSERT_EQ(found.size(), 1u) << Describe(found);
        EXPECT_EQ(found[0].kind, ConflictKind::UnconfiguredRead);
        EXPECT_EQ(found[0].pin, read->second);
    }
    // The same kind of input read, but on PC13, which the group configures, so nothing is left to
    // report.
    EXPECT_EQ(Describe(vornesk::project::PinConflicts(BluePill())), "");
}

// Every pin the Blue Pill's project takes, and who takes it.
TEST(PinMap, BluePill) {
    const auto loaded =
        vornesk::project::LoadProject(std::string(VORNESK_FIXTURES_DIR) + "/firmware/bluepill.vornesk");
    // The loaded project is dereferenced in the loop below, so a failed load has to end the test
    // here, with the loader's error as the message.
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // The project built in code and the one read from the fixture must give the same map. This
    // ties the BluePill helper, which most tests here build on, to the real file.
    for (const Project& project : {BluePill(), *loaded}) {
        const vornesk::project::PinMap map = vornesk::project::MapPins(project);
        // The device's name is read through this pointer on the next line.
        ASSERT_NE(map.device, nullptr);
        EXPECT_EQ(map.device->name, "STM32F103C8");
        EXPECT_TRUE(map.conflicts.empty()) << Describe(map.conflicts);
        // One line for each use: pin number, pin name, page and function. Pins that nobody takes
        // add no line, so any unexpected claim shows up as extra text.
        std::string used;
        for (const auto& pin : map.pins)
            for (const auto& use : pin.uses)
                used += std::to_string(pin.number) + " " + pin.name + " " +
                        (use.page ? std::string(PinPageTitle(*use.page)) : "микросхема") + ": " +
                        use.function + "\n";
        // The lines follow the package's pin numbers. A use without a page belongs to the chip
        // itself: BOOT1 and the five debug pins are listed as taken although no page claims them,
        // and they count as no conflict until a group is put on a debug pin.
        EXPECT_EQ(used, "2 PC13-TAMPER-RTC Порты: выход 2 МГц, двухтактный; только к минусу, не больше 3 мА\n"
                        "3 PC14-OSC32_IN RTC: OSC32_IN (LSE)\n"
                        "4 PC15-OSC32_OUT RTC: OSC32_OUT (LSE)\n"
                        "5 OSC_IN Тактирование: OSC_IN (HSE)\n"
                        "6 OSC_OUT Тактирование: OSC_OUT (HSE)\n"
                        "20 PB2 микросхема: BOOT1\n"
                        "30 PA9 USART: USART1_TX\n"
                        "31 PA10 USART: USART1_RX\n"
                        "32 PA11 Тактирование: USBDM (USB)\n"
                        "33 PA12 Тактирование: USBDP (USB)\n"
                        "34 PA13 микросхема: SWDIO\n"
                        "37 PA14 микросхема: SWCLK\n"
                        "38 PA15 микросхема: JTDI\n"
                        "39 PB3 микросхема: JTDO\n"
                        "40 PB4 микросхема: NJTRST\n");
    }
}

// A pin of two users lists the chip's first, then the pages in their order.
TEST(PinMap, UsesInTheOrderOfThePages) {
    // PA13 is held by the chip as SWDIO, and mask 1 on port D is PD0, which the running crystal
    // holds as OSC_IN. Each group so meets one other user.
    const Project p =
        WithGroups(BluePill(), {Group('A', 1 << 13, PinMode::Output2MHz), Group('D', 1, PinMode::Input)});
    const vornesk::project::PinMap map = vornesk::project::MapPins(p);
    for (const auto& pin : map.pins) {
        if (pin.portPin == "PA13") {
            // Both entries are indexed next, so the count has to be certain first.
            ASSERT_EQ(pin.uses.size(), 2u);
            // An empty page stands for the chip itself, which comes before every page.
            EXPECT_FALSE(pin.uses[0].page);
            EXPECT_EQ(pin.uses[1].page, PinPage::Gpio);
        }
        // On this package the pin is called OSC_IN, but its port name is PD0, and it is the port
        // name that is looked up here.
        if (pin.portPin == "PD0") {
            ASSERT_EQ(pin.uses.size(), 2u);
            EXPECT_EQ(pin.uses[0].page, PinPage::Gpio);
            // Besides the mode, the function names the remap bit the pin needs before it works as
            // PD0.
            EXPECT_EQ(pin.uses[0].function,
                      "вход без подтяжки; нужен PD01_REMAP в AFIO_MAPR (его ставит GpioConfig прошивки)");
            // The port's use comes before the clock's, as the pages do. The conflict texts list
            // their two users in the same order.
            EXPECT_EQ(pin.uses[1].page, PinPage::Clock);
            EXPECT_TRUE(pin.conflict);
        }
    }
}

// Every USART and the RTC claim their pins, each once; an empty list claims
// none, and a pin it would have held is a group's alone.
TEST(PinMap, EachInstanceClaimsItsPinsAndAnEmptyListNone) {
    // Lists the functions of every use of one port pin. Comparing the result with a whole vector
    // checks the count too: a pin claimed twice by the same user would give two entries.
    const auto usesOf = [](const Project& p, const std::string& portPin) {
        std::vector<std::string> uses;
        for (const auto& pin : vornesk::project::MapPins(p).pins)
            if (pin.portPin == portPin)
                for (const auto& use : pin.uses)
                    uses.push_back(use.function);
        return uses;
    };
    Project two = BluePill();
    two.usarts.push_back(two.usarts.front());
    // The second USART is a copy of the first with another number, so both are without a remap:
    // USART1 stays on PA9 and PA10, and USART3 takes PB10 and PB11.
    two.usarts.back().usart = 3;
    EXPECT_EQ(usesOf(two, "PA9"), std::vector<std::string>{"USART1_TX"});
    EXPECT_EQ(usesOf(two, "PB11"), std::vector<std::string>{"USART3_RX"});
    EXPECT_EQ(usesOf(two, "PC14"), std::vector<std::string>{"OSC32_IN (LSE)"});

    // The two groups sit on PA9 and PC14, the pins that USART1_TX and OSC32_IN would hold. PC14 is
    // kept at 2 MHz so that no SlowPin conflict gets into the counts below.
    Project none = WithGroups(
        BluePill(), {Group('A', 1 << 9, PinMode::Output2MHz), Group('C', 1 << 14, PinMode::Output2MHz)});
    none.usarts.clear();
    none.rtcs.clear();
    // PA10 has no group either, so with the USART list empty nobody takes it at all.
    EXPECT_EQ(usesOf(none, "PA10"), std::vector<std::string>{});
    EXPECT_EQ(usesOf(none, "PA9"), std::vector<std::string>{"выход 2 МГц, двухтактный"});
    EXPECT_EQ(Describe(vornesk::project::PinConflicts(none)), "");
    // The same groups beside the pages' claims: both pins are taken twice.
    Project both = none;
    // Only the two lists come back; the groups stay as they were. PA9 and PC14 then each have two
    // users, while PA10 and PC15 have one, which makes the two conflicts expected.
    both.usarts = BluePill().usarts;
    both.rtcs = BluePill().rtcs;
    EXPECT_EQ(vornesk::project::PinConflicts(both).size(), 2u)
        << Describe(vornesk::project::PinConflicts(both));
}

// Checks how a mask becomes text. 0x008F has bits 0 to 3 and 7, giving the run PA0–PA3 and then
// PA7. 0x0C01 has bits 0, 10 and 11, and there the two neighbours are listed one by one, not
// joined as a run. An empty mask still names its port.
TEST(PinGroupTitle, RunsAndFunctions) {
    const struct {
        PinGroup group;
        const char* title;
    } cases[] = {
        {Group('C', 1 << 13, PinMode::Output2MHz), "PC13: выход 2 МГц, двухтактный"},
        {Group('A', 0x008F, PinMode::Input, InputConfig::PullUp), "PA0–PA3, PA7: вход с подтяжкой к плюсу"},
        {Group('B', 0x0C01, PinMode::Input, InputConfig::Analog), "PB0, PB10, PB11: аналоговый вход"},
        {Group('G', 0x8000, PinMode::Output50MHz, InputConfig::Floating, OutputConfig::AlternateOpenDrain),
         "PG15: выход 50 МГц, альтернативная функция, открытый сток"},
        {Group('E', 0xFFFF, PinMode::Input, InputConfig::PullDown), "PE0–PE15: вход с подтяжкой к минусу"},
        {Group('B', 0, PinMode::Output10MHz), "PB (нет выводов)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vornesk::project::PinGroupTitle(c.group), c.title);
}

// The letters come from the ports that have a pin in the package, in alphabetical order. The T8
// has no C because its VFQFPN36 carries no pin of that port, yet it has D, for the crystal pins
// that double as PD0 and PD1.
TEST(PortsOf, ThePortsOfEachPackage) {
    const struct {
        const char* device;
        const char* ports;
    } cases[] = {
        {"STM32F103T8", "ABD"},     {"STM32F103C8", "ABCD"},    {"STM32F100C4", "ABCD"},
        {"STM32F100RB", "ABCD"},    {"STM32F103VB", "ABCDE"},   {"STM32F100VB", "ABCDE"},
        {"STM32F103ZE", "ABCDEFG"}, {"STM32F100ZC", "ABCDEFG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        const auto* device = vornesk::firmware::FindDevice(c.device);
        // The device is dereferenced on the next line.
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(vornesk::project::PortsOf(*device), c.ports);
    }
    // Every device's package has its table.
    for (const auto& device : vornesk::firmware::Devices())
        EXPECT_FALSE(
            vornesk::reference::PackagePins(device.package, device.line == vornesk::firmware::Line::F103)
                .empty())
            << device.name;
}

// The datasheets' facts the map leans on, in both lines' 48- and 64-pin packages.
TEST(PackagePins, DatasheetFacts) {
    using vornesk::reference::PackagePinIndex;
    using vornesk::reference::PackagePins;
    // Pin numbers as printed on the package, counted from 1. Each row holds for both lines, since
    // the loop below runs it with f103 false and true.
    const struct {
        const char* package;
        int count;
        int pc13, osc32In, oscIn, pa11, pa13, pa14, pb2, boot0;
    } packages[] = {
        {"LQFP48", 48, 2, 3, 5, 32, 34, 37, 20, 44},
        {"LQFP64", 64, 2, 3, 5, 44, 46, 49, 28, 60},
    };
    for (const auto& p : packages)
        for (const bool f103 : {false, true}) {
            SCOPED_TRACE(std::string(p.package) + (f103 ? " F103" : " F100"));
            const auto pins = PackagePins(p.package, f103);
            // The at() helper indexes the table without a check of its own, so the full count has
            // to be there before it is used.
            ASSERT_EQ(static_cast<int>(pins.size()), p.count);
            // The table must be sorted by pin number with no gap: entry 0 is pin 1, entry 47 is
            // pin 48. The lookup by number below depends on it.
            for (std::size_t i = 0; i < pins.size(); ++i)
                EXPECT_EQ(pins[i].number, static_cast<int>(i) + 1);
            // Takes a number counted from 1 and turns it into an index, so at(1) is entry 0.
            const auto at = [&](int number) { return pins[static_cast<std::size_t>(number - 1)]; };
            EXPECT_EQ(at(1).name, "VBAT");
            EXPECT_EQ(at(1).mainFunction, "VBAT");
            EXPECT_EQ(at(p.pc13).name, "PC13-TAMPER-RTC");
            EXPECT_EQ(at(p.pc13).mainFunction, "PC13");
            EXPECT_EQ(at(p.pc13).alternate, "TAMPER-RTC");
            EXPECT_EQ(at(p.osc32In).mainFunction, "PC14");
            EXPECT_EQ(at(p.osc32In).alternate, "OSC32_IN");
            EXPECT_EQ(at(p.oscIn).name, "OSC_IN");
            // The crystal pins of these packages can be given to the port by a remap, which is why
            // a running crystal and a group on PD0 or PD1 meet on one pin.
            EXPECT_EQ(at(p.oscIn).remap, "PD0");
            EXPECT_EQ(at(p.oscIn + 1).remap, "PD1");
            // PackagePinIndex gives a position counted from 0, not a pin number. OSC_IN is pin 5,
            // so the lookup of PD0 returns 4, which also shows that it finds a pin by its remapped
            // port name.
            EXPECT_EQ(PackagePinIndex(p.package, f103, 'D', 0), p.oscIn - 1);
            // The debug function is the main one and PA13 only the remap. This is the ground for
            // the DebugPin conflicts: the port doesn't have the pin until the debug port gives it
            // up.
            EXPECT_EQ(at(p.pa13).mainFunction, "JTMS-SWDIO");
            EXPECT_EQ(at(p.pa13).remap, "PA13");
            EXPECT_EQ(at(p.pa14).mainFunction, "JTCK-SWCLK");
            EXPECT_EQ(at(p.pb2).mainFunction, "PB2/BOOT1");
            EXPECT_EQ(at(p.boot0).name, "BOOT0");
            // USB and CAN are the performance line's.
            const std::string_view pa11 = at(p.pa11).alternate;
            // Comparing the result of the search with f103 covers both directions: the function
            // must be present on the performance line and absent on the value line.
            EXPECT_EQ(pa11.find("USBDM") != std::string_view::npos, f103) << pa11;
            EXPECT_EQ(pa11.find("CANRX") != std::string_view::npos, f103) << pa11;
            EXPECT_EQ(at(p.pa11 + 1).alternate.find("USBDP") != std::string_view::npos, f103);
            // No port pin twice, and the index finds each where it is.
            for (std::size_t i = 0; i < pins.size(); ++i) {
                // A round trip through the index. If two entries carried the same port and bit,
                // the lookup could return only one of them, and the other would fail here.
                if (pins[i].isPortPin()) {
                    EXPECT_EQ(PackagePinIndex(p.package, f103, pins[i].port, pins[i].bit),
                              static_cast<int>(i))
                        << pins[i].name;
                }
            }
            EXPECT_EQ(at(p.pa13).fiveVoltTolerant, true);
            EXPECT_EQ(at(p.pc13).fiveVoltTolerant, false);
        }
    // The 48-pin package has no PC0-PC12 and no PD2.
    EXPECT_EQ(PackagePinIndex("LQFP48", true, 'C', 12), -1);
    // -1 is the answer for a pin the package lacks, so a caller has to test for it before using
    // the result as an index.
    EXPECT_EQ(PackagePinIndex("LQFP48", false, 'D', 2), -1);
    // The same pin on the larger package, where it exists. The exact position doesn't matter here,
    // only that it isn't -1.
    EXPECT_GE(PackagePinIndex("LQFP64", true, 'D', 2), 0);
    // The VFQFPN36: port A, PB0-PB7, the crystal on PD0/PD1, no PC13-PC15.
    EXPECT_EQ(PackagePins("VFQFPN36", true).size(), 2u + 16u + 8u);
    EXPECT_EQ(PackagePinIndex("VFQFPN36", true, 'C', 13), -1);
    EXPECT_EQ(PackagePinIndex("VFQFPN36", true, 'B', 8), -1);
    // The large packages: the crystal has pins of its own, PD0 is a port pin.
    const auto lqfp100 = PackagePins("LQFP100", true);
    // Two crystal pins and five full ports, A to E, make 82 entries.
    EXPECT_EQ(lqfp100.size(), 2u + 5u * 16u);
    // The name is PD0 itself, where the 48- and 64-pin packages call the pin OSC_IN. This is what
    // keeps a group on PD0 free of conflict on the LQFP100.
    EXPECT_EQ(lqfp100[static_cast<std::size_t>(PackagePinIndex("LQFP100", true, 'D', 0))].name, "PD0");
    // Seven full ports, A to G, and the two crystal pins make 114, on the value line as well.
    EXPECT_EQ(PackagePins("LQFP144", false).size(), 2u + 7u * 16u);
}

// The README shows `vornesk pins` of the Blue Pill: it stays what the program prints.
TEST(PinMap, TheReadmeShowsTheBluePillAsPrinted) {
    const auto loaded =
        vornesk::project::LoadProject(std::string(VORNESK_FIXTURES_DIR) + "/firmware/bluepill.vornesk");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // One printed text is held against two places, the fixture and the README, so a change in the
    // output has to be carried into both.
    const std::string printed = vornesk::project::PinMapText(vornesk::project::MapPins(*loaded));
    EXPECT_TRUE(vornesk::testing::MatchesFixture(printed, "project/bluepill-pins.txt"));
    // Binary mode keeps the line ends as they are in the file, since the search below compares
    // them byte for byte.
    std::ifstream in(std::string(VORNESK_SOURCE_DIR) + "/README.md", std::ios::binary);
    std::ostringstream readme;
    readme << in.rdbuf();
    // The command, the output and the closing fence must follow each other directly, so the README
    // has to show the output whole, with nothing cut or added. A README that can't be opened gives
    // an empty text, and the search fails too.
    EXPECT_NE(
        readme.str().find("$ vornesk pins tests/fixtures/firmware/bluepill.vornesk\n" + printed + "```"),
        std::string::npos);
}

namespace {

// The Blue Pill's board with its timers and groups alone: no USART, RTC or read.
Project WithTimers(std::vector<vornesk::timer::TimerSettings> timers, std::vector<PinGroup> groups = {}) {
    // Without groups of its own a test gets one on port C with no pins. It takes nothing, but
    // group 0 still exists to be the chosen one.
    Project p = WithGroups(BluePill(), groups.empty() ? std::vector<PinGroup>{Group('C', 0, PinMode::Input)}
                                                      : std::move(groups));
    // USART and RTC are removed so that their pins can't mix with the timers'. The clock settings
    // stay, so the crystal and USB still hold their pins.
    p.usarts.clear();
    p.rtcs.clear();
    p.timers = std::move(timers);
    return p;
}

// A timer with the given use, remap number and channels. By default it has no remap and channel 1
// alone.
vornesk::timer::TimerSettings Timer(int number, vornesk::timer::TimerUse use, int remap = 0,
                                    std::vector<int> channels = {1}) {
    vornesk::timer::TimerSettings t;
    t.timer = number;
    t.use = use;
    t.remap = remap;
    // A new TimerSettings may already bring channels of its own; they are dropped so that only the
    // requested ones claim pins.
    t.channels.clear();
    for (const int channel : channels)
        t.channels.push_back({.channel = channel});
    return t;
}

} // namespace

// A timer's pin against each other user: a group, a USART, another timer,
// the debug port; a pin the package lacks. A time base and a page the
// firmware leaves out take none.
TEST(PinConflicts, TimerPinsAgainstEveryOtherUser) {
    using vornesk::timer::TimerUse;
    // Channel 1 of TIM2 is on PA0, which is also the CTS pin of USART2, so turning on flow control
    // is enough to make them meet.
    Project withCts = WithTimers({Timer(2, TimerUse::Pwm)});
    // Gives the list one default USART again, because WithTimers emptied it and the lines below
    // use front().
    withCts.usarts = {{}};
    withCts.usarts.front().usart = 2;
    withCts.usarts.front().cts = true;
    // Channel 1 of both timers is on PA6, so two timers collide on the same page.
    Project valueLine = WithTimers({Timer(3, TimerUse::Capture), Timer(13, TimerUse::Pwm)});
    // The rest of the clock settings has to follow the change of line: the system clock goes over
    // to HSI, and USB, which the value line lacks, is turned off.
    valueLine.clock.device = vornesk::project::DeviceLine::F100;
    valueLine.firmware.device = "STM32F100ZE";
    valueLine.clock.pllFromHse = false;
    valueLine.clock.sysClk = vornesk::clock::SysClkSource::Hsi;
    valueLine.clock.usbUsed = false;
    Project leftOut = WithTimers({Timer(2, TimerUse::Pwm)}, {Group('A', 1, PinMode::Output2MHz)});
    // The same timer and group as in the first row, which do conflict on PA0. Leaving the timer
    // page out of the firmware must remove the claim, so this row expects nothing.
    leftOut.firmware.timer = false;
    // The expected value is the complete text from Describe, so one string fixes the kind, the
    // wording, the notes and their order. In it [0] is a shared pin and [1] a missing one.
    const struct {
        const char* name;
        Project project;
        std::string conflicts; // as Describe gives them
    } cases[] = {
        {"TIM2_CH1 on a group's output",
         WithTimers({Timer(2, TimerUse::Pwm)}, {Group('A', 1, PinMode::Output2MHz)}),
         "PA0 [0] PA0: занят дважды — выход 2 МГц, двухтактный на странице Порты и TIM2_CH1 на странице "
         "Таймеры\n"
         "    Порты: PA0: также TIM2_CH1 на странице Таймеры -> Таймеры\n"
         "    Таймеры: PA0: также вывод на странице Порты -> Порты\n"},
        {"TIM2_CH1 on USART2's CTS", withCts,
         "PA0 [0] PA0: занят дважды — USART2_CTS на странице USART и TIM2_CH1 на странице Таймеры\n"
         "    USART: PA0: также TIM2_CH1 на странице Таймеры -> Таймеры\n"
         "    Таймеры: PA0: также USART2_CTS на странице USART -> USART\n"},
        {"TIM1's partial remap puts CH1N on TIM3's CH2",
         WithTimers({Timer(3, TimerUse::Encoder),
                     [] {
                         auto t = Timer(1, TimerUse::Pwm, 1);
                         // With remap 1 the complementary output CH1N is on PA7. TIM3 lists only
                         // channel 1, yet the conflict names its CH2: an encoder claims both of
                         // its inputs whatever the channel list says.
                         t.channels.front().complementary = true;
                         return t;
                     }()}),
         "PA7 [0] PA7: занят дважды — TIM3_CH2 на странице Таймеры и TIM1_CH1N (частичный ремап, AFIO_MAPR "
         "TIM1_REMAP = 1) на странице Таймеры\n"
         "    Таймеры: PA7: также TIM1_CH1N (частичный ремап, AFIO_MAPR TIM1_REMAP = 1) на странице Таймеры "
         "-> "
         "Таймеры\n"
         "    Таймеры: PA7: также TIM3_CH2 на странице Таймеры -> Таймеры\n"},
        {"TIM15's remap puts CH2 on the pin of its CH1N",
         [&] {
             // A copy, so the valueLine row below keeps its own two timers.
             Project p = valueLine;
             p.timers = {Timer(15, TimerUse::Pwm, 1, {1, 2})};
             // With the remap, CH1N and CH2 of this one timer both land on PB15. A timer can so
             // conflict with itself, and both notes stand on the timers' page and lead back to it.
             p.timers.front().channels.front().complementary = true;
             return p;
         }(),
         "PB15 [0] PB15: занят дважды — TIM15_CH1N (ремап, AFIO_MAPR2 TIM15_REMAP = 1) на странице Таймеры и "
         "TIM15_CH2 (ремап, AFIO_MAPR2 TIM15_REMAP = 1) на странице Таймеры\n"
         "    Таймеры: PB15: также TIM15_CH2 (ремап, AFIO_MAPR2 TIM15_REMAP = 1) на странице Таймеры -> "
         "Таймеры\n"
         "    Таймеры: PB15: также TIM15_CH1N (ремап, AFIO_MAPR2 TIM15_REMAP = 1) на странице Таймеры -> "
         "Таймеры\n"},
        {"TIM3 and TIM13 on PA6 of the value line", valueLine,
         "PA6 [0] PA6: занят дважды — TIM3_CH1 на странице Таймеры и TIM13_CH1 на странице Таймеры\n"
         "    Таймеры: PA6: также TIM13_CH1 на странице Таймеры -> Таймеры\n"
         "    Таймеры: PA6: также TIM3_CH1 на странице Таймеры -> Таймеры\n"},
        // Its code turns JTAG off (SWD stays): the pins are the timer's alone.
        {"TIM2's full remap on JTAG's PA15 and PB3", WithTimers({Timer(2, TimerUse::Pwm, 3, {1, 2, 3})}), ""},
        {"TIM4's remap on port D, which the LQFP48 lacks", WithTimers({Timer(4, TimerUse::Capture, 1)}),
         "PD12 [1] PD12: нет в корпусе LQFP48 (STM32F103C8)\n"
         "    Таймеры: PD12: нет в корпусе LQFP48 (STM32F103C8) -> -\n"},
        {"a time base takes no pin",
         WithTimers({Timer(2, TimerUse::TimeBase)}, {Group('A', 1, PinMode::Output2MHz)}), ""},
        {"the page left out of the firmware", leftOut, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(vornesk::project::PinConflicts(c.project)), c.conflicts);
    }
}

// A timer's pins are in the map and its JSON as the page's, with the remap they need.
TEST(PinMap, TimerPinsAreThePagesWithTheirRemap) {
    using vornesk::timer::TimerUse;
    // With remap value 2, channel 3 of TIM2 is on PB10. Since no other channel is asked for, this
    // has to be the only pin of the page.
    const Project p = WithTimers({Timer(2, TimerUse::Pwm, 2, {3})});
    const vornesk::project::PinMap map = vornesk::project::MapPins(p);
    std::vector<std::string> uses;
    for (const auto& pin : map.pins)
        for (const auto& use : pin.uses)
            if (use.page == PinPage::Timer)
                uses.push_back(pin.portPin + " " + use.function);
    // The whole vector is compared, so a second timer pin fails as well as a wrong one. The
    // function carries the register field and its value, as the reader needs them to set the
    // remap.
    EXPECT_EQ(uses, std::vector<std::string>{"PB10 TIM2_CH3 (частичный ремап 2, AFIO_MAPR TIM2_REMAP = 2)"});
    // Parsing throws on malformed JSON, and at() below throws on a missing key, so either one
    // fails the test.
    const nlohmann::json json = nlohmann::json::parse(vornesk::project::PinMapJson(map));
    // The checks inside the loop run only for a timer's use. The flag makes sure that at least one
    // was there, so a JSON without the timer can't pass.
    bool listed = false;
    for (const auto& pin : json.at("pins"))
        for (const auto& use : pin.at("uses"))
            if (use.at("page") == "timer") {
                // The pin's port name is under "gpio", and the page is given as the plain word
                // "timer", not as the Russian title the text form uses.
                EXPECT_EQ(pin.at("gpio"), "PB10");
                EXPECT_EQ(use.at("function"), "TIM2_CH3 (частичный ремап 2, AFIO_MAPR TIM2_REMAP = 2)");
                listed = true;
            }
    EXPECT_TRUE(listed);
}
