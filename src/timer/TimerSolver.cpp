#include "timer/TimerSolver.h"

#include "text/MessageText.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>

namespace vornesk::timer {

namespace {

// Every product below stays under 2^128: the clock's numerator times the
// rate's denominator under 2^86, the clock's denominator times the rate's
// numerator times a divider of 2^32 under 2^92, an error times a divider
// under 2^124.
using Wide = text::WideNumber;

constexpr std::uint64_t kClockNumeratorLimit = std::uint64_t{1} << 46;
constexpr std::uint64_t kClockDenominatorLimit = std::uint64_t{1} << 20;
constexpr std::uint64_t kRateLimit = std::uint64_t{1} << 40;
constexpr Wide kLargestDivider = Wide{kMaxDivider} * kMaxDivider;

Wide Power10(int n) {
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// One candidate of the search: the divider N = (PSC + 1) × (ARR + 1) and its
// error as |A − B·N| over B·N, where A / B is the wanted N.
struct Candidate {
    std::uint32_t psc = 0;
    std::uint32_t arr = 0;
    Wide divider = 0;
    Wide error = 0; // |A − B·N|
    bool above = false;
};

// a's error is below b's: |A − B·Na| / Na < |A − B·Nb| / Nb, B cancelled.
bool SmallerError(const Candidate& a, const Candidate& b) {
    return a.error * b.divider < b.error * a.divider;
}
bool SameError(const Candidate& a, const Candidate& b) {
    return a.error * b.divider == b.error * a.divider;
}

bool Better(const Candidate& a, const Candidate& b, bool pwm) {
    if (!SameError(a, b))
        return SmallerError(a, b);
    if (pwm && a.arr != b.arr)
        return a.arr > b.arr;
    if (a.psc != b.psc)
        return a.psc < b.psc;
    return a.arr < b.arr;
}

struct Search {
    Wide wantedTop;    // A = clock numerator × rate denominator
    Wide wantedBottom; // B = clock denominator × rate numerator
    bool pwm;
    std::size_t count;
    std::vector<Candidate> best; // sorted, at most `count`
    std::optional<Candidate> nearestBelow;
    std::optional<Candidate> nearestAbove;

    // The counter's period in its clocks for an ARR: ARR + 1 counting up, 2 × ARR up and down.
    bool centre;

    void offer(std::uint32_t divider, std::uint32_t arr) {
        Candidate c;
        c.psc = divider - 1;
        c.arr = arr;
        c.divider = Wide{divider} * (centre ? Wide{2} * arr : Wide{arr} + 1);
        const Wide given = wantedBottom * c.divider;
        // The rate is above the wanted one where the divider is below A / B.
        c.above = given < wantedTop;
        c.error = c.above ? wantedTop - given : given - wantedTop;
        std::optional<Candidate>& side = c.above ? nearestAbove : nearestBelow;
        if (c.error != 0 && (!side || Better(c, *side, pwm)))
            side = c;
        if (best.size() == count && !Better(c, best.back(), pwm))
            return;
        const auto at =
            std::upper_bound(best.begin(), best.end(), c,
                             [this](const Candidate& x, const Candidate& y) { return Better(x, y, pwm); });
        best.insert(at, c);
        if (best.size() > count)
            best.pop_back();
    }
};

TimerSetting SettingOf(const Candidate& c, const TimerGoal& goal, Wide wantedBottom) {
    TimerSetting s;
    s.psc = c.psc;
    s.arr = c.arr;
    s.rate = clock::Frequency::Ratio(goal.timerClock.numerator(),
                                     goal.timerClock.denominator() * static_cast<std::uint64_t>(c.divider));
    s.exact = c.error == 0;
    s.centre = goal.centre;
    const long double given = static_cast<long double>(wantedBottom * c.divider);
    const long double error = static_cast<long double>(c.error);
    s.ppm = static_cast<double>((c.above ? error : -error) / given * 1e6L);
    return s;
}

std::string Nearest(const Search& search, const TimerGoal& goal) {
    std::string text;
    for (const auto* side : {&search.nearestBelow, &search.nearestAbove}) {
        if (!*side)
            continue;
        text += text.empty() ? "; ближайшие: " : ", ";
        const TimerSetting s = SettingOf(**side, goal, search.wantedBottom);
        text += (side == &search.nearestBelow ? "ниже — " : "выше — ") + FrequencyText(s.rate) + " (PSC " +
                std::to_string(s.psc) + ", ARR " + std::to_string(s.arr) + ", " + PpmText(s.ppm) + ")";
    }
    return text + ".";
}

// How the period is made of PSC and ARR, and its bounds, in the words of the reasons.
struct Counting {
    const char* product; // "(PSC + 1) × (ARR + 1)"
    const char* largest; // "65536 × 65536"
    Wide largestDivider; // the product at its largest
    const char* slowest; // "PSC 65535, ARR 65535"
    const char* factors; // what each factor may be
};

Counting CountingOf(const TimerGoal& goal) {
    if (goal.centre)
        return {"(PSC + 1) × 2 × ARR", "65536 × 2 × 65535", Wide{kMaxDivider} * 2 * (kMaxDivider - 1),
                "PSC 65535, ARR 65535", "с PSC + 1 не больше 65536 и ARR от 1 до 65535"};
    if (goal.pwm)
        return {"(PSC + 1) × (ARR + 1)", "65536 × 65535", Wide{kMaxDivider} * kMaxPwmReload,
                "PSC 65535, ARR 65534",
                "с PSC + 1 не больше 65536 и ARR + 1 от 2 до 65535 (ARR 65535 оставил бы CCR без значения "
                "больше ARR, и 100 % не вышло бы)"};
    return {"(PSC + 1) × (ARR + 1)", "65536 × 65536", kLargestDivider, "PSC 65535, ARR 65535",
            "с каждым множителем не больше 65536 (и ARR + 1 не меньше 2)"};
}

std::string WhyNotExact(const Search& search, const TimerGoal& goal) {
    const Wide a = search.wantedTop, b = search.wantedBottom;
    const Counting counting = CountingOf(goal);
    const std::string clockText = FrequencyText(goal.timerClock);
    const std::string rateText = FrequencyText(goal.rate);
    if (a < b * (Wide{kMinReload})) {
        return rateText + " — выше предела: таймер от " + clockText +
               " обновляется не чаще TIMxCLK / 2 = " + FrequencyText(goal.timerClock / 2) +
               " (PSC 0, ARR 1; ARR 0 останавливает счётчик)" + Nearest(search, goal);
    }
    if (a > b * counting.largestDivider) {
        return rateText + " — ниже предела: таймер от " + clockText + " обновляется не реже TIMxCLK / (" +
               counting.largest +
               ") = " + FrequencyText(goal.timerClock / static_cast<std::uint64_t>(counting.largestDivider)) +
               " (" + counting.slowest + ")" + Nearest(search, goal);
    }
    if (a % b != 0) {
        bool whole = false;
        const std::string ratio = text::ExactDecimalText(a, b, 9, ',', &whole);
        return clockText + " не делится на " + rateText + " в пределах " + counting.largest + ": " +
               clockText + " / " + rateText + " = " + ratio + "…, а " + counting.product + " — целое число" +
               Nearest(search, goal);
    }
    const std::string n = text::WideText(a / b);
    if (goal.centre && (a / b) % 2 != 0)
        return clockText + " / " + rateText + " = " + n + ", нечётное, а " + counting.product +
               " — чётное: при счёте вверх и вниз период — чётное число тактов" + Nearest(search, goal);
    return clockText + " / " + rateText + " = " + n + ", но " + n + " не разложить на " + counting.product +
           " " + counting.factors + Nearest(search, goal);
}

} // namespace

// "1e-3", "-5", " 7": why a typed number is none; otherwise its digits as
// a fraction of a power of ten.
Result<clock::Frequency> TypedDecimal(std::string_view text, int maxDecimals, std::string_view example) {
    using Failure = Result<clock::Frequency>;
    const std::string shown = "«" + text::Shown(text) + "»";
    const std::size_t point = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, point);
    const std::string_view tail =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    const auto allDigits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (text.find_first_of("eE") != std::string_view::npos &&
        text.find_first_not_of("0123456789.,eE+-") == std::string_view::npos)
        return Failure::failure(shown + ": число пишется без порядка, полностью (например " +
                                std::string(example) + ")");
    if (!allDigits(whole) || !allDigits(tail) || whole.size() + tail.size() == 0 ||
        (point != std::string_view::npos && tail.empty()))
        return Failure::failure(shown + " — не число: цифры, а перед дробной частью «,» или «.» (например " +
                                std::string(example) + ")");
    std::string fraction(tail);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string digits = std::string(whole) + fraction;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.empty())
        return Failure::failure(shown + ": нужно больше нуля");
    if (digits.size() > 12)
        return Failure::failure(shown + ": больше 12 значащих цифр");
    if (static_cast<int>(fraction.size()) > maxDecimals)
        return Failure::failure(shown + ": больше " + std::to_string(maxDecimals) + " знаков после запятой");
    std::uint64_t num = 0;
    for (const char c : digits)
        num = num * 10 + static_cast<std::uint64_t>(c - '0');
    return clock::Frequency::Ratio(num,
                                   static_cast<std::uint64_t>(Power10(static_cast<int>(fraction.size()))));
}

