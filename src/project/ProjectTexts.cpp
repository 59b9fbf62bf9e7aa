/*
 * Turns a project's settings into lines of generated code: parts of the project go to their
 * generators, and the register names in the result are then rewritten for the project's CMSIS
 * header. GenerateProject gathers the texts in one struct, while ProjectFiles walks the subjects'
 * table and gives named files. FileBytes makes the final text of one file, whose first line
 * carries the project's name after CommentSafeName has cleaned it.
 */
#include "project/ProjectTexts.h"

#include "clock/InitClk.h"
#include "project/ProjectSubjects.h"
#include "text/CodeWriter.h"
#include "text/MessageText.h"

namespace vornesk::project {

namespace {

Lines WithHeader(Lines lines, text::CmsisHeader header) {
    return text::WithHeaderNames(std::move(lines), header);
}

// A failed result passes through unchanged, so the generator's error still reaches the caller.
Result<Lines> WithHeader(Result<Lines> lines, text::CmsisHeader header) {
    if (lines)
        lines.value() = WithHeader(std::move(lines.value()), header);
    return lines;
}

// Serves results whose code struct keeps its text in `lines`, as the USART and DMA code do; the
// struct's other fields stay as generated. For Result<Lines> the compiler prefers the plain
// function above.
template <class Code> Result<Code> WithHeader(Result<Code> code, text::CmsisHeader header) {
    if (code)
        code.value().lines = WithHeader(std::move(code.value().lines), header);
    return code;
}

} // namespace

Lines InitClkLines(const Project& project) {
    return clock::GenInitClk(clock::ComputeClockTree(TreeSettingsOf(project.clock)).model);
}

Lines GpioConfigLines(const Project& project) {
    return gpio::GenPinGroups(PinConfigSettingsOf(project.gpio));
}

Lines GpioOutputLines(const Project& project) {
    return gpio::GenPortOutput(PortOutputSettingsOf(project.gpio));
}

Lines GpioInputLines(const Project& project) {
    return {gpio::GenPortInput(PortInputSettingsOf(project.gpio))};
}

Result<usart::UsartCode> UsartCodeOf(const Project& project) {
    return usart::GenUsartCode(UsartSettingsOf(project));
}

Result<dma::DmaCode> DmaCodeOf(const Project& project) {
    return dma::GenDmaCode(project.dma);
}

Lines RtcLines(const Project& project) {
    return rtc::GenRtcCode(RtcSettingsOf(project));
}

ProjectTexts GenerateProject(const Project& project) {
    const text::CmsisHeader header = project.options.header;
    return ProjectTexts{
        .initClk = WithHeader(InitClkLines(project), header),
        .gpioConfig = WithHeader(GpioConfigLines(project), header),
        .gpioOutput = WithHeader(GpioOutputLines(project), header),
        .gpioInput = WithHeader(GpioInputLines(project), header),
        .usart = WithHeader(UsartCodeOf(project), header),
        .dma = WithHeader(DmaCodeOf(project), header),
        .rtc = WithHeader(RtcLines(project), header),
    };
}

std::vector<ProjectFile> ProjectFiles(const Project& project) {
    std::vector<ProjectFile> files;
    ForEachSubject([&](const auto& subject) {
        for (const GeneratedFile& file : subject.files)
            files.push_back({std::string(file.name), WithHeader(file.lines(project), project.options.header)});
    });
    return files;
}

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
        // Steps by whole characters, so a refused character of several bytes leaves a single "_".
        i += character.length;
    }
    // Runs after the replacements, on the finished text; a name made of blanks only comes out
    // empty.
    while (!safe.empty() && safe.back() == ' ')
        safe.pop_back();
    return safe;
}

std::string FileBytes(std::string_view projectFileName, const Lines& lines) {
    return "//Создано программой Ворнеск из проекта " + CommentSafeName(projectFileName) + "\n" +
           text::JoinLines(lines);
}

} // namespace vornesk::project
