#pragma once

#include "firmware/Devices.h"
#include "project/Firmware.h"
#include "project/ProjectSubjects.h"
#include "project/ProjectTexts.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The parts of the generated files (Firmware.h): what a page's text
// defines, its file as a translation unit, the header and the init.
namespace vornesk::project {

using CodeFunction = text::CodeFunction;
using CodeBuffer = text::CodeBuffer;
using CodeDefinitions = text::CodeDefinitions;

// A page's file as a translation unit: the include of vornesk.h, the warnings
// its text causes allowed, every interrupt handler it defines weak, and the
// statements that stand outside a function wrapped in one; the page's lines
// stand in it unchanged. `defines` is what the lines define; the result's
// includes the wrapping function. The function that wraps the statements
// runs `first` before them.
struct PageCode {
    Lines lines;
    CodeDefinitions definitions;
};
PageCode WrappedPage(const GeneratedFile& file, const Lines& memo, const CodeDefinitions& defines,
                     const Lines& first = {});

// A file of GPIO actions (gpio_output.c, gpio_input.c): each action's
// statements wrapped as WrappedPage wraps a page's, in a function of the
// action's name, in list order. One action named as the firmware named the
// page's function gives WrappedPage's text.
PageCode WrappedActions(const GeneratedFile& file, const std::vector<NamedStatements>& actions);
// The actions of `file`, when it is a file of actions.
std::optional<std::vector<NamedStatements>> ActionsOf(const Project& project, std::string_view file);

// What GpioConfig of a firmware does first where the device needs it (see
// NeedsPd01Remap): PD0 and PD1 onto the OSC_IN and OSC_OUT pins.
Lines Pd01RemapLines();

// One call of VorneskInit.
struct InitCall {
    int order = 0;
    std::string function;
    bool reportsFailure = false; // InitClk with a result: not 0 when HSE did not start
    std::string why;             // its comment
    bool keepsResult = false;    // RtcInit: its result in a variable of its own
};

// The calls of the set-up functions `defines` holds, at the file's place.
std::vector<InitCall> SetUpCalls(const GeneratedFile& file, const CodeDefinitions& defines);

// What follows USARTn_Init in VorneskInit where InitClk reports a dead HSE.
// The chip then runs from HSI, 8 MHz on every bus (InitClk returns before it
// writes a divider), while the driver's BRR was worked out for the clock the
// project sets up: the USART gets the BRR of its rate on 8 MHz, or, where
// 8 MHz cannot give that rate, a comment that says so. Nothing where the
// USART's clock is off (the write would be lost) or the BRR is the same.
Lines UsartRateWithoutHse(const Project& project, const UsartPageSettings& usart);

// The USART of the project as the console of a firmware's main.c: the first
// of the list with its clock, module, transmitter and receiver on and a driver.
struct Console {
    std::string usart; // "USART1"
    bool receiveInterrupt = false;
    bool transmitInterrupt = false;
};
std::optional<Console> ConsoleOf(const Project& project);

// The USARTs of the project besides the console that can send (clock, module
// and transmitter on, and a driver), in list order: "USART2". Each gets a
// writer of strings, VorneskUsartNWrite, by which the default main.c greets on
// it; a project whose one USART is its console has none, and its texts stay
// as they were.
std::vector<std::string> WritersOf(const Project& project);
// The name of a USART's writer: "VorneskUsart2Write".
std::string WriterName(std::string_view usart);

// One group of the header: a page's title and files, and what they define.
struct HeaderSection {
    std::string title;
    CodeDefinitions definitions;
};
Lines HeaderLines(const firmware::Device& device, text::CmsisHeader header,
                  const std::vector<HeaderSection>& sections, const std::vector<InitCall>& calls,
                  const std::optional<Console>& console, const std::vector<std::string>& writers = {});
// Lines VorneskInit runs right after the call of `function`.
struct AfterCall {
    std::string function;
    Lines lines;
};
Lines InitLines(const std::vector<InitCall>& calls, const std::optional<Console>& console,
                const std::vector<AfterCall>& after = {}, const std::vector<std::string>& writers = {});

// Whether a page, by its key in the project file, goes in.
using PageChoice = std::function<bool(std::string_view key)>;

// The page files, vornesk.h and vornesk_init.c for the chosen pages.
std::vector<SourceFile> CodeFilesOf(const Project& project, std::string_view projectName,
                                    const PageChoice& chosen, const firmware::Device& device);

} // namespace vornesk::project
