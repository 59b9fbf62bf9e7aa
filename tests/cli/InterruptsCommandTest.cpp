// `vornesk interrupts` as a process: the board's interrupts of every page in
// IRQ number order with their handlers' authors and today's priorities, as a
// table and as JSON; a page the firmware leaves out, a timer file that is not
// written, and the argument and project mistakes.

#include "project/ProjectFile.h"
#include "support/Process.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

using vornesk::project::Project;
using vornesk::testing::ProcessRun;
using vornesk::testing::RunProcess;
using vornesk::testing::TempDir;

namespace {

namespace fs = std::filesystem;

// Puts the program's path and the subcommand ahead of the test's own arguments, so {path,
// "--json"} runs as VORNESK_PROGRAM interrupts path --json. The vector is taken by value, so the
// insertion stays out of the caller's copy.
ProcessRun Interrupts(std::vector<std::string> args) {
    args.insert(args.begin(), {VORNESK_PROGRAM, "interrupts"});
    return RunProcess(args);
}

// The RTC second, a DMA channel's transfer, two timers and USART2 on the Blue
// Pill at 72 MHz from its crystal (the NMI of the clock security system).
Project EveryPage() {
    Project p;
    p.clock.device = vornesk::project::DeviceLine::F103;
    p.clock.pllFromHse = true;
    // 8 MHz × 9 = 72 MHz. APB1 is then divided by 2, because on the STM32F103 that bus may run at
    // no more than 36 MHz.
    p.clock.pllMul = 9;
    p.clock.sysClk = vornesk::clock::SysClkSource::Pll;
    p.clock.apb1Divider = 2;
    // Both oscillator switches go on with the sources chosen above. The expected NMI row depends
    // on the crystal: the "pages left out" case drops the clock page and the NMI goes with it.
    p.clock.hseOn = p.clock.pllOn = true;
    p.firmware.device = "STM32F103C8";
    p.usarts.front().usart = 2;
    p.usarts.front().rxneInterrupt = true;
    // On the STM32F1 USART2_TX is a request of DMA1 channel 7, so the channel and the request have
    // to change together. The expected row is then DMA1_Channel7_IRQn, number 17.
    p.dmaChannels.front().channel = 7;
    p.dmaChannels.front().request = "USART2_TX";
    p.dmaChannels.front().transferCompleteInterrupt = true;
    p.rtcs.front().secondInterrupt = true;
    vornesk::timer::TimerSettings tim3, tim2;
    tim3.timer = 3;
    tim2.timer = 2;
    // TIM3 is put before TIM2 on purpose of the ordering check: the listing has to give TIM2 (28)
    // and then TIM3 (29), which project order would not.
    p.timers = {tim3, tim2};
    return p;
}

// One expected entry of the JSON list, compared field by field at the same index. `generated`
// tells whether the handler is among the files Ворнеск writes; it is false where the interrupt is
// listed but timer.c is not written.
struct Row {
    const char* page;
    const char* irq;
    int number;
    const char* handler;
    bool generated;
};

TEST(InterruptsCommand, ListsTheBoardsInterruptsByNumber) {
    Project noTimers = EveryPage();
    // The timers stay configured in the project and just their page leaves the firmware, so the
    // rows of TIM2 and TIM3 have to disappear although p.timers still holds both.
    noTimers.firmware.timer = false;
    noTimers.firmware.clock = false; // the reset HSI: no HSE, no clock security
    Project quiet;
    // The interrupt flags are cleared by hand, so the empty list does not hang on what a default
    // project switches on.
    quiet.usarts.front().rxneInterrupt = quiet.usarts.front().tcInterrupt = false;
    quiet.rtcs.front().secondInterrupt = false;
    // TIM1's update and TIM16 share a vector on the value line: timer.c is
    // not written, so neither handler is there.
    Project shared;
    shared.firmware.device = "STM32F100RB";
    vornesk::timer::TimerSettings tim1, tim16;
    tim1.timer = 1;
    tim16.timer = 16;
    // Two timers on one vector give two rows with the same IRQ, number 25 and handler: the list
    // has an entry per interrupt source, not per vector. TIM1 being first is also what the table
    // check below uses to recognise this case.
    shared.timers = {tim1, tim16};
    const struct {
        const char* name;
        Project project;
        std::vector<Row> rows;
    } cases[] = {
        {"every page",
         EveryPage(),
         {{"clock", "NonMaskableInt_IRQn", -14, "NMI_Handler", true},
          {"rtc", "RTC_IRQn", 3, "RTC_IRQHandler", true},
          {"dma", "DMA1_Channel7_IRQn", 17, "DMA1_Channel7_IRQHandler", true},
          {"timer", "TIM2_IRQn", 28, "TIM2_IRQHandler", true},
          {"timer", "TIM3_IRQn", 29, "TIM3_IRQHandler", true},
          {"usart", "USART2_IRQn", 38, "USART2_IRQHandler", true}}},
        {"pages left out",
         noTimers,
         {{"rtc", "RTC_IRQn", 3, "RTC_IRQHandler", true},
          {"dma", "DMA1_Channel7_IRQn", 17, "DMA1_Channel7_IRQHandler", true},
          {"usart", "USART2_IRQn", 38, "USART2_IRQHandler", true}}},
        {"none", quiet, {}},
        {"a shared vector",
         shared,
         {{"timer", "TIM1_UP_TIM16_IRQn", 25, "TIM1_UP_TIM16_IRQHandler", false},
          {"timer", "TIM1_UP_TIM16_IRQn", 25, "TIM1_UP_TIM16_IRQHandler", false}}},
    };
    // One folder serves the whole loop; p.vornesk is saved anew for each case before the program
    // reads it.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path / "p.vornesk";
        ASSERT_TRUE(vornesk::project::SaveProject(path.string(), c.project).ok());
        const ProcessRun run = Interrupts({path.string(), "--json"});
        // Fatal, because after a failed run stdout need not be JSON and the parse below would
        // throw.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const nlohmann::json json = nlohmann::json::parse(run.out);
        const nlohmann::json& list = json.at("interrupts");
        // The sizes have to agree before the loop indexes both lists. For the "none" case this is
        // the whole check of the list, as the loop body does not run.
        ASSERT_EQ(list.size(), c.rows.size()) << run.out;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const Row& row = c.rows[i];
            const nlohmann::json& got = list[i];
            EXPECT_EQ(got.at("page"), row.page) << i;
            EXPECT_EQ(got.at("irq"), row.irq) << i;
            EXPECT_EQ(got.at("number"), row.number) << i;
            EXPECT_EQ(got.at("handler"), row.handler) << i;
            EXPECT_EQ(got.at("generated"), row.generated) << i;
            // The NMI's priority is the core's; every other is still 0.
            if (row.number == -14) {
                // The keys are present but null for the NMI, and `fixedPriority` carries the
                // core's −2 instead. The other interrupts have it the other way round: two numbers
                // and no `fixedPriority` key.
                EXPECT_TRUE(got.at("preemption").is_null());
                EXPECT_TRUE(got.at("sub").is_null());
                EXPECT_EQ(got.at("fixedPriority"), -2);
            } else {
                EXPECT_EQ(got.at("preemption"), 0);
                EXPECT_EQ(got.at("sub"), 0);
                EXPECT_FALSE(got.contains("fixedPriority"));
            }
        }
        // The grouping belongs to the controller and not to a row, so it is expected even when the
        // list is empty. The STM32F1 has 4 priority bits, and PRIGROUP 0 gives them all to
        // preemption.
        EXPECT_EQ(json.at("grouping"),
                  nlohmann::json::parse(R"({"prigroup": 0, "preemptionBits": 4, "subBits": 0})"));

