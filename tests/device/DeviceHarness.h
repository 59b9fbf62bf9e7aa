#pragma once

#include "text/HeaderNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vornesk::device {

// The device line the text is compiled for: it decides which register names
// exist (CFGR2 and PREDIV1 on the value line, USBPRE on the STM32F103xx) and
// how the model's PLL reads its input divider.
enum class Line { F100, F103 };

// One entry of a table of settings: the generated text and what to do with it.
struct DeviceCase {
    std::string name;
    // Generated lines, placed at file scope.
    std::vector<std::string> code;
    // Names the generated text defines at file scope (functions, buffers); each
    // case gets its own copy so that a whole table compiles as one program.
    std::vector<std::string> definedNames;
    // C statements before the model is attached: start conditions.
    std::string setup;
    // C statements run against the model; hw_value("name", x) reports a value.
    std::string run;
};

// Generated lines wrapped in a function of the given name, for the generators
// that write statements rather than functions. `tmp` is declared when the
// lines use it, and its last value is reported as "tmp".
std::vector<std::string> WrapInFunction(const std::string& function, const std::vector<std::string>& lines);

// The cases in the names of `header`. The generators and these tests write the
// classic names; the program's own WithHeaderNames turns the generated lines,
// the setup and the run into the current header's.
std::vector<DeviceCase> InHeaderNames(std::vector<DeviceCase> cases, text::CmsisHeader header);

// What one run of a case left behind.
struct DeviceRun {
    std::map<std::string, std::uint32_t> registers;
    std::map<std::string, std::uint64_t> values;
    std::map<std::string, std::uint64_t> clocks;
    std::vector<std::string> faults; // what the hardware would not have done as written
    std::vector<std::string> events; // bytes sent, BSRR writes
    std::string hungOn;              // set when the run never ended: the last register written or trapped
    std::string output;              // the whole report, for messages

    std::uint32_t reg(const std::string& name) const;
    std::uint64_t value(const std::string& name) const;
};

// A run's report (REG, VALUE, CLOCK, FAULT, EVENT and HUNG lines) read back.
DeviceRun ParseRunReport(const std::string& output);

// Runs a shell command, both streams into `output`; its exit code.
int RunCommand(const std::string& command, std::string& output);

// `text` as one word for the shell.
std::string ShellQuoted(const std::string& text);

// What differs between two runs of one case (registers, clocks, values, faults,
// events, where it hung), one line each, the runs named by `nameA` and `nameB`;
// empty when they agree. Buffer addresses differ from program to program, so
// the DMA channels' CMAR and the values whose names start with "&" are left out.
std::string RunDifferences(const DeviceRun& a, const std::string& nameA, const DeviceRun& b,
                           const std::string& nameB);

// A table of cases compiled three times (host C11, host C++17, device C11
// syntax check) and run against the register model by the two host programs.
// `header` chooses the names and layouts the model declares; the texts are
// compiled as they are, so a text in the other header's names fails here.
class DeviceBatch {
public:
    DeviceBatch(std::string batchName, Line line, std::vector<DeviceCase> cases,
                text::CmsisHeader header = text::CmsisHeader::Classic);

    // Compiler diagnostics other than the few that belong to the generated
    // text; empty when all three compilers accept the text.
    const std::vector<std::string>& compileProblems() const { return m_problems; }

    // Runs case `index` in both host programs; a difference between the C and
    // the C++ run is reported in `problem`.
    DeviceRun run(std::size_t index, std::string& problem) const;

    const std::vector<DeviceCase>& cases() const { return m_cases; }
    text::CmsisHeader header() const { return m_header; }

private:
    struct CompileStep {
        std::string compiler, what, command;
    };
    void writeSource();
    void compile();
    std::vector<std::string> checkStep(const CompileStep& step) const;

    std::string m_name;
    Line m_line;
    text::CmsisHeader m_header;
    std::vector<DeviceCase> m_cases;
    std::string m_dir;
    std::vector<std::string> m_sourceLines;
    std::vector<int> m_caseOfLine; // case index of each line of the source, -1 outside cases
    std::vector<std::string> m_problems;
};

// The problems as one message, one per line.
std::string JoinProblems(const std::vector<std::string>& problems);

// Runs every case of the batch (after checking that it compiled) and hands
// each run to check(index, run), traced with the case's name.
template <class Check> void RunEach(const DeviceBatch& batch, Check&& check) {
    ASSERT_TRUE(batch.compileProblems().empty()) << JoinProblems(batch.compileProblems());
    for (std::size_t i = 0; i < batch.cases().size(); ++i) {
        SCOPED_TRACE("case \"" + batch.cases()[i].name + "\"");
        std::string problem;
        const DeviceRun run = batch.run(i, problem);
        EXPECT_EQ(problem, "");
        check(i, run);
    }
}

// The table built once in each header's names (as written, and through
// InHeaderNames), side by side: text::kCmsisHeaders' order.
std::vector<DeviceBatch> BuildInEachHeader(const std::string& batchName, Line line,
                                           const std::vector<DeviceCase>& cases);

// RunEach for a table under both headers: both builds must compile clean, each
// run of a case goes to check(index, run), and the two runs must leave the
// same registers. The FLASH_ACR_LATENCY_n names compile under both headers
// with different values, so a wrong rename of them compiles clean; this
// comparison tells it on every table, whatever the table's own checks read.
template <class Check>
void RunEachInEachHeader(const std::string& batchName, Line line, const std::vector<DeviceCase>& cases,
                         Check&& check) {
    const std::vector<DeviceBatch> batches = BuildInEachHeader(batchName, line, cases);
    for (const auto& batch : batches)
        ASSERT_TRUE(batch.compileProblems().empty()) << text::HeaderFileName(batch.header()) << " names:\n"
                                                     << JoinProblems(batch.compileProblems());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case \"" + cases[i].name + "\"");
        std::vector<DeviceRun> runs;
        for (const auto& batch : batches) {
            const std::string header(text::HeaderFileName(batch.header()));
            SCOPED_TRACE(header + " names");
            std::string problem;
            runs.push_back(batch.run(i, problem));
            EXPECT_EQ(problem, "");
            check(i, runs.back());
        }
        const std::string differences =
            RunDifferences(runs[0], std::string(text::HeaderFileName(batches[0].header())), runs[1],
                           std::string(text::HeaderFileName(batches[1].header())));
        EXPECT_EQ(differences, "") << "the two headers' builds left different registers";
    }
}

} // namespace vornesk::device
