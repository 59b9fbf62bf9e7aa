/*
 * Works out who uses each pin of the device's package and where those uses clash, and prints the
 * result as text or JSON. SettingOf gathers the device, the pin groups, the port actions and the
 * other pages' claims into a Setting, and FindConflicts works from that alone. MapPins joins both
 * with the package's pin list into a PinMap, which PinMapText and PinMapJson render without going
 * back to the project. PinConflicts runs the check without building the map. A Setting points into
 * the project it was made from, so the project must outlive it.
 */
#include "project/PinMap.h"

#include "clock/ClockTree.h"
#include "clock/InitClk.h"
#include "project/Firmware.h"
#include "reference/PackagePins.h"
#include "text/Banner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

namespace vornesk::project {

namespace {

using reference::PinFacts;

constexpr int kPorts = 7; // A..G

std::string PortPinName(char port, int bit) {
    return std::string("P") + port + std::to_string(bit);
}

// An alternate function counts as an output as well: its mode holds the speed, and only
// outputConfig tells it from a plain output.
bool IsOutput(PinMode mode) {
    return mode != PinMode::Input;
}

// The switch has no default, so a compiler can warn when a new mode is not handled; the empty
// return is for a value outside the enumeration.
std::string_view ModeText(PinMode mode) {
    switch (mode) {
    case PinMode::Input:
        return "вход";
    case PinMode::Output2MHz:
        return "выход 2 МГц";
    case PinMode::Output10MHz:
        return "выход 10 МГц";
    case PinMode::Output50MHz:
        return "выход 50 МГц";
    }
    return {};
}

// What a group makes of its pins: "выход 2 МГц, двухтактный".
std::string GroupFunction(const PinGroup& group) {
    // The mode decides which of the group's two settings counts: an input is described by
    // inputConfig, an output by its speed and outputConfig.
    if (!IsOutput(group.mode)) {
        switch (group.inputConfig) {
        case InputConfig::Analog:
            return "аналоговый вход";
        case InputConfig::Floating:
            return "вход без подтяжки";
        case InputConfig::PullUp:
            return "вход с подтяжкой к плюсу";
        case InputConfig::PullDown:
            return "вход с подтяжкой к минусу";
        }
    }
    std::string text(ModeText(group.mode));
    switch (group.outputConfig) {
    case OutputConfig::PushPull:
        return text + ", двухтактный";
    case OutputConfig::OpenDrain:
        return text + ", открытый сток";
    case OutputConfig::AlternatePushPull:
        return text + ", альтернативная функция, двухтактный";
    case OutputConfig::AlternateOpenDrain:
        return text + ", альтернативная функция, открытый сток";
    }
    return text;
}

// PC13-PC15 hang on the backup domain's power switch.
bool OnPowerSwitch(char port, int bit) {
    return port == 'C' && bit >= 13;
}

// What one pass over the pins needs, gathered once by SettingOf. It owns the claims and the table
// of groups; the groups, outputs and inputs are pointers, to the project's lists or to static
// empty ones, and are not null once SettingOf has run.
struct Setting {
    const firmware::Device* device = nullptr;
    // Kept beside the device because the reference lookups take the line as this flag.
    bool f103 = false;
    const reference::PortPinIndexes* indexes = nullptr; // of the device's package