        // The table has a row per interrupt, and says why a handler is missing.
        const ProcessRun table = Interrupts({path.string()});
        ASSERT_EQ(table.exitCode, 0) << table.err;
        // The two spaces after the name are the gap between columns, so the name has to end its
        // cell and cannot match as the beginning of a longer one.
        for (const Row& row : c.rows)
            EXPECT_NE(table.out.find(std::string(row.irq) + "  "), std::string::npos) << table.out;
        // Compared as two booleans, so the sentence has to appear with an empty list and has to be
        // absent otherwise.
        EXPECT_EQ(table.out.find("прошивка не включает ни одного прерывания.") != std::string::npos,
                  c.rows.empty())
            << table.out;
        // The condition picks out the shared-vector case: two timers, TIM1 first. EveryPage()
        // starts with TIM3, so the case whose timer page is switched off must not print this
        // reason.
        EXPECT_EQ(table.out.find("timer.c не пишется, и его обработчиков нет: ") != std::string::npos,
                  c.project.timers.size() == 2 && c.project.timers.front().timer == 1)
            << table.out;
        EXPECT_NE(table.out.find("NVIC_SetPriorityGrouping не вызывается: PRIGROUP 0 после сброса — 4 бита "
                                 "вытеснения, 0 бит подприоритета."),
                  std::string::npos);
    }
}

