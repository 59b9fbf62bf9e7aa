#pragma once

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

// A table of cases compiled three times (host C11, host C++17, device C11
// syntax check) and run against the register model by the two host programs.
class DeviceBatch {
public:
    DeviceBatch(std::string batchName, Line line, std::vector<DeviceCase> cases);

    // Compiler diagnostics other than the few that belong to the generated
    // text; empty when all three compilers accept the text.
    const std::vector<std::string>& compileProblems() const { return m_problems; }

    // Runs case `index` in both host programs; a difference between the C and
    // the C++ run is reported in `problem`.
    DeviceRun run(std::size_t index, std::string& problem) const;

    const std::vector<DeviceCase>& cases() const { return m_cases; }

private:
    struct CompileStep {
        std::string compiler, what, command;
    };
    void writeSource();
    void compile();
    std::vector<std::string> checkStep(const CompileStep& step) const;

    std::string m_name;
    Line m_line;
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

} // namespace vornesk::device
