// The pages' texts as translation units, the header that declares what they
// define and VorneskInit, which sets everything up in the order the hardware
// needs.

#include "project/CodeFiles.h"

#include "project/Firmware.h"
#include "project/PinMap.h"
#include "project/ProjectSubjects.h"
#include "text/Banner.h"
#include "text/CodeWriter.h"

#include <algorithm>
#include <cctype>

namespace vornesk::project {

namespace {

// Line hands this column to text::Commented, so the trailing comments of the pages, vornesk.h and
// the init file are laid out by one value.
constexpr std::size_t kCommentColumn = 44;

// RtcInit's result tells the user's main whether the RTC's oscillator started
// (2: it did not); VorneskInit's own result stays the clock's, so RtcInit's is
// kept in a variable of its own, which vornesk.h declares.
constexpr std::string_view kRtcResult = "VorneskRtcResult";

// A key with no firmware page falls back to the key itself, so a section of vornesk.h still gets a
// heading.
std::string TitleOf(std::string_view key) {
    const FirmwarePage* page = FindFirmwarePage(key);
    return std::string(page ? page->title : key);
}

std::string Line(std::string_view code, std::string_view comment) {
    return text::Commented(code, comment, kCommentColumn, 1);
}

// The macro of a buffer's size: BuffTxd → BUFF_TXD_SIZE.
std::string SizeMacro(std::string_view buffer) {
    std::string macro;
    // An underscore goes in only where a capital follows a character that is not one. A run of
    // capitals therefore stays whole: "ADCBuf" gives ADCBUF_SIZE, while "Buf1Rx" gives
    // BUF1_RX_SIZE.
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // std::isupper and std::toupper are undefined for negative values other than EOF, so each
        // char goes through unsigned char first.
        const unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (i > 0 && std::isupper(c) && !std::isupper(static_cast<unsigned char>(buffer[i - 1])))
            macro += '_';
        macro += static_cast<char>(std::toupper(c));
    }
    return macro + "_SIZE";
}

std::string Bytes(std::string_view projectName, const Lines& lines) {
    return FileBytes(projectName, lines);
}

} // namespace

// The AFIO clock has to come on before MAPR is written, because a peripheral without its clock
// ignores register writes. CodeFilesOf passes these lines as `first`, which puts them ahead of the
// port settings.
Lines Pd01RemapLines() {
    return {Line("  RCC->APB2ENR |= RCC_APB2ENR_AFIOEN;", "//Тактирование AFIO: для переназначения PD0/PD1"),
            Line("  AFIO->MAPR |= AFIO_MAPR_PD01_REMAP;", "//PD0/PD1 - на выводах OSC_IN/OSC_OUT")};
}

namespace {

// The page's statements as the body of the function `function` of the
// wrapping's kind, its definition added to the page's.
void AddWrapped(PageCode& page, const Wrapping& wrapping, std::string_view function, const Lines& memo,
                bool tmp, bool setUp, const Lines& first) {
    // The return type's text decides the function's shape: anything but "void" gets a tmp set to 0
    // and a return of it, whatever the `tmp` argument says.
    const bool returnsValue = wrapping.returns != "void";
    // The definition recorded here repeats the return type, name and empty parameter list of the
    // text written below. HeaderLines builds the prototype from it and SetUpCalls looks at its
    // setUp flag, so a change to the signature has to be made in both places.
    page.definitions.functions.push_back(
        {std::string(wrapping.returns), std::string(function), "void", false, setUp});
    Lines& out = page.lines;
    out.push_back(std::string(text::kBannerRule));
    out.push_back(text::BannerLine(wrapping.description));
    if (returnsValue)
        out.push_back(
            text::BannerLine("//return:   прочитанное: пин (0 или 1) или весь порт; 0 при проверке пина"));
    out.push_back(std::string(text::kBannerRule));
    out.push_back(std::string(wrapping.returns) + " " + std::string(function) + "(void)");
    out.push_back("{");
    // The returned tmp starts at 0 because some statements never assign it, such as a pin check.
    // In a void function tmp exists only to read a register, and the closing (void)tmp keeps the
    // compiler from warning that it is set but unused.
    if (returnsValue)
        out.push_back(Line("  uint32_t tmp = 0;", "//Прочитанное значение"));
    else if (tmp)
        out.push_back(Line("  uint32_t tmp;", "//Для чтения регистра"));
    // `first` goes after the declaration of tmp but before the page's own statements, for settings
    // those statements already depend on.
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), memo.begin(), memo.end());
    if (returnsValue)
        out.push_back(Line("  return tmp;", "//Вернуть прочитанное"));
    else if (tmp)
        out.push_back(Line("  (void)tmp;", "//Прочитанное значение не нужно"));
    out.push_back("}");
}