    // The package's index of P<port><bit>, or -1.
    int indexOf(char port, int bit) const {
        // Without an index table every pin counts as absent from the package. The range checks
        // come before the casts, which would turn a negative value into a huge index.
        if (!indexes || port < 'A' || port >= 'A' + kPorts || bit < 0 || bit > 15)
            return -1;
        // One row of 16 per port: PC13 is row 2, column 13.
        return (*indexes)[static_cast<std::size_t>(port - 'A')][static_cast<std::size_t>(bit)];
    }
    // Uses of pins other than by the port page. A claim without a page is the chip's own; one
    // whose port is 0 is for a pin known only by its package name.
    std::vector<PinClaim> claims;
    // The groups and output actions of the firmware: none where it leaves
    // the port page out, which then claims no pin.
    const std::vector<PinGroup>* groups = nullptr;
    const std::vector<OutputAction>* outputs = nullptr;
    const std::vector<InputAction>* inputs = nullptr;
    // For each port pin the group that configures it, or -1.
    std::array<std::array<short, 16>, kPorts> group{};
};

// PD0/PD1 of a 36-, 48- or 64-pin package: there they are the OSC_IN and
// OSC_OUT pins, GPIO only with PD01_REMAP. The larger packages have pins of
// their own for them.
bool OnOscillatorPin(const reference::PinFacts& facts) {
    return facts.port == 'D' && facts.name.starts_with("OSC_");
}
// One such pin in the package is enough for a yes.
bool PdOnOscillatorPins(const firmware::Device& device) {
    const auto pins = reference::PackagePins(device.package, device.line == firmware::Line::F103);
    return std::any_of(pins.begin(), pins.end(), OnOscillatorPin);
}

Setting SettingOf(const Project& project) {
    Setting s;
    // ProjectDevice falls back to the line's usual board, so the map can be drawn even when the
    // chosen device is refused.
    s.device = &ProjectDevice(project);
    s.f103 = s.device->line == firmware::Line::F103;
    s.indexes = reference::PackagePinIndexes(s.device->package, s.f103);
    // Static because the Setting keeps pointers to them after this function returns.
    static const std::vector<PinGroup> kNoGroups;
    static const std::vector<OutputAction> kNoOutputs;
    static const std::vector<InputAction> kNoInputs;
    s.groups = project.firmware.gpio ? &project.gpio.groups : &kNoGroups;
    s.outputs = project.firmware.gpio ? &project.gpio.outputs : &kNoOutputs;
    s.inputs = project.firmware.gpio ? &project.gpio.inputs : &kNoInputs;
    // The array starts as zeros, and 0 is a valid group index, so every pin has to be marked as
    // free before the groups are entered.
    for (auto& port : s.group)
        port.fill(-1);
    // When two groups hold the same pin, the later one overwrites the earlier in this table, so
    // lookups by pin see the last group.
    for (std::size_t g = 0; g < s.groups->size(); ++g) {
        const PinGroup& group = (*s.groups)[g];
        if (group.port < 'A' || group.port >= 'A' + kPorts)
            continue;
        // The shift binds tighter than &, so this tests one bit of the mask: pins 0x0005 enters
        // bits 0 and 2.
        for (int bit = 0; bit < 16; ++bit)
            if (group.pins >> bit & 1U)
                s.group[static_cast<std::size_t>(group.port - 'A')][static_cast<std::size_t>(bit)] =
                    static_cast<short>(g);
    }

    s.claims = PinClaimsOf(project);
    return s;
}

std::string NotInPackage(const std::string& pin, const firmware::Device& device) {
    return pin + ": нет в корпусе " + std::string(device.package) + " (" + std::string(device.name) + ")";
}

std::string PageAt(PinPage page) {
    return "на странице " + std::string(PinPageTitle(page));
}

// A conflict with where it goes among the others.
struct Found {
    int position; // the package's order; pins it lacks after all of its own, by port and number
    PinConflict conflict;
};

// Gives the sort key of a conflict. A missing pin has no index, so it gets one far above those of
// real pins: PB10 becomes 1000 + 16 + 10 = 1026, and PC14 becomes 1000 + 32 + 14 = 1046.
int PositionOf(const Setting& s, char port, int bit) {
    const int index = s.indexOf(port, bit);
    return index >= 0 ? index : 1000 + (port - 'A') * 16 + bit;
}

// Adds a conflict that concerns one page only: its single note repeats the text and has no other
// page to go to.
void AddSingle(std::vector<Found>& found, const Setting& s, ConflictKind kind, PinPage page, char port,
               int bit, std::string text) {
    // The text is copied for the conflict and then moved into the note. Braced initializers are
    // evaluated left to right, so the copy is made before the move empties the string.
    PinConflict conflict{kind, PortPinName(port, bit), text, {{page, std::move(text), std::nullopt}}};
    found.push_back({PositionOf(s, port, bit), std::move(conflict)});
}

// Runs separate passes over groups, claims, pairs of claims, output actions and input actions.
// Each appends to `found` in whatever order it meets the pins, and the sort at the end puts them
// in package order. One pin can yield several conflicts.
std::vector<PinConflict> FindConflicts(const Setting& s) {
    std::vector<Found> found;
    const firmware::Device& device = *s.device;
    // Gives the group that configures a pin, or null for a free pin or a port outside A to G. The
    // bit is not checked, so callers must pass 0 to 15.
    const auto groupAt = [&](char port, int bit) -> const PinGroup* {
        if (port < 'A' || port >= 'A' + kPorts)
            return nullptr;
        const short g = s.group[static_cast<std::size_t>(port - 'A')][static_cast<std::size_t>(bit)];
        return g < 0 ? nullptr : &(*s.groups)[static_cast<std::size_t>(g)];
    };

    // Pins the groups take.
    for (const PinGroup& group : *s.groups) {
        if (group.port < 'A' || group.port >= 'A' + kPorts)
            continue;
        for (int bit = 0; bit < 16; ++bit) {
            if (!(group.pins >> bit & 1U))
                continue;
            // The window asks after every change: a pin is named only where it is a conflict.
            if (s.indexOf(group.port, bit) < 0)
                AddSingle(found, s, ConflictKind::MissingPin, PinPage::Gpio, group.port, bit,
                          NotInPackage(PortPinName(group.port, bit), device));
            // Independent of the check above: PC13 as a 10 MHz output on a package without it
            // yields both conflicts. An output of 2 MHz is within the limit and yields none here.
            if (OnPowerSwitch(group.port, bit) &&
                (group.mode == PinMode::Output10MHz || group.mode == PinMode::Output50MHz))
                AddSingle(found, s, ConflictKind::SlowPin, PinPage::Gpio, group.port, bit,
                          PortPinName(group.port, bit) + ": " + std::string(ModeText(group.mode)) +
                              ", а PC13–PC15 допускают выход не быстрее 2 МГц и до 30 пФ");
        }
    }

    // Pins the other pages and the chip take.
    for (const PinClaim& claim : s.claims) {
        // Such a claim names a pin that is no port pin, so no group can hold it and the port
        // lookups below do not apply.
        if (claim.port == 0)
            continue;
        // USART3 on a package without PB10, LSE on one without PC14, TIM4's remap on one without port D.
        if (claim.page && s.indexOf(claim.port, claim.bit) < 0)
            AddSingle(found, s, ConflictKind::MissingPin, *claim.page, claim.port, claim.bit,
                      NotInPackage(PortPinName(claim.port, claim.bit), device));
        // From here on only a pin that a group also configures can be in conflict; the check for a
        // missing pin above needs no group.
        const PinGroup* group = groupAt(claim.port, claim.bit);
        if (!group)
            continue;
        const std::string pin = PortPinName(claim.port, claim.bit);
        // Inside this switch `continue` moves on to the next claim, while `break` leads to the
        // shared-pin conflict below. The chip's debug pins get a message of their own instead,
        // noted on the port page alone.
        switch (claim.role) {
        case PinRole::Boot1:
            continue; // read at reset only: the pin is free afterwards
        case PinRole::Swd:
            AddSingle(found, s, ConflictKind::DebugPin, PinPage::Gpio, claim.port, claim.bit,
                      pin + ": вывод отладчика " + claim.function +
                          " — порт им не управляет, пока включена отладка, а без неё отладчик не "
                          "подключится");
            continue;
        case PinRole::Jtag:
            AddSingle(found, s, ConflictKind::DebugPin, PinPage::Gpio, claim.port, claim.bit,
                      pin + ": вывод JTAG " + claim.function +
                          " — порт им не управляет: JTAG остаётся включённым");
            continue;
        case PinRole::Usb:
            // A group that makes the pin an output would drive the bus against the USB block, so
            // that case goes on to the conflict.
            if (!IsOutput(group->mode))
                continue; // an input only listens to the bus
            break;
        default:
            break;
        }
        // Dereferenced without a check: this relies on claims without a page having only the roles
        // that the switch has already sent on. A new role for the chip's own pins needs a case
        // there.
        const PinPage other = *claim.page;
        // Each page gets a note worded from its own side, and the note's last field leads to the
        // other page.
        PinConflict conflict{ConflictKind::SharedPin,
                             pin,
                             pin + ": занят дважды — " + GroupFunction(*group) + " " + PageAt(PinPage::Gpio) +
                                 " и " + claim.function + " " + PageAt(other),
                             {{PinPage::Gpio, pin + ": также " + claim.function + " " + PageAt(other), other},
                              {other, pin + ": также вывод " + PageAt(PinPage::Gpio), PinPage::Gpio}}};
        found.push_back({PositionOf(s, claim.port, claim.bit), std::move(conflict)});
    }

    // Two pages on one pin: USB's PA11/PA12 are USART1's CTS and RTS.
    for (std::size_t i = 0; i < s.claims.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            // With j below i each pair is met once, and `first` is the one earlier in the claims
            // list. Three claims by different pages on one pin give three conflicts.
            const PinClaim& first = s.claims[j];
            const PinClaim& second = s.claims[i];
            // Two timer signals on one pin are two users of it (two timers, or TIM15's CH2 and CH1N
            // on its remap); one page's other instances never share a pin.
            const bool twoTimers = first.role == PinRole::Timer && second.role == PinRole::Timer;
            // Leaves out the chip's own claims, pins without a port, claims on different pins, and
            // two claims of one page unless both are timer signals.
            if (!first.page || !second.page || (*first.page == *second.page && !twoTimers) ||
                first.port == 0 || first.port != second.port || first.bit != second.bit)
                continue;
            const std::string pin = PortPinName(first.port, first.bit);
            PinConflict conflict{
                ConflictKind::SharedPin,
                pin,
                pin + ": занят дважды — " + first.function + " " + PageAt(*first.page) + " и " +
                    second.function + " " + PageAt(*second.page),
                {{*first.page, pin + ": также " + second.function + " " + PageAt(*second.page), *second.page},
                 {*second.page, pin + ": также " + first.function + " " + PageAt(*first.page), *first.page}}};
            found.push_back({PositionOf(s, first.port, first.bit), std::move(conflict)});
        }

    // Each output action on its port: BSRR bit by bit, or the whole ODR. A pull input's ODR bit chooses its
    // pull, so a write that flips it loses the pull; a write that keeps it is how the pull is held.
    for (const OutputAction& gpio : *s.outputs) {
        const char port = gpio.port;
        // The pins the action names, whichever level it gives them.
        const std::uint16_t marked = gpio.setPins | gpio.resetPins;
        // Visits all 16 bits, not just the marked ones, because a write of the whole port also
        // changes the bits the action does not name.
        for (int bit = 0; bit < 16; ++bit) {
            const PinGroup* group = groupAt(port, bit);
            const bool set = gpio.setPins >> bit & 1U;
            // A bit in both masks counts as set only, so `set` and `reset` are never both true.
            const bool reset = (gpio.resetPins >> bit & 1U) && !set; // BSRR: set wins
            const bool pull =
                group && !IsOutput(group->mode) &&
                (group->inputConfig == InputConfig::PullUp || group->inputConfig == InputConfig::PullDown);
            if (pull) {
                const bool up = group->inputConfig == InputConfig::PullUp;
                // Bit by bit, an unnamed pin keeps its ODR bit, so a pull-up is lost only by a
                // reset and a pull-down only by a set. A write of the whole port puts 0 in each
                // bit not set. With a pull-up on PA0 and setPins 0x0002, the first way keeps the
                // pull, while the second writes 0 to bit 0 and loses it.
                const bool lost = gpio.bitByBit ? (up ? reset : set) : (up != set);
                if (lost)
                    AddSingle(found, s, ConflictKind::PullLost, PinPage::Gpio, port, bit,
                              PortPinName(port, bit) + ": " +
                                  (gpio.bitByBit ? "«Вывод данных»" : "запись всего порта (ODR)") +
                                  (up ? " сбросит бит — подтяжка к плюсу станет подтяжкой к минусу"
                                      : " установит бит — подтяжка к минусу станет подтяжкой к плюсу"));
                // Naming a pull input in an output action is the way to hold its pull, so such a
                // pin is never reported as not being an output.
                continue;
            }
            // What is left is a pin the action names that is an analog or floating input, or is in
            // no group. Bits that a whole-port write merely touches are not reported.
            if (!(marked >> bit & 1U) || (group && IsOutput(group->mode)))
                continue;
            AddSingle(found, s, ConflictKind::NotAnOutput, PinPage::Gpio, port, bit,
                      PortPinName(port, bit) + ": «Вывод данных» задаёт уровень, а вывод " +
                          (group ? "— " + GroupFunction(*group) : std::string("не настроен как выход")));
        }
    }

    // Each input action's pin that nothing sets up. On a port whose groups configure other pins it is
    // what the port's first pin read while the reading followed the chosen group: the floating input
    // of the reset state. On a port no group has and no USART uses, nothing starts the port's clock,
    // and IDR does not see the pin. A port whose groups hold no pin yet is no board's (a new project's
    // input reads PA0 as the window starts); a read of the whole port has no pin.
    for (const InputAction& input : *s.inputs) {
        // The range test has to come before groupAt, which does not check the bit. A pin that a
        // group configures needs no further look.
        if (input.statement == gpio::InputStatement::ReadPort || input.pin < 0 || input.pin > 15 ||
            groupAt(input.port, input.pin))
            continue;
        const auto onPort = [&](const PinGroup& group) { return group.port == input.port; };
        // Kept apart from portConfigured: a group on this port that has no pins yet makes this
        // true and the other false, and then neither message below is given.
        const bool portGrouped = std::any_of(s.groups->begin(), s.groups->end(), onPort);
        const bool portConfigured =
            std::any_of(s.groups->begin(), s.groups->end(),
                        [&](const PinGroup& group) { return onPort(group) && group.pins != 0; });
        // A claim of any role counts, the chip's own included: the pin then has a known user.
        const bool claimed = std::any_of(s.claims.begin(), s.claims.end(), [&](const PinClaim& claim) {
            return claim.port == input.port && claim.bit == input.pin;
        });
        // The USART's and the timers' code clock the ports of their pins.
        const bool usartClocks = std::any_of(s.claims.begin(), s.claims.end(), [&](const PinClaim& claim) {
            return (claim.role == PinRole::Usart || claim.role == PinRole::Timer) && claim.port == input.port;
        });
        // Say the action reads PB5. With no group on port B and no USART or timer claim there, the
        // port has no clock and the first message is given. With a group that holds only PB0, the
        // second is given, unless PB5 itself is claimed. With USART pins on port B and no group,
        // neither is.
        const std::string reads = PortPinName(input.port, input.pin) + ": «Чтение данных» " + input.name;
        if (!portGrouped && !usartClocks)
            AddSingle(
                found, s, ConflictKind::UnconfiguredRead, PinPage::Gpio, input.port, input.pin,
                reads + " читает порт " + input.port +
                    ", которого нет ни в одной группе: его тактирование не включено, и IDR не видит вывод");
        else if (portConfigured && !claimed)
            AddSingle(found, s, ConflictKind::UnconfiguredRead, PinPage::Gpio, input.port, input.pin,
                      reads +
                          " читает вывод, который не настраивает ни одна группа: после сброса это вход без "
                          "подтяжки");
    }

    // The page by which a conflict is ordered: the lowest in the enumeration's order among its
    // notes. Every conflict above is built with one or two notes, so front() always has something
    // to return.
    const auto firstPage = [](const PinConflict& conflict) {
        PinPage first = conflict.notes.front().page;
        for (const ConflictNote& note : conflict.notes)
            first = std::min(first, note.page);
        return first;
    };
    // Orders by place in the package, then page, then kind, which keeps the conflicts of one pin
    // together and puts missing pins last. The stable sort leaves equal ones in the order they
    // were found, so the same project gives the same list each time.
    std::stable_sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
        return std::tuple(a.position, firstPage(a.conflict), a.conflict.kind) <
               std::tuple(b.position, firstPage(b.conflict), b.conflict.kind);
    });
    // The positions served only the sort and are dropped here.
    std::vector<PinConflict> conflicts;
    conflicts.reserve(found.size());
    for (Found& f : found)
        conflicts.push_back(std::move(f.conflict));
    return conflicts;
}

