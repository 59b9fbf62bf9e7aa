#include "project/BaudRateAdvice.h"

#include "clock/ClockFields.h"
#include "usart/UsartCode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace vornesk::project {

using usart::ComputeBaudRate;
using usart::OnApb2;

namespace {

constexpr unsigned long kBrrMin = 0x0010;
constexpr unsigned long kBrrMax = 0xFFFF;
// Errors closer than this (in percent) count as the same error: a difference
// in the last bits of the arithmetic is no better clock.
constexpr long double kSameError = 1e-12L;

// The last word on exactness is the page's own arithmetic: the rate must come
// out with an error of exactly 0 there.
bool PageShowsNoError(const clock::Frequency& clock, unsigned long long rate) {
    const auto computed = ComputeBaudRate("PCLK", clock, std::to_string(rate));
    return computed && computed->error == 0;
}

std::string BusClockName(bool apb2) {
    return apb2 ? "PCLK2" : "PCLK1";
}

const clock::Readout& BusClock(const clock::ClockTree& tree, bool apb2) {
    return apb2 ? tree.pclk2 : tree.pclk1;
}

const clock::Frequency& BusFrequency(const clock::ClockTree& tree, bool apb2) {
    return apb2 ? tree.clocks.pclk2 : tree.clocks.pclk1;
}

int& ApbDivider(clock::ClockTreeSettings& tree, bool apb2) {
    return apb2 ? tree.apb2Divider : tree.apb1Divider;
}

// What the device allows, as the clock page colours its read-outs: the USART's
// bus clock within its limit, and no read-out over its limit that is within
// it in the tree the user has set. The limits themselves are the clock tree's.
bool WithinDeviceLimits(const clock::ClockTree& now, const clock::ClockTree& proposed, bool apb2) {
    if (BusClock(proposed, apb2).overLimit)
        return false;
    const auto overLimit = [](const clock::ClockTree& tree) {
        return std::array{tree.sysClk.overLimit, tree.pclk1.overLimit, tree.pclk2.overLimit,
                          tree.adcClk.overLimit, tree.usbClk.overLimit};
    };
    const auto before = overLimit(now);
    const auto after = overLimit(proposed);
    for (std::size_t i = 0; i < before.size(); ++i)
        if (after[i] && !before[i])
            return false;
    return true;
}

// Every other setting of the AHB divider and the USART's APB divider, the
// least change first: the current AHB divider, then the others by their
// distance from it in the list; APB dividers from the smallest.
std::vector<clock::ClockTreeSettings> PrescalerSettings(const clock::ClockTreeSettings& now, bool apb2) {
    const std::span<const int> ahbDividers = clock::AhbDividers();
    std::vector<int> ahbIndexes;
    for (int index = 0; index < static_cast<int>(ahbDividers.size()); ++index)
        ahbIndexes.push_back(index);
    const int ahbNow = clock::AhbIndexOf(now.ahbDivider);
    std::stable_sort(ahbIndexes.begin(), ahbIndexes.end(),
                     [ahbNow](int a, int b) { return std::abs(a - ahbNow) < std::abs(b - ahbNow); });
    std::vector<clock::ClockTreeSettings> settings;
    for (int ahb : ahbIndexes) {
        for (const int apb : clock::ApbDividers()) {
            clock::ClockTreeSettings tree = now;
            tree.ahbDivider = ahbDividers[static_cast<std::size_t>(ahb)];
            ApbDivider(tree, apb2) = apb;
            settings.push_back(tree);
        }
    }
    return settings;
}

// The options of the tree `tree`, which gives `now`.
std::vector<BusClockOption> OptionsOf(const clock::ClockTreeSettings& tree, const clock::ClockTree& now,
                                      bool apb2) {
    std::vector<BusClockOption> options;
    const auto listed = [&options](const clock::Frequency& clock) {
        return std::any_of(options.begin(), options.end(),
                           [&clock](const BusClockOption& option) { return option.clock == clock; });
    };
    for (const clock::ClockTreeSettings& setting : PrescalerSettings(tree, apb2)) {
        const clock::ClockTree proposed = clock::ComputeClockTree(setting);
        const clock::Frequency& clock = BusFrequency(proposed, apb2);
        if (listed(clock) || !WithinDeviceLimits(now, proposed, apb2))
            continue;
        options.push_back({setting.ahbDivider, apb2 ? setting.apb2Divider : setting.apb1Divider, clock,
                           BusClock(proposed, apb2).text});
    }
    return options;
}

} // namespace

ExactRates NearestExactRates(const clock::Frequency& clock, unsigned long baud) {
    ExactRates rates;
    if (clock.isZero() || clock.denominator() != 1)
        return rates;
    const std::uint64_t hz = clock.numerator();
    // BRR = fPCLK / rate: the exact rates are the clock divided by a register
    // value, fastest first as BRR grows.
    for (unsigned long long brr = kBrrMin; brr <= kBrrMax && brr <= hz; ++brr) {
        if (hz % brr != 0)
            continue;
        const unsigned long long rate = hz / brr;
        if (rate == baud || !PageShowsNoError(clock, rate))
            continue;
        if (rate > baud) {
            rates.above = static_cast<unsigned long>(rate);
        } else {
            rates.below = static_cast<unsigned long>(rate);
            break;
        }
    }
    return rates;
}

std::vector<BusClockOption> BusClockOptions(const clock::ClockTreeSettings& tree, int usartNumber) {
    return OptionsOf(tree, clock::ComputeClockTree(tree), OnApb2(usartNumber));
}

Result<std::vector<BusClockChoice>> BetterBusClocks(const std::vector<BusClockOption>& options,
                                                    int usartNumber, const clock::Frequency& clock,
                                                    std::string_view baudText) {
    const std::string clockName = BusClockName(OnApb2(usartNumber));
    const auto current = ComputeBaudRate(clockName, clock, baudText);
    if (!current)
        return Result<std::vector<BusClockChoice>>::failure(current.error());

    std::vector<BusClockChoice> choices;
    for (const BusClockOption& option : options) {
        const auto rate = ComputeBaudRate(clockName, option.clock, baudText);
        if (!rate || std::fabs(rate->error) >= std::fabs(current->error) - kSameError)
            continue;
        choices.push_back({option.ahbDivider, option.apbDivider, option.clock, option.clockText, *rate});
    }
    std::stable_sort(choices.begin(), choices.end(), [](const BusClockChoice& a, const BusClockChoice& b) {
        return std::fabs(a.rate.error) < std::fabs(b.rate.error) - kSameError;
    });
    return choices;
}

Result<std::vector<BusClockChoice>> BetterBusClocks(const clock::ClockTreeSettings& tree, int usartNumber,
                                                    std::string_view baudText) {
    const bool apb2 = OnApb2(usartNumber);
    const clock::ClockTree now = clock::ComputeClockTree(tree);
    return BetterBusClocks(OptionsOf(tree, now, apb2), usartNumber, BusFrequency(now, apb2), baudText);
}

} // namespace vornesk::project
