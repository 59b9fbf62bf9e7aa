#include "project/CommandLine.h"

#include "base/SafeFiles.h"
#include "project/Arguments.h"
#include "project/Firmware.h"
#include "project/ProjectFile.h"
#include "project/ProjectSubjects.h"
#include "project/ProjectTexts.h"
#include "project/SolveCommand.h"
#include "text/Banner.h"
#include "text/MessageText.h"

#include <algorithm>
#include <filesystem>
#include <span>

namespace vornesk::project {

namespace {

namespace fs = std::filesystem;

std::string Usage() {
    return std::string("Использование:\n"
                       "  vornesk [ПРОЕКТ.vornesk]                 открыть окно (и проект)\n"
                       "  vornesk generate ПРОЕКТ [-o ПАПКА] [--check] [--header stm32f10x|stm32f1xx]\n"
                       "  vornesk generate ПРОЕКТ --firmware ПАПКА [--device УСТРОЙСТВО] [--pages СТРАНИЦЫ]\n"
                       "                   [--check] [--header stm32f10x|stm32f1xx]\n") +
           kSolveUsage + "  vornesk --help | --version\n";
}

// The help's column for the text after a command or option.
constexpr std::size_t kHelpIndent = 18;
constexpr std::size_t kHelpWidth = 90;

// `words` broken into lines of at most kHelpWidth characters at blanks, the
// first after `lead`, the others indented to kHelpIndent.
std::string HelpParagraph(std::string_view lead, std::string_view words) {
    std::string out(lead);
    std::size_t width = text::CodePoints(out);
    bool lineStart = true;
    for (std::size_t at = 0; at < words.size();) {
        const std::size_t blank = std::min(words.find(' ', at), words.size());
        const std::string_view word = words.substr(at, blank - at);
        at = blank + 1;
        if (!lineStart && width + 1 + text::CodePoints(word) > kHelpWidth) {
            out += "\n" + std::string(kHelpIndent, ' ');
            width = kHelpIndent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++width;
        }
        out += word;
        width += text::CodePoints(word);
        lineStart = false;
    }
    return out + "\n";
}

// The files of generate as the subjects' table has them, so the help never
// promises another set.
std::string GenerateParagraph() {
    std::string files;
    for (const std::string& name : CodeFileNames())
        files += (files.empty() ? "" : ", ") + name;
    return HelpParagraph("generate ПРОЕКТ   ",
                         "пишет код каждой вкладки проекта в свой файл: " + files +
                             ". Каждый файл компилируется сам по себе: он включает vornesk.h с макросом "
                             "устройства, заголовком CMSIS и прототипами; VorneskInit в vornesk_init.c "
                             "запускает всё в нужном порядке. Окно не открывается, дисплей не нужен.");
}

constexpr const char* kGenerateOptionsHelp =
    "  -o, --output ПАПКА  куда писать (по умолчанию текущая папка; создаётся, если её нет)\n"
    "  --check         ничего не писать: код 1, если хоть один файл изменился бы\n"
    "  --header stm32f10x|stm32f1xx\n"
    "                  имена регистров для этого заголовка CMSIS (по умолчанию — из проекта):\n"
    "                  stm32f10x.h (классический) или stm32f1xx.h (текущий, cmsis_device_f1)\n"
    "  --firmware ПАПКА  вместо файлов кода — дерево прошивки; собирается двумя командами:\n"
    "                  cmake -B build --toolchain cmake/arm-none-eabi.cmake\n"
    "                  cmake --build build\n"
    "                  ПАПКА/generated/ принадлежит Ворнеск и переписывается каждый раз\n"
    "                  (код страниц, vornesk.h, vornesk_init.c, файл запуска, скрипт\n"
    "                  компоновщика, vornesk.cmake, заголовок регистров); CMakeLists.txt,\n"
    "                  cmake/arm-none-eabi.cmake и src/main.c — ваши: пишутся, только если\n"
    "                  их нет, и никогда не перезаписываются\n"
    "  --device УСТРОЙСТВО  устройство прошивки, например STM32F103C8\n"
    "                  (по умолчанию — из проекта)\n"
    "  --pages СТРАНИЦЫ  страницы прошивки через запятую: gpio,clock,usart,dma,rtc\n"
    "                  (по умолчанию — из проекта)\n"
    "\n"
    "Коды завершения: 0 — готово (или всё совпадает), 1 — --check нашёл отличия,\n"
    "2 — плохой проект, аргумент или ошибка записи (сообщение в stderr; ничего не записано).\n"
    "\n"
    "Что не принимается. Файл проекта читается, только если это обычный файл не больше 1 МиБ\n"
    "(FIFO, устройство или папку программа не читает) со строгим JSON: вложенность не глубже\n"
    "16 уровней, ни один ключ не повторён, нет байта NUL и ничего после конца JSON.\n"
    "Параметр не может быть указан дважды, его значение не может быть пустым или другим\n"
    "параметром («--project --usb»); после «--» всё — имена файлов.\n"
    "\n"
    "Что значит «ничего не записано». Каждый файл сначала пишется во временный файл рядом со\n"
    "своим (имя не угадать заранее), и только когда записаны все, они занимают свои имена.\n"
    "При любой ошибке (нет места, нет прав, под именем файла кода — папка, FIFO, устройство\n"
    "или сокет) ни один файл не меняется, временные файлы и созданные для вывода папки\n"
    "удаляются. Символическая ссылка под именем файла кода заменяется файлом; то, на что она\n"
    "указывает, не трогается. Файл проекта за ссылкой (solve --project) пишется туда, куда\n"
    "ведёт ссылка. Файл, в котором уже нужный текст, не переписывается; права доступа\n"
    "переписанного файла сохраняются. Два запуска в одну папку выполняются по очереди.\n";

std::optional<text::CmsisHeader> HeaderNamed(std::string name) {
    if (name.ends_with(".h"))
        name.resize(name.size() - 2);
    for (const text::CmsisHeader header : text::kCmsisHeaders) {
        std::string file(text::HeaderFileName(header));
        if (name + ".h" == file)
            return header;
    }
    return std::nullopt;
}

// "gpio,usart": the pages of a firmware, each named once.
Result<FirmwareSettings> PagesNamed(std::string_view list) {
    using Failure = Result<FirmwareSettings>;
    FirmwareSettings chosen{
        .device = {}, .gpio = false, .clock = false, .usart = false, .dma = false, .rtc = false};
    const std::pair<std::string_view, bool FirmwareSettings::*> pages[] = {
        {"gpio", &FirmwareSettings::gpio},
        {"clock", &FirmwareSettings::clock},
        {"usart", &FirmwareSettings::usart},
        {"dma", &FirmwareSettings::dma},
        {"rtc", &FirmwareSettings::rtc}};
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string_view name = list.substr(at, comma - at);
        at = comma + 1;
        const auto page =
            std::find_if(std::begin(pages), std::end(pages), [&](const auto& p) { return p.first == name; });
        if (page == std::end(pages))
            return Failure::failure("страницы «" + text::Shown(name) + "» нет: gpio, clock, usart, dma, rtc");
        if (chosen.*(page->second))
            return Failure::failure("страница «" + std::string(name) + "» указана дважды");
        chosen.*(page->second) = true;
    }
    return chosen;
}

constexpr KnownOption kGenerateOptions[] = {
    {.name = "--output", .shortName = "-o", .takesValue = true},
    {.name = "--firmware", .takesValue = true},
    {.name = "--device", .takesValue = true},
    {.name = "--pages", .takesValue = true},
    {.name = "--check"},
    {.name = "--header", .takesValue = true},
};

} // namespace