// These words go into the JSON for programs, so changing one changes the output format, unlike the
// Russian messages.
std::string_view KindKey(ConflictKind kind) {
    switch (kind) {
    case ConflictKind::SharedPin:
        return "shared-pin";
    case ConflictKind::MissingPin:
        return "missing-pin";
    case ConflictKind::DebugPin:
        return "debug-pin";
    case ConflictKind::SlowPin:
        return "slow-pin";
    case ConflictKind::NotAnOutput:
        return "not-an-output";
    case ConflictKind::PullLost:
        return "pull-lost";
    case ConflictKind::UnconfiguredRead:
        return "unconfigured-read";
    }
    return {};
}

// A use without a page belongs to the chip itself and is shown as «микросхема».
std::string UseText(const PinUse& use) {
    return (use.page ? std::string(PinPageTitle(*use.page)) : std::string("микросхема")) + ": " +
           use.function;
}

} // namespace

// Finds the conflicts first, because each pin's conflict mark is looked up in that list.
PinMap MapPins(const Project& project) {
    const Setting s = SettingOf(project);
    PinMap map;
    map.device = s.device;
    map.conflicts = FindConflicts(s);
    for (const PinFacts& facts : reference::PackagePins(s.device->package, s.f103)) {
        PackagePin pin;
        pin.number = facts.number;
        pin.name = facts.name;
        // A supply or other pin without a port keeps an empty portPin, which later excludes it
        // from the conflict marks and becomes null in the JSON.
        if (facts.isPortPin())
            pin.portPin = PortPinName(facts.port, facts.bit);
        pin.fiveVoltTolerant = facts.fiveVoltTolerant;
        pin.mainFunction = facts.mainFunction;
        pin.alternate = facts.alternate;
        pin.remap = facts.remap;
        // The chip's claims come first in the list, then the pages' in
        // their order; a group's use goes before the other pages'.
        for (const PinClaim& claim : s.claims)
            if (!claim.page && claim.port == facts.port && claim.bit == facts.bit && facts.isPortPin())
                pin.uses.push_back({std::nullopt, claim.function});
        if (facts.isPortPin()) {
            // Gives the index of the pin's group, so of two groups that hold this pin only the
            // later one is shown as its user.
            const short g =
                s.group[static_cast<std::size_t>(facts.port - 'A')][static_cast<std::size_t>(facts.bit)];
            if (g >= 0) {
                const PinGroup& group = (*s.groups)[static_cast<std::size_t>(g)];
                std::string function = GroupFunction(group);
                // This limit holds for an output at any speed, so it is shown as a remark on the
                // use, whereas too high a speed is a conflict of its own.
                if (OnPowerSwitch(facts.port, facts.bit) && IsOutput(group.mode))
                    function += "; только к минусу, не больше 3 мА";
                // OSC_IN/OSC_OUT become PD0/PD1 only with AFIO_MAPR's
                // PD01_REMAP, which the page's code does not set.
                if (OnOscillatorPin(facts))
                    function += "; нужен PD01_REMAP в AFIO_MAPR (его ставит GpioConfig прошивки)";
                pin.uses.push_back({PinPage::Gpio, std::move(function)});
            }
        }
        // The order of this list is the order in which the uses appear. The port page is not in
        // it, since its use was added from the group above.
        for (const PinPage page : {PinPage::Clock, PinPage::Usart, PinPage::Rtc, PinPage::Timer})
            for (const PinClaim& claim : s.claims) {
                // An empty page compares unequal to every page, so the chip's claims, already
                // added, are not repeated.
                if (claim.page != page)
                    continue;
                // A claim with a port is matched by port and bit; one without can only be matched
                // by the name of the package pin.
                const bool here =
                    claim.port ? (facts.isPortPin() && claim.port == facts.port && claim.bit == facts.bit)
                               : facts.name == claim.packagePin;
                if (here)
                    pin.uses.push_back({page, claim.function});
            }
        // A conflict about a pin the package lacks matches no row, so it marks nothing and shows
        // up only in the list of conflicts.
        for (const PinConflict& conflict : map.conflicts)
            if (conflict.pin == pin.portPin && !pin.portPin.empty())
                pin.conflict = true;
        map.pins.push_back(std::move(pin));
    }
    return map;
}

