#include "project/ProjectTexts.h"

#include "clock/InitClk.h"
#include "text/CodeWriter.h"
#include "text/MessageText.h"

namespace vornesk::project {

namespace {

Lines Named(Lines lines, text::CmsisHeader header) {
    return text::WithHeaderNames(std::move(lines), header);
}

template <class Code> Result<Code> Named(Result<Code> code, text::CmsisHeader header) {
    if (code)
        code.value().lines = Named(std::move(code.value().lines), header);
    return code;
}

} // namespace

ProjectTexts GenerateProject(const Project& project) {
    const text::CmsisHeader header = project.options.header;
    return ProjectTexts{
        .initClk =
            Named(clock::GenInitClk(clock::ComputeClockTree(TreeSettingsOf(project.clock)).model), header),
        .gpioConfig = Named(gpio::GenPinConfig(PinConfigSettingsOf(project.gpio)), header),
        .gpioOutput = Named(gpio::GenPortOutput(PortOutputSettingsOf(project.gpio)), header),
        .gpioInput = Named({gpio::GenPortInput(PortInputSettingsOf(project.gpio))}, header),
        .usart = Named(usart::GenUsartCode(UsartSettingsOf(project)), header),
        .dma = Named(dma::GenDmaCode(project.dma), header),
        .rtc = Named(rtc::GenRtcCode(RtcSettingsOf(project.rtc)), header),
    };
}

namespace {

template <class Code> Result<Lines> LinesOf(const Result<Code>& code) {
    if (!code)
        return Result<Lines>::failure(code.error());
    return code->lines;
}

} // namespace

std::vector<ProjectFile> ProjectFiles(const ProjectTexts& texts) {
    std::vector<ProjectFile> files;
    files.push_back({"clock.c", texts.initClk});
    files.push_back({"gpio_config.c", texts.gpioConfig});
    files.push_back({"gpio_output.c", texts.gpioOutput});
    files.push_back({"gpio_input.c", texts.gpioInput});
    files.push_back({"usart.c", LinesOf(texts.usart)});
    files.push_back({"dma.c", LinesOf(texts.dma)});
    files.push_back({"rtc.c", texts.rtc});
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
        i += character.length;
    }
    while (!safe.empty() && safe.back() == ' ')
        safe.pop_back();
    return safe;
}

std::string FileBytes(std::string_view projectFileName, const Lines& lines) {
    return "//Создано программой Ворнеск из проекта " + CommentSafeName(projectFileName) + "\n" +
           text::JoinLines(lines);
}

} // namespace vornesk::project
