/*
 * Turns the program's arguments into the run of one command, or leaves them to the window.
 * RunCommandLine tries help, version and the command names first and checks what is left as window
 * arguments; it returns an exit code when the run is over and an empty optional when the window is
 * to open. For generate, ParseGenerateArguments turns the text into GenerateOptions, and Generate
 * then loads the project, applies the overrides, reports problems, builds all files in memory and
 * last compares or writes them. Answers go to `out`, complaints to `err`.
 */
#include "project/CommandLine.h"

#include "base/SafeFiles.h"
#include "project/Arguments.h"
#include "project/Firmware.h"
#include "project/InterruptsCommand.h"
#include "project/PinMap.h"
#include "project/ProjectFile.h"
#include "project/ProjectLimits.h"
#include "project/ProjectSubjects.h"
#include "project/ProjectTexts.h"
#include "project/SolveCommand.h"
#include "project/TimerCommand.h"
#include "text/Banner.h"
#include "text/MessageText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>
#include <sys/stat.h>

namespace vornesk::project {

namespace {

namespace fs = std::filesystem;

// Kept apart from Usage() because a bad generate argument prints these lines alone, while the help
// prints them among those of the other commands.
constexpr const char* kGenerateUsage =
    "  vornesk generate ПРОЕКТ [-o ПАПКА] [--check] [--strict] [--header stm32f10x|stm32f1xx]\n"
    "  vornesk generate ПРОЕКТ --firmware ПАПКА [--device УСТРОЙСТВО] [--pages СТРАНИЦЫ]\n"
    "                   [--force] [--check] [--strict] [--header stm32f10x|stm32f1xx]\n";

constexpr const char* kPinsUsage = "  vornesk pins ПРОЕКТ [--json]\n";

std::string Usage() {
    // The first literal is made a std::string so that + joins text: two plain character pointers
    // cannot be added.
    return std::string("Использование:\n"
                       "  vornesk [ПРОЕКТ.vornesk]                 открыть окно (и проект)\n") +
           kGenerateUsage + kPinsUsage + kSolveUsage + kTimerUsage + kInterruptsUsage +
           "  vornesk --help | --version\n";
}

// The three Qt options are written out by hand here, so a change of kWindowOptions or of the rules
// in WindowArgumentsProblem has to be repeated in this text.
constexpr const char* kWindowHelp =
    "\n"
    "Окно. vornesk без аргументов открывает окно, с одним файлом проекта — окно с проектом.\n"
    "Из параметров Qt окно принимает -platform ИМЯ, -style ИМЯ и -display ИМЯ. Неизвестная\n"
    "команда или параметр, файл, которого нет, папка вместо файла или второй файл — ошибка\n"
    "с кодом 2 и сообщением в stderr; окно тогда не открывается.\n";

// The help's column for the text after a command or option.
constexpr std::size_t kHelpIndent = 18;
// Counted in code points, not bytes: a Cyrillic letter takes two bytes in UTF-8, and counting
// bytes would break Russian lines at about half the width.
constexpr std::size_t kHelpWidth = 90;

// `words` broken into lines of at most kHelpWidth characters at blanks, the
// first after `lead`, the others indented to kHelpIndent.
std::string HelpParagraph(std::string_view lead, std::string_view words) {
    // `lead` is expected to be kHelpIndent code points wide, as both callers pad it, so that the
    // first line's words start in the same column as those of the lines below.
    std::string out(lead);
    std::size_t width = text::CodePoints(out);
    // True while the current line has no word yet: the first word then gets no blank before it and
    // is never moved down, so a word too long for any line stands alone on one instead of looping.
    bool lineStart = true;
    for (std::size_t at = 0; at < words.size();) {
        const std::size_t blank = std::min(words.find(' ', at), words.size());
        const std::string_view word = words.substr(at, blank - at);
        at = blank + 1;
        // The 1 is the blank that would go before the word. At width 85 a word of 4 makes 90 and
        // stays; a word of 5 makes 91 and starts a new line.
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
    // Joined with ", " before every name but the first, which is the one met while `files` is
    // still empty.
    std::string files;
    for (const std::string& name : CodeFileNames())
        files += (files.empty() ? "" : ", ") + name;
    return HelpParagraph("generate ПРОЕКТ   ",
                         "пишет код каждой вкладки проекта в свой файл: " + files +
                             ". Каждый файл компилируется сам по себе: он включает vornesk.h с макросом "
                             "устройства, заголовком CMSIS и прототипами; VorneskInit в vornesk_init.c "
                             "запускает всё в нужном порядке. Окно не открывается, дисплей не нужен.");
}

// Holds the slot {pages}, which GenerateOptionsHelp fills in; print the text through that
// function, not directly. The exit codes and promises listed here describe Generate and have to
// change with it.
constexpr const char* kGenerateOptionsHelp =
    "  -o, --output ПАПКА  куда писать (по умолчанию текущая папка; создаётся, если её нет)\n"
    "  --check         ничего не писать: код 1, если хоть один файл изменился бы\n"
    "                  или был бы удалён (каждый такой назван)\n"
    "  --strict        частота вне пределов линейки, конфликт выводов или предупреждение\n"
    "                  о прошивке — ошибка (код 3), а не предупреждение: ничего не пишется\n"
    "                  и не сравнивается\n"
    "                  (также с --check)\n"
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
    "                  их нет, и никогда не перезаписываются. Что Ворнеск записал в generated/,\n"
    "                  перечислено в generated/vornesk-files.txt: файл оттуда, которого новая\n"
    "                  генерация не пишет (страница убрана, другое устройство или заголовок),\n"
    "                  удаляется вместе с записью остальных; другие файлы в generated/ не\n"
    "                  трогаются. В дереве прежней версии (без списка) своими считаются файлы\n"
    "                  generated/ и generated/cmsis/, первая строка которых — «Создано\n"
    "                  программой Ворнеск из проекта …»\n"
    "  --force         записать прошивку поверх дерева другого проекта; без него такое\n"
    "                  дерево (проект назван в первой строке generated/vornesk-files.txt,\n"
    "                  в дереве прежней версии — generated/vornesk.cmake) — код 2, ничего\n"
    "                  не записано. Проект с тем же именем файла из другой папки — тот же\n"
    "                  проект\n"
    "  --device УСТРОЙСТВО  устройство прошивки, например STM32F103C8\n"
    "                  (по умолчанию — из проекта)\n"
    "  --pages СТРАНИЦЫ  страницы прошивки через запятую: {pages}\n"
    "                  (по умолчанию — из проекта); --device, --pages и --header меняют\n"
    "                  только то, что называют, остальное — из проекта\n"
    "\n"
    "Частоты, которые выходят за пределы линейки (на схеме окна они красные: SYSCLK, шины,\n"
    "АЦП, PLL, USB), конфликты выводов (те же, что показывает vornesk pins) и то, чего прошивка\n"
    "не сделает (запрос DMA к USART, которого она не настраивает; RTC от HSE/128 без HSE;\n"
    "USART3 у микросхемы с двумя USART; буферы DMA и стек больше ОЗУ; направление DMA против\n"
    "запроса; USART, выключенный до записи CR1), generate называет в stderr, по одному в строке\n"
    "«предупреждение: …», и всё равно пишет код. Судит он о той прошивке, которую задают\n"
    "страницы прошивки проекта (или --pages): и без --firmware каждый файл написан для неё —\n"
    "без страницы тактирования, например, BRR посчитан от HSI 8 МГц после сброса.\n"
    "\n"
    "Коды завершения: 0 — готово (или всё совпадает), 1 — --check нашёл отличия,\n"
    "2 — плохой проект, аргумент или ошибка записи (сообщение в stderr; ничего не записано),\n"
    "3 — с --strict: частота вне пределов линейки, конфликт выводов или предупреждение\n"
    "о прошивке (какие — в stderr; ничего не записано). Стандартный вывод, в который ответ\n"
    "не записался (нет места, закрыт), у каждой команды — код 2 с причиной в stderr; файлы\n"
    "generate тогда уже записаны.\n"
    "\n"
    "Что не принимается. Файл проекта читается, только если это обычный файл не больше 1 МиБ\n"
    "(FIFO, устройство или папку программа не читает) со строгим JSON: вложенность не глубже\n"
    "16 уровней, ни один ключ не повторён, нет байта NUL и ничего после конца JSON.\n"
    "Параметр не может быть указан дважды, его значение не может быть пустым или другим\n"
    "параметром («--project --usb»); после «--» всё — имена файлов. В --pages нет пустых имён\n"
    "(«gpio,», «,gpio», «gpio,,clock»). Файл проекта не может быть одним из файлов, которые\n"
    "generate пишет, под каким угодно именем (другое написание пути, жёсткая или символическая\n"
    "ссылка): код 2, ничего не записано. В пути папки --firmware не может быть «;» и «\"»:\n"
    "в такой папке CMake ничего не собирает.\n"
    "\n"
    "Что значит «ничего не записано». Каждый файл сначала пишется во временный файл рядом со\n"
    "своим (имя не угадать заранее), и только когда записаны все, они занимают свои имена.\n"
    "При любой ошибке (нет места, нет прав, под именем файла кода — папка, FIFO, устройство\n"
    "или сокет) ни один файл не меняется, временные файлы и созданные для вывода папки\n"
    "удаляются. Символическая ссылка под именем файла кода заменяется файлом; то, на что она\n"
    "указывает, не трогается. Файл проекта за ссылкой (solve --project) пишется туда, куда\n"
    "ведёт ссылка. Файл, в котором уже нужный текст, не переписывается; права доступа\n"
    "переписанного файла сохраняются. Лишние файлы generated/ удаляются в том же наборе:\n"
    "при ошибке остаются и они. Два запуска в одну папку выполняются по очереди.\n";

// The options' help with the firmware pages as the subjects' table has them.
std::string GenerateOptionsHelp() {
    std::string help = kGenerateOptionsHelp;
    const std::string_view slot = "{pages}";
    // The slot has to stay in the text exactly once: without it find gives npos and replace throws
    // std::out_of_range, and a second one would be printed as it stands.
    help.replace(help.find(slot), slot.size(), FirmwarePageKeys(","));
    return help;
}

// Built by HelpParagraph for the running text, while the --json lines are broken by hand to the
// same column of 18.
std::string PinsParagraph() {
    return "\n" +
           HelpParagraph("pins ПРОЕКТ       ",
                         "печатает выводы устройства проекта (firmware.device, иначе обычная плата "
                         "линейки) таблицей: номер, имя, FT, основная функция и кто занимает вывод\u00a0— "
                         "страница Порты, Тактирование (HSE, USB), USART, RTC (LSE) или сама микросхема "
                         "(SWD, JTAG, BOOT1); затем конфликты: вывод нужен двоим, его нет в корпусе, "
                         "он у отладчика, PC13–PC15 быстрее 2 МГц, «Вывод данных» пишет не в выход, "
                         "запись порта меняет подтяжку. Код завершения 0 и при конфликтах; 2\u00a0— "
                         "плохой проект или аргумент.") +
           "  --json          то же в JSON для программ: device, package, pins (number, name, gpio,\n"
           "                  fiveVoltTolerant, mainFunction, alternate, remap, uses, conflict),\n"
           "                  conflicts (kind, pin, text, notes)\n";
}

constexpr KnownOption kPinsOptions[] = {
    {.name = "--json"},
};

// `args` are those after the word "pins". A bad argument prints the usage as well; a project that
// does not load prints its own error alone, since the command line was right.
int Pins(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const Result<Arguments> parsed = ParseProjectArguments(args, kPinsOptions);
    if (!parsed) {
        err << "vornesk pins: " << parsed.error() << "\nИспользование:\n" << kPinsUsage << kHelpHint;
        return kExitBadInput;
    }
    const Result<Project> project = LoadProject(parsed->operands.front());
    if (!project) {
        err << "vornesk pins: " << project.error() << "\n";
        return kExitBadInput;
    }
    // The map is built once and both forms of output are made from it, so the table and the JSON
    // tell the same conflicts. Conflicts do not change the exit code.
    const PinMap map = MapPins(*project);
    out << (parsed->has("--json") ? PinMapJson(map) : PinMapText(map));
    return kExitOk;
}

// Takes the name with or without its ending: one ".h" is cut off and put back for the comparison,
// so "stm32f10x" and "stm32f10x.h" both match. Case counts, and a name not in kCmsisHeaders gives
// an empty optional.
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
    // Only the page switches of this result mean anything. Its device is just the default one,
    // which is why Generate keeps the project's device when it takes these settings over.
    FirmwareSettings chosen;
    // All pages start switched off, whatever the defaults are, so that just the named ones end up
    // on. The check for a page named twice relies on this too.
    for (const FirmwarePage& page : FirmwarePages())
        chosen.*page.chosen = false;
    // The <= lets the loop see an empty name at the end. For "gpio," the comma is at 4 and `at`
    // becomes 5, the size, so one more round finds an empty name and fails; for "gpio" `at`
    // becomes 5, past the size of 4, and the loop ends. An empty list fails in its first round.
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string_view name = list.substr(at, comma - at);
        at = comma + 1;
        // "gpio," is no shorthand for "gpio": a stray comma is more likely a
        // page left out than one meant away.
        if (name.empty())
            return Failure::failure("--pages «" + text::Shown(list) +
                                    "»: пустое имя страницы (лишняя запятая); страницы — через запятую: " +
                                    FirmwarePageKeys(", "));
        const FirmwarePage* page = FindFirmwarePage(name);
        if (!page)
            return Failure::failure("страницы «" + text::Shown(name) + "» нет: " + FirmwarePageKeys(", "));
        // `page->chosen` is a pointer to a member: the page's row in the table says which switch
        // of the settings is its own, so no page is named in this code.
        if (chosen.*page->chosen)
            return Failure::failure("страница «" + std::string(name) + "» указана дважды");
        chosen.*page->chosen = true;
    }
    return chosen;
}

// An option has to be listed here to be accepted, and read in ParseGenerateArguments to have an
// effect. The lookups there go by the long name, also for -o.
constexpr KnownOption kGenerateOptions[] = {
    {.name = "--output", .shortName = "-o", .takesValue = true},
    {.name = "--firmware", .takesValue = true},
    {.name = "--device", .takesValue = true},
    {.name = "--pages", .takesValue = true},
    {.name = "--force"},
    {.name = "--check"},
    {.name = "--strict"},
    {.name = "--header", .takesValue = true},
};

} // namespace