namespace {

// "2 шага", "5 шагов", "21 шаг", "12 шагов".
const char* StepsWord(std::uint32_t n) {
    if (n % 100 >= 11 && n % 100 <= 14)
        return "шагов";
    if (n % 10 == 1)
        return "шаг";
    if (n % 10 >= 2 && n % 10 <= 4)
        return "шага";
    return "шагов";
}

} // namespace

double TimerSetting::bits() const {
    return std::log2(static_cast<double>(steps()));
}

namespace {

// Every prescaler tried: what SolveTimer remembers the answer of.
Result<TimerSolverResult> SearchTimer(const TimerGoal& goal, int count) {
    using Failure = Result<TimerSolverResult>;
    const clock::Frequency& clk = goal.timerClock;
    if (clk.isZero())
        return Failure::failure("нет тактов таймера: TIMxCLK = 0");
    if (goal.rate.isZero())
        return Failure::failure("частота обновления должна быть больше нуля");
    if (clk.numerator() >= kClockNumeratorLimit || clk.denominator() >= kClockDenominatorLimit)
        return Failure::failure("частота таймера задана точнее, чем перебор держит точно");
    if (goal.rate.numerator() >= kRateLimit || goal.rate.denominator() >= kRateLimit)
        return Failure::failure("частота или период заданы точнее, чем перебор держит точно");
    Search search{.wantedTop = Wide{clk.numerator()} * goal.rate.denominator(),
                  .wantedBottom = Wide{clk.denominator()} * goal.rate.numerator(),
                  .pwm = goal.pwm,
                  .count = static_cast<std::size_t>(std::max(count, 1)),
                  .best = {},
                  .nearestBelow = {},
                  .nearestAbove = {},
                  .centre = goal.centre};
    const Wide highestArr = goal.centre ? kMaxDivider - 1 : (goal.pwm ? kMaxPwmReload : kMaxDivider) - 1;
    for (std::uint32_t divider = 1; divider <= kMaxDivider; ++divider) {
        // The counter's period nearest the wanted one, in its clocks, is one
        // of the two whole numbers around it (edge-aligned: ARR + 1), or of
        // the two even ones (centred: 2 × ARR); the ARR is held to its range.
        const Wide clocks = search.wantedTop / (search.wantedBottom * divider);
        const Wide ideal = goal.centre ? clocks / 2 : std::max<Wide>(clocks, 1) - 1;
        const Wide low = std::clamp<Wide>(ideal, 1, highestArr);
        const Wide high = std::clamp<Wide>(ideal + 1, 1, highestArr);
        search.offer(divider, static_cast<std::uint32_t>(low));
        if (high != low)
            search.offer(divider, static_cast<std::uint32_t>(high));
    }
    TimerSolverResult result;
    for (const Candidate& c : search.best)
        result.settings.push_back(SettingOf(c, goal, search.wantedBottom));
    if (!result.settings.front().exact)
        result.whyNotExact = WhyNotExact(search, goal);
    return result;
}

} // namespace