// The include, the allowed warnings and the weak handlers a file starts
// with; a file of a page that is off (no code) has nothing to allow.
void AddFileStart(PageCode& page, const GeneratedFile& file, bool hasCode) {
    Lines& out = page.lines;
    out.push_back("#include \"" + std::string(kHeaderFile) + "\"");
    for (const AllowedWarning& allowed : file.allowed)
        if (hasCode)
            out.push_back(
                Line("#pragma GCC diagnostic ignored \"" + std::string(allowed.flag) + "\"", allowed.why));
    for (const CodeFunction& f : page.definitions.functions)
        if (f.handler)
            out.push_back(Line("#pragma weak " + f.name, "//Ваш " + f.name + " в своём файле заменит этот"));
    out.push_back("");
}

} // namespace

// With a wrapping, the memo becomes a function body; without one, it is copied as it stands and
// `first` is not written. CodeFilesOf passes a non-empty `first` only together with the GPIO
// configuration wrapping, so nothing is lost there.
PageCode WrappedPage(const GeneratedFile& file, const Lines& memo, const CodeDefinitions& defines,
                     const Lines& first) {
    PageCode page;
    page.definitions = defines;
    AddFileStart(page, file, !memo.empty());
    if (!file.wrapping) {
        page.lines.insert(page.lines.end(), memo.begin(), memo.end());
        return page;
    }
    // The wrapper is built in a page of its own because AddWrapped appends its definition.
    // Inserting it at the front afterwards makes vornesk.h declare the wrapper before the
    // functions the page defines itself.
    PageCode wrapped;
    // A negative init.order means VorneskInit does not call the wrapper: setUp stays false, so
    // SetUpCalls passes it over, though it is still defined and declared.
    AddWrapped(wrapped, *file.wrapping, file.wrapping->function, memo, defines.usesTmp, file.init.order >= 0,
               first);
    page.lines.insert(page.lines.end(), wrapped.lines.begin(), wrapped.lines.end());
    page.definitions.functions.insert(page.definitions.functions.begin(),
                                      wrapped.definitions.functions.begin(),
                                      wrapped.definitions.functions.end());
    return page;
}

// Each action becomes a function of its own under the same wrapping. The wrapping is dereferenced
// without a check, so a file that has actions must have one too. The functions are not marked
// setUp; CodeFilesOf adds the calls itself for actions with atStart.
PageCode WrappedActions(const GeneratedFile& file, const std::vector<NamedStatements>& actions) {
    PageCode page;
    AddFileStart(page, file, !actions.empty());
    for (const NamedStatements& action : actions) {
        // Comparing addresses finds the first action, which needs no blank line before it because
        // AddFileStart has already ended with one.
        if (&action != &actions.front())
            page.lines.emplace_back();
        // An action's statements write a port or read into the function's own tmp.
        AddWrapped(page, *file.wrapping, action.function, action.lines, false, false, {});
    }
    return page;
}