// Checks how the options fit together and turns their values into GenerateOptions; the project is
// not opened yet. The first problem found is returned as text, to which RunCommandLine adds the
// usage.
Result<GenerateOptions> ParseGenerateArguments(std::span<const std::string> args) {
    using Failure = Result<GenerateOptions>;
    const Result<Arguments> parsed = ParseProjectArguments(args, kGenerateOptions);
    if (!parsed)
        return Failure::failure(parsed.error());
    GenerateOptions options;
    options.project = parsed->operands.front();
    options.check = parsed->has("--check");
    options.strict = parsed->has("--strict");
    if (const auto output = parsed->options.find("--output"); output != parsed->options.end())
        options.outputDir = output->second;
    // Read after --output, since the clash of the two is seen by the output folder being filled
    // already.
    if (const auto firmware = parsed->options.find("--firmware"); firmware != parsed->options.end()) {
        if (!options.outputDir.empty())
            return Failure::failure(
                "--output и --firmware вместе не указываются: прошивка пишется в свою папку");
        options.firmwareDir = firmware->second;
    }
    options.force = parsed->has("--force");
    // Has to come after firmwareDir is set, which is how a firmware run is told from a plain one.
    // Without this check these three would be accepted and then do nothing, as Generate looks at
    // them only for a firmware.
    for (const char* firmwareOnly : {"--device", "--pages", "--force"})
        if (parsed->has(firmwareOnly) && options.firmwareDir.empty())
            return Failure::failure(std::string(firmwareOnly) +
                                    " относится к прошивке: укажите и --firmware ПАПКА");
    if (const auto device = parsed->options.find("--device"); device != parsed->options.end()) {
        // The lookup is only a test that the device exists; what is kept is the name as it was
        // typed.
        if (!firmware::FindDevice(device->second))
            return Failure::failure("устройство «" + text::Shown(device->second) +
                                    "» неизвестно, например STM32F100RB или STM32F103C8");
        options.device = device->second;
    }
    if (const auto pages = parsed->options.find("--pages"); pages != parsed->options.end()) {
        const Result<FirmwareSettings> chosen = PagesNamed(pages->second);
        if (!chosen)
            return Failure::failure(chosen.error());
        // Stays an empty optional when --pages is not given, which Generate takes as "use the
        // project's pages". The device and the header work the same way.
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

// Where a name leads as the writer would take it: its folders followed, the
// last part not.
fs::path Location(const fs::path& path) {
    // With /w as the current folder and /w/x a link to /y, "x/a.c" becomes "/y/a.c", even if a.c
    // is itself a link. The folder need not exist yet, as weakly_canonical resolves the part that
    // does. If resolving fails, the path is only tidied as text.
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), error);
    return error ? absolute.lexically_normal() : folder / absolute.filename();
}

