/*
 * Lists the interrupts that a project's firmware enables, as an aligned table or as JSON.
 * RunInterrupts parses the arguments, loads the project and has CodeFiles generate the chosen
 * pages once. RowsOf then joins the board's interrupts with the handlers those files define, and
 * RowsText or RowsJson prints the rows. InterruptRowsOf gives other callers the same rows without
 * printing. FixedPriority ties the steps together: a row it knows has no levels of its own, and
 * the others have both.
 */
#include "project/InterruptsCommand.h"

#include "interrupts/PriorityGrouping.h"
#include "project/Arguments.h"
#include "project/CommandLine.h"
#include "project/Firmware.h"
#include "project/ProjectFile.h"
#include "text/Banner.h"
#include "text/MessageText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <span>

namespace vornesk::project {

const char* const kInterruptsUsage = "  vornesk interrupts ПРОЕКТ [--json]\n";

// The help states in words what kPrigroupNow and RowsOf hold in code (priority 0 everywhere,
// PRIGROUP 0) and names the JSON keys of RowsJson, so a change there has to be made here too.
const char* const kInterruptsHelp =
    "\n"
    "interrupts ПРОЕКТ печатает прерывания, которые включает прошивка проекта, по номеру IRQ:\n"
    "                  номер, имя IRQ, обработчик, страница, кто пишет обработчик (Ворнеск —\n"
    "                  слабым, weak, и свой обработчик пользователя его заменяет; или\n"
    "                  пользователь, иначе — Default_Handler, бесконечный цикл) и приоритет:\n"
    "                  уровень вытеснения и подприоритет (у NMI постоянный, −2). Ни одна\n"
    "                  страница пока не задаёт приоритет и группировку: у всех 0, PRIGROUP 0\n"
    "                  после сброса — 4 бита вытеснения; равные друг друга не прерывают,\n"
    "                  из ожидающих первым начинается меньший номер IRQ.\n"
    "  --json          то же в JSON для программ: interrupts (page, irq, number, handler,\n"
    "                  generated, preemption, sub; у NMI preemption и sub — null и\n"
    "                  fixedPriority −2), grouping (prigroup, preemptionBits, subBits)\n"
    "Коды завершения: 0; 2 — плохой аргумент или проект.\n";

namespace {

constexpr KnownOption kInterruptsOptions[] = {
    {.name = "--json"},
};

// The exceptions whose priority is the core's, not the NVIC's: NMI −2,
// HardFault −1.
std::optional<int> FixedPriority(int number) {
    // CMSIS numbers a core exception as its vector number minus 16: NMI is vector 2, hence -14,
    // and HardFault is vector 3, hence -13.
    if (number == -14)
        return -2;
    if (number == -13)
        return -1;
    // Every other number, those of the remaining core exceptions included, counts as one whose
    // priority can be set.
    return std::nullopt;
}

// PRIGROUP as the chip holds it: no page calls NVIC_SetPriorityGrouping, so
// the reset value.
constexpr int kPrigroupNow = 0;

// `code` must be the files the rows were made from: the table shows the rows, and the lines after
// it explain which files were refused.
std::string RowsText(const Project& project, const std::vector<InterruptRow>& rows,
                     const std::string& shownPath, const std::vector<SourceFile>& code) {
    const firmware::Device& device = ProjectDevice(project);
    std::string out = shownPath + " (" + std::string(device.name) + "): ";
    // An empty list skips only the table; the refusals and the paragraph on grouping are still
    // printed.
    if (rows.empty()) {
        out += "прошивка не включает ни одного прерывания.\n";
    } else {
        out += "прерывания прошивки по номеру IRQ\n\n";
        // The starting widths are the lengths of the headings «IRQ», «Обработчик» and «Страница».
        // They count code points, not bytes, as a Cyrillic letter takes two bytes in UTF-8.
        std::size_t irqWidth = 3, handlerWidth = 10, pageWidth = 8;
        for (const InterruptRow& row : rows) {
            irqWidth = std::max(irqWidth, text::CodePoints(row.interrupt.irq));
            handlerWidth = std::max(handlerWidth, text::CodePoints(row.interrupt.handler));
            pageWidth = std::max(pageWidth, text::CodePoints(PinPageTitle(row.interrupt.page)));
        }
        // The heading and the rows share this lambda, which keeps their columns aligned. The fixed
        // widths fit the longest cells: 12 for «пользователь», 15 for «−2 (постоянный)».
        const auto line = [&](std::string_view number, std::string_view irq, std::string_view handler,
                              std::string_view page, std::string_view author, std::string_view preemption,
                              std::string_view sub) {
            // Right-aligns the number in four columns: «−14» gets one space before it. The min
            // keeps the unsigned subtraction from wrapping round when a number is longer than four
            // characters.
            std::string l = std::string(4 - std::min<std::size_t>(4, text::CodePoints(number)), ' ') +
                            std::string(number) + "  " + text::PadTo(irq, irqWidth) + "  " +
                            text::PadTo(handler, handlerWidth) + "  " + text::PadTo(page, pageWidth) + "  " +
                            text::PadTo(author, 12) + "  " + text::PadTo(preemption, 15) + "  " +
                            std::string(sub);
            while (!l.empty() && l.back() == ' ')
                l.pop_back();
            return l + "\n";
        };
        out += line("№", "IRQ", "Обработчик", "Страница", "Пишет", "Вытеснение", "Подприоритет");
        for (const InterruptRow& row : rows) {
            // The sign is the typographic minus, so the number is negated before to_string, which
            // would otherwise add a hyphen of its own: -14 becomes «−14».
            const std::string number = row.interrupt.number < 0 ? "−" + std::to_string(-row.interrupt.number)
                                                                : std::to_string(row.interrupt.number);
            const std::optional<int> fixed = FixedPriority(row.interrupt.number);
            // RowsOf leaves the level empty only where FixedPriority has a value, so for its rows
            // the fallback 0 is never printed.
            const std::string preemption = row.preemption
                                               ? std::to_string(*row.preemption)
                                               : "−" + std::to_string(-fixed.value_or(0)) + " (постоянный)";
            const std::string sub = row.sub ? std::to_string(*row.sub) : "—";
            out += line(number, row.interrupt.irq, row.interrupt.handler, PinPageTitle(row.interrupt.page),
                        row.generated ? "Ворнеск" : "пользователь", preemption, sub);
        }
        out += "\nОбработчик Ворнеска слабый (weak): обработчик пользователя с тем же именем его заменяет.\n";
    }
    // Tells why the handlers of a refused page are absent from the generated code. The header and
    // the init file need every page's code and are refused along with a page, so naming them would
    // only repeat its error.
    for (const SourceFile& file : code)
        if (!file.bytes && file.name != kHeaderFile && file.name != kInitFile)
            out += file.name + " не пишется, и его обработчиков нет: " + file.bytes.error() + "\n";
    const interrupts::PriorityGrouping& grouping = interrupts::GroupingOf(kPrigroupNow);
    out += "Приоритеты не задаёт ни одна страница: у каждого прерывания 0, старший уровень.\n"
           "NVIC_SetPriorityGrouping не вызывается: PRIGROUP " +
           std::to_string(kPrigroupNow) + " после сброса — " + interrupts::GroupingName(grouping) +
           ".\nПоэтому они не прерывают друг друга (их прерывает лишь NMI): из ожидающих первым\n"
           "начинается то, у которого меньше номер IRQ.\n";
    return out;
}

// ordered_json writes the keys in the order they are added here, not alphabetically.
std::string RowsJson(const std::vector<InterruptRow>& rows) {
    using Json = nlohmann::ordered_json;
    Json list = Json::array();
    for (const InterruptRow& row : rows) {
        // The library makes an object of a braced list only when each element is a pair that
        // starts with a string. The explicit Json(...) on both sides of a conditional gives its
        // two branches one type.
        Json entry = {{"page", std::string(PinPageKey(row.interrupt.page))},
                      {"irq", row.interrupt.irq},
                      {"number", row.interrupt.number},
                      {"handler", row.interrupt.handler},
                      {"generated", row.generated},
                      {"preemption", row.preemption ? Json(*row.preemption) : Json(nullptr)},
                      {"sub", row.sub ? Json(*row.sub) : Json(nullptr)}};
        // The key is present only in a row without levels, so a reader can tell a fixed priority
        // from a settable one by its presence.
        if (const std::optional<int> fixed = FixedPriority(row.interrupt.number); fixed && !row.preemption)
            entry["fixedPriority"] = *fixed;
        list.push_back(std::move(entry));
    }
    const interrupts::PriorityGrouping& grouping = interrupts::GroupingOf(kPrigroupNow);
    Json root = {{"interrupts", std::move(list)},
                 {"grouping",
                  {{"prigroup", kPrigroupNow},
                   {"preemptionBits", grouping.preemptionBits},
                   {"subBits", grouping.subBits}}}};
    return root.dump(2) + "\n";
}

// Takes the generated files instead of generating them, so that RunInterrupts can use one
// CodeFiles result for both the rows and the refusals. The rows keep the order of the board's
// list; nothing is sorted here.
std::vector<InterruptRow> RowsOf(const Project& project, const std::vector<SourceFile>& code) {
    std::vector<std::string> defined;
    for (const SourceFile& file : code)
        defined.insert(defined.end(), file.handlers.begin(), file.handlers.end());
    std::vector<InterruptRow> rows;
    for (const BoardInterrupt& irq : BoardOf(project).interrupts) {
        // A handler counts as generated when its exact name is among those the files define. The
        // two empty braces leave the levels unset until the check below.
        InterruptRow row{
            irq, std::find(defined.begin(), defined.end(), irq.handler) != defined.end(), {}, {}};
        // Level 0 is the reset value, which stands because no page writes a priority. A page that
        // began to set one would have to be read here, and the closing sentences of RowsText would
        // change with it.
        if (!FixedPriority(irq.number)) {
            row.preemption = 0;
            row.sub = 0;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

std::vector<InterruptRow> InterruptRowsOf(const Project& project) {
    // `false` takes only the pages the firmware section chooses, so the handler of a page left out
    // does not count as generated.
    return RowsOf(project, CodeFiles(project, {}, false));
}

int RunInterrupts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Skips the command's own word. `args` must therefore hold at least that word, since
    // subspan(1) of an empty span is undefined.
    const Result<Arguments> parsed = ParseProjectArguments(std::span(args).subspan(1), kInterruptsOptions);
    if (!parsed) {
        err << "vornesk interrupts: " << parsed.error() << "\nИспользование:\n"
            << kInterruptsUsage << kHelpHint;
        return kExitBadInput;
    }
    // front() relies on the parser succeeding only when a project path was given.
    const std::string& path = parsed->operands.front();
    const Result<Project> project = LoadProject(path);
    // The command line itself was well formed here, so the error comes without the usage text.
    if (!project) {
        err << "vornesk interrupts: " << project.error() << "\n";
        return kExitBadInput;
    }
    // A page whose code is refused does not fail the command: the table is still printed, with the
    // reason below it, and the exit code stays 0.
    const std::vector<SourceFile> code = CodeFiles(*project, {}, false);
    const std::vector<InterruptRow> rows = RowsOf(*project, code);
    out << (parsed->has("--json") ? RowsJson(rows) : RowsText(*project, rows, text::ShownPath(path), code));
    return kExitOk;
}

} // namespace vornesk::project
