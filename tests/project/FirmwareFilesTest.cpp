// The generated files as a compiler and a firmware tree take them: what a
// page defines, the header that declares it, the order of VorneskInit, and
// the tree's ownership rules. That the files compile and run is proved by
// tests/firmware and tests/qemu.

#include "project/Board.h"
#include "project/CodeFiles.h"
#include "project/Firmware.h"
#include "project/PinMap.h"
#include "project/ProjectFile.h"
#include "project/ProjectSamples.h"
#include "support/CodeReader.h"
#include "support/Golden.h"
#include "support/TempFiles.h"
#include "text/CodeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace vornesk::project;
namespace fs = std::filesystem;
using vornesk::testing::TempDir;

namespace {

// Returns a reference into the vector passed in, so that vector has to outlive it. With a
// temporary, as in FileNamed(CodeFiles(...), kHeaderFile), the result is only good until the end
// of the full expression, which is why such callers copy the bytes at once. A missing name throws,
// which GoogleTest reports as a failure of the running test.
const SourceFile& FileNamed(const std::vector<SourceFile>& files, std::string_view name) {
    const auto found =
        std::find_if(files.begin(), files.end(), [&](const SourceFile& f) { return f.name == name; });
    if (found == files.end())
        throw std::runtime_error("no file " + std::string(name));
    return *found;
}

// A plain, case-sensitive substring search. An empty part is found in every text, so a caller
// should make sure that what it looks for is not empty.
bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(CodeFiles, DefinitionsAreReadFromTheGeneratedLines) {
    const Lines lines{
        "unsigned char BuffTxd[32];      //буфер передатчика",
        "//********************************************************************************",
        "unsigned char InitClk()",
        "{",
        "  USART1_Init();                 //a call, not a definition",
        "}",
        "uint8_t RtcInit (void)",
        "{",
        "}",
        "void StartDMAChannel4(unsigned int LengthBufer)",
        "{",
        "}",
        "void DMA1_Channel4_IRQHandler (void) ",
        "{",
        "}",
        "void Declared(void);",
    };
    const CodeDefinitions found = DefinitionsIn(lines);
    EXPECT_EQ(found.functions,
              (std::vector<CodeFunction>{{"unsigned char", "InitClk", "void"},
                                         {"uint8_t", "RtcInit", "void"},
                                         {"void", "StartDMAChannel4", "unsigned int LengthBufer"},
                                         {"void", "DMA1_Channel4_IRQHandler", "void", true}}));
    EXPECT_EQ(found.buffers, (std::vector<CodeBuffer>{{"unsigned char", "BuffTxd", "32"}}));
}

// What each generator says its text defines is what the text defines, for
// every sample project and page: the header, the weak handlers and the
// wrapping's tmp follow the generators' word, so a word that drifted from the
// text would declare a function nobody defines or leave one undeclared.
TEST(CodeFiles, EachGeneratorSaysWhatItsTextDefines) {
    for (const auto& [name, project] : vornesk::testing::SampleProjects()) {
        SCOPED_TRACE(name);
        for (const ProjectFile& page : ProjectFiles(project)) {
            SCOPED_TRACE(page.name);
            ASSERT_TRUE(page.lines.ok()) << page.lines.error();
            const CodeDefinitions read = DefinitionsIn(*page.lines);
            std::vector<CodeFunction> said = page.defines.functions;
            for (CodeFunction& f : said)
                f.setUp = false;
            EXPECT_EQ(said, read.functions);
            EXPECT_EQ(page.defines.buffers, read.buffers);
            if (page.name == "gpio_config.c") {
                EXPECT_EQ(page.defines.usesTmp, read.usesTmp);
            }
        }
    }
    // InitClk of every route with every "вкл" box: where it starts HSE it
    // returns whether HSE ran and brings the clock security handler.
    using vornesk::clock::SysClkSource;
    for (const bool f103 : {false, true})
        for (const SysClkSource source : {SysClkSource::Hsi, SysClkSource::Hse, SysClkSource::Pll})
            for (const bool pllFromHse : {false, true})
                for (const int boxes : {0, 1, 2, 3}) {
                    Project project;
                    project.clock.device = f103 ? DeviceLine::F103 : DeviceLine::F100;
                    project.clock.sysClk = source;
                    project.clock.pllFromHse = pllFromHse;
                    project.clock.hseOn = (boxes & 1) != 0;
                    project.clock.pllOn = (boxes & 2) != 0;
                    SCOPED_TRACE(std::to_string(f103) + " " + std::to_string(static_cast<int>(source)) + " " +
                                 std::to_string(pllFromHse) + " " + std::to_string(boxes));
                    const vornesk::text::DefinedCode code = InitClkCode(project);
                    std::vector<CodeFunction> said = code.defines.functions;
                    for (CodeFunction& f : said)
                        f.setUp = false;
                    EXPECT_EQ(said, DefinitionsIn(code.lines).functions);
                }
}

// Every sample project, every page: the memo stands in its file unchanged,
// everything it defines is declared in vornesk.h with a full prototype, and
// every handler is weak.
TEST(CodeFiles, EachFileHoldsItsMemoAndTheHeaderDeclaresWhatItDefines) {
    for (const auto& [name, project] : vornesk::testing::SampleProjects()) {
        SCOPED_TRACE(name);
        const auto files = CodeFiles(project, "board.vornesk");
        const SourceFile& header = FileNamed(files, kHeaderFile);
        ASSERT_TRUE(header.bytes.ok()) << header.bytes.error();
        for (const ProjectFile& page : ProjectFiles(project)) {
            SCOPED_TRACE(page.name);
            ASSERT_TRUE(page.lines.ok());
            const SourceFile& file = FileNamed(files, page.name);
            ASSERT_TRUE(file.bytes.ok());
            EXPECT_TRUE(Contains(*file.bytes, "\n#include \"vornesk.h\"\n"));
            // A file of actions holds each action's statements in its own function.
            if (const auto actions = ActionsOf(project, page.name))
                for (const NamedStatements& action : *actions)
                    EXPECT_TRUE(Contains(*file.bytes, vornesk::text::JoinLines(action.lines)))
                        << action.function;
            else
                EXPECT_TRUE(Contains(*file.bytes, vornesk::text::JoinLines(*page.lines)));
            for (const CodeFunction& f : DefinitionsIn(*page.lines).functions) {
                EXPECT_TRUE(Contains(*header.bytes, f.returns + " " + f.name + "(" + f.parameters + ");"))
                    << f.name;
                if (f.name.ends_with("Handler")) {
                    EXPECT_TRUE(Contains(*file.bytes, "#pragma weak " + f.name + " ")) << f.name;
                }
            }
        }
        std::string gpio = "void GpioConfig(void);\n";
        for (const OutputAction& output : project.gpio.outputs)
            gpio += "void " + output.name + "(void);\n";
        for (const InputAction& input : project.gpio.inputs)
            gpio += "uint32_t " + input.name + "(void);\n";
        EXPECT_TRUE(Contains(*header.bytes, gpio)) << gpio;
    }
}

// PD0 and PD1 of a 36-, 48- or 64-pin package sit on OSC_IN and OSC_OUT: a
// firmware's GpioConfig maps them there first, unless the crystal runs on
// those pins (then the pin map names the conflict) or the package has pins
// of their own for them.
TEST(CodeFiles, GpioConfigMapsPd0AndPd1OntoTheOscillatorPinsWhereTheyLive) {
    // Builds an F103 project that differs in three things: the device and so its package, the port
    // D pins as a mask (bit n is PDn, so 0b11 is PD0 and PD1), and whether SYSCLK comes from the
    // crystal or from HSI.
    const auto project = [](const char* device, std::uint16_t portDPins, bool crystal) {
        Project p;
        p.clock.device = DeviceLine::F103;
        p.firmware.device = device;
        p.gpio.groups = {{.port = 'C', .pins = 1 << 13, .mode = PinMode::Output2MHz},
                         {.port = 'D', .pins = portDPins, .mode = PinMode::Output2MHz}};
        p.clock.sysClk = crystal ? vornesk::clock::SysClkSource::Hse : vornesk::clock::SysClkSource::Hsi;
        return p;
    };
    // The first and the last case differ only in the crystal, and the two LQFP64 cases only in the
    // port D mask, so each pair isolates one condition of the remap.
    const struct {
        const char* name;
        Project project;
        bool remaps;
    } cases[] = {
        {"PD0 on LQFP48", project("STM32F103C8", 1 << 0, false), true},
        {"PD1 on VFQFPN36", project("STM32F103T8", 1 << 1, false), true},
        {"PD0 and PD1 on LQFP64", project("STM32F103RB", 0b11, false), true},
        {"PD2 on LQFP64: a pin of its own", project("STM32F103RB", 1 << 2, false), false},
        {"PD0 on LQFP100: a pin of its own", project("STM32F103VB", 1 << 0, false), false},
        {"PD0 while the crystal runs", project("STM32F103C8", 1 << 0, true), false},
    };
    const std::string remap = vornesk::text::JoinLines(Pd01RemapLines());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The decision is checked apart from its effect: a wrong answer here points to
        // NeedsPd01Remap, a failure further down to the place where the lines are inserted.
        EXPECT_EQ(NeedsPd01Remap(c.project, ProjectDevice(c.project)), c.remaps);
        const auto files = CodeFiles(c.project, "board.vornesk");
        const SourceFile& config = FileNamed(files, "gpio_config.c");
        ASSERT_TRUE(config.bytes.ok()) << config.bytes.error();
        // The lines are copied out because the vector ProjectFiles returns is a temporary. Taking
        // the front relies on the GpioConfig page being the first one.
        const Lines memo = *ProjectFiles(c.project).front().lines;
        // First in the function, before the page's own statements.
        EXPECT_EQ(Contains(*config.bytes, "{\n" + remap + vornesk::text::JoinLines(memo)), c.remaps);
        // Looks for the bare name anywhere in the file, so a remap written in another place or
        // another form still fails the cases that expect none.
        EXPECT_EQ(Contains(*config.bytes, "PD01_REMAP"), c.remaps);
    }
    // The order of the two lines matters: AFIO's registers ignore writes until its clock is
    // enabled in APB2ENR, so MAPR has to come second.
    EXPECT_EQ(remap,
              "  RCC->APB2ENR |= RCC_APB2ENR_AFIOEN;       //Тактирование AFIO: для переназначения PD0/PD1\n"
              "  AFIO->MAPR |= AFIO_MAPR_PD01_REMAP;       //PD0/PD1 - на выводах OSC_IN/OSC_OUT\n");
}