// The files a project is read through: the name given, each symbolic link on
// the way, and the file at the end, each as a device and inode and as a place.
struct ProjectFiles {
    // Catches another spelling or a hard link, which share the device and inode. The inode alone
    // would not do, since two file systems may use the same number.
    std::vector<std::pair<dev_t, ino_t>> identities;
    // Used for output names that lstat cannot find, which have no inode to compare.
    std::vector<fs::path> locations;

    bool holds(const std::string& path) const {
        struct stat info {};
        // lstat, not stat: a link standing at an output name is compared as itself. An unrelated
        // link that points to the project is therefore no clash, while a link the project is read
        // through is one.
        if (::lstat(path.c_str(), &info) == 0)
            return std::find(identities.begin(), identities.end(), std::pair(info.st_dev, info.st_ino)) !=
                   identities.end();
        // An output name may fail lstat and still lead to the project: with the folder "new/.."
        // where "new" does not exist yet, nothing is found, but Location reduces it to the current
        // folder.
        return std::find(locations.begin(), locations.end(), Location(path)) != locations.end();
    }
};

// Follows the project's links by hand, one at a time, because each link on the way counts, not
// just the file at the end. For a.vornesk linking to b.vornesk both are recorded, so an output at
// either name is caught.
ProjectFiles FilesOfProject(const std::string& project) {
    ProjectFiles files;
    fs::path at = project;
    // As many links as the system follows before it gives up (ELOOP).
    for (int links = 0; links <= 40; ++links) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0)
            break;
        files.identities.emplace_back(info.st_dev, info.st_ino);
        files.locations.push_back(Location(at));
        // Anything but a link ends the chain; it has just been recorded as the file at the end.
        if (!S_ISLNK(info.st_mode))
            break;
        std::error_code error;
        const fs::path target = fs::read_symlink(at, error);
        if (error)
            break;
        // A relative target counts from the folder of the link, not from the current one. The path
        // is not shortened as text, so a ".." in it is resolved by the system through the real
        // folders.
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    // Asks the system for the end of the chain once more, so that the file itself is recorded even
    // if the loop stopped early. Usually it is there already; the double entry does no harm, as
    // the list is only searched.
    struct stat info {};
    if (::stat(project.c_str(), &info) == 0)
        files.identities.emplace_back(info.st_dev, info.st_ino);
    return files;
}

