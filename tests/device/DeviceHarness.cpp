/*
 * Compiles generated device code, runs it on a register model and turns what it prints into data
 * that tests can check. A DeviceBatch writes its cases into one cases.c, builds that as C and as
 * C++ for the host and checks its syntax for the Cortex-M3. Two lists kept in step while writing
 * lead each compiler message back to its case. Afterwards run() starts both host programs for one
 * case, parses their reports and notes where they disagree. Failures are collected as text, and an
 * empty list means success.
 */
#include "device/DeviceHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vornesk::device {

namespace {

// Warnings that belong to the generated text as the user gets it. Each is
// accepted only with its flag and only on a line that holds all the given
// pieces; anything else a compiler says fails the case.
struct AllowedWarning {
    const char* flag;
    // Each piece must occur in the reported source line; one that is missing is enough to reject
    // the warning.
    std::vector<const char*> lineHas;
};

// An entry here is not enough by itself. checkStep accepts only messages of the kind "warning", so
// a flag that -Werror would promote must also be exempted in the options that compile() passes.
const std::vector<AllowedWarning>& AllowedWarnings() {
    static const std::vector<AllowedWarning> allowed = {
        // The USART interrupt handler reads the received byte into tmp and
        // leaves it to the user.
        {"-Wunused-but-set-variable", {"unsigned char tmp;"}},
        // The DMA state function writes its "return 0;" under the if.
        {"-Wmisleading-indentation", {"if(DMA1->ISR & DMA_ISR_TCIF", "return 1;"}},
        // Host only: the device's 32-bit address of a register or buffer, taken
        // from a 64-bit host pointer (C warns, C++ needs -fpermissive).
        {"-Wpointer-to-int-cast", {"(uint32_t) &"}},
        {"-fpermissive", {"(uint32_t) &"}},
    };
    return allowed;
}

// The macro selects the device line in the headers and is part of the model's object file name, so
// the two lines never share an object.
const char* LineDefine(Line line) {
    return line == Line::F100 ? "STM32F10X_MD_VL" : "STM32F10X_MD";
}

// The model's names are the classic header's unless this is defined.
std::string HeaderDefine(text::CmsisHeader header) {
    // The leading blank matters: the result is appended directly to the -D option before it.
    return header == text::CmsisHeader::Current ? " -DVORNESK_CMSIS_CURRENT" : "";
}

// "stm32f10x", "stm32f1xx": a batch's directory and the model's object file
// under each header.
std::string HeaderStem(text::CmsisHeader header) {
    const std::string_view file = text::HeaderFileName(header);
    return std::string(file.substr(0, file.rfind('.')));
}

bool ToolExists(const std::string& tool) {
    std::string output;
    return RunCommand("command -v " + ShellQuoted(tool), output) == 0;
}

// Blank lines inside the text are kept, while a final newline adds none: "a\n\nb\n" gives three
// lines. Empty text gives an empty list.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Whether `target` exists and is newer than every one of `sources`.
bool UpToDate(const std::string& target, const std::vector<std::string>& sources) {
    std::error_code error;
    // A target that cannot be read, for instance before the first build, counts as out of date.
    const auto built = std::filesystem::last_write_time(target, error);
    if (error)
        return false;
    // A source whose time cannot be read also forces a rebuild; one with the same time as the
    // target does not.
    for (const auto& source : sources)
        if (std::filesystem::last_write_time(source, error) > built || error)
            return false;
    return true;
}

std::string Hex(std::uint64_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

std::string Listed(const std::vector<std::string>& items) {
    std::string text = "[";
    // A size above 1 means that something already follows the opening bracket, so the separator
    // goes between items: "[a; b]".
    for (const auto& item : items)
        text += (text.size() > 1 ? "; " : "") + item;
    return text + "]";
}

template <class Value>
void AddMapDifferences(std::string& out, const char* kind, const std::map<std::string, Value>& a,
                       const std::string& nameA, const std::map<std::string, Value>& b,
                       const std::string& nameB) {
    // The union of both key sets, so a name that just one run reported is listed too, with "none"
    // on the other side. The set also puts the report in name order.
    std::set<std::string> names;
    for (const auto* map : {&a, &b})
        for (const auto& entry : *map)
            names.insert(entry.first);
    for (const auto& name : names) {
        const auto inA = a.find(name), inB = b.find(name);
        const bool hasA = inA != a.end(), hasB = inB != b.end();
        if (hasA && hasB && inA->second == inB->second)
            continue;
        out += std::string(kind) + " " + name + ": " + nameA + " " + (hasA ? Hex(inA->second) : "none") +
               ", " + nameB + " " + (hasB ? Hex(inB->second) : "none") + "\n";
    }
}

// A run's report without the register dump, for messages.
std::string WithoutRegisters(const std::string& output) {
    std::string text;
    // rfind with position 0 can match at the start alone, which makes it a test for the prefix.
    for (const auto& line : SplitLines(output))
        if (line.rfind("REG ", 0) != 0)
            text += line + "\n";
    return text;
}

} // namespace

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

int RunCommand(const std::string& command, std::string& output) {
    // The C locale keeps the compilers' messages in English, which checkStep relies on when it
    // looks for "warning" and "error".
    std::string full = "LC_ALL=C " + command + " 2>&1";
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) {
        output = "cannot start: " + command;
        return -1;
    }
    output.clear();
    char buffer[4096];
    std::size_t n;
    // The pipe is read to its end before pclose; a program with much output would otherwise block
    // or be cut off while writing.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = pclose(pipe);
    // A normal end gives the exit code. Death by a signal gives 128 plus its number, as shells
    // report it: 134 for signal 6.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string text;
    for (const auto& problem : problems)
        text += problem + "\n";
    return text;
}