// The check alone, for callers that do not need the rows; it gives the same list, in the same
// order, as MapPins.
std::vector<PinConflict> PinConflicts(const Project& project) {
    return FindConflicts(SettingOf(project));
}

// Copies out the notes meant for one page, in the order of the conflicts. A conflict shared by two
// pages gives each of them only its own note.
std::vector<ConflictNote> NotesOf(const std::vector<PinConflict>& conflicts, PinPage page) {
    std::vector<ConflictNote> notes;
    for (const PinConflict& conflict : conflicts)
        for (const ConflictNote& note : conflict.notes)
            if (note.page == page)
                notes.push_back(note);
    return notes;
}

bool NeedsPd01Remap(const Project& project, const firmware::Device& device) {
    // A running HSE needs the oscillator pins itself, so they cannot be turned into PD0 and PD1.
    if (RunningOscillatorsOf(project).hse)
        return false;
    // The mask 0x3 is bits 0 and 1, that is PD0 and PD1. The groups are read straight from the
    // project here, whether or not the firmware includes the port page.
    return PdOnOscillatorPins(device) &&
           std::any_of(project.gpio.groups.begin(), project.gpio.groups.end(),
                       [](const PinGroup& group) { return group.port == 'D' && (group.pins & 0x3U) != 0; });
}

