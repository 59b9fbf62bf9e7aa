#pragma once

// The device compiler, its binutils and newlib-nano as the firmware tests
// need them; where one is missing, a failure that names the Debian package.

#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vornesk::testing {

struct DeviceToolchain {
    std::string cc, objcopy, nm;
    std::string bin() const { return std::filesystem::path(cc).parent_path().string(); }
};

// The tools as CMake found them when the build was configured (a missing one
// is "...-NOTFOUND" there), and newlib-nano's C library for the Cortex-M3 as
// the compiler finds it.
inline std::optional<DeviceToolchain> FindDeviceToolchain() {
    const DeviceToolchain tools{VORNESK_ARM_CC, VORNESK_ARM_OBJCOPY, VORNESK_ARM_NM};
    for (const std::string& tool : {tools.cc, tools.objcopy, tools.nm})
        if (!std::filesystem::is_regular_file(tool)) {
            ADD_FAILURE() << "the device toolchain is missing (" << tool
                          << "): install the Debian packages gcc-arm-none-eabi and libnewlib-arm-none-eabi "
                             "(scripts/bootstrap does) and configure again";
            return std::nullopt;
        }
    // Without newlib-nano the compiler answers with the bare name it was asked for.
    const ProcessRun nano =
        RunProcess({tools.cc, "-mcpu=cortex-m3", "-mthumb", "-print-file-name=libc_nano.a"}, 60);
    if (nano.exitCode != 0 || !std::filesystem::path(nano.out.substr(0, nano.out.find('\n'))).is_absolute()) {
        ADD_FAILURE() << tools.cc
                      << " finds no libc_nano.a: newlib-nano is missing; install the Debian package "
                      << "libnewlib-arm-none-eabi (scripts/bootstrap does)";
        return std::nullopt;
    }
    return tools;
}

} // namespace vornesk::testing