Result<TimerSolverResult> SolveTimer(const TimerGoal& goal, int count) {
    // The window plans a project's timers for its page, its pin map, its
    // warnings and its code at every change, each time with the goals of the
    // last one: the last answers are kept. The search is exact, so an answer
    // is the same whenever it is asked for again.
    struct Asked {
        TimerGoal goal;
        int count;
        Result<TimerSolverResult> answer;
    };
    static std::mutex guard;
    static std::deque<Asked> answers;
    constexpr std::size_t kKept = 32;
    const auto same = [&](const Asked& a) {
        return a.count == count && a.goal.timerClock == goal.timerClock && a.goal.rate == goal.rate &&
               a.goal.pwm == goal.pwm && a.goal.centre == goal.centre;
    };
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (const auto found = std::find_if(answers.begin(), answers.end(), same); found != answers.end())
            return found->answer;
    }
    Result<TimerSolverResult> answer = SearchTimer(goal, count);
    const std::lock_guard<std::mutex> lock(guard);
    answers.push_front({goal, count, answer});
    if (answers.size() > kKept)
        answers.pop_back();
    return answer;
}

Result<clock::Frequency> TypedFrequency(std::string_view text) {
    Result<clock::Frequency> f = TypedDecimal(text, 12, "7000 или 0,01");
    if (!f)
        return Result<clock::Frequency>::failure("частота " + f.error());
    return f;
}