Result<GenerateOptions> ParseGenerateArguments(std::span<const std::string> args) {
    using Failure = Result<GenerateOptions>;
    const Result<Arguments> parsed = ParseArguments(args, kGenerateOptions);
    if (!parsed)
        return Failure::failure(parsed.error());
    if (parsed->operands.empty())
        return Failure::failure("не указан файл проекта");
    if (parsed->operands.size() > 1)
        return Failure::failure("лишний аргумент «" + text::Shown(parsed->operands[1]) + "»");
    GenerateOptions options;
    options.project = parsed->operands.front();
    options.check = parsed->has("--check");
    if (const auto output = parsed->options.find("--output"); output != parsed->options.end())
        options.outputDir = output->second;
    if (const auto firmware = parsed->options.find("--firmware"); firmware != parsed->options.end()) {
        if (!options.outputDir.empty())
            return Failure::failure(
                "--output и --firmware вместе не указываются: прошивка пишется в свою папку");
        options.firmwareDir = firmware->second;
    }
    for (const char* firmwareOnly : {"--device", "--pages"})
        if (parsed->has(firmwareOnly) && options.firmwareDir.empty())
            return Failure::failure(std::string(firmwareOnly) +
                                    " относится к прошивке: укажите и --firmware ПАПКА");
    if (const auto device = parsed->options.find("--device"); device != parsed->options.end()) {
        if (!firmware::FindDevice(device->second))
            return Failure::failure("устройство «" + text::Shown(device->second) +
                                    "» неизвестно, например STM32F100RB или STM32F103C8");
        options.device = device->second;
    }
    if (const auto pages = parsed->options.find("--pages"); pages != parsed->options.end()) {
        const Result<FirmwareSettings> chosen = PagesNamed(pages->second);
        if (!chosen)
            return Failure::failure(chosen.error());
        options.pages = *chosen;
    }
    if (const auto header = parsed->options.find("--header"); header != parsed->options.end()) {
        options.header = HeaderNamed(header->second);
        if (!options.header)
            return Failure::failure("заголовок «" + text::Shown(header->second) +
                                    "» неизвестен: stm32f10x или stm32f1xx");
    }
    return options;
}