std::vector<std::string> WrapInFunction(const std::string& function, const std::vector<std::string>& lines) {
    // The word boundaries keep names such as tmpReg from counting as a use of tmp.
    static const std::regex usesTmp("\\btmp\\b");
    bool tmp = false;
    for (const auto& line : lines)
        tmp = tmp || std::regex_search(line, usesTmp);
    std::vector<std::string> wrapped{"void " + function + "(void)", "{"};
    // Lines that use tmp get it declared in front and reported at the end, so the test can read
    // its last value. Other lines get neither, which avoids an unused variable.
    if (tmp)
        wrapped.push_back("  uint32_t tmp = 0;");
    wrapped.insert(wrapped.end(), lines.begin(), lines.end());
    if (tmp)
        wrapped.push_back("  hw_value(\"tmp\", tmp);");
    wrapped.push_back("}");
    return wrapped;
}

std::uint32_t DeviceRun::reg(const std::string& name) const {
    auto it = registers.find(name);
    if (it == registers.end()) {
        // A missing register fails the test but does not stop it; the 0 returned lets the
        // remaining checks run.
        ADD_FAILURE() << "the model reports no register " << name;
        return 0;
    }
    return it->second;
}

// Works on its own copy, so the caller's cases can be used again for the next header. Setup and
// run are renamed along with the code, because they name registers too.
std::vector<DeviceCase> InHeaderNames(std::vector<DeviceCase> cases, text::CmsisHeader header) {
    const auto renamed = [header](const std::string& statements) {
        std::string text;
        // Joined without a final newline, so the text splits into the same number of lines later.
        for (const auto& line : text::WithHeaderNames(SplitLines(statements), header))
            text += (text.empty() ? "" : "\n") + line;
        return text;
    };
    for (DeviceCase& c : cases) {
        c.code = text::WithHeaderNames(std::move(c.code), header);
        c.setup = renamed(c.setup);
        c.run = renamed(c.run);
    }
    return cases;
}