Lines HeaderLines(const firmware::Device& device, text::CmsisHeader header,
                  const std::vector<HeaderSection>& sections, const std::vector<InitCall>& calls,
                  const std::optional<Console>& console, const std::vector<std::string>& writers) {
    // One choice selects both the device macro and the CMSIS header, and they must match. The
    // macro is defined before the include because the CMSIS header picks the device's registers by
    // it, and the #ifndef around it lets a compiler flag define it first.
    const bool classic = header == text::CmsisHeader::Classic;
    const std::string macro(classic ? device.classicMacro : device.currentMacro);
    const std::string deviceText = std::string(device.name) + ": " + std::to_string(device.flashKiB) +
                                   " КиБ Flash, " + std::to_string(device.ramKiB) + " КиБ ОЗУ";
    Lines out{
        "//vornesk.h: устройство, регистры CMSIS и всё, что определяет сгенерированный код",
        "#ifndef VORNESK_H",
        "#define VORNESK_H",
        "",
        "#ifndef " + macro,
        Line("#define " + macro, "//" + deviceText),
        "#endif",
        Line(std::string("#include \"") + (classic ? "stm32f10x.h" : "stm32f1xx.h") + "\"",
             "//Регистры и биты CMSIS"),
        Line("#include <stdint.h>", "//uint8_t, uint32_t"),
    };
    for (const HeaderSection& section : sections) {
        out.push_back("");
        out.push_back("//" + section.title);
        // The size macro has to come before the array that uses it. A buffer BuffTxd of size 16
        // gives "#define BUFF_TXD_SIZE 16" and then an extern declaration of
        // BuffTxd[BUFF_TXD_SIZE].
        for (const CodeBuffer& buffer : section.definitions.buffers) {
            const std::string size = SizeMacro(buffer.name);
            out.push_back(Line("#define " + size + " " + buffer.size, "//Элементов в " + buffer.name));
            out.push_back(
                Line("extern " + buffer.type + " " + buffer.name + "[" + size + "];", "//Буфер DMA1"));
        }
        for (const CodeFunction& f : section.definitions.functions)
            out.push_back(f.returns + " " + f.name + "(" + f.parameters + ");");
    }
    out.push_back("");
    out.push_back("//" + std::string(kInitFile));
    out.push_back(Line("int VorneskInit(void);", "//1 - тактирование запущено, как задано; 0 - нет"));
    // InitLines defines the variable under the same keepsResult condition and with the same
    // uint8_t type, so the extern here has a definition whenever it is written.
    for (const InitCall& call : calls)
        if (call.keepsResult) { // uint8_t RtcInit (void)
            out.push_back(
                Line("#define VORNESK_RTC", "//Есть RTC: итог RtcInit - в " + std::string(kRtcResult)));
            out.push_back(Line("extern uint8_t " + std::string(kRtcResult) + ";",
                               "//2 - генератор RTC не запустился, часы стоят"));
        }
    // The macros let main.c test at compile time whether a console exists and whether it receives
    // by interrupt. The bodies of the four functions come from InitLines, which must be given the
    // same console or the linker will not find them.
    if (console) {
        out.push_back("");
        out.push_back("//Консоль для src/main.c на " + console->usart);
        out.push_back(Line("#define VORNESK_CONSOLE " + console->usart, "//Есть консоль"));
        if (console->receiveInterrupt)
            out.push_back(Line("#define VORNESK_CONSOLE_IRQ_HANDLER " + console->usart + "_IRQHandler",
                               "//Прием - по прерыванию"));
        out.push_back(Line("void VorneskConsoleWriteByte(unsigned char byte);", "//Передать байт"));
        out.push_back(Line("void VorneskConsoleWrite(const char* text);", "//Передать строку"));
        out.push_back(Line("int VorneskConsoleRead(void);", "//Принятый байт или -1"));
        out.push_back(Line("void VorneskConsoleEcho(void);", "//Принятый байт - обратно"));
    }
    if (!writers.empty()) {
        out.push_back("");
        out.push_back("//Передача строк для src/main.c на USART, кроме консоли");
        for (const std::string& usart : writers)
            out.push_back(
                Line("void " + WriterName(usart) + "(const char* text);", "//Передать строку на " + usart));
    }
    out.push_back("");
    out.push_back("#endif");
    return out;
}

namespace {

// `out` and after it a writer of strings on each USART of `writers` (WritersOf).
Lines WithWriters(Lines out, const std::vector<std::string>& writers) {
    // The generated loop waits for TXE before each write to DR, since a write while the data
    // register is still full would overwrite the waiting byte. An empty string sends nothing.
    for (const std::string& u : writers) {
        const Lines writer{
            "",
            "//Передача строки на " + u + " для src/main.c",
            "void " + WriterName(u) + "(const char* text)",
            "{",
            Line("  while (*text != 0)", "//До конца строки"),
            "  {",
            Line("    while ((" + u + "->SR & USART_SR_TXE) == 0) {}",
                 "//Ждать, пока освободится передатчик"),
            Line("    " + u + "->DR = (unsigned char)*text++;", "//Передать очередной байт"),
            "  }",
            "}",
        };
        out.insert(out.end(), writer.begin(), writer.end());
    }
    return out;
}

} // namespace

