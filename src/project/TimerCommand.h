#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vornesk::project {

// The usage lines and the help of `vornesk timer`.
extern const char* const kTimerUsage;
extern const char* const kTimerHelp;

// `vornesk timer (--clock MHZ | --project FILE --timer N) (--frequency HZ |
// --period S) [--pwm] [--json]`: prints the best PSC and ARR for the rate and
// the next ones. `args` starts with "timer". Returns the exit code: 0 when
// the best is exact, 1 when none is (why on stderr), 2 on a bad argument or
// project.
int RunTimer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vornesk::project