TEST(InterruptsCommand, PrintsTheTable) {
    TempDir dir;
    const fs::path path = dir.path / "every.vornesk";
    ASSERT_TRUE(vornesk::project::SaveProject(path.string(), EveryPage()).ok());
    const ProcessRun run = Interrupts({path.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The table is fixed to the space. Negative numbers use the minus sign − and not a hyphen, the
    // last column has no padding after it, and the pages bear their Russian titles where the JSON
    // has keys such as "clock".
    const std::string table =
        "   №  IRQ                  Обработчик                Страница      Пишет         Вытеснение       "
        "Подприоритет\n"
        " −14  NonMaskableInt_IRQn  NMI_Handler               Тактирование  Ворнеск       −2 (постоянный)  "
        "—\n"
        "   3  RTC_IRQn             RTC_IRQHandler            RTC           Ворнеск       0                "
        "0\n"
        "  17  DMA1_Channel7_IRQn   DMA1_Channel7_IRQHandler  DMA1          Ворнеск       0                "
        "0\n"
        "  28  TIM2_IRQn            TIM2_IRQHandler           Таймеры       Ворнеск       0                "
        "0\n"
        "  29  TIM3_IRQn            TIM3_IRQHandler           Таймеры       Ворнеск       0                "
        "0\n"
        "  38  USART2_IRQn          USART2_IRQHandler         USART         Ворнеск       0                "
        "0\n";
    // The title with the path and the device, the blank line and the table have to open the
    // output. The next check fixes its ending; the text between the two is left free.
    EXPECT_TRUE(
        run.out.starts_with(path.string() + " (STM32F103C8): прерывания прошивки по номеру IRQ\n\n" + table))
        << run.out;
    EXPECT_TRUE(run.out.ends_with("(их прерывает лишь NMI): из ожидающих первым\n"
                                  "начинается то, у которого меньше номер IRQ.\n"))
        << run.out;
}

TEST(InterruptsCommand, RefusesBadArgumentsAndProjects) {
    TempDir dir;
    const fs::path good = dir.path / "good.vornesk";
    ASSERT_TRUE(vornesk::project::SaveProject(good.string(), Project{}).ok());
    const fs::path broken = dir.path / "broken.vornesk";
    // JSON cut off after a key, so the file exists and can be read but does not parse.
    vornesk::testing::WriteText(broken, "{\"format\": ");
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* err;
        // Whether stderr also has to show the synopsis. Mistakes in the arguments bring it; a
        // project that cannot be loaded does not, although both exit with 2.
        bool usage;
    } cases[] = {
        {"no project", {}, "не указан файл проекта", true},
        {"two projects", {good.string(), good.string()}, "лишний аргумент", true},
        {"an unknown option", {good.string(), "--pwm"}, "--pwm", true},
        {"no such file", {(dir.path / "none.vornesk").string()}, "none.vornesk", false},
        {"a folder", {dir.path.string()}, "vornesk interrupts: ", false},
        {"not a project", {broken.string()}, "broken.vornesk", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessRun run = Interrupts(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Использование:\n  vornesk interrupts ПРОЕКТ [--json]\n") != std::string::npos,
                  c.usage)
            << run.err;
    }
    const ProcessRun help = RunProcess({VORNESK_PROGRAM, "--help"});
    EXPECT_NE(help.out.find("  vornesk interrupts ПРОЕКТ [--json]\n"), std::string::npos);
    EXPECT_NE(help.out.find("\ninterrupts ПРОЕКТ печатает прерывания"), std::string::npos);
    // One letter short of the real command. The answer is exit code 2 and a suggestion of the
    // nearest name, even though a good project follows.
    const ProcessRun mistyped = RunProcess({VORNESK_PROGRAM, "interupts", good.string()});
    EXPECT_EQ(mistyped.exitCode, 2);
    EXPECT_NE(mistyped.err.find("может быть, interrupts?"), std::string::npos) << mistyped.err;
}

} // namespace
