// A whole project file to every page's text: what `vornesk generate` costs
// the core once the file is in memory, and what opening a project costs the
// window before it fills its memos.

#include "project/ProjectFile.h"
#include "project/ProjectTexts.h"

#include <benchmark/benchmark.h>

#include <string_view>

using namespace vornesk;

namespace {

// STM32F103xx at 72 MHz from an 8 MHz crystal, PC13 as an output, USART1 at
// 115200 with its receive interrupt, DMA channel 4 feeding its transmitter,
// the RTC on LSE with the second interrupt: every page has something to say.
constexpr std::string_view kExampleProject = R"json({
  "format": "vornesk-project",
  "version": 2,
  "gpio": {
    "port": "C",
    "pins": [
      13
    ],
    "mode": "output-2MHz",
    "inputConfig": "floating",
    "outputConfig": "push-pull",
    "lock": false,
    "setPins": [
      13
    ],
    "resetPins": [],
    "write": "bits",
    "inputPin": 0,
    "read": "pin-is-1"
  },
  "clock": {
    "device": "STM32F103xx",
    "hseMHz": 8,
    "prediv1": 1,
    "pllxtpre": "HSE",
    "pllSource": "HSE",
    "pllMul": 9,
    "sysclk": "PLL",
    "ahbDivider": 1,
    "apb1Divider": 2,
    "apb2Divider": 1,
    "adcDivider": 6,
    "usbDivider": "1",
    "hsiOn": false,
    "hseOn": true,
    "pllOn": true,
    "autoGenerate": false
  },
  "usart": {
    "usart": 1,
    "pins": "default",
    "baudRate": 115200,
    "wordLength": 8,
    "stopBits": "2",
    "clockOn": true,
    "moduleOn": true,
    "transmitterOn": true,
    "receiverOn": true,
    "rxneInterrupt": true,
    "tcInterrupt": false
  },
  "dma": {
    "channel": 4,
    "request": "USART1_TX",
    "bufferSize": 32,
    "peripheralSize": 8,
    "peripheralIncrement": false,
    "memorySize": 8,
    "memoryIncrement": true,
    "direction": "memory-to-peripheral",
    "priority": "low",
    "circular": false,
    "halfTransferInterrupt": false,
    "transferCompleteInterrupt": false,
    "transferErrorInterrupt": false
  },
  "rtc": {
    "source": "LSE",
    "secondInterrupt": true,
    "alarmInterrupt": false,
    "overflowInterrupt": false
  },
  "options": {
    "header": "stm32f10x.h"
  }
}
)json";

void LoadAndGenerateProject(benchmark::State& state) {
    // A text the loader refuses would time the error path, not the work.
    if (const Result<project::Project> check = project::ProjectFromJson(kExampleProject); !check) {
        state.SkipWithError(check.error().c_str());
        return;
    }
    for (auto _ : state) {
        const Result<project::Project> loaded = project::ProjectFromJson(kExampleProject);
        benchmark::DoNotOptimize(project::GenerateProject(*loaded));
    }
}
BENCHMARK(LoadAndGenerateProject)->Unit(benchmark::kMicrosecond);

} // namespace
