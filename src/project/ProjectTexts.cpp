#include "project/ProjectTexts.h"

#include "clock/InitClk.h"
#include "text/CodeWriter.h"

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

// The length of the well-formed UTF-8 sequence of a printable character that
// `text` starts with, 1 for a plain ASCII byte, 0 for anything else.
std::size_t Utf8Length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return 1;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || length > text.size())
        return 0;
    unsigned codePoint = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    const bool control = codePoint < 0xA0 || codePoint == 0x2028 || codePoint == 0x2029;
    return overlong || surrogate || control || codePoint > 0x10FFFF ? 0 : length;
}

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
        const auto byte = static_cast<unsigned char>(name[i]);
        const std::size_t length = Utf8Length(name.substr(i));
        if (length > 1) {
            safe += name.substr(i, length);
        } else if (byte < 0x20 || byte >= 0x7F || byte == '\\') {
            safe += '_';
        } else if ((byte == '?' && !safe.empty() && safe.back() == '?') ||
                   (byte == '/' && !safe.empty() && safe.back() == '*') ||
                   (byte == '*' && !safe.empty() && safe.back() == '/')) {
            safe += '_';
        } else {
            safe += static_cast<char>(byte);
        }
        i += length == 0 ? 1 : length;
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
