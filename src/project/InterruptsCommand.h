#pragma once

#include "project/Board.h"
#include "project/Project.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vornesk::project {

// The usage line and the help of `vornesk interrupts`.
extern const char* const kInterruptsUsage;
extern const char* const kInterruptsHelp;

// One interrupt the firmware enables, as the table of `vornesk interrupts`
// shows it.
struct InterruptRow {
    BoardInterrupt interrupt;
    // Whether the generated code defines its handler (weakly, so the user's
    // own still wins); otherwise it is the user's to write, and until then
    // the startup file's Default_Handler, which loops for ever.
    bool generated = false;
    // The preemption level and sub-priority it runs at; nothing for an
    // exception of a fixed priority (the NMI's −2), which no code sets.
    std::optional<int> preemption;
    std::optional<int> sub;
};

// The interrupts of the project's board in IRQ number order, each with its
// handler's author and its priority: 0 for every one today, no page sets one.
std::vector<InterruptRow> InterruptRowsOf(const Project& project);

// `vornesk interrupts PROJECT [--json]`: prints the table of every interrupt
// the project's firmware enables. `args` starts with "interrupts". Returns
// the exit code: 0, or 2 on a bad argument or project.
int RunInterrupts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vornesk::project