// The calls are written in the order given, so the caller must sort them first. The console
// functions and the writers follow VorneskInit in the same file, and the writers are added with or
// without a console.
Lines InitLines(const std::vector<InitCall>& calls, const std::optional<Console>& console,
                const std::vector<AfterCall>& after, const std::vector<std::string>& writers) {
    // This writer serves only to format the banner; its lines are taken out below and placed after
    // the include and the RTC variable.
    text::CodeWriter code;
    text::AddBanner(code, {"//Function: запуск всего, что задано в проекте, в порядке, нужном железу",
                           "//return:   1 - тактирование запущено, как задано; 0 - HSE не запустился"});
    Lines out{"#include \"" + std::string(kHeaderFile) + "\"", ""};
    if (std::any_of(calls.begin(), calls.end(), [](const InitCall& call) { return call.keepsResult; }))
        out.insert(out.end(),
                   {Line("uint8_t " + std::string(kRtcResult) + " = 0;", "//Итог RtcInit (vornesk.h)"), ""});
    const Lines banner = code.takeLines();
    out.insert(out.end(), banner.begin(), banner.end());
    out.push_back("int VorneskInit(void)");
    out.push_back("{");
    out.push_back(Line("  int clockAsSet = 1;", "//Тактирование запущено, как задано"));
    for (const InitCall& call : calls) {
        std::string statement = call.reportsFailure ? "  if (" + call.function + "() != 0) clockAsSet = 0;"
                                                    : "  " + call.function + "();";
        // substr(2) drops the statement's indent so that the assignment can go in front: "
        // RtcInit();" becomes "  VorneskRtcResult = RtcInit();". This needs a plain call, not the
        // `if` form, and SetUpCalls ensures it by deriving the two flags from different values of
        // one InitResult.
        if (call.keepsResult)
            statement = "  " + std::string(kRtcResult) + " = " + statement.substr(2);
        out.push_back(Line(statement, call.why));
        // These lines go directly after the matching call, so a register they correct has already
        // been set by that init function. The match is by exact name, and an entry whose function
        // is not called is not written.
        for (const AfterCall& each : after)
            if (call.function == each.function)
                out.insert(out.end(), each.lines.begin(), each.lines.end());
    }
    out.push_back(Line("  return clockAsSet;", "//Итог запуска тактирования"));
    out.push_back("}");
    if (!console)
        return WithWriters(std::move(out), writers);

    const std::string& u = console->usart;
    // The read function returns -1 when no byte is waiting, which cannot be confused with data
    // because the 0xFF mask keeps a received byte within 0 to 255. Reading DR also clears RXNE, so
    // each byte is reported once. The echo builds on the read and write functions above it.
    const Lines consoleLines{
        "",
        "//Консоль на " + u + " для src/main.c: передача строки, прием и эхо байта",
        "void VorneskConsoleWriteByte(unsigned char byte)",
        "{",
        Line("  while ((" + u + "->SR & USART_SR_TXE) == 0) {}", "//Ждать, пока освободится передатчик"),
        Line("  " + u + "->DR = byte;", "//Передать байт"),
        "}",
        "",
        "void VorneskConsoleWrite(const char* text)",
        "{",
        Line("  while (*text != 0)", "//До конца строки"),
        Line("    VorneskConsoleWriteByte((unsigned char)*text++);", "//передать очередной байт"),
        "}",
        "",
        "int VorneskConsoleRead(void)",
        "{",
        Line("  if ((" + u + "->SR & USART_SR_RXNE) == 0)", "//Байт не принят:"),
        Line("    return -1;", "//читать нечего"),
        Line("  return (int)(" + u + "->DR & 0xFF);", "//Принятый байт"),
        "}",
        "",
        "void VorneskConsoleEcho(void)",
        "{",
        Line("  const int byte = VorneskConsoleRead();", "//Принятый байт или -1"),
        Line("  if (byte >= 0)", "//Если байт принят,"),
        Line("    VorneskConsoleWriteByte((unsigned char)byte);", "//отправить его обратно"),
    };
    out.insert(out.end(), consoleLines.begin(), consoleLines.end());
    // The flags of SR that software can clear are cleared by writing 0 and ignore a 1, so writing
    // the complement clears TC alone, with no read-modify-write that could lose another flag. A TC
    // left set would raise its interrupt again at once. The line stands outside the `if`, so it
    // also runs when no byte was received.
    if (console->transmitInterrupt)
        out.push_back(Line("  " + u + "->SR = ~USART_SR_TC;", "//Сбросить TC: его прерывание включено"));
    out.push_back("}");
    return WithWriters(std::move(out), writers);
}

