// Each page's whole text, generated from its settings: what one control event
// costs the core.

#include "clock/InitClk.h"
#include "dma/GenDmaCode.h"
#include "gpio/PinConfig.h"
#include "reference/PinoutTables.h"
#include "rtc/GenRtcCode.h"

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
    model.apb1DivText = "2";
    model.adcDivText = "6";
    model.hclkMHz = 72;
    for (auto _ : state)
        benchmark::DoNotOptimize(clock::GenInitClk(model));
}
BENCHMARK(ClockInitPllFromHse);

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

void PinoutFill(benchmark::State& state) {
    const bool f103 = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(reference::PinoutGrid(f103 ? reference::PinoutF103() : reference::PinoutF100()));
}
BENCHMARK(PinoutFill)->Arg(0)->Arg(1);

} // namespace