// The first file of the run that is the project itself, under whatever name:
// writing it would put generated code where the project was.
const files::FileToWrite* ProjectAmongOutputs(const std::string& project,
                                              const std::vector<files::FileToWrite>& outputs) {
    // Collected once for all outputs. The pointer returned points into `outputs` and lasts as long
    // as that vector is left unchanged.
    const ProjectFiles read = FilesOfProject(project);
    for (const files::FileToWrite& file : outputs)
        if (read.holds(file.path))
            return &file;
    return nullptr;
}

// The order matters: overrides before warnings, warnings before --strict decides, all files built
// before the clash checks, and those before the first write. Each early return therefore leaves
// the disk as it was.
int Generate(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
    // Prints the reason and returns the exit code, so that a refusal is a single return statement.
    const auto refuse = [&err](const std::string& message) {
        err << "vornesk generate: " << message << "\n";
        return kExitBadInput;
    };
    // Checked before the project is loaded, so a bad folder name is reported first, whatever the
    // state of the project.
    for (const std::string& folder : {options.outputDir, options.firmwareDir})
        if (const std::optional<std::string> problem = FolderProblem(folder))
            return refuse(*problem);
    Result<Project> project = LoadProject(options.project);
    if (!project)
        return refuse(project.error());
    // Changes the project in memory for this run; Generate does not save it, so the project's own
    // choice stays.
    if (options.header)
        project.value().options.header = *options.header;

    // The firmware's device and pages decide what the chip runs, and so what
    // is warned of: they are set before anything is judged.
    if (!options.firmwareDir.empty()) {
        // Has to come before the pages are taken over, which saves the device and puts it back.
        if (options.device)
            project.value().firmware.device = *options.device;
        if (options.pages) {
            // Assigning the pages replaces the whole FirmwareSettings, the device with them. With
            // --device STM32F103C8 --pages gpio the device is set first, saved here, overwritten
            // by the default in `pages`, and then restored.
            const std::string device = project->firmware.device;
            project.value().firmware = *options.pages;
            project.value().firmware.device = device;
        }
    }

    // A clock outside its limit still has code (the window writes it too,
    // under red read-outs); only --strict refuses it.
    const std::vector<std::string> breaches = ClockLimitBreaches(*project);
    // The same text serves both modes: under --strict the word for "warning" is left out, because
    // the breach is then an error. All three kinds are printed before --strict refuses, so one run
    // shows everything there is to sort out.
    for (const std::string& breach : breaches)
        err << "vornesk generate: " << (options.strict ? "" : "предупреждение: ") << breach << "\n";
    // Pin conflicts likewise: the code is what the pages say, the pins are
    // the person's to sort out.
    const std::vector<PinConflict> conflicts = PinConflicts(*project);
    for (const PinConflict& conflict : conflicts)
        err << "vornesk generate: " << (options.strict ? "" : "предупреждение: ") << conflict.text << "\n";
    // And what the chip would do with pages that count on one another.
    const std::vector<BoardWarning> warnings = BoardWarnings(*project);
    for (const BoardWarning& warning : warnings)
        err << "vornesk generate: " << (options.strict ? "" : "предупреждение: ") << warning.text << "\n";
    if (options.strict && !breaches.empty())
        err << "vornesk generate: --strict: тактирование вне пределов линейки, файлы не тронуты\n";
    if (options.strict && !conflicts.empty())
        err << "vornesk generate: --strict: конфликты выводов, файлы не тронуты\n";
    if (options.strict && !warnings.empty())
        err << "vornesk generate: --strict: прошивка не сделает того, что задано, файлы не тронуты\n";
    // Returns before any file is generated or compared, so under --strict a problem wins over
    // --check: the run does not get as far as telling whether files differ.
    if (options.strict && (!breaches.empty() || !conflicts.empty() || !warnings.empty()))
        return kExitOutsideLimits;
    // The name without its folder. It also decides whose tree a firmware folder is, so
    // a/board.vornesk and b/board.vornesk count as one project there.
    const std::string projectName = fs::path(options.project).filename().string();

    // Everything is generated before anything is written: a page that has
    // no code leaves every file as it was.
    std::vector<files::FileToWrite> files;
    if (!options.firmwareDir.empty()) {
        // Whose tree it is is asked below, once the project itself is known
        // to be no file of it: that refusal says more.
        Result<std::vector<files::FileToWrite>> firmware =
            FirmwareFiles(*project, projectName, options.firmwareDir, OtherTree::WriteOver);
        if (!firmware)
            return refuse(text::ShownPath(options.project) + ": " + firmware.error());
        files = std::move(*firmware);
    } else {
        // Each file carries its own result. The first one without bytes refuses the whole run, and
        // the files already gathered are dropped unwritten.
        for (const SourceFile& file : CodeFiles(*project, projectName)) {
            if (!file.bytes)
                return refuse(text::ShownPath(options.project) + ": " + file.name + ": " +
                              file.bytes.error());
            const fs::path path =
                options.outputDir.empty() ? fs::path(file.name) : fs::path(options.outputDir) / file.name;
            files.push_back({.path = path.string(), .bytes = *file.bytes});
        }
    }

    // Runs for --check as well, and --force does not skip it: that option is for another project's
    // tree, not for overwriting the project file.
    if (const files::FileToWrite* clash = ProjectAmongOutputs(options.project, files))
        return refuse(text::ShownPath(options.project) +
                      ": это файл проекта, а генерация писала бы в него (" + text::ShownPath(clash->path) +
                      "): ничего не записано; укажите другую папку или переименуйте проект");
    if (!options.firmwareDir.empty() && !options.force)
        if (const std::optional<TreeOwner> owner = OtherProjectsTree(projectName, options.firmwareDir))
            return refuse(text::ShownPath(options.project) + ": " +
                          OtherTreeRefusal(*owner, options.firmwareDir));
    // Both calls give one flag per file in the order of `files`, which the loop below relies on
    // when it uses the same index for both. For --check the flag tells what would change,
    // otherwise what did.
    const Result<std::vector<bool>> differing =
        options.check ? files::FilesThatDiffer(files) : files::WriteFiles(files);
    if (!differing)
        return refuse(differing.error());
    const char* const changedText = options.check ? "изменился бы: " : "записан: ";
    const char* const removedText = options.check ? "был бы удалён: " : "удалён: ";
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A file to remove that is gone already is nothing to say.
        if (files[i].remove && !(*differing)[i])
            continue;
        // Removal is tested first, as a removed file also has its flag set and would otherwise be
        // called written. Of the files with no change, those written only when absent are named as
        // the person's own.
        const char* const said = files[i].remove           ? removedText
                                 : (*differing)[i]         ? changedText
                                 : files[i].onlyWhenAbsent ? "ваш, не тронут: "
                                                           : "без изменений: ";
        out << said << text::ShownPath(files[i].path) << "\n";
    }
    // Removals count too: --check reports a difference even if the sole change would be a file
    // deleted from generated/.
    const bool anyChanged = std::find(differing->begin(), differing->end(), true) != differing->end();
    // Changes matter for the exit code only with --check; a run that wrote files ends with
    // kExitOk.
    return options.check && anyChanged ? kExitChanged : kExitOk;
}

} // namespace

