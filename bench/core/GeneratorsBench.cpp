// Each page's whole text, generated from its settings: what one control event
// costs the core.

#include "clock/ClockTree.h"
#include "clock/InitClk.h"
#include "dma/GenDmaCode.h"
#include "gpio/PinConfig.h"
#include "project/PinMap.h"
#include "project/Project.h"
#include "rtc/GenRtcCode.h"
#include "usart/UsartCode.h"

#include <benchmark/benchmark.h>

using namespace vornesk;

namespace {

void GpioSixteenPinsWithLock(benchmark::State& state) {
    gpio::PinConfigSettings settings;
    settings.pinModeCode = 3;
    settings.pinCnfCode = 6;
    settings.port = 'C';
    settings.lock = true;
    settings.pinMask = 0xFFFF;
    for (auto _ : state)
        benchmark::DoNotOptimize(gpio::GenPinConfig(settings));
}
BENCHMARK(GpioSixteenPinsWithLock);

void ClockInitPllFromHse(benchmark::State& state) {
    clock::ClockModel model;
    model.deviceIsF103 = true;
    model.clockMode = clock::ClockMode::PllFromHse;
    model.pllSourceHse = true;
    model.pllMul = 9;
    model.apb1Divider = 2;
    model.adcDivider = 6;
    model.sysClk = clock::Frequency::MHz(72);
    for (auto _ : state)
        benchmark::DoNotOptimize(clock::GenInitClk(model));
}
BENCHMARK(ClockInitPllFromHse);

// What every control of a clock diagram recomputes: the read-outs from the
// oscillators down to the bus clocks, HSE through the PLL to 72 MHz.
void ClockTreeAt72MHz(benchmark::State& state) {
    clock::ClockTreeSettings settings;
    settings.deviceIsF103 = true;
    settings.pllSourceHse = true;
    settings.pllMul = 9;
    settings.sysClk = clock::SysClkSource::Pll;
    settings.apb1Divider = 2;
    settings.adcDivider = 6;
    for (auto _ : state)
        benchmark::DoNotOptimize(clock::ComputeClockTree(settings));
}
BENCHMARK(ClockTreeAt72MHz);

// Polled driver (arg 0) or the interrupt handler with both interrupts (arg 1).
void UsartDriver(benchmark::State& state) {
    usart::UsartSettings settings;
    settings.usartNumber = 2;
    settings.clockName = "PCLK1";
    settings.clock = clock::Frequency::MHz(36);
    settings.baudText = "115200";
    settings.tcInterrupt = settings.rxneInterrupt = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(usart::GenUsartCode(settings));
}
BENCHMARK(UsartDriver)->Arg(0)->Arg(1);

void DmaWithInterrupts(benchmark::State& state) {
    dma::DmaSettings settings;
    settings.channel = 5;
    settings.request = "USART1_RX";
    settings.readFromMemory = false;
    settings.circular = true;
    settings.priority = 2;
    settings.halfTransferInterrupt = settings.transferCompleteInterrupt = settings.transferErrorInterrupt = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(dma::GenDmaCode(settings));
}
BENCHMARK(DmaWithInterrupts);

void RtcWithAllInterrupts(benchmark::State& state) {
    rtc::RtcSettings settings;
    settings.secondInterrupt = settings.alarmInterrupt = settings.overflowInterrupt = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(rtc::GenRtcCode(settings));
}
BENCHMARK(RtcWithAllInterrupts);

// What Справка redraws on every change of the project: each pin of the
// package with its users and conflicts, for the default project.
void PinMapOfProject(benchmark::State& state) {
    const project::Project project;
    for (auto _ : state)
        benchmark::DoNotOptimize(project::MapPins(project));
}
BENCHMARK(PinMapOfProject);

} // namespace