std::string RunDifferences(const DeviceRun& a, const std::string& nameA, const DeviceRun& b,
                           const std::string& nameB) {
    // CMAR holds a DMA channel's memory address. Buffers lie elsewhere in each host program, so
    // these registers would differ without any difference in behaviour.
    const auto registers = [](const DeviceRun& run) {
        auto kept = run.registers;
        // erase returns the next valid position, so the loop header must not advance the iterator
        // itself.
        for (auto it = kept.begin(); it != kept.end();)
            it = it->first.size() > 5 && it->first.compare(it->first.size() - 5, 5, ".CMAR") == 0
                     ? kept.erase(it)
                     : std::next(it);
        return kept;
    };
    const auto values = [](const DeviceRun& run) {
        auto kept = run.values;
        // Values whose name starts with '&' are kept out of the comparison.
        for (auto it = kept.begin(); it != kept.end();)
            it = it->first.rfind('&', 0) == 0 ? kept.erase(it) : std::next(it);
        return kept;
    };
    std::string out;
    AddMapDifferences(out, "register", registers(a), nameA, registers(b), nameB);
    AddMapDifferences(out, "clock", a.clocks, nameA, b.clocks, nameB);
    AddMapDifferences(out, "value", values(a), nameA, values(b), nameB);
    // Faults and events are compared in order: the same entries in another sequence count as a
    // difference.
    if (a.faults != b.faults)
        out += "faults: " + nameA + " " + Listed(a.faults) + ", " + nameB + " " + Listed(b.faults) + "\n";
    if (a.events != b.events)
        out += "events: " + nameA + " " + Listed(a.events) + ", " + nameB + " " + Listed(b.events) + "\n";
    if (a.hungOn != b.hungOn)
        out += "hung on: " + nameA + " \"" + a.hungOn + "\", " + nameB + " \"" + b.hungOn + "\"\n";
    return out;
}

std::vector<DeviceBatch> BuildInEachHeader(const std::string& batchName, Line line,
                                           const std::vector<DeviceCase>& cases) {
    // Each build waits on one compiler most of the time; two at once keep
    // both cores of a small machine busy.
    std::vector<std::future<DeviceBatch>> builds;
    // The header is captured by value because the loop variable changes. The name and the cases
    // are captured by reference, which holds because the futures are waited for before this
    // function returns.
    for (const text::CmsisHeader header : text::kCmsisHeaders)
        builds.push_back(std::async(std::launch::async, [&batchName, line, &cases, header] {
            return DeviceBatch(batchName, line, InHeaderNames(cases, header), header);
        }));
    std::vector<DeviceBatch> batches;
    // Collecting in launch order keeps the batches in the order of kCmsisHeaders, whichever
    // finishes first. An exception from a build comes out here.
    for (auto& build : builds)
        batches.push_back(build.get());
    return batches;
}

std::uint64_t DeviceRun::value(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) {
        ADD_FAILURE() << "the run reported no value " << name << "\n" << output;
        return 0;
    }
    return it->second;
}

// Construction does the whole build. The source must be written first, because compile() reads the
// file and checkStep looks up the line lists.
DeviceBatch::DeviceBatch(std::string batchName, Line line, std::vector<DeviceCase> cases,
                         text::CmsisHeader header)
    : m_name(std::move(batchName)), m_line(line), m_header(header), m_cases(std::move(cases)) {
    // Each header has its own directory, so the parallel builds of one batch do not overwrite each
    // other. Batches of different tests need different names for the same reason.
    m_dir = std::string(VORNESK_DEVICE_WORK_DIR) + "/" + m_name + "/" + HeaderStem(m_header);
    std::filesystem::create_directories(m_dir);
    writeSource();
    compile();
}

