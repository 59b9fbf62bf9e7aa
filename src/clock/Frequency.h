#pragma once

#include <cstdint>
#include <numeric>

namespace vornesk::clock {

// A clock as an exact fraction of hertz, kept in lowest terms.
//
// Every clock of both lines is HSI (8 MHz) or a whole-MHz crystal, multiplied
// by the PLL (2..16) and divided by whole dividers (PREDIV1 up to 16, AHB up
// to 512, APB up to 16, ADC up to 8) or by 1.5 for USB. A whole number of
// hertz is not enough (8 MHz / 3 / 512 is no whole number of them) and
// floating point is not exact (24 MHz / 9 * 6 is not 16 MHz in it), but a
// fraction is: its denominator divides 16 * 512 * 16 * 8 * 3 at the most, and
// its numerator stays far below 2^64. Comparisons are exact, so 16 MHz is not
// below 16 MHz and 72 MHz is not above 72.
class Frequency {
public:
    constexpr Frequency() = default;

    static constexpr Frequency Hz(std::uint64_t hz) { return Frequency(hz, 1); }
    static constexpr Frequency MHz(std::uint64_t mhz) { return Frequency(mhz * 1'000'000U, 1); }
    // num / den hertz; den > 0 (0 gives no clock, as does dividing by 0).
    static constexpr Frequency Ratio(std::uint64_t num, std::uint64_t den) { return Frequency(num, den); }

    constexpr std::uint64_t numerator() const { return m_num; }
    constexpr std::uint64_t denominator() const { return m_den; }
    constexpr bool isZero() const { return m_num == 0; }

    // The whole hertz below or at the frequency.
    constexpr std::uint64_t floorHz() const { return m_num / m_den; }

    // For texts and ranking only: every decision compares exactly.
    constexpr long double hz() const {
        return static_cast<long double>(m_num) / static_cast<long double>(m_den);
    }
    constexpr long double mhz() const { return hz() / 1'000'000.0L; }

    constexpr Frequency operator*(std::uint64_t factor) const { return Frequency(m_num * factor, m_den); }
    constexpr Frequency operator/(std::uint64_t divider) const { return Frequency(m_num, m_den * divider); }

    // Lowest terms make equal frequencies equal members. (No <=>: the
    // window's moc cannot read <compare>.)
    friend constexpr bool operator==(const Frequency&, const Frequency&) = default;
    friend constexpr bool operator<(const Frequency& a, const Frequency& b) { return Compare(a, b) < 0; }
    friend constexpr bool operator>(const Frequency& a, const Frequency& b) { return Compare(a, b) > 0; }
    friend constexpr bool operator<=(const Frequency& a, const Frequency& b) { return Compare(a, b) <= 0; }
    friend constexpr bool operator>=(const Frequency& a, const Frequency& b) { return Compare(a, b) >= 0; }

private:
    constexpr Frequency(std::uint64_t num, std::uint64_t den) : m_num(num), m_den(den) {
        // Nothing divides by 0; were it asked, no clock is safer than a
        // fraction over 0 that every later step would divide by.
        if (den == 0) {
            m_num = 0;
            m_den = 1;
            return;
        }
        const std::uint64_t common = std::gcd(num, den);
        if (common > 1) {
            m_num /= common;
            m_den /= common;
        }
        if (m_num == 0)
            m_den = 1;
    }

    // -1, 0 or 1 as x is below, at or above y. a/b against c/d without a
    // product that could overflow: the whole parts first, then the
    // remainders, turned over (a continued fraction).
    static constexpr int Compare(const Frequency& x, const Frequency& y) {
        std::uint64_t a = x.m_num, b = x.m_den, c = y.m_num, d = y.m_den;
        bool turned = false;
        for (;;) {
            const std::uint64_t p = a / b;
            const std::uint64_t q = c / d;
            if (p != q)
                return (p < q) != turned ? -1 : 1;
            a %= b;
            c %= d;
            if (a == 0 || c == 0) {
                if (a == c)
                    return 0;
                return (a == 0) != turned ? -1 : 1;
            }
            // a/b < c/d exactly when b/a > d/c.
            std::uint64_t swap = a;
            a = b;
            b = swap;
            swap = c;
            c = d;
            d = swap;
            turned = !turned;
        }
    }

    std::uint64_t m_num = 0;
    std::uint64_t m_den = 1;
};

} // namespace vornesk::clock