TEST(CodeFiles, TheHeaderNamesTheDeviceForTheChosenHeader) {
    // One project serves all the cases. Each of them sets both the header and the device, so
    // nothing is left over from the case before.
    Project project = vornesk::testing::F103At72MHz();
    // An empty device falls back on the medium density macro of the project's line. A named one
    // decides by its last character: E gives HD, 6 gives x6. The blank that ends each macro stops
    // it from matching a longer name.
    const struct {
        vornesk::text::CmsisHeader header;
        std::string device;
        const char* macro;
        const char* include;
    } cases[] = {
        {vornesk::text::CmsisHeader::Classic, "", "#define STM32F10X_MD ", "#include \"stm32f10x.h\""},
        {vornesk::text::CmsisHeader::Current, "", "#define STM32F103xB ", "#include \"stm32f1xx.h\""},
        {vornesk::text::CmsisHeader::Classic, "STM32F103RE", "#define STM32F10X_HD ",
         "#include \"stm32f10x.h\""},
        {vornesk::text::CmsisHeader::Current, "STM32F103C6", "#define STM32F103x6 ",
         "#include \"stm32f1xx.h\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.macro);
        project.options.header = c.header;
        project.firmware.device = c.device;
        // Copied into a string of its own, since the vector of files is gone after this statement.
        const std::string header = *FileNamed(CodeFiles(project, "p.vornesk"), kHeaderFile).bytes;
        EXPECT_TRUE(Contains(header, c.macro)) << header;
        EXPECT_TRUE(Contains(header, c.include));
    }
}

// The calls the hardware needs, in its order, and only of the pages that go in.
TEST(CodeFiles, VorneskInitCallsTheChosenPagesInTheOrderTheHardwareNeeds) {
    const auto callsIn = [](const std::string& init) {
        std::vector<std::string> calls;
        for (const char* f : {"InitClk()", "GpioConfig()", "GpioOutput()", "USART1_Init()",
                              "USART1_TX_DMA_Init()", "RtcInit()"})
            if (const auto at = init.find(f); at != std::string::npos)
                calls.push_back(f);
        std::sort(calls.begin(), calls.end(),
                  [&](const std::string& a, const std::string& b) { return init.find(a) < init.find(b); });
        return calls;
    };
    Project project = vornesk::testing::F103At72MHz();
    project.dmaChannels.front().channel = 4;
    project.dmaChannels.front().request = "USART1_TX";
    const std::string all = *FileNamed(CodeFiles(project, "p.vornesk"), kInitFile).bytes;
    EXPECT_EQ(callsIn(all), (std::vector<std::string>{"InitClk()", "GpioConfig()", "GpioOutput()",
                                                      "USART1_Init()", "USART1_TX_DMA_Init()", "RtcInit()"}));
    EXPECT_TRUE(Contains(all, "if (InitClk() != 0) clockAsSet = 0;"))
        << "InitClk reports a HSE that did not start";
    // RtcInit's 2 (its oscillator did not start) is kept for main beside the
    // clock's 1/0, and vornesk.h says so; without the RTC page neither is there.
    EXPECT_TRUE(Contains(all, "\nuint8_t VorneskRtcResult = 0; ")) << all;
    EXPECT_TRUE(Contains(all, "\n  VorneskRtcResult = RtcInit(); ")) << all;
    const std::string header = *FileNamed(CodeFiles(project, "p.vornesk"), kHeaderFile).bytes;
    EXPECT_TRUE(Contains(header, "\n#define VORNESK_RTC ")) << header;
    EXPECT_TRUE(Contains(header, "\nextern uint8_t VorneskRtcResult; ")) << header;

    project.firmware.clock = false;
    project.firmware.rtc = false;
    const auto some = CodeFiles(project, "p.vornesk", false);
    EXPECT_EQ(
        callsIn(*FileNamed(some, kInitFile).bytes),
        (std::vector<std::string>{"GpioConfig()", "GpioOutput()", "USART1_Init()", "USART1_TX_DMA_Init()"}));
    for (const SourceFile& file : some)
        EXPECT_TRUE(file.name != "clock.c" && file.name != "rtc.c") << file.name << " of a page left out";
    EXPECT_FALSE(Contains(*FileNamed(some, kInitFile).bytes, "VorneskRtcResult"));
    EXPECT_FALSE(Contains(*FileNamed(some, kHeaderFile).bytes, "VORNESK_RTC"));

    EXPECT_TRUE(Contains(*FileNamed(CodeFiles(Project{}, "p.vornesk"), kInitFile).bytes, "  InitClk();"))
        << "an InitClk without a result is called, not tested";
}

// A dead HSE leaves the chip on HSI with every bus at 8 MHz: VorneskInit gives
// the USART the BRR of its rate there, right after USARTn_Init, where that
// BRR differs from the driver's; a rate 8 MHz cannot give gets a comment.
TEST(CodeFiles, VorneskInitSetsTheUsartRateForHsiWhenHseDoesNotStart) {
    const auto withUsart = [](Project p, int usart, const char* baud) {
        p.usarts.front().usart = usart;
        p.usarts.front().baudRate = baud;
        return p;
    };
    Project hse8 = withUsart(vornesk::testing::F103At72MHz(), 1, "9600");
    hse8.clock.sysClk = vornesk::clock::SysClkSource::Hse;
    hse8.clock.apb1Divider = 1;
    Project usartClockOff = vornesk::testing::F103At72MHz();
    usartClockOff.usarts.front().clockOn = false;
    Project clockLeftOut = vornesk::testing::F103At72MHz();
    clockLeftOut.firmware.clock = false;
    const struct {
        const char* name;
        Project project;
        const char* usartInit;
        const char* after; // the line after the USART's call; null: the one that follows it anyway
    } cases[] = {
        {"USART1 on PCLK2 72 MHz", vornesk::testing::F103At72MHz(), "USART1_Init();",
         "  if (!clockAsSet) USART1->BRR = 0x0045;    //HSE не запустился: 115200 бод от HSI 8 МГц"},
        {"USART2 on PCLK1 36 MHz", withUsart(vornesk::testing::F103At72MHz(), 2, "9600"), "USART2_Init();",
         "  if (!clockAsSet) USART2->BRR = 0x0341;    //HSE не запустился: 9600 бод от HSI 8 МГц"},
        {"921600 is beyond 8 MHz / 16", withUsart(vornesk::testing::F103At72MHz(), 1, "921600"),
         "USART1_Init();",
         "  //HSE не запустился: 921600 бод от HSI 8 МГц недостижимы, USART1 работает на другой скорости"},
        {"HSE 8 MHz undivided: the same BRR", hse8, "USART1_Init();", nullptr},
        {"USART clock off: a BRR write would be lost", usartClockOff, "USART1_Init();", nullptr},
        {"HSI: InitClk cannot fail", withUsart(Project{}, 1, "115200"), "USART1_Init();", nullptr},
        {"clock page left out: no InitClk", clockLeftOut, "USART1_Init();", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string init = *FileNamed(CodeFiles(c.project, "p.vornesk", false), kInitFile).bytes;
        const auto call = init.find(c.usartInit);
        ASSERT_NE(call, std::string::npos) << init;
        const auto next = init.find('\n', call) + 1;
        const std::string following = init.substr(next, init.find('\n', next) - next);
        if (c.after)
            EXPECT_EQ(following, c.after);
        else
            EXPECT_EQ(init.find("->BRR"), std::string::npos) << init;
        EXPECT_EQ(init.find("HSE не запустился:") == std::string::npos, c.after == nullptr) << init;
    }
}

// A page whose list is empty is off: its file holds the include alone, the
// header declares nothing of it and VorneskInit calls nothing of it. An
// output that does not run at start is only declared.
TEST(CodeFiles, AnEmptyListWritesNothingAndCallsNothing) {
    Project project = vornesk::testing::F103At72MHz();
    project.usarts.clear();
    project.dmaChannels.clear();
    project.rtcs.clear();
    project.gpio.inputs.clear();
    project.gpio.input = -1;
    project.gpio.outputs.front().atStart = false;
    const auto files = CodeFiles(project, "p.vornesk");
    for (const char* name : {"usart.c", "dma.c", "rtc.c", "gpio_input.c"})
        EXPECT_EQ(*FileNamed(files, name).bytes,
                  "//Создано программой Ворнеск из проекта p.vornesk\n#include \"vornesk.h\"\n\n")
            << name;
    const std::string header = *FileNamed(files, kHeaderFile).bytes;
    EXPECT_TRUE(Contains(header, "void GpioOutput(void);")) << header;
    for (const char* absent : {"USART", "DMA", "Rtc", "GpioInput", "VORNESK_CONSOLE"})
        EXPECT_FALSE(Contains(header, absent)) << absent << ":\n" << header;
    const std::string init = *FileNamed(files, kInitFile).bytes;
    for (const char* absent : {"USART", "DMA", "Rtc", "GpioOutput", "Console"})
        EXPECT_FALSE(Contains(init, absent)) << absent << ":\n" << init;
    EXPECT_TRUE(Contains(init, "  GpioConfig();")) << init;
}

// The console is the first USART of the list that can both send and receive.
TEST(CodeFiles, TheConsoleIsTheFirstUsartThatSendsAndReceives) {
    Project project;
    project.usarts.front().receiverOn = false;
    project.usarts.push_back(UsartPageSettings{});
    project.usarts.back().usart = 2;
    project.usarts.push_back(UsartPageSettings{});
    project.usarts.back().usart = 3;
    ASSERT_TRUE(ConsoleOf(project));
    EXPECT_EQ(ConsoleOf(project)->usart, "USART2");
    project.usarts.erase(project.usarts.begin() + 1);
    EXPECT_EQ(ConsoleOf(project)->usart, "USART3");
    project.usarts.pop_back();
    EXPECT_FALSE(ConsoleOf(project));
}

// Every other USART that can send gets a writer of its own in vornesk.h and
// vornesk_init.c, by which the default main.c greets on it; the console
// keeps its functions, and a project of one console USART has no writer.
TEST(CodeFiles, EveryUsartBesidesTheConsoleThatSendsGetsAWriter) {
    struct Usart {
        int number;
        bool transmitter = true, receiver = true, clock = true, module = true;
    };
    const struct {
        const char* name;
        std::vector<Usart> usarts;
        const char* console; // nullptr: none
        std::vector<std::string> writers;
    } cases[] = {
        {"one console", {{1}}, "USART1", {}},
        {"one that only sends", {{1, true, false}}, nullptr, {"USART1"}},
        {"one that only receives", {{1, false, true}}, nullptr, {}},
        {"three, the last sending only", {{1}, {2}, {3, true, false}}, "USART1", {"USART2", "USART3"}},
        {"the console second, in list order", {{3}, {1, true, false}, {2}}, "USART3", {"USART1", "USART2"}},
        {"transmitter or clock off", {{1}, {2, false, true}, {3, true, true, false}}, "USART1", {}},
        {"module off", {{1}, {3, true, true, true, false}}, "USART1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.usarts.clear();
        for (const Usart& u : c.usarts) {
            project.usarts.push_back(UsartPageSettings{});
            project.usarts.back().usart = u.number;
            project.usarts.back().transmitterOn = u.transmitter;
            project.usarts.back().receiverOn = u.receiver;
            project.usarts.back().clockOn = u.clock;
            project.usarts.back().moduleOn = u.module;
        }
        const std::optional<Console> console = ConsoleOf(project);
        EXPECT_EQ(console ? console->usart : "", c.console ? c.console : "");
        EXPECT_EQ(WritersOf(project), c.writers);

        const auto files = CodeFiles(project, "p.vornesk");
        const std::string header = *FileNamed(files, kHeaderFile).bytes;
        const std::string init = *FileNamed(files, kInitFile).bytes;
        for (const std::string& usart : c.writers) {
            const std::string writer = "void " + WriterName(usart) + "(const char* text)";
            EXPECT_TRUE(Contains(header, writer + ";")) << header;
            EXPECT_TRUE(Contains(init, writer + "\n{")) << init;
            EXPECT_TRUE(Contains(init, "    while ((" + usart + "->SR & USART_SR_TXE) == 0) {}")) << init;
            EXPECT_TRUE(Contains(init, "    " + usart + "->DR = (unsigned char)*text++;")) << init;
        }
        EXPECT_EQ(Contains(header + init, "VorneskUsart"), !c.writers.empty()) << header << init;
    }
}

// The default src/main.c: a project of one USART gets the text it always
// had; each USART besides the console that can send is greeted by name
// before the main loop.
TEST(FirmwareFiles, TheDefaultMainGreetsOnEveryUsartThatSends) {
    const struct {
        const char* project; // tests/fixtures/firmware/NAME.vornesk
        const char* main;    // the fixture it must equal
    } cases[] = {
        {"f100_classic", "firmware/default_main.c"},
        {"f100_usart2", "firmware/default_main.c"},
        {"bluepill", "firmware/default_main.c"},
        {"three_usarts", "firmware/three_usarts_default_main.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        const TempDir dir;
        const auto project =
            LoadProject(std::string(VORNESK_FIXTURES_DIR) + "/firmware/" + c.project + ".vornesk");
        ASSERT_TRUE(project.ok()) << project.error();
        const auto files = FirmwareFiles(*project, "p.vornesk", dir.path.string());
        ASSERT_TRUE(files.ok()) << files.error();
        const auto main =
            std::find_if(files->begin(), files->end(), [&](const vornesk::files::FileToWrite& f) {
                return fs::path(f.path) == dir.path / "src" / "main.c";
            });
        ASSERT_NE(main, files->end());
        EXPECT_TRUE(vornesk::testing::MatchesFixture(main->bytes, c.main));
    }
    // Without the USART page the firmware has no writer to call.
    const auto loaded = LoadProject(std::string(VORNESK_FIXTURES_DIR) + "/firmware/three_usarts.vornesk");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    Project three = *loaded;
    three.firmware.usart = false;
    const TempDir dir;
    const auto files = FirmwareFiles(three, "p.vornesk", dir.path.string());
    ASSERT_TRUE(files.ok()) << files.error();
    for (const vornesk::files::FileToWrite& file : *files) {
        if (fs::path(file.path).filename() == "main.c") {
            EXPECT_TRUE(vornesk::testing::MatchesFixture(file.bytes, "firmware/default_main.c"));
        }
    }
}

TEST(CodeFiles, APageWithoutCodeTakesTheHeaderAndInitWithIt) {
    Project project;
    project.usarts.front().baudRate = "4500000"; // far beyond 8 MHz / 16
    const auto files = CodeFiles(project, "p.vornesk");
    for (const std::string_view name : {std::string_view("usart.c"), kHeaderFile, kInitFile}) {
        const SourceFile& file = FileNamed(files, name);
        ASSERT_FALSE(file.bytes.ok()) << name;
        EXPECT_TRUE(Contains(file.bytes.error(), "4500000")) << file.bytes.error();
    }
}

// On the value line TIM16's one interrupt is TIM1's update line: two timers
// whose uses both define that handler make timer.c unbuildable, so neither
// the code nor a firmware is written, and the reason is the board's warning.
TEST(FirmwareFiles, TimersSharingAVectorAreRefusedWithTheBoardsReason) {
    using vornesk::timer::TimerUse;
    const auto valueLine = [](TimerUse first, TimerUse second, int secondTimer) {
        Project p;
        p.timers.resize(2);
        p.timers[0].timer = 1;
        p.timers[0].use = first;
        p.timers[1].timer = secondTimer;
        p.timers[1].use = second;
        return p;
    };
    const struct {
        const char* name;
        Project project;
        bool refused;
    } cases[] = {
        {"TIM1's tick and TIM16's", valueLine(TimerUse::TimeBase, TimerUse::TimeBase, 16), true},
        {"TIM1's tick and TIM16's capture", valueLine(TimerUse::TimeBase, TimerUse::Capture, 16), true},
        {"TIM1's PWM beside TIM16's tick", valueLine(TimerUse::Pwm, TimerUse::TimeBase, 16), false},
        {"TIM1's tick beside TIM15's: the break line", valueLine(TimerUse::TimeBase, TimerUse::TimeBase, 15),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> reason = vornesk::project::SharedTimerVector(c.project);
        ASSERT_EQ(reason.has_value(), c.refused);
        const auto warnings = vornesk::project::BoardWarnings(c.project);
        EXPECT_EQ(std::count_if(
                      warnings.begin(), warnings.end(),
                      [&](const vornesk::project::BoardWarning& w) { return reason && w.text == *reason; }),
                  c.refused ? 1 : 0);
        const std::vector<SourceFile> code = CodeFiles(c.project, "p.vornesk");
        const SourceFile& timers = FileNamed(code, "timer.c");
        EXPECT_EQ(timers.bytes.ok(), !c.refused);
        TempDir dir;
        const auto files = FirmwareFiles(c.project, "p.vornesk", dir.path.string());
        EXPECT_EQ(files.ok(), !c.refused);
        if (c.refused) {
            EXPECT_EQ(timers.bytes.error(), *reason);
            EXPECT_EQ(files.error(), "timer.c: " + *reason);
        }
    }
}

TEST(FirmwareFiles, GeneratedFilesAreOwnedAndTheUsersAreWrittenOnlyWhenAbsent) {
    TempDir dir;
    Project project = vornesk::testing::F103At72MHz();
    // The device's name also names the linker script expected below, generated/STM32F103CB.ld.
    project.firmware.device = "STM32F103CB";
    const auto files = FirmwareFiles(project, "p.vornesk", dir.path.string());
    ASSERT_TRUE(files.ok()) << files.error();
    std::vector<std::string> users;
    bool linkerScript = false;
    for (const vornesk::files::FileToWrite& file : *files) {
        // A purely textual comparison that needs no file to exist. A path outside the tree comes
        // out with a leading "..", and one that has no relative form comes out empty.
        const fs::path relative = fs::path(file.path).lexically_relative(dir.path);
        EXPECT_FALSE(relative.empty() || relative.string().starts_with(".."))
            << file.path << " outside the tree";
        // Every file falls into one of two classes: the user's, written once, or a generated one,
        // which has to lie under generated/.
        if (file.onlyWhenAbsent)
            users.push_back(relative.string());
        else
            EXPECT_TRUE(relative.string().starts_with("generated/")) << relative;
        linkerScript = linkerScript || relative == "generated/STM32F103CB.ld";
        if (relative == "generated/startup_stm32f10x.c") {
            // The page files define these handlers (weak): the startup file only declares them.
            for (const char* handler : {"USART1_IRQHandler", "RTC_IRQHandler"}) {
                EXPECT_TRUE(Contains(file.bytes, std::string("void ") + handler + "(void);")) << handler;
                // Two weak definitions of one handler would leave the linker to pick either, and
                // the empty default could win over the page's code.
                EXPECT_FALSE(Contains(file.bytes, std::string("void ") + handler + "(void) WEAK")) << handler;
            }
        }
    }
    EXPECT_TRUE(linkerScript);
    // Compared as a list, so a new user file or a change of order in FirmwareFiles shows up here.
    EXPECT_EQ(users, (std::vector<std::string>{"CMakeLists.txt", "cmake/arm-none-eabi.cmake", "src/main.c"}));
}

TEST(FirmwareFiles, RefusesADeviceOfTheOtherLineAndAFolderThatLeadsOutOfTheTree) {
    TempDir dir;
    Project project = vornesk::testing::F103At72MHz();
    project.firmware.device = "STM32F100RB";
    const auto otherLine = FirmwareFiles(project, "p.vornesk", dir.path.string());
    ASSERT_FALSE(otherLine.ok());
    EXPECT_EQ(otherLine.error(), "STM32F100RB — не из линейки проекта STM32F103xx");

    project.firmware.device = "";
    const fs::path tree = dir.path / "tree";
    fs::create_directories(dir.path / "elsewhere");
    for (const char* folder : {"generated", "generated/cmsis", "src", "cmake"}) {
        SCOPED_TRACE(folder);
        fs::remove_all(tree);
        fs::create_directories(tree / folder);
        fs::remove(tree / folder);
        fs::create_directory_symlink(dir.path / "elsewhere", tree / folder);
        const auto linked = FirmwareFiles(project, "p.vornesk", tree.string());
        ASSERT_FALSE(linked.ok());
        EXPECT_TRUE(Contains(linked.error(), "/" + std::string(folder) + " — символическая ссылка"))
            << linked.error();
    }

    // The check above is for the message; the writer itself refuses a folder
    // of the tree that is a link, or becomes one, because the tree is the root.
    fs::remove_all(tree);
    const auto files = FirmwareFiles(project, "p.vornesk", tree.string());
    ASSERT_TRUE(files.ok()) << files.error();
    for (const auto& file : *files)
        EXPECT_EQ(file.root, tree.string()) << file.path;
}

// The list names every file the set writes under generated/, below it, after
// the house first line; what the last list named and this set does not write
// comes last, to be removed in the same commit and within the tree.
TEST(FirmwareFiles, TheListNamesTheSetAndWhatWentBeforeIsRemoved) {
    TempDir dir;
    Project project = vornesk::testing::F103At72MHz();
    project.firmware.rtc = false;
    const fs::path generated = dir.path / "generated";
    fs::create_directories(generated / "cmsis");
    vornesk::testing::WriteText(
        generated / kWrittenListFile,
        "# Создано программой Ворнеск из проекта p.vornesk. Не правьте: файл "
        "переписывается при каждой генерации.\n# комментарий\nrtc.c\ncmsis/stm32f1xx.h\n"
        "gone.c\nclock.c\n");
    for (const char* name : {"rtc.c", "cmsis/stm32f1xx.h", "clock.c"})
        vornesk::testing::WriteText(generated / name, "old\n");
    const auto files = FirmwareFiles(project, "p.vornesk", dir.path.string());
    ASSERT_TRUE(files.ok()) << files.error();

    std::string listed;
    std::vector<std::string> removed;
    for (const vornesk::files::FileToWrite& file : *files) {
        const std::string name = fs::path(file.path).lexically_relative(generated).generic_string();
        EXPECT_EQ(file.root, dir.path.string()) << file.path;
        if (file.remove) {
            removed.push_back(name);
        } else if (name == kWrittenListFile) {
            EXPECT_EQ(file.bytes, "# Создано программой Ворнеск из проекта p.vornesk. Не правьте: файл "
                                  "переписывается при каждой генерации.\n"
                                  "# Что Ворнеск записал в generated/: файл отсюда, которого следующая "
                                  "генерация не пишет, она удаляет.\n" +
                                      listed);
        } else if (!file.onlyWhenAbsent) {
            listed += name + "\n";
        }
        EXPECT_TRUE(file.remove || removed.empty()) << name << " after a removal";
    }
    EXPECT_NE(listed.find("\ncmsis/stm32f10x.h\ncmsis/vornesk_registers.h\n"), std::string::npos) << listed;
    // A name gone already is no removal.
    EXPECT_EQ(removed, (std::vector<std::string>{"rtc.c", "cmsis/stm32f1xx.h"}));
}
