/*
 * Turns a project's settings into C source lines for clock, GPIO, USART, DMA, RTC and timer setup,
 * plus the bytes of a file to be written. Per-peripheral functions convert the project's settings
 * and hand them to the generators, returning text whose names are not yet adapted to the chosen
 * CMSIS header. That adaptation comes last, in GenerateProject, which collects separate texts, and
 * in ProjectFiles, which collects whole files. Failures travel as Result values next to the
 * successful texts, so one bad peripheral does not stop the others from being collected.
 */
#include "project/ProjectTexts.h"

#include "clock/InitClk.h"
#include "project/Board.h"
#include "project/ProjectSubjects.h"
#include "text/CodeWriter.h"
#include "text/MessageText.h"
#include "timer/GenTimerCode.h"

#include <algorithm>

namespace vornesk::project {

namespace {

Lines WithHeader(Lines lines, text::CmsisHeader header) {
    return text::WithHeaderNames(std::move(lines), header);
}

// A failed Result passes through with its error untouched; only a success has its lines rewritten.
Result<Lines> WithHeader(Result<Lines> lines, text::CmsisHeader header) {
    if (lines)
        lines.value() = WithHeader(std::move(lines.value()), header);
    return lines;
}

// Serves generator results that carry more than lines: just the lines member is replaced. For
// Result<Lines> overload resolution prefers the non-template function above, so this body never
// needs a lines member on Lines itself.
template <class Code> Result<Code> WithHeader(Result<Code> code, text::CmsisHeader header) {
    if (code)
        code.value().lines = WithHeader(std::move(code.value().lines), header);
    return code;
}

} // namespace

Lines InitClkLines(const Project& project) {
    return InitClkCode(project).lines;
}

text::DefinedCode InitClkCode(const Project& project) {
    return clock::GenInitClkCode(clock::ComputeClockTree(TreeSettingsOf(project.clock)).model);
}

Lines GpioConfigLines(const Project& project) {
    return GpioConfigCode(project).lines;
}

text::DefinedCode GpioConfigCode(const Project& project) {
    return gpio::GenPinGroupsCode(PinConfigSettingsOf(project.gpio));
}

Lines GpioOutputLines(const OutputAction& action) {
    return gpio::GenPortOutput(PortOutputSettingsOf(action));
}

Lines GpioInputLines(const InputAction& action) {
    return {gpio::GenPortInput(PortInputSettingsOf(action))};
}

Result<usart::UsartCode> UsartCodeOf(const Project& project, const UsartPageSettings& usart) {
    return usart::GenUsartCode(UsartSettingsOf(project, usart));
}

// The index matters as well as the settings, because only channels before it are compared. Index 0
// searches an empty range and so is never marked as named; if channels 0 and 2 share a buffer
// name, only channel 2 gets true. Reordering channels can therefore change the generated code.
Result<dma::DmaCode> DmaCodeOf(const Project& project, std::size_t index) {
    const std::vector<dma::DmaSettings>& channels = project.dmaChannels;
    // at() throws std::out_of_range for a bad index, before the iterator arithmetic below could
    // step past the end.
    const dma::DmaSettings& channel = channels.at(index);
    // Two channels of one direction of USART data would both define BuffTxd
    // (or BuffRxd): the first keeps the name.
    const bool named = std::any_of(channels.begin(), channels.begin() + static_cast<std::ptrdiff_t>(index),
                                   [&](const dma::DmaSettings& earlier) {
                                       return dma::BufferNameOf(earlier) == dma::BufferNameOf(channel);
                                   });
    return dma::GenDmaCode(channel, named);
}

Lines RtcLines(const Project& project, const RtcPageSettings& rtc) {
    return RtcCode(project, rtc).lines;
}

text::DefinedCode RtcCode(const Project& project, const RtcPageSettings& rtc) {
    return rtc::GenRtcDefinedCode(RtcSettingsOf(rtc, project.clock.hseMHz));
}

// A success always holds a non-null pointer, since a failed lookup becomes an error; callers rely
// on this when they write **facts, once for the Result and once for the pointer. Number 3 is
// looked up as "TIM3". Any device that is not F103 is looked up, and named in the error, as F100.
Result<const timer::TimerFacts*> TimerFactsOf(const Project& project, int timerNumber) {
    const firmware::Line line = project.clock.deviceIsF103() ? firmware::Line::F103 : firmware::Line::F100;
    const std::string name = "TIM" + std::to_string(timerNumber);
    if (const timer::TimerFacts* facts = timer::FindTimer(line, name))
        return facts;
    return Result<const timer::TimerFacts*>::failure(
        "У " + std::string(project.clock.deviceIsF103() ? "STM32F103xx" : "STM32F100xx") + " нет таймера " +
        name);
}

// The clock tree is computed anew on each call, so the result follows the current clock settings.
// Timers not on APB2 get the APB1 timer clock.
clock::Frequency TimerClockOf(const Project& project, const timer::TimerFacts& facts) {
    const clock::ClockTree tree = BoardClockTree(project);
    return facts.bus == timer::Bus::APB2 ? tree.clocks.timClk2 : tree.clocks.timClk1;
}

// The answer covers the whole project: one timer that takes JTAG pins is enough. Timers the device
// lacks are skipped here, and their error surfaces from TimerCodeOf instead.
bool TimersTurnJtagOff(const Project& project) {
    return std::any_of(project.timers.begin(), project.timers.end(), [&](const timer::TimerSettings& t) {
        const Result<const timer::TimerFacts*> facts = TimerFactsOf(project, t.timer);
        return facts && timer::TakesJtagPins(t, **facts, TimerClockOf(project, **facts));
    });
}

Result<text::DefinedCode> TimerCodeOf(const Project& project, const timer::TimerSettings& settings) {
    const Result<const timer::TimerFacts*> facts = TimerFactsOf(project, settings.timer);
    if (!facts)
        return Result<text::DefinedCode>::failure(facts.error());
    // Every timer receives the same project-wide JTAG flag, even one that takes none of those pins
    // itself, so changing one timer can alter the text of another.
    return timer::GenTimerCode(settings, **facts, TimerClockOf(project, **facts), TimersTurnJtagOff(project));
}

Result<Lines> TimerLines(const Project& project, const timer::TimerSettings& settings) {
    const Result<text::DefinedCode> code = TimerCodeOf(project, settings);
    if (!code)
        return Result<Lines>::failure(code.error());
    return code->lines;
}

std::vector<NamedStatements> OutputActions(const Project& project) {
    std::vector<NamedStatements> actions;
    for (const OutputAction& action : project.gpio.outputs)
        actions.push_back({action.name, GpioOutputLines(action), action.atStart});
    return actions;
}

// The third member, which OutputActions fills from atStart, is left at its default for inputs.
std::vector<NamedStatements> InputActions(const Project& project) {
    std::vector<NamedStatements> actions;
    for (const InputAction& action : project.gpio.inputs)
        actions.push_back({action.name, GpioInputLines(action)});
    return actions;
}

// Stops at the first failure and returns it, dropping the text gathered so far. An empty list
// gives a successful empty text.
Result<Lines> InstancesText(const std::vector<Result<Lines>>& instances) {
    Lines text;
    for (const Result<Lines>& instance : instances) {
        if (!instance)
            return instance;
        // Comparing addresses rather than contents finds the first element, so identical instances
        // still get a separator: three instances give two blank lines, with none at the ends.
        if (&instance != &instances.front())
            text.emplace_back();
        text.insert(text.end(), instance->begin(), instance->end());
    }
    return text;
}

// Joins like InstancesText, and also gathers the defines of all instances in the same order.
Result<text::DefinedCode> InstancesCode(const std::vector<Result<text::DefinedCode>>& instances) {
    text::DefinedCode code;
    for (const Result<text::DefinedCode>& instance : instances) {
        if (!instance)
            return instance;
        if (&instance != &instances.front())
            code.lines.emplace_back();
        code.lines.insert(code.lines.end(), instance->lines.begin(), instance->lines.end());
        code.defines.append(instance->defines);
    }
    return code;
}

Result<text::DefinedCode> TimersFileCode(const Project& project) {
    // A shared vector is a conflict between timers that no single TimerCodeOf call reports, so it
    // is checked first and its message becomes the error of the whole file.
    if (const std::optional<std::string> shared = SharedTimerVector(project))
        return Result<text::DefinedCode>::failure(*shared);
    std::vector<Result<text::DefinedCode>> texts;
    for (const timer::TimerSettings& settings : project.timers)
        texts.push_back(TimerCodeOf(project, settings));
    return InstancesCode(texts);
}

// Results keep the order of the project's lists, and a failure occupies its own slot, so
// texts.usarts[i] always belongs to project.usarts[i].
ProjectTexts GenerateProject(const Project& project) {
    const text::CmsisHeader header = project.options.header;
    ProjectTexts texts;
    texts.initClk = WithHeader(InitClkLines(project), header);
    texts.gpioConfig = WithHeader(GpioConfigLines(project), header);
    for (const OutputAction& action : project.gpio.outputs)
        texts.gpioOutputs.push_back(WithHeader(GpioOutputLines(action), header));
    for (const InputAction& action : project.gpio.inputs)
        texts.gpioInputs.push_back(WithHeader(GpioInputLines(action), header));
    for (const UsartPageSettings& usart : project.usarts)
        texts.usarts.push_back(WithHeader(UsartCodeOf(project, usart), header));
    for (std::size_t i = 0; i < project.dmaChannels.size(); ++i)
        texts.dmaChannels.push_back(WithHeader(DmaCodeOf(project, i), header));
    for (const RtcPageSettings& rtc : project.rtcs)
        texts.rtcs.push_back(WithHeader(RtcLines(project, rtc), header));
    for (const timer::TimerSettings& settings : project.timers)
        texts.timers.push_back(WithHeader(TimerLines(project, settings), header));
    return texts;
}

std::vector<ProjectFile> ProjectFiles(const Project& project) {
    std::vector<ProjectFile> files;
    ForEachSubject([&](const auto& subject) {
        for (const GeneratedFile& file : subject.files) {
            Result<text::DefinedCode> code = file.code(project);
            if (!code) {
                // A failed file keeps its entry and name, with the error in place of lines, so the
                // caller can tell which file it concerns.
                files.push_back({std::string(file.name), Result<Lines>::failure(code.error())});
                continue;
            }
            // Header names are applied to the lines only; the defines are moved over as generated.
            files.push_back({std::string(file.name),
                             WithHeader(std::move(code->lines), project.options.header),
                             std::move(code->defines)});
        }
    });
    return files;
}

// Makes a name fit to stand inside a C comment, walking it by UTF-8 characters so that a multibyte
// letter is kept or replaced whole.
std::string CommentSafeName(std::string_view name) {
    std::string safe;
    for (std::size_t i = 0; i < name.size();) {
        const text::Utf8Character character = text::FirstCharacter(name.substr(i));
        const char c = name[i];
        const char before = safe.empty() ? '\0' : safe.back();
        const bool joins = c == '\\' || (c == '?' && before == '?') || (c == '/' && before == '*') ||
                           (c == '*' && before == '/');
        if (!character.printable || joins)
            safe += '_';
        else
            safe += name.substr(i, character.length);
        i += character.length;
    }
    // A name made only of spaces ends up empty.
    while (!safe.empty() && safe.back() == ' ')
        safe.pop_back();
    return safe;
}

std::string MadeBy(std::string_view projectFileName) {
    return "Создано программой Ворнеск из проекта " + CommentSafeName(projectFileName);
}

// The notice must stay on one line, as only that line is commented out; CommentSafeName keeps the
// file name from breaking this.
std::string FileBytes(std::string_view projectFileName, const Lines& lines) {
    return "//" + MadeBy(projectFileName) + "\n" + text::JoinLines(lines);
}

} // namespace vornesk::project