void DeviceBatch::writeSource() {
    // Line n of cases.c is entry n - 1 in both lists, and -1 marks a line that belongs to no case.
    // Each call must add exactly one line without a newline in it, or all later messages would
    // point at the wrong case.
    auto add = [this](const std::string& line, int caseIndex) {
        m_sourceLines.push_back(line);
        m_caseOfLine.push_back(caseIndex);
    };
    add("/* " + m_name + ": generated text of a table of settings, one block per case, in the names of " +
            std::string(text::HeaderFileName(m_header)) + " */",
        -1);
    add("#include \"vornesk_registers.h\"", -1);
    add("#include \"HostHardware.h\"", -1);
    for (std::size_t i = 0; i < m_cases.size(); ++i) {
        const DeviceCase& c = m_cases[i];
        const std::string prefix = "case" + std::to_string(i) + "_";
        const int k = static_cast<int>(i);
        add("", -1);
        add("/* ---- " + c.name + " ---- */", k);
        // The macros turn InitClk into case0_InitClk, case1_InitClk and so on, both in the
        // generated code and in the calls of the run function. They are undefined after the block
        // so that the next case can set its own.
        for (const auto& name : c.definedNames)
            add("#define " + name + " " + prefix + name, k);
        for (const auto& line : c.code)
            add(line, k);
        add("static void " + prefix + "run(void)", k);
        add("{", k);
        // Setup runs before hw_attach and thus outside the model's watch; the statements under
        // test run between attach and detach.
        for (const auto& line : SplitLines(c.setup))
            add("  " + line, k);
        add("  hw_attach();", k);
        for (const auto& line : SplitLines(c.run))
            add("  " + line, k);
        add("  hw_detach();", k);
        add("}", k);
        for (const auto& name : c.definedNames)
            add("#undef " + name, k);
    }
    add("", -1);
    // The order here equals that of m_cases, so the index that run() passes on the command line
    // selects the matching function.
    add("static const hw_case cases[] = {", -1);
    for (std::size_t i = 0; i < m_cases.size(); ++i)
        add("  case" + std::to_string(i) + "_run,", -1);
    add("};", -1);
    add("int main(int argc, char **argv) { return hw_main(argc, argv, cases, " +
            std::to_string(m_cases.size()) + "); }",
        -1);
    // The stream is flushed and closed when this function returns, before compile() starts.
    std::ofstream out(m_dir + "/cases.c", std::ios::binary);
    for (const auto& line : m_sourceLines)
        out << line << "\n";
}

void DeviceBatch::compile() {
    const std::string model = VORNESK_DEVICE_MODEL_DIR;
    const std::string registers = VORNESK_REGISTERS_DIR;
    const std::string source = ShellQuoted(m_dir + "/cases.c");
    // The plain, uncoloured output gives each diagnostic the one-line form that the pattern in
    // checkStep expects.
    const std::string common = std::string(" -D") + LineDefine(m_line) + HeaderDefine(m_header) + " -I" +
                               ShellQuoted(model) + " -I" + ShellQuoted(registers) +
                               " -Wall -Wextra -fdiagnostics-plain-output -fno-diagnostics-color";
    // These stay warnings so that checkStep can judge them by their source line. Other warnings
    // stop the compiler.
    const std::string noErrorForAllowed =
        " -Werror -Wno-error=unused-but-set-variable -Wno-error=misleading-indentation";
    // Without recovery, undefined behaviour ends the program with a non-zero code, which run()
    // reports as a problem.
    const std::string hostRun = " -O2 -fsanitize=undefined -fno-sanitize-recover=undefined -no-pie";
    const std::string cc = VORNESK_HOST_CC, cxx = VORNESK_HOST_CXX, arm = VORNESK_ARM_CC;

    // The model's object file is shared by all batches of a device line and
    // header; a test process builds it under its own name and renames it into
    // place.
    const std::string runtimePath = std::string(VORNESK_DEVICE_WORK_DIR) + "/model_" + LineDefine(m_line) +
                                    "_" + HeaderStem(m_header) + ".o";
    // The process id keeps test processes that build at the same time apart. The rename then
    // replaces the object in one step, so none of them links a half-written file.
    const std::string runtimeTmp = runtimePath + "." + std::to_string(getpid());
    const std::string runtime = ShellQuoted(runtimePath);
    // The steps are picked by position below: 0 is the model, 1 and 2 are the host programs, 3 is
    // the device check. A new order needs new indexes.
    const std::vector<CompileStep> steps = {
        {cc, "register model",
         cc + " -std=gnu11 -O1" + common + " -Werror -c " + ShellQuoted(model + "/HostHardware.c") + " -o " +
             ShellQuoted(runtimeTmp) + " && mv -f " + ShellQuoted(runtimeTmp) + " " + runtime},
        {cc, "host C11",
         cc + " -std=c11" + common + noErrorForAllowed + " -Wno-error=pointer-to-int-cast" + hostRun + " " +
             source + " " + runtime + " -o " + ShellQuoted(m_dir + "/run_c")},
        // -fpermissive turns the pointer-to-int cast from an error into a
        // warning; no flag exempts it from -Werror, so here every warning
        // outside the allowed ones is rejected by the check below instead.
        {cxx, "host C++17",
         cxx + " -std=c++17 -fpermissive" + common + hostRun + " -x c++ " + source + " -x none " + runtime +
             " -o " + ShellQuoted(m_dir + "/run_cxx")},
        {arm, "arm-none-eabi C11",
         arm + " -std=c11 -mcpu=cortex-m3 -mthumb -fsyntax-only" + common + noErrorForAllowed + " " + source},
    };

    // The device check needs nothing else; the two host programs need the
    // model's object file first. Independent steps run side by side.
    auto armProblems = std::async(std::launch::async, [&] { return checkStep(steps[3]); });
    std::vector<std::string> problems;
    if (!UpToDate(runtimePath,
                  {model + "/HostHardware.c", model + "/HostHardware.h", registers + "/vornesk_registers.h"}))
        problems = checkStep(steps[0]);
    // If the model did not compile, the host programs are not tried: they would fail at linking
    // and hide the real cause.
    if (problems.empty()) {
        auto cProblems = std::async(std::launch::async, [&] { return checkStep(steps[1]); });
        std::vector<std::string> cxxProblems = checkStep(steps[2]);
        // The C messages are put first, whichever compiler ends first, so the report has a fixed
        // order.
        for (auto& p : cProblems.get())
            problems.push_back(p);
        problems.insert(problems.end(), cxxProblems.begin(), cxxProblems.end());
    }
    for (auto& p : armProblems.get())
        problems.push_back(p);
    m_problems = problems;
}

