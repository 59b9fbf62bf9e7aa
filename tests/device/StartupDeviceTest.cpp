// The startup file's Reset_Handler, compiled by the host compiler and run on
// the host. A firmware's .data and .bss are laid out by Reset_Handler on the
// chip, but a host program's by the host's loader, so this run gives the
// handler memory of its own: an array for .data's initial values in flash and
// one for RAM, with the linker script's bounds (_sidata, _sdata, _edata,
// _sbss, _ebss) set on them. RAM starts spoilt; afterwards .data must hold the
// flash words, .bss zeros, and the words around them must be untouched. The
// QEMU run of the f100_data tree checks the same on the emulated chip.

#include "firmware/Devices.h"
#include "firmware/Startup.h"

#include "support/Process.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using vornesk::testing::ProcessRun;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;
using vornesk::testing::WriteText;

namespace {

// main of the host program spoils RAM and calls Reset_Handler; the startup
// file's call of main (renamed startup_main) prints what it laid out and
// ends the program, since Reset_Handler never returns.
constexpr const char* kHarness = R"(#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

void Reset_Handler(void);

#define DATA_WORDS 5
#define BSS_WORDS 7
#define GUARD 0xA5A5A5A5u
const uint32_t initial[DATA_WORDS] = {0xC0DE5EEDu, 1u, 0xFFFFFFFFu, 0x80000000u, 0x12345678u};
uint32_t flash[1 + DATA_WORDS + 1];         /* a word of other code on each side */
uint32_t ram[1 + DATA_WORDS + BSS_WORDS + 1]; /* a guard word on each side */

/* The linker script's bounds, under the names the startup file is compiled
 * with here: the host's linker defines an _edata of its own. */
__asm__(".globl host_sidata\n.set host_sidata, flash + 4\n"
        ".globl host_sdata\n.set host_sdata, ram + 4\n"
        ".globl host_edata\n.set host_edata, ram + 4 + 4 * 5\n"
        ".globl host_sbss\n.set host_sbss, ram + 4 + 4 * 5\n"
        ".globl host_ebss\n.set host_ebss, ram + 4 + 4 * 12\n"
        ".globl host_estack\n.set host_estack, ram + 4 * 14\n");

int startup_main(void) {
    for (unsigned i = 0; i < sizeof ram / sizeof ram[0]; ++i)
        printf("%08X\n", (unsigned)ram[i]);
    exit(0);
}

int main(void) {
    flash[0] = flash[1 + DATA_WORDS] = 0xF1A5F1A5u;
    for (unsigned i = 0; i < DATA_WORDS; ++i)
        flash[1 + i] = initial[i];
    for (unsigned i = 0; i < sizeof ram / sizeof ram[0]; ++i)
        ram[i] = GUARD;
    Reset_Handler();
    return 1;
}
)";

// The guard, the five .data words from flash, seven zeros of .bss, the guard.
constexpr const char* kLaidOut = "A5A5A5A5\n"
                                 "C0DE5EED\n00000001\nFFFFFFFF\n80000000\n12345678\n"
                                 "00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n"
                                 "A5A5A5A5\n";

TEST(StartupDevice, ResetHandlerCopiesDataFromFlashAndZeroesBss) {
    const TempDir temp;
    for (const char* name : {"STM32F100RB", "STM32F103C8"}) {
        const vornesk::firmware::Device* device = vornesk::firmware::FindDevice(name);
        ASSERT_NE(device, nullptr);
        for (const char* level : {"-O0", "-O2", "-Os"}) {
            SCOPED_TRACE(std::string(name) + " " + level);
            const std::filesystem::path dir = temp.path / (std::string(name) + level);
            WriteText(dir / "startup.c", vornesk::firmware::StartupSource(*device, {}));
            WriteText(dir / "harness.c", kHarness);
            const std::string program = (dir / "run").string();
            // The startup file refuses to compile but for the Cortex-M3's Thumb code.
            const std::string startup = (dir / "startup.o").string();
            const ProcessRun compile = RunProcess({VORNESK_HOST_CC,
                                                   "-std=c11",
                                                   level,
                                                   "-Wall",
                                                   "-Wextra",
                                                   "-Werror",
                                                   "-fno-pie",
                                                   "-D__ARM_ARCH_7M__=1",
                                                   "-D__thumb__=1",
                                                   "-Dmain=startup_main",
                                                   "-D_sidata=host_sidata",
                                                   "-D_sdata=host_sdata",
                                                   "-D_edata=host_edata",
                                                   "-D_sbss=host_sbss",
                                                   "-D_ebss=host_ebss",
                                                   "-D_estack=host_estack",
                                                   "-c",
                                                   (dir / "startup.c").string(),
                                                   "-o",
                                                   startup},
                                                  60);
            ASSERT_EQ(compile.exitCode, 0) << compile.err;
            const ProcessRun link =
                RunProcess({VORNESK_HOST_CC, "-std=c11", "-O2", "-Wall", "-Wextra", "-Werror", "-no-pie",
                            (dir / "harness.c").string(), startup, "-o", program},
                           60);
            ASSERT_EQ(link.exitCode, 0) << link.err;
            const ProcessRun run = RunProcess({program}, 20);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, kLaidOut);
        }
    }
}

} // namespace
