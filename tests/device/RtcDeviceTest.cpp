// The RTC text compiled and run against the register model.
#include "device/DeviceHarness.h"

#include "rtc/GenRtcCode.h"
#include "rtc/RtcClock.h"

#include <gtest/gtest.h>

namespace vornesk::device {
namespace {

using rtc::RtcSource;

struct RtcCase {
    RtcSource source;
    int hseItem; // of the page's own HSE list
    bool second, alarm, overflow;
};

const RtcCase kCases[] = {
    {RtcSource::Lse, 1, false, false, false}, // the page at start
    {RtcSource::Lsi, 1, false, false, false},      {RtcSource::HseDiv128, 0, true, false, false},
    {RtcSource::HseDiv128, 1, false, true, false}, {RtcSource::HseDiv128, 2, false, false, true},
    {RtcSource::HseDiv128, 3, true, true, true},   {RtcSource::Lse, 1, true, true, true},
};

rtc::RtcSettings SettingsOf(const RtcCase& c) {
    const auto captions = rtc::RtcLabelCaptions(c.source, *rtc::RtcHseFrequency(c.hseItem));
    return {c.source, captions.clockText, c.second, c.alarm, c.overflow};
}

// Start conditions the RTC page takes for granted: the HSE that the clock set-up
// started. The LSI the generated RtcInit starts itself; the table starts it too,
// as a running LSI is what a warm reset leaves on the real chip.
std::string SetupOf(const RtcCase& c) {
    switch (c.source) {
    case RtcSource::Lse:
        return "";
    case RtcSource::Lsi:
        return "RCC->CSR = RCC_CSR_LSION | RCC_CSR_LSIRDY;";
    case RtcSource::HseDiv128:
        return "RCC->CR |= RCC_CR_HSEON | RCC_CR_HSERDY;";
    }
    return "";
}

constexpr unsigned kRtcIrqBit = 3; // RTC_IRQn

TEST(RtcDevice, InitPrescalerInterruptsAndAccessFunctions) {
    std::vector<DeviceCase> cases;
    for (const auto& c : kCases) {
        const auto s = SettingsOf(c);
        std::string run = "hw_value(\"first\", RtcInit());\nhw_value(\"second\", RtcInit());\n"
                          "RTC_SetCounter(0x12345678ul);\nhw_value(\"counter\", RTC_GetCounter());\n"
                          "RTC_SetAlarm(0x7EDCBA98ul);\nhw_value(\"alarm\", RTC_GetAlarm());";
        if (s.anyInterrupt())
            run += "\nhw_detach();\nRTC->CRL |= RTC_CRL_SECF | RTC_CRL_ALRF | "
                   "RTC_CRL_OWF;\nhw_attach();\nRTC_IRQHandler();";
        cases.push_back({"clock " + s.clockText + (s.anyInterrupt() ? " with interrupts" : ""),
                         rtc::GenRtcCode(s),
                         {"RtcInit", "RTC_IRQHandler", "RTC_GetCounter", "RTC_GetAlarm", "RTC_SetCounter",
                          "RTC_SetAlarm"},
                         SetupOf(c),
                         run});
    }
    RunEachInEachHeader("rtc", Line::F103, cases, [&](std::size_t i, const DeviceRun& run) {
        const auto s = SettingsOf(kCases[i]);
        EXPECT_EQ(run.hungOn, "");
        EXPECT_EQ(run.faults, std::vector<std::string>{});
        EXPECT_EQ(run.value("first"), 1u) << "the first call sets the RTC up";
        EXPECT_EQ(run.value("second"), 0u) << "the second finds it running";

        const std::uint32_t bdcr = run.reg("RCC.BDCR");
        const unsigned rtcsel = s.source == RtcSource::Lse ? 1 : s.source == RtcSource::Lsi ? 2 : 3;
        EXPECT_EQ((bdcr >> 8) & 3u, rtcsel) << "RTCSEL";
        EXPECT_NE(bdcr & 0x8000u, 0u) << "RTCEN";
        EXPECT_EQ(bdcr & 3u, s.source == RtcSource::Lse ? 3u : 0u) << "LSEON, LSERDY";
        EXPECT_EQ(run.reg("RCC.APB1ENR") & 0x18000000u, 0x18000000u) << "PWREN, BKPEN";
        EXPECT_EQ(run.reg("PWR.CR") & 0x100u, 0x100u) << "DBP";

        // One tick a second: the prescaler holds the clock minus one.
        const std::uint32_t prl = run.reg("RTC.PRLH") << 16 | run.reg("RTC.PRLL");
        EXPECT_EQ(prl, std::stoul(s.clockText) - 1) << "PRLH:PRLL";

        EXPECT_EQ(run.reg("RTC.CRH"), (s.secondInterrupt ? 1u : 0u) | (s.alarmInterrupt ? 2u : 0u) |
                                          (s.overflowInterrupt ? 4u : 0u))
            << "SECIE, ALRIE, OWIE";
        EXPECT_EQ((run.reg("NVIC.ISER0") >> kRtcIrqBit) & 1u, s.anyInterrupt() ? 1u : 0u);
        const std::uint32_t crl = run.reg("RTC.CRL");
        EXPECT_EQ(crl & 0x10u, 0u) << "CNF: configuration mode left";
        if (s.anyInterrupt()) {
            const unsigned handled = (s.secondInterrupt ? 1u : 0u) | (s.alarmInterrupt ? 2u : 0u) |
                                     (s.overflowInterrupt ? 4u : 0u);
            EXPECT_EQ(crl & 7u, 7u & ~handled) << "the handler clears the flags of its branches";
        }

        EXPECT_EQ(run.value("counter"), 0x12345678u);
        EXPECT_EQ(run.value("alarm"), 0x7EDCBA98u);
    });
}

unsigned EnablesOf(const rtc::RtcSettings& s) {
    return (s.secondInterrupt ? 1u : 0u) | (s.alarmInterrupt ? 2u : 0u) | (s.overflowInterrupt ? 4u : 0u);
}

// After a system reset (NRST, a watchdog, a debugger) the backup domain runs
// on: the RTC counts, its prescaler and alarm stay, the backup registers
// stay. RTC_CRH (the interrupt enables), RSF and the NVIC start again from 0,
// and so does the HSE, which InitClk starts again before RtcInit. The second
// RtcInit finds the RTC running, waits for RSF before anything reads CNT (the
// model reports a read before it), and puts the enables and the NVIC line
// back; the counter and the alarm read back as they were set.
TEST(RtcDevice, WarmResetBringsBackTheInterruptsAndKeepsTheTime) {
    std::vector<DeviceCase> cases;
    for (const auto& c : kCases) {
        const auto s = SettingsOf(c);
        const std::string hseAgain = c.source == RtcSource::HseDiv128
                                         ? "RCC->CR |= RCC_CR_HSEON; /* InitClk, before RtcInit */\n"
                                         : "";
        cases.push_back(
            {"clock " + s.clockText + (s.anyInterrupt() ? " with interrupts" : ""),
             rtc::GenRtcCode(s),
             {"RtcInit", "RTC_IRQHandler", "RTC_GetCounter", "RTC_GetAlarm", "RTC_SetCounter",
              "RTC_SetAlarm"},
             SetupOf(c),
             "hw_value(\"first\", RtcInit());\nRTC_SetCounter(0x00012345ul);\n"
             "RTC_SetAlarm(0x89ABCDEFul);\nhw_system_reset();\n" +
                 hseAgain +
                 "hw_value(\"after reset\", RtcInit());\nhw_value(\"counter\", RTC_GetCounter());\n"
                 "hw_value(\"alarm\", RTC_GetAlarm());"});
    }
    RunEachInEachHeader("rtc_warm_reset", Line::F103, cases, [&](std::size_t i, const DeviceRun& run) {
        const auto s = SettingsOf(kCases[i]);
        EXPECT_EQ(run.hungOn, "");
        EXPECT_EQ(run.faults, std::vector<std::string>{});
        EXPECT_EQ(run.events, std::vector<std::string>{"system reset"});
        EXPECT_EQ(run.value("first"), 1u);
        EXPECT_EQ(run.value("after reset"), 0u) << "the RTC ran through the reset";
        EXPECT_EQ(run.reg("RTC.CRH"), EnablesOf(s)) << "SECIE, ALRIE, OWIE back";
        EXPECT_EQ((run.reg("NVIC.ISER0") >> kRtcIrqBit) & 1u, s.anyInterrupt() ? 1u : 0u) << "NVIC back";
        EXPECT_NE(run.reg("RTC.CRL") & 0x08u, 0u) << "RSF awaited";
        EXPECT_EQ(run.reg("RTC.PRLH") << 16 | run.reg("RTC.PRLL"), std::stoul(s.clockText) - 1);
        EXPECT_EQ(run.value("counter"), 0x12345u);
        // RTC_ALR is write-only; its bus interface shows 0xFFFF after the
        // reset, and the getter returns the copy in the backup registers.
        EXPECT_EQ(run.reg("RTC.ALR"), 0x89ABCDEFu) << "the alarm itself";
        EXPECT_EQ(run.reg("RTC.ALRH"), 0xFFFFu);
        EXPECT_EQ(run.value("alarm"), 0x89ABCDEFu);
        EXPECT_EQ(run.reg("BKP.DR10") << 16 | run.reg("BKP.DR9"), 0x89ABCDEFu);
    });
}

// An oscillator that does not start: RtcInit gives up in bounded time (the
// harness stops a run after a second), returns 2 on every call, and leaves
// the RTC switched off with no clock selected, so that the next start tries
// anew. A warm reset with the HSE dead finds the RTC that ran before: it
// gives up too, and leaves it (and its counter) as it was.
TEST(RtcDevice, OscillatorThatDoesNotStartIsReportedAndLeavesTheRtcAsItWas) {
    const RtcCase lse{RtcSource::Lse, 1, true, true, true};
    const RtcCase hse{RtcSource::HseDiv128, 1, true, false, false};
    const std::string twice = "hw_value(\"first\", RtcInit());\nhw_value(\"second\", RtcInit());";
    const struct {
        const char* name;
        RtcCase settings;
        std::string setup, run;
        std::uint32_t bdcr;
        std::uint32_t counter;
    } rows[] = {
        {"32768 Hz crystal dead", lse, "hw.lse_dead = 1;", twice, 0, 0},
        {"HSE never started", hse, "", twice, 0, 0},
        {"HSE dead after a warm reset", hse, SetupOf(hse),
         "RtcInit();\nRTC_SetCounter(77);\nhw_system_reset();\nhw.hse_dead = 1;\n"
         "RCC->CR |= RCC_CR_HSEON; /* InitClk tries */\n" +
             twice,
         0x8300u, 77},
    };
    std::vector<DeviceCase> cases;
    for (const auto& row : rows)
        cases.push_back({row.name,
                         rtc::GenRtcCode(SettingsOf(row.settings)),
                         {"RtcInit", "RTC_IRQHandler", "RTC_GetCounter", "RTC_GetAlarm", "RTC_SetCounter",
                          "RTC_SetAlarm"},
                         row.setup,
                         row.run});
    RunEachInEachHeader("rtc_dead_clock", Line::F103, cases, [&](std::size_t i, const DeviceRun& run) {
        EXPECT_EQ(run.hungOn, "");
        EXPECT_EQ(run.faults, std::vector<std::string>{});
        EXPECT_EQ(run.value("first"), 2u);
        EXPECT_EQ(run.value("second"), 2u);
        EXPECT_EQ(run.reg("RCC.BDCR"), rows[i].bdcr) << "RTCEN, RTCSEL, LSEON";
        EXPECT_EQ(run.reg("RTC.CNTL"), rows[i].counter);
        EXPECT_EQ(run.reg("RTC.CRH"), 0u) << "no interrupt of a clock that stands";
        EXPECT_EQ((run.reg("NVIC.ISER0") >> kRtcIrqBit) & 1u, 0u);
    });
}

// Faults this harness once found in the generated text.

// The LSI is off after every reset; an RtcInit that selects it without
// switching it on (RCC_CSR_LSION) leaves the RTC without a clock, and the wait
// for RSF never ends.
TEST(RtcDevice, InitStartsTheLsiItSelects) {
    const RtcCase lsi{RtcSource::Lsi, 1, false, false, false};
    RunEachInEachHeader("rtc_lsi", Line::F103,
                        {{"LSI after a reset",
                          rtc::GenRtcCode(SettingsOf(lsi)),
                          {"RtcInit"},
                          "",
                          "hw_value(\"first\", RtcInit());"}},
                        [](std::size_t, const DeviceRun& run) {
                            EXPECT_EQ(run.hungOn, "");
                            EXPECT_NE(run.reg("RCC.CSR") & 1u, 0u) << "LSION";
                        });
}

// RTC_GetCounter and RTC_GetAlarm must widen the 16-bit high half before the
// shift: promoted to int, from 0x80000000 on (a Unix time after January 2038)
// it overflows, which is undefined in C on the device as on the host. And the
// counter runs on between the reads of its two halves: a tick that carries
// from CNTL into CNTH in between must not give a time 65536 s off.
TEST(RtcDevice, AccessFunctionsReadTheWholeCounter) {
    const std::vector<std::string> names{"RtcInit", "RTC_GetCounter", "RTC_GetAlarm", "RTC_SetCounter",
                                         "RTC_SetAlarm"};
    const std::vector<std::string> code = rtc::GenRtcCode(SettingsOf(kCases[0]));
    RunEachInEachHeader(
        "rtc_counter", Line::F103,
        {{"counter and alarm above 0x7FFFFFFF", code, names, "",
          "RtcInit();\nRTC_SetCounter(0x89ABCDEFul);\nhw_value(\"counter\", RTC_GetCounter());\n"
          "RTC_SetAlarm(0xFFFFFFFFul);\nhw_value(\"alarm\", RTC_GetAlarm());"},
         // Set before the run: within it the compiler may move a plain store
         // past the inlined getter's volatile reads.
         {"a tick carries into the high half between the reads", code, names,
          "hw.rtc_tick_between_halves = 1;",
          "RtcInit();\nRTC_SetCounter(0x1234FFFFul);\nRTC_SetAlarm(0xFFFFFFFFul);\n"
          "hw_value(\"counter\", RTC_GetCounter());\nhw_value(\"alarm\", RTC_GetAlarm());"}},
        [](std::size_t index, const DeviceRun& run) {
            if (index == 0)
                EXPECT_EQ(run.value("counter"), 0x89ABCDEFu);
            else // before the tick or after it, never half of each
                EXPECT_TRUE(run.value("counter") == 0x1234FFFFu || run.value("counter") == 0x12350000u)
                    << std::hex << run.value("counter");
            EXPECT_EQ(run.value("alarm"), 0xFFFFFFFFu);
        });
}

} // namespace
} // namespace vornesk::device