// One pass over the subjects produces the page files and collects the header sections and the
// start-up calls; vornesk.h and the init file are then written from what was collected. Those two
// come last in the result.
std::vector<SourceFile> CodeFilesOf(const Project& project, std::string_view projectName,
                                    const PageChoice& chosen, const firmware::Device& device) {
    std::vector<SourceFile> files;
    std::vector<HeaderSection> sections;
    std::vector<InitCall> calls;
    std::optional<std::string> refusal;
    // This is a flat list of the files of all subjects, in the order ForEachSubject visits them;
    // the indices below rely on that.
    const std::vector<ProjectFile> pages = ProjectFiles(project);
    std::size_t next = 0;
    ForEachSubject([&](const auto& subject) {
        // `next` advances even for a subject that is then skipped, or the later ones would read
        // the wrong pages. With subjects of one and two files, the second starts at first = 1 and
        // takes pages 1 and 2 as its files 0 and 1.
        const std::size_t first = next;
        next += subject.files.size();
        if (subject.files.empty() || !chosen(subject.key))
            return;
        HeaderSection section{TitleOf(subject.key), {}};
        for (std::size_t i = first; i < next; ++i) {
            const GeneratedFile& file = subject.files[i - first];
            const ProjectFile& page = pages[i];
            // A page without code reports its own error and the loop goes on, so the other pages
            // still get their text. The refusal is remembered for the two shared files below.
            if (!page.lines) {
                files.push_back({page.name, Result<std::string>::failure(page.lines.error())});
                refusal = page.name + ": " + page.lines.error();
                continue;
            }
            PageCode code;
            if (file.actions) {
                const std::vector<NamedStatements> actions = file.actions(project);
                code = WrappedActions(file, actions);
                for (const NamedStatements& action : actions)
                    if (action.atStart)
                        calls.push_back(
                            {file.init.order, action.function, false, std::string(file.init.why)});
            } else {
                // The wrapping is recognised by its address, not its contents, so a copy of
                // kGpioConfigWrapping would not get the remap lines.
                const bool remapPd01 =
                    file.wrapping == &kGpioConfigWrapping && NeedsPd01Remap(project, device);
                code = WrappedPage(file, *page.lines, page.defines, remapPd01 ? Pd01RemapLines() : Lines{});
                // The calls are taken from the finished code's definitions, because the wrapper
                // function is only added to them by WrappedPage.
                const std::vector<InitCall> setUp = SetUpCalls(file, code.definitions);
                calls.insert(calls.end(), setUp.begin(), setUp.end());
            }
            SourceFile source{page.name, Bytes(projectName, code.lines), {}};
            for (const CodeFunction& f : code.definitions.functions)
                if (f.handler)
                    source.handlers.push_back(f.name);
            files.push_back(std::move(source));
            section.title += (i == first ? ": " : ", ") + page.name;
            section.definitions.append(code.definitions);
        }
        // A page that is off has nothing to declare.
        if (!section.definitions.functions.empty() || !section.definitions.buffers.empty())
            sections.push_back(std::move(section));
    });

    // The header and the init file would lack the declarations and calls of the refused page, so
    // both fail with its reason instead of coming out incomplete. When several pages fail, the
    // last one is named.
    if (refusal) {
        const auto refused = Result<std::string>::failure("нет кода страницы: " + *refusal);
        files.push_back({std::string(kHeaderFile), refused});
        files.push_back({std::string(kInitFile), refused});
        return files;
    }
    // Lower orders run first. The sort must be stable: calls of equal order, such as several
    // functions of one file, keep the sequence in which they were collected.
    std::stable_sort(calls.begin(), calls.end(),
                     [](const InitCall& a, const InitCall& b) { return a.order < b.order; });
    // If no call can report a failure, clockAsSet stays 1 throughout VorneskInit, and a rate
    // correction that tests it would never run.
    const bool hseMayFail =
        std::any_of(calls.begin(), calls.end(), [](const InitCall& call) { return call.reportsFailure; });
    // The key is built as "USART1_Init" and must equal the name of the init function in the calls,
    // or InitLines will not find where to put the lines. An empty set of lines adds nothing.
    std::vector<AfterCall> afterUsartInit;
    if (hseMayFail)
        for (const UsartPageSettings& usart : project.usarts)
            afterUsartInit.push_back(
                {usart::UsartName(usart.usart) + "_Init", UsartRateWithoutHse(project, usart)});
    // Console and writers depend on the firmware holding the USART page: without its code nothing
    // would set up the USART they use.
    const std::optional<Console> console = chosen("usart") ? ConsoleOf(project) : std::nullopt;
    const std::vector<std::string> writers =
        chosen("usart") ? WritersOf(project) : std::vector<std::string>{};
    files.push_back(
        {std::string(kHeaderFile),
         Bytes(projectName, HeaderLines(device, project.options.header, sections, calls, console, writers))});
    files.push_back(
        {std::string(kInitFile), Bytes(projectName, InitLines(calls, console, afterUsartInit, writers))});
    return files;
}