namespace {

// The commands, for telling a mistyped one from a file name.
constexpr std::string_view kCommands[] = {"generate", "pins", "solve", "timer", "interrupts"};

// Qt's own options that the window takes, each with a value: the platform
// ("-platform offscreen" where there is no display), the widget style and the
// X display. Qt reads them with one dash or two, and only with the value as
// the next argument.
constexpr std::string_view kWindowOptions[] = {"-platform", "-style", "-display"};

// One dash is dropped from a double one, so "--style" becomes "-style" and matches, while
// "---style" becomes "--style" and does not. "-style=x" is no match either, as the value has to be
// an argument of its own.
bool IsWindowOption(std::string_view arg) {
    if (arg.starts_with("--"))
        arg.remove_prefix(1);
    return std::find(std::begin(kWindowOptions), std::end(kWindowOptions), arg) != std::end(kWindowOptions);
}

std::string Lowered(std::string_view word) {
    std::string lower(word);
    // The letter goes through unsigned char because std::tolower is undefined for negative values,
    // which the bytes of Cyrillic text are where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Letters to add, drop or change to turn one word into the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // One row of the usual table is enough. Before round i, row[j] is the distance from the first
    // i - 1 bytes of `a` to the first j bytes of `b`; the first row is j, as j letters have to be
    // added to nothing.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The value up and to the left, which the row is about to lose: row[0] is overwritten
        // next, and each row[j] in turn.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // The smallest of dropping a letter of `a`, adding one of `b`, and changing one, which
            // is free when they are equal. Two swapped letters cost 2: "slove" and "solve" differ
            // by one dropped and one added.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "gen", "Generate", "slove": the command meant, if one is near enough.
std::optional<std::string_view> CommandMeant(std::string_view word) {
    // The first command of kCommands that fits wins. "gen" fits generate as its beginning, though
    // it is 5 edits away; "slove" fits solve by its 2 edits. A lone "p" gives nothing: it is too
    // short to count as a beginning and 3 edits from pins.
    const std::string lower = Lowered(word);
    for (const std::string_view command : kCommands)
        if ((lower.size() >= 2 && command.starts_with(lower)) || EditDistance(lower, command) <= 2)
            return command;
    return std::nullopt;
}

// The last sentence, that there is no such file either, holds because the caller asks
// MeantAsCommand first, which has looked for the name.
std::string UnknownCommand(std::string_view word) {
    const std::optional<std::string_view> meant = CommandMeant(word);
    return "неизвестная команда «" + text::Shown(word) + "»: " +
           (meant ? "может быть, " + std::string(*meant) + "?"
                  : std::string("команды — generate, pins, solve, timer и interrupts.")) +
           " Файла с таким именем тоже нет.";
}

// A first argument with neither a folder nor a dot in it that names nothing
// there was meant as a command: "gen board.vornesk".
bool MeantAsCommand(const std::string& arg) {
    // Names like board.vornesk or dir/board are left to ProjectToOpenProblem, which says that the
    // file is missing rather than the command unknown. An empty argument goes there too, and
    // front() is not reached for it.
    if (arg.empty() || arg.front() == '-' || arg.find_first_of("/.") != std::string::npos)
        return false;
    std::error_code error;
    // The link itself is looked at, not its target: a link that leads nowhere is still a name that
    // exists, so it is reported as a missing file and not as a command.
    return fs::symlink_status(arg, error).type() == fs::file_type::not_found;
}

// The project the window is to open: a regular file (or a link to one) that
// is there.
std::optional<std::string> ProjectToOpenProblem(const std::string& path) {
    if (path.empty())
        return "пустой аргумент: имя файла не может быть пустым";
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before `error`, since a missing file sets the error code as well and would otherwise
    // get the system's text.
    if (status.type() == fs::file_type::not_found)
        return text::ShownPath(path) + ": нет такого файла";
    if (error)
        return text::ShownPath(path) + ": " + files::SystemErrorText(error.value());
    if (status.type() == fs::file_type::directory)
        return text::ShownPath(path) + ": это папка, а не файл проекта";
    // Pipes, sockets and devices are turned away by their type alone, without being opened:
    // opening a pipe could wait for a writer forever.
    if (status.type() != fs::file_type::regular)
        return text::ShownPath(path) + ": не обычный файл";
    return std::nullopt;
}

// What is wrong with arguments meant for the window, if anything.
std::optional<std::string> WindowArgumentsProblem(const std::vector<std::string>& args) {
    // Needs at least one argument, which RunCommandLine makes sure of by returning early on an
    // empty list.
    if (MeantAsCommand(args.front()))
        return UnknownCommand(args.front());
    std::vector<const std::string*> files;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        if (IsWindowOption(arg)) {
            if (at + 1 == args.size())
                return arg + " требует значение";
            // Steps over the value so that the next round does not take it for a project file.
            const std::string& value = args[++at];
            if (value.empty())
                return arg + " требует значение, а оно пустое";
            // In "-platform -style fusion" the value was forgotten; without this test "-style"
            // would become the platform and "fusion" a project.
            if (value.starts_with('-'))
                return arg + " требует значение, а за ним идёт параметр «" + text::Shown(value) + "»";
            continue;
        }
        // A lone "-" is taken as a file name, and so is an empty argument, which
        // ProjectToOpenProblem then refuses with a message of its own.
        if (arg.size() > 1 && arg.front() == '-')
            return "неизвестный параметр " + text::Shown(arg);
        files.push_back(&arg);
    }
    if (files.size() > 1)
        return "лишний аргумент «" + text::Shown(*files[1]) + "»: окно открывает один проект";
    // Only Qt options, as in "-platform offscreen": the window opens without a project.
    if (files.empty())
        return std::nullopt;
    return ProjectToOpenProblem(*files.front());
}

} // namespace