// Gives the letters of the ports that have at least one pin in the package, in alphabetical order.
std::string PortsOf(const firmware::Device& device) {
    std::string ports;
    for (char port = 'A'; port < 'A' + kPorts; ++port)
        for (int bit = 0; bit < 16; ++bit)
            if (reference::PackagePinIndex(device.package, device.line == firmware::Line::F103, port, bit) >=
                0) {
                // One pin is enough to name the port. The break leaves only the loop over bits, so
                // the next port is still looked at.
                ports += port;
                break;
            }
    return ports;
}

// Names the group by its pins, with runs shortened, and by their function. On port A, pins 0x00B7
// (bits 0, 1, 2, 4, 5 and 7) gives «PA0–PA2, PA4, PA5, PA7» before the colon.
std::string PinGroupTitle(const PinGroup& group) {
    std::string pins;
    for (int bit = 0; bit < 16;) {
        if (!(group.pins >> bit & 1U)) {
            ++bit;
            continue;
        }
        int last = bit;
        // Stretches the run to its last adjacent pin; the bound stops it at bit 15.
        while (last + 1 < 16 && (group.pins >> (last + 1) & 1U))
            ++last;
        const auto name = [&](int n) { return PortPinName(group.port, n); };
        if (!pins.empty())
            pins += ", ";
        // A dash is used from three pins up; a run of two is written as two names.
        if (last - bit >= 2)
            pins += name(bit) + "–" + name(last);
        else if (last > bit)
            pins += name(bit) + ", " + name(last);
        else
            pins += name(bit);
        // Continues after the run. The loop has no step of its own, so each path through it must
        // advance `bit`.
        bit = last + 1;
    }
    // A group without pins still needs a title, but its function is left out, as there is nothing
    // it applies to.
    if (pins.empty())
        return std::string("P") + group.port + " (нет выводов)";
    return pins + ": " + GroupFunction(group);
}

