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

template <class Code> Result<Code> WithHeader(Result<Code> code, text::CmsisHeader header) {
    if (code)
        code.value().lines = WithHeader(std::move(code.value().lines), header);
    return code;
}

} // namespace

ProjectTexts GenerateProject(const Project& project) {
    const text::CmsisHeader header = project.options.header;
    return ProjectTexts{
        .initClk = WithHeader(clock::GenInitClk(clock::ComputeClockTree(TreeSettingsOf(project.clock)).model),
                              header),
        .gpioConfig = WithHeader(gpio::GenPinConfig(PinConfigSettingsOf(project.gpio)), header),
        .gpioOutput = WithHeader(gpio::GenPortOutput(PortOutputSettingsOf(project.gpio)), header),
        .gpioInput = WithHeader({gpio::GenPortInput(PortInputSettingsOf(project.gpio))}, header),
        .usart = WithHeader(usart::GenUsartCode(UsartSettingsOf(project)), header),
        .dma = WithHeader(dma::GenDmaCode(project.dma), header),
        .rtc = WithHeader(rtc::GenRtcCode(RtcSettingsOf(project)), header),
    };
}

std::vector<ProjectFile> ProjectFiles(const ProjectTexts& texts) {
    std::vector<ProjectFile> files;
    ForEachSubject([&](const auto& subject) {
        for (const GeneratedFile& file : subject.files)
            files.push_back({std::string(file.name), file.lines(texts)});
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