// Command names are matched before files, so a project file called "pins" has to be given as
// "./pins". Help and version count only as the first argument; after a file name, --help is an
// unknown option.
std::optional<int> RunCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.empty())
        return std::nullopt;
    const std::string& first = args.front();
    if (first == "--help" || first == "-h") {
        // VORNESK_VERSION has to be a string literal, as the compiler joins it to the literals
        // beside it.
        out << "Ворнеск " VORNESK_VERSION " — генератор кода регистров для STM32F100xx и STM32F103xx.\n\n"
            << Usage() << kWindowHelp << "\n"
            << GenerateParagraph() << GenerateOptionsHelp() << PinsParagraph() << kSolveHelp << kTimerHelp
            << kInterruptsHelp;
        return kExitOk;
    }
    if (first == "--version") {
        out << "vornesk " VORNESK_VERSION "\n";
        return kExitOk;
    }
    // These three commands get the whole list with their own name in front, while pins and
    // generate get what follows it.
    if (first == "solve")
        return RunSolve(args, out, err);
    if (first == "timer")
        return RunTimer(args, out, err);
    if (first == "interrupts")
        return RunInterrupts(args, out, err);
    if (first == "pins")
        return Pins(std::span(args).subspan(1), out, err);
    if (first == "generate") {
        const Result<GenerateOptions> options = ParseGenerateArguments(std::span(args).subspan(1));
        if (!options) {
            err << "vornesk generate: " << options.error() << "\nИспользование:\n"
                << kGenerateUsage << kHelpHint;
            return kExitBadInput;
        }
        return Generate(*options, out, err);
    }
    // Whatever is no command is checked here, before a window exists, so a mistake ends with a
    // message and an exit code. If all is well the empty optional tells the caller to open the
    // window with the same arguments.
    if (const std::optional<std::string> problem = WindowArgumentsProblem(args)) {
        err << "vornesk: " << *problem << "\n" << kHelpHint;
        return kExitBadInput;
    }
    return std::nullopt;
}

} // namespace vornesk::project
