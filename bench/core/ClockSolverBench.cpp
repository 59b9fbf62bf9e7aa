// One search of the clock solver: what the "Подобрать…" dialog runs at every
// change of the goal and `vornesk solve` runs once. Target: 5 ms or less.

#include "clock/ClockSolver.h"

#include <benchmark/benchmark.h>

using namespace vornesk;

namespace {

clock::ClockGoal Goal(bool f103, bool fromHse, int hseMHz, long double sysclk) {
    clock::ClockGoal goal;
    goal.deviceIsF103 = f103;
    goal.fromHse = fromHse;
    goal.hseMHz = hseMHz;
    goal.sysclkMHz = sysclk;
    return goal;
}

void Solve(benchmark::State& state, const clock::ClockGoal& goal) {
    for (auto _ : state)
        benchmark::DoNotOptimize(clock::SolveClock(goal));
}

// The usual STM32F103xx set-up: HSE 8 MHz to 72 MHz with USB.
void SolveF103At72WithUsb(benchmark::State& state) {
    clock::ClockGoal goal = Goal(true, true, 8, 72);
    goal.usb48 = true;
    Solve(state, goal);
}
BENCHMARK(SolveF103At72WithUsb);

// The most routes: PREDIV1 1..16 before the PLL, and no exact match, so the
// reason is searched too.
void SolveF100From20MHzWithoutExactMatch(benchmark::State& state) {
    Solve(state, Goal(false, true, 20, 23));
}
BENCHMARK(SolveF100From20MHzWithoutExactMatch);

// Every requirement at once, the last one in the way: the reason takes a
// search per requirement.
void SolveEveryRequirementImpossibleAdc(benchmark::State& state) {
    clock::ClockGoal goal = Goal(true, true, 8, 72);
    goal.usb48 = true;
    goal.pclk1MHz = 36;
    goal.pclk2MHz = 72;
    goal.adcMaxMHz = 1;
    Solve(state, goal);
}
BENCHMARK(SolveEveryRequirementImpossibleAdc);

} // namespace