std::vector<std::string> DeviceBatch::checkStep(const CompileStep& step) const {
    // Takes apart lines such as "cases.c:12:5: warning: unused variable 'x' [-Wunused-variable]":
    // file, line, kind, text and, where present, the flag.
    static const std::regex diagnostic(R"(^(.*?):(\d+):\d+: (warning|error): (.*?)(?: \[([^\]]+)\])?$)");
    std::vector<std::string> problems;
    if (!ToolExists(step.compiler)) {
        problems.push_back(
            step.what + ": compiler " + step.compiler +
            " not found (scripts/bootstrap installs it: gcc-arm-none-eabi for the device check)");
        return problems;
    }
    std::string output;
    const int code = RunCommand(step.command, output);
    bool explained = false;
    for (const auto& text : SplitLines(output)) {
        std::smatch m;
        if (!std::regex_match(text, m, diagnostic)) {
            // Notes and source excerpts are passed over. Linker and fatal errors do not fit the
            // pattern and are kept whole, but the closing remark about warnings treated as errors
            // adds nothing and is dropped.
            if (text.find("error") != std::string::npos &&
                text.find("warnings being treated as errors") == std::string::npos)
                problems.push_back(step.what + ": " + text);
            continue;
        }
        const bool inCases =
            m[1].str().size() >= 7 && m[1].str().compare(m[1].str().size() - 7, 7, "cases.c") == 0;
        const std::size_t lineNo = std::stoul(m[2].str());
        // The line number comes from the compiler's text, so its range is checked before it is
        // used as an index.
        const bool known = inCases && lineNo >= 1 && lineNo <= m_sourceLines.size();
        const std::string sourceLine = known ? m_sourceLines[lineNo - 1] : std::string();
        std::string flag = m[5].matched ? m[5].str() : std::string();
        // A promoted warning is printed as [-Werror=unused-variable]; dropping those 8 characters
        // gives the usual -Wunused-variable for the report.
        if (flag.rfind("-Werror=", 0) == 0)
            flag = "-W" + flag.substr(8);
        bool allowed = false;
        if (inCases && m[3] == "warning") {
            for (const auto& a : AllowedWarnings()) {
                // One entry has to match in full, by its flag and by each of its pieces; parts of
                // two entries do not add up.
                bool all = flag == a.flag;
                for (const char* piece : a.lineHas)
                    all = all && sourceLine.find(piece) != std::string::npos;
                allowed = allowed || all;
            }
        }
        if (allowed)
            continue;
        // Messages for shared lines, or for a header, name the file instead of a case.
        const int caseIndex = known ? m_caseOfLine[lineNo - 1] : -1;
        const std::string where = caseIndex >= 0
                                      ? "case \"" + m_cases[static_cast<std::size_t>(caseIndex)].name + "\""
                                      : m[1].str();
        problems.push_back(step.what + ": " + where + ", line " + m[2].str() + ": " + m[3].str() + ": " +
                           m[4].str() + (flag.empty() ? "" : " [" + flag + "]") + "\n    " + sourceLine);
        explained = true;
    }
    // Catches a step that failed without any diagnostic in the known form, such as a failed rename
    // or link, and shows its whole output.
    if (code != 0 && !explained)
        problems.push_back(step.what + " failed (exit " + std::to_string(code) + "):\n" + output);
    return problems;
}

