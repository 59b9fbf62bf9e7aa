#pragma once

#include "base/Result.h"
#include "project/Project.h"
#include "text/CodeDefinitions.h"
#include "timer/TimerFacts.h"

#include <string>
#include <string_view>
#include <vector>

namespace vornesk::project {

using Lines = std::vector<std::string>;

// Every text a project gives, as the pages' memos show it for the same
// settings, one per instance in the order of its list. The clock page gives
// its whole InitClk; the one-line snippets of its controls belong to the
// window. The port configuration holds every group of pins, where the memo
// shows the chosen one (the same text when the project has one group).
struct ProjectTexts {
    Lines initClk;
    Lines gpioConfig;
    std::vector<Lines> gpioOutputs;
    std::vector<Lines> gpioInputs;
    std::vector<Result<usart::UsartCode>> usarts;
    std::vector<Result<dma::DmaCode>> dmaChannels;
    std::vector<Lines> rtcs;
    std::vector<Result<Lines>> timers;
};

// Every text with the register names of the project's CMSIS header.
ProjectTexts GenerateProject(const Project& project);

// Each text on its own, with the classic header's names.
Lines InitClkLines(const Project& project);
Lines GpioConfigLines(const Project& project);
Lines GpioOutputLines(const OutputAction& action);
Lines GpioInputLines(const InputAction& action);
Result<usart::UsartCode> UsartCodeOf(const Project& project, const UsartPageSettings& usart);
// The channel at `index` of the project's list: its buffer is named after
// the channel where an earlier channel of the list already has the name.
Result<dma::DmaCode> DmaCodeOf(const Project& project, std::size_t index);
Lines RtcLines(const Project& project, const RtcPageSettings& rtc);

// The texts above with what each defines, from the same run of its generator.
text::DefinedCode InitClkCode(const Project& project);
text::DefinedCode GpioConfigCode(const Project& project);
text::DefinedCode RtcCode(const Project& project, const RtcPageSettings& rtc);
// A timer's facts on the project's device line, or why the line has no such timer.
Result<const timer::TimerFacts*> TimerFactsOf(const Project& project, int timerNumber);
// TIMxCLK of the timer as the chip runs it: its bus clock, twice that where
// the bus divider is not 1.
clock::Frequency TimerClockOf(const Project& project, const timer::TimerFacts& facts);
// Whether a timer of the project turns JTAG off for its pins (PA15, PB3,
// PB4): the firmware then runs without JTAG, SWD staying.
bool TimersTurnJtagOff(const Project& project);
Result<text::DefinedCode> TimerCodeOf(const Project& project, const timer::TimerSettings& settings);
Result<Lines> TimerLines(const Project& project, const timer::TimerSettings& settings);
// timer.c: every timer's text in list order; refused where two of them
// would define one shared vector's handler (SharedTimerVector).
Result<text::DefinedCode> TimersFileCode(const Project& project);
template <class Code> Result<text::DefinedCode> DefinedCodeOf(const Result<Code>& code) {
    if (!code)
        return Result<text::DefinedCode>::failure(code.error());
    return text::DefinedCode{code->lines, code->defines};
}

// The statements of one GPIO action and the function the user named for them.
struct NamedStatements {
    std::string function;
    Lines lines;
    bool atStart = false; // VorneskInit runs it
};
std::vector<NamedStatements> OutputActions(const Project& project);
std::vector<NamedStatements> InputActions(const Project& project);

// A file's text of every instance, one after another in list order, an empty
// line between two; a refusal of any one is the file's. An empty list gives
// an empty text.
Result<Lines> InstancesText(const std::vector<Result<Lines>>& instances);
// The same, with what every instance defines, in list order.
Result<text::DefinedCode> InstancesCode(const std::vector<Result<text::DefinedCode>>& instances);

// One generated file: its fixed name, and its lines or why there are none,
// and what the lines define.
struct ProjectFile {
    std::string name;
    Result<Lines> lines;
    text::CodeDefinitions defines = {};
};

// The files `vornesk generate` writes, one per text, in the order of the
// subjects' table (GeneratedFileNames in ProjectSubjects.h).
std::vector<ProjectFile> ProjectFiles(const Project& project);

// A file name as a comment can hold it, whatever the file is called: no
// control character or invalid UTF-8 (a line break would end the comment), no
// backslash (at the end of a line it continues the comment into the next
// line, and "??/" is one too), no "*/" or "/*", no trailing blank. Each
// character that could do harm becomes "_".
std::string CommentSafeName(std::string_view name);

// "Создано программой Ворнеск из проекта NAME", NAME made safe as below: what
// the first line of every file Ворнеск generates says, in a comment of the
// file's language.
std::string MadeBy(std::string_view projectFileName);

// A file's bytes: a first comment line naming the project file (made safe as
// above, so a name can never change the code), then every line ended by "\n".
std::string FileBytes(std::string_view projectFileName, const Lines& lines);

} // namespace vornesk::project