// Only functions marked setUp are called. A failure is reported only by a function that returns
// something, since the generated "!= 0" test would not compile on a void call.
std::vector<InitCall> SetUpCalls(const GeneratedFile& file, const CodeDefinitions& defines) {
    std::vector<InitCall> calls;
    for (const CodeFunction& f : defines.functions)
        if (f.setUp)
            calls.push_back({file.init.order, f.name,
                             file.init.result == InitResult::ClearsClockAsSet && f.returns != "void",
                             std::string(file.init.why), file.init.result == InitResult::Kept});
    return calls;
}

// Returns the lines that go after the USART's init call. There are none when the USART has no
// valid code or its clock is off.
Lines UsartRateWithoutHse(const Project& project, const UsartPageSettings& usart) {
    const Result<usart::UsartCode> planned = UsartCodeOf(project, usart);
    if (!planned || !usart.clockOn)
        return {};
    const usart::UsartSettings s = UsartSettingsOf(project, usart);
    const std::string name = usart::UsartName(s.usartNumber);
    const std::string baud = std::to_string(planned->baudRate.baud);
    // Without HSE the chip runs from HSI, exactly 8 MHz.
    const usart::BaudRateResult onHsi =
        usart::ComputeBaudRate(s.clockName, clock::Frequency::MHz(8), s.baudText);
    // Only a comment is generated here, with no statement, so BRR keeps the value the init
    // function gave it.
    if (!onHsi)
        return {"  //HSE не запустился: " + baud + " бод от HSI 8 МГц недостижимы, " + name +
                " работает на другой скорости"};
    // An equal divider needs no correction, as when the planned clock is 8 MHz too. Otherwise the
    // values differ: at 9600 baud with 16 samples per bit, 72 MHz needs a BRR of 7500 and 8 MHz
    // needs 833.
    if (onHsi->brr == planned->baudRate.brr)
        return {};
    // Only InitClk can have cleared clockAsSet this early in VorneskInit.
    return {Line("  if (!clockAsSet) " + name + "->BRR = " + onHsi->brrText + ";",
                 "//HSE не запустился: " + baud + " бод от HSI 8 МГц")};
}

// The first match in the project's list order wins, not the lowest USART number. It must be able
// to both send and receive, and its code must generate without error.
std::optional<Console> ConsoleOf(const Project& project) {
    for (const UsartPageSettings& u : project.usarts)
        if (u.clockOn && u.moduleOn && u.transmitterOn && u.receiverOn && UsartCodeOf(project, u))
            return Console{usart::UsartName(u.usart), u.rxneInterrupt, u.tcInterrupt};
    return std::nullopt;
}

// A writer needs no receiver. The console's USART is left out because VorneskConsoleWrite already
// serves it: with USART1 as console and a second complete USART2, the result is USART2 alone.
std::vector<std::string> WritersOf(const Project& project) {
    const std::optional<Console> console = ConsoleOf(project);
    std::vector<std::string> writers;
    for (const UsartPageSettings& u : project.usarts) {
        const std::string name = usart::UsartName(u.usart);
        if (u.clockOn && u.moduleOn && u.transmitterOn && (!console || console->usart != name) &&
            UsartCodeOf(project, u))
            writers.push_back(name);
    }
    return writers;
}

// Dropping the first five characters leaves the number: "USART2" gives VorneskUsart2Write.
// HeaderLines and WithWriters both take the name from here, so declaration and definition agree. A
// name shorter than five characters makes substr throw.
std::string WriterName(std::string_view usart) {
    return "VorneskUsart" + std::string(usart.substr(5)) + "Write";
}

// Nothing means that no file has this name or that the file has no actions of this kind; an empty
// list means that it has them but the project sets none. Whether the firmware holds the page is
// not considered.
std::optional<std::vector<NamedStatements>> ActionsOf(const Project& project, std::string_view file) {
    std::optional<std::vector<NamedStatements>> actions;
    ForEachSubject([&](const auto& subject) {
        for (const GeneratedFile& each : subject.files)
            if (each.name == file && each.actions)
                actions = each.actions(project);
    });
    return actions;
}

} // namespace vornesk::project