std::string PinMapText(const PinMap& map) {
    // A map that MapPins has not filled has no device, and the heading below could not be written.
    if (!map.device)
        return {};
    // The starting widths are the lengths in characters of the headings «Вывод» and «Основная
    // функция».
    std::size_t nameWidth = 5, mainWidth = 16;
    for (const PackagePin& pin : map.pins) {
        nameWidth = std::max(nameWidth, text::CodePoints(pin.name));
        mainWidth = std::max(mainWidth, text::CodePoints(pin.mainFunction));
    }
    // Builds one line with the conflict mark in the first column and strips the trailing spaces
    // that padding leaves when the last cells are empty.
    const auto row = [&](std::string_view mark, std::string_view number, std::string_view name,
                         std::string_view ft, std::string_view main, std::string_view use) {
        // The number is right-aligned in four columns; the min keeps the subtraction from wrapping
        // round for a longer one.
        std::string line = std::string(mark) +
                           std::string(4 - std::min<std::size_t>(4, text::CodePoints(number)), ' ') +
                           std::string(number) + "  " + text::PadTo(name, nameWidth) + "  " +
                           text::PadTo(ft, 2) + "  " + text::PadTo(main, mainWidth) + "  " + std::string(use);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line + "\n";
    };
    std::string out = std::string(map.device->name) + ", корпус " + std::string(map.device->package) + "\n\n";
    out += row(" ", "№", "Вывод", "FT", "Основная функция", "Кто занимает");
    for (const PackagePin& pin : map.pins) {
        // A number that is not positive leaves its cell blank here, while the JSON writes it as it
        // is.
        const std::string number = pin.number > 0 ? std::to_string(pin.number) : "";
        const std::string mark = pin.conflict ? "*" : " ";
        if (pin.uses.empty()) {
            out += row(mark, number, pin.name, pin.fiveVoltTolerant ? "FT" : "", pin.mainFunction, "");
            continue;
        }
        // The first use shares the line with the pin's own data. Each further one gets a line with
        // the other cells blank, so a pin with three uses takes three lines and has its star only
        // on the first.
        for (std::size_t i = 0; i < pin.uses.size(); ++i)
            out += i == 0 ? row(mark, number, pin.name, pin.fiveVoltTolerant ? "FT" : "", pin.mainFunction,
                                UseText(pin.uses[i]))
                          : row(" ", "", "", "", "", UseText(pin.uses[i]));
    }
    out += "\n";
    if (map.conflicts.empty())
        return out + "Конфликтов нет.\n";
    out += "Конфликты (выводы отмечены *):\n";
    // The list can name pins that no row above marks, namely those the package does not have.
    for (const PinConflict& conflict : map.conflicts)
        out += "  " + conflict.text + "\n";
    return out;
}

