#pragma once

#include <string_view>

namespace vornesk::firmware {

// Ворнеск's register header (src/firmware/registers/vornesk_registers.h),
// written from the reference manual: the layouts, addresses and CMSIS names
// of what the generated code and the startup file use, under the classic
// header's names or, with VORNESK_CMSIS_CURRENT, the current one's. A
// firmware tree builds with it when the user names no CMSIS of their own.
std::string_view RegistersHeader();

} // namespace vornesk::firmware
