#include "project/CommandLine.h"

#include "project/ProjectFile.h"
#include "project/ProjectTexts.h"
#include "project/SolveCommand.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vornesk::project {

namespace {

namespace fs = std::filesystem;

std::string Usage() {
    return std::string("Использование:\n"
                       "  vornesk [ПРОЕКТ.vornesk]                 открыть окно (и проект)\n"
                       "  vornesk generate ПРОЕКТ [-o ПАПКА] [--check] [--header stm32f10x|stm32f1xx]\n") +
           kSolveUsage + "  vornesk --help | --version\n";
}

constexpr const char* kHelp =
    "\n"
    "generate ПРОЕКТ   пишет код каждой вкладки проекта в свой файл: clock.c, gpio_config.c,\n"
    "                  gpio_output.c, gpio_input.c, usart.c, dma.c, rtc.c. Окно не открывается,\n"
    "                  дисплей не нужен.\n"
    "  -o, --output ПАПКА  куда писать (по умолчанию текущая папка; создаётся, если её нет)\n"
    "  --check         ничего не писать: код 1, если хоть один файл изменился бы\n"
    "  --header stm32f10x|stm32f1xx\n"
    "                  имена регистров для этого заголовка CMSIS (по умолчанию — из проекта):\n"
    "                  stm32f10x.h (классический) или stm32f1xx.h (текущий, cmsis_device_f1)\n"
    "\n"
    "Коды завершения: 0 — готово (или всё совпадает), 1 — --check нашёл отличия,\n"
    "2 — плохой проект, аргумент или ошибка записи (сообщение в stderr; ничего не записано).\n";

struct GenerateOptions {
    std::string project;
    std::string outputDir; // empty: the current folder
    bool check = false;
    std::optional<text::CmsisHeader> header; // the project's when not given
};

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

std::optional<GenerateOptions> ParseGenerate(const std::vector<std::string>& args, std::ostream& err) {
    GenerateOptions options;
    bool haveProject = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--check") {
            options.check = true;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= args.size()) {
                err << "vornesk generate: " << arg << " требует папку\n" << Usage();
                return std::nullopt;
            }
            options.outputDir = args[++i];
        } else if (arg.starts_with("--output=")) {
            options.outputDir = arg.substr(9);
        } else if (arg == "--header" || arg.starts_with("--header=")) {
            std::string name;
            if (arg != "--header")
                name = arg.substr(9);
            else if (i + 1 < args.size())
                name = args[++i];
            options.header = HeaderNamed(name);
            if (!options.header) {
                err << "vornesk generate: заголовок «" << name << "» неизвестен: stm32f10x или stm32f1xx\n";
                return std::nullopt;
            }
        } else if (arg.starts_with("-") && arg != "-") {
            err << "vornesk generate: неизвестный параметр " << arg << "\n" << Usage();
            return std::nullopt;
        } else if (!haveProject) {
            options.project = arg;
            haveProject = true;
        } else {
            err << "vornesk generate: лишний аргумент " << arg << "\n" << Usage();
            return std::nullopt;
        }
    }
    if (!haveProject) {
        err << "vornesk generate: не указан файл проекта\n" << Usage();
        return std::nullopt;
    }
    return options;
}

// The file's bytes now, or nothing when it cannot be read.
std::optional<std::string> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int Generate(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
    Result<Project> project = LoadProject(options.project);
    if (!project) {
        err << "vornesk generate: " << project.error() << "\n";
        return kExitBadInput;
    }
    if (options.header)
        project.value().options.header = *options.header;
    const std::string projectName = fs::path(options.project).filename().string();

    // Everything is generated before anything is written: a page that has
    // no code leaves every file as it was.
    std::vector<std::pair<fs::path, std::string>> files;
    for (const ProjectFile& file : ProjectFiles(GenerateProject(*project))) {
        if (!file.lines) {
            err << "vornesk generate: " << options.project << ": " << file.name << ": " << file.lines.error()
                << "\n";
            return kExitBadInput;
        }
        files.emplace_back(
            (options.outputDir.empty() ? fs::path(file.name) : fs::path(options.outputDir) / file.name),
            FileBytes(projectName, *file.lines));
    }

    int changed = 0;
    for (const auto& [path, bytes] : files) {
        if (ReadAll(path) == bytes) {
            out << "без изменений: " << path.string() << "\n";
            continue;
        }
        ++changed;
        if (options.check) {
            out << "изменился бы: " << path.string() << "\n";
            continue;
        }
        std::error_code error;
        fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error);
        if (const Result<Done> written = WriteFileAtomically(path.string(), bytes); !written) {
            err << "vornesk generate: " << written.error() << "\n";
            return kExitBadInput;
        }
        out << "записан: " << path.string() << "\n";
    }
    return options.check && changed > 0 ? kExitChanged : kExitOk;
}

} // namespace

std::optional<int> RunCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.empty())
        return std::nullopt;
    const std::string& first = args.front();
    if (first == "--help" || first == "-h") {
        out << "Ворнеск " VORNESK_VERSION " — генератор кода регистров для STM32F100xx и STM32F103xx.\n\n"
            << Usage() << kHelp << kSolveHelp;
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
    const std::optional<GenerateOptions> options = ParseGenerate(args, err);
    if (!options)
        return kExitBadInput;
    return Generate(*options, out, err);
}

} // namespace vornesk::project