std::string PinMapJson(const PinMap& map) {
    using Json = nlohmann::ordered_json;
    // Made an object explicitly, because a default value would be printed as null: without a
    // device the result is then an empty object, which is still valid JSON.
    Json root = Json::object();
    if (!map.device)
        return root.dump(2) + "\n";
    root["device"] = std::string(map.device->name);
    root["package"] = std::string(map.device->package);
    Json pins = Json::array();
    for (const PackagePin& pin : map.pins) {
        // An explicit array, so a pin without uses gets an empty list instead of null.
        Json uses = Json::array();
        for (const PinUse& use : pin.uses)
            uses.push_back({{"page", use.page ? Json(std::string(PinPageKey(*use.page))) : Json(nullptr)},
                            {"function", use.function}});
        pins.push_back({{"number", pin.number},
                        {"name", pin.name},
                        {"gpio", pin.portPin.empty() ? Json(nullptr) : Json(pin.portPin)},
                        {"fiveVoltTolerant", pin.fiveVoltTolerant},
                        {"mainFunction", pin.mainFunction},
                        {"alternate", pin.alternate},
                        {"remap", pin.remap},
                        {"uses", std::move(uses)},
                        {"conflict", pin.conflict}});
    }
    root["pins"] = std::move(pins);
    Json conflicts = Json::array();
    for (const PinConflict& conflict : map.conflicts) {
        // In a note, goTo is null when the conflict concerns that page alone; otherwise it holds
        // the key of the other page.
        Json notes = Json::array();
        for (const ConflictNote& note : conflict.notes)
            notes.push_back(
                {{"page", std::string(PinPageKey(note.page))},
                 {"text", note.text},
                 {"goTo", note.goTo ? Json(std::string(PinPageKey(*note.goTo))) : Json(nullptr)}});
        conflicts.push_back({{"kind", std::string(KindKey(conflict.kind))},
                             {"pin", conflict.pin},
                             {"text", conflict.text},
                             {"notes", std::move(notes)}});
    }
    root["conflicts"] = std::move(conflicts);
    return root.dump(2) + "\n";
}

} // namespace vornesk::project