namespace {

int Generate(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
    const auto refuse = [&err](const std::string& message) {
        err << "vornesk generate: " << message << "\n";
        return kExitBadInput;
    };
    for (const std::string& folder : {options.outputDir, options.firmwareDir})
        if (const std::optional<std::string> problem = FolderProblem(folder))
            return refuse(*problem);
    Result<Project> project = LoadProject(options.project);
    if (!project)
        return refuse(project.error());
    if (options.header)
        project.value().options.header = *options.header;
    const std::string projectName = fs::path(options.project).filename().string();

    // Everything is generated before anything is written: a page that has
    // no code leaves every file as it was.
    std::vector<files::FileToWrite> files;
    if (!options.firmwareDir.empty()) {
        if (options.device)
            project.value().firmware.device = *options.device;
        if (options.pages) {
            const std::string device = project->firmware.device;
            project.value().firmware = *options.pages;
            project.value().firmware.device = device;
        }
        Result<std::vector<files::FileToWrite>> firmware =
            FirmwareFiles(*project, projectName, options.firmwareDir);
        if (!firmware)
            return refuse(text::ShownPath(options.project) + ": " + firmware.error());
        files = std::move(*firmware);
    } else {
        for (const SourceFile& file : CodeFiles(*project, projectName)) {
            if (!file.bytes)
                return refuse(text::ShownPath(options.project) + ": " + file.name + ": " +
                              file.bytes.error());
            const fs::path path =
                options.outputDir.empty() ? fs::path(file.name) : fs::path(options.outputDir) / file.name;
            files.push_back({.path = path.string(), .bytes = *file.bytes});
        }
    }

    const Result<std::vector<bool>> differing =
        options.check ? files::FilesThatDiffer(files) : files::WriteFiles(files);
    if (!differing)
        return refuse(differing.error());
    const char* const changedText = options.check ? "изменился бы: " : "записан: ";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const char* const said = (*differing)[i]           ? changedText
                                 : files[i].onlyWhenAbsent ? "ваш, не тронут: "
                                                           : "без изменений: ";
        out << said << text::ShownPath(files[i].path) << "\n";
    }
    const bool anyChanged = std::find(differing->begin(), differing->end(), true) != differing->end();
    return options.check && anyChanged ? kExitChanged : kExitOk;
}

} // namespace

std::optional<int> RunCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.empty())
        return std::nullopt;
    const std::string& first = args.front();
    if (first == "--help" || first == "-h") {
        out << "Ворнеск " VORNESK_VERSION " — генератор кода регистров для STM32F100xx и STM32F103xx.\n\n"
            << Usage() << "\n"
            << GenerateParagraph() << kGenerateOptionsHelp << kSolveHelp;
        return kExitOk;
    }
    if (first == "--version") {
        out << "vornesk " VORNESK_VERSION "\n";
        return kExitOk;
    }
    if (first == "solve")
        return RunSolve(args, out, err);
    if (first != "generate")
        return std::nullopt;
    const Result<GenerateOptions> options = ParseGenerateArguments(std::span(args).subspan(1));
    if (!options) {
        err << "vornesk generate: " << options.error() << "\n" << Usage();
        return kExitBadInput;
    }
    return Generate(*options, out, err);
}

} // namespace vornesk::project