// Reads the report line by line, with the first word as the kind. Lines of an unknown kind are
// skipped but remain in output, and a name reported twice keeps its last number.
DeviceRun ParseRunReport(const std::string& output) {
    DeviceRun one;
    one.output = output;
    for (const auto& line : SplitLines(output)) {
        std::istringstream in(line);
        std::string kind, name;
        in >> kind;
        if (kind == "REG" || kind == "VALUE" || kind == "CLOCK") {
            // the name may hold blanks; the number is the last word
            std::string rest;
            std::getline(in >> std::ws, rest);
            // "VALUE rx byte 0x41" splits at the last blank into the name "rx byte" and the number
            // 0x41.
            const std::size_t blank = rest.rfind(' ');
            if (blank == std::string::npos)
                continue;
            name = rest.substr(0, blank);
            const std::string number = rest.substr(blank + 1);
            // Base 0 accepts both decimal and 0x numbers. A last word that is no number throws.
            const std::uint64_t v = std::stoull(number, nullptr, 0);
            if (kind == "REG")
                one.registers[name] = static_cast<std::uint32_t>(v);
            else if (kind == "VALUE")
                one.values[name] = v;
            else
                one.clocks[name] = v;
        } else if (kind == "FAULT" || kind == "EVENT") {
            std::string rest;
            std::getline(in >> std::ws, rest);
            (kind == "FAULT" ? one.faults : one.events).push_back(rest);
        } else if (kind == "HUNG") {
            std::getline(in >> std::ws, one.hungOn);
        }
    }
    return one;
}

// Returns the report of the C program. Problems are appended to the caller's text and leave what
// is already there.
DeviceRun DeviceBatch::run(std::size_t index, std::string& problem) const {
    DeviceRun result;
    for (const char* program : {"run_c", "run_cxx"}) {
        std::string output;
        const int code = RunCommand(ShellQuoted(m_dir + "/" + program) + " " + std::to_string(index), output);
        const DeviceRun one = ParseRunReport(output);
        // A run that hangs is left to the test, which finds the reason in hungOn; any other
        // non-zero exit is a problem here.
        if (code != 0 && one.hungOn.empty())
            problem += std::string(program) + " exited with " + std::to_string(code) + ":\n" +
                       WithoutRegisters(output);
        // The C program has to run first, since the C++ report is compared with its result.
        if (std::string(program) == "run_c") {
            result = one;
        } else {
            const std::string differences = RunDifferences(result, "C", one, "C++");
            if (!differences.empty())
                problem += "the C and the C++ program disagree:\n" + differences + "--- C\n" +
                           WithoutRegisters(result.output) + "--- C++\n" + WithoutRegisters(output);
        }
    }
    return result;
}

} // namespace vornesk::device