Result<clock::Frequency> TypedPeriod(std::string_view text) {
    const Result<clock::Frequency> seconds = TypedDecimal(text, 12, "0,001 или 2,5");
    if (!seconds)
        return Result<clock::Frequency>::failure("период " + seconds.error());
    return clock::Frequency::Ratio(seconds->denominator(), seconds->numerator());
}

Result<clock::Frequency> TypedClockMHz(std::string_view text) {
    using Failure = Result<clock::Frequency>;
    const Result<clock::Frequency> mhz = TypedDecimal(text, 6, "72 или 36");
    if (!mhz)
        return Failure::failure("частота таймера " + mhz.error());
    // The number as typed, still in MHz.
    if (*mhz > clock::Frequency::Hz(1000))
        return Failure::failure("частота таймера «" + text::Shown(text) + "» МГц: больше 1000 МГц");
    // Six decimals of MHz are whole hertz.
    return *mhz * 1'000'000U;
}

std::string FrequencyText(const clock::Frequency& f) {
    Wide den = f.denominator();
    const char* unit = " Гц";
    if (f >= clock::Frequency::MHz(1)) {
        den *= 1'000'000U;
        unit = " МГц";
    } else if (f >= clock::Frequency::Hz(1000)) {
        den *= 1000U;
        unit = " кГц";
    }
    bool exact = true;
    const std::string digits = text::ExactDecimalText(f.numerator(), den, 9, ',', &exact);
    return (exact ? "" : "≈") + digits + unit;
}

std::string FrequencyDecimal(const clock::Frequency& f) {
    return text::ExactDecimalText(f.numerator(), f.denominator(), 12, '.', nullptr);
}

std::string PpmText(double ppm) {
    if (ppm == 0)
        return "0 ppm";
    const double size = std::fabs(ppm);
    // A tenth of a ppm is finer than any crystal; below one ppm three digits
    // still tell two settings apart.
    const double scale = size >= 1 ? 10 : std::pow(10.0, 2 - std::floor(std::log10(size)));
    const double shown = std::round(size * scale) / scale;
    std::string number = text::FormatGeneral(shown);
    std::replace(number.begin(), number.end(), '.', ',');
    return (ppm > 0 ? "+" : "−") + number + " ppm";
}

std::string SettingText(const TimerSetting& s, bool pwm) {
    std::string text = "PSC " + std::to_string(s.psc) + ", ARR " + std::to_string(s.arr) + ": " +
                       FrequencyText(s.rate) + (s.exact ? "" : ", " + PpmText(s.ppm));
    if (pwm) {
        std::string bits = text::FormatGeneral(std::round(s.bits() * 10) / 10);
        std::replace(bits.begin(), bits.end(), '.', ',');
        text += "; ШИМ " + std::to_string(s.steps()) + " " + StepsWord(s.steps()) + " (" + bits + " бит)";
    }
    return text;
}

} // namespace vornesk::timer
