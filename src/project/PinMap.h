#pragma once

#include "firmware/Devices.h"
#include "project/Board.h"
#include "project/Project.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every pin of the project's device: who takes it and for what, and where two
// settings of the project want one pin or a pin cannot do what it is set to.
namespace vornesk::project {

// Who takes a pin and for what.
struct PinUse {
    std::optional<PinPage> page; // nothing: the chip itself (the debug port, BOOT1)
    std::string function; // "выход 2 МГц, двухтактный", "USART1_TX", "OSC_IN (HSE)", "SWDIO"
};

// One pin of the package, with the datasheet's columns and its users.
struct PackagePin {
    int number = 0;      // its number on the package; 0 where the program lists a package's
                         // port pins without its numbering
    std::string name;    // "PA9", "PC13-TAMPER-RTC", "OSC_IN", "VDD_1", "NRST"
    std::string portPin; // the GPIO behind it: "PC13"; "PD0" for OSC_IN; empty for power and control
    bool fiveVoltTolerant = false;
    std::string mainFunction; // after reset
    std::string alternate;    // the alternate functions without remapping
    std::string remap;        // the alternate functions after remapping
    std::vector<PinUse> uses; // in the order of the pages, the chip's own first
    bool conflict = false;    // a conflict names this pin
};

// SharedPin has a note on the port page and one on the other page, each
// going to the other. The rest are one page's own and have a single note
// with nowhere to go: MissingPin on the page that wants the pin (Порты, USART,
// RTC or Таймеры), DebugPin on the page that puts a pin of the debug port to
// use (Порты or Таймеры), the others on Порты. Two timers on one pin are a
// SharedPin of Таймеры with itself.
enum class ConflictKind {
    SharedPin,   // two users want one pin
    MissingPin,  // the package has no such pin
    DebugPin,    // a GPIO on a pin of the debug port
    SlowPin,     // PC13-PC15 as an output faster than 2 MHz
    NotAnOutput, // SET/RES on a pin that is not an output (a pull input aside: see PullLost)
    PullLost,    // a write of "Вывод данных" flips a pull input's ODR bit: the whole port's ODR
                 // clears a pull-up's (or sets a pull-down's), BSRR resets a pull-up (or sets a
                 // pull-down); a write that keeps the pull is no conflict
    // "Чтение данных" reads a pin of a port the groups configure, but not that pin (nor does another
    // page): it stays the reset state's floating input; or a pin of a port that no group has and no
    // USART uses: nothing starts the port's clock
    UnconfiguredRead,
};

// A conflict as one page's line tells it.
struct ConflictNote {
    PinPage page;                // the page whose line shows it
    std::string text;            // "PA9: также вывод на странице Порты"
    std::optional<PinPage> goTo; // the page that sets the other user, if another page does

    bool operator==(const ConflictNote&) const = default;
};

struct PinConflict {
    ConflictKind kind;
    std::string pin;                 // "PA9"
    std::string text;                // the whole conflict in one line, for the command line and tool tips
    std::vector<ConflictNote> notes; // one for each page that takes part
};

struct PinMap {
    const firmware::Device* device = nullptr; // the firmware's device, or the line's usual board
    std::vector<PackagePin> pins;             // in the order of the package's numbers
    std::vector<PinConflict> conflicts;       // in the order of the pins, then the pages; the
                                              // pins the package lacks last, by port and number
};

// The map of the project on its device (`firmware.device`, or the line's
// usual board when that is empty or of the other line).
PinMap MapPins(const Project& project);

// The conflicts of the project alone, as MapPins finds them: cheap enough for
// every change in the window (a few microseconds; nothing of the map is
// formatted).
std::vector<PinConflict> PinConflicts(const Project& project);

// The notes of one page, in the order of the conflicts.
std::vector<ConflictNote> NotesOf(const std::vector<PinConflict>& conflicts, PinPage page);

// Whether the port code on `device` needs PD01_REMAP in AFIO_MAPR: a group
// takes PD0 or PD1, which a 36-, 48- or 64-pin package has only on its
// OSC_IN/OSC_OUT pins, and the crystal does not run there (when it does, the
// pins are a conflict and the remap would stop the crystal).
bool NeedsPd01Remap(const Project& project, const firmware::Device& device);

// The ports of which the device's package has at least one pin: "ABCD".
std::string PortsOf(const firmware::Device& device);

// A group of pins as the port page lists it: "PC13: выход 2 МГц, двухтактный".
std::string PinGroupTitle(const PinGroup& group);

// The map as `vornesk pins` prints it: a table one pin per line, then the
// conflicts; and the same as JSON for tools.
std::string PinMapText(const PinMap& map);
std::string PinMapJson(const PinMap& map);

} // namespace vornesk::project
