#pragma once

#include <string>
#include <vector>

// What a generator's text defines, told by the generator that writes it: the
// header of a firmware declares it, the startup file leaves its handlers to
// it and VorneskInit calls its set-up, none of them reading the C back.
namespace vornesk::text {

// "unsigned char InitClk()" as returns "unsigned char", name "InitClk",
// parameters "void": the prototype the header declares.
struct CodeFunction {
    std::string returns;
    std::string name;
    std::string parameters;
    bool handler = false; // an interrupt handler: weak in a firmware, so the user's own replaces it
    bool setUp = false;   // sets the text's peripheral up: VorneskInit calls it

    bool operator==(const CodeFunction&) const = default;
};

// "unsigned char BuffTxd[32];"
struct CodeBuffer {
    std::string type;
    std::string name;
    std::string size;

    bool operator==(const CodeBuffer&) const = default;
};

struct CodeDefinitions {
    std::vector<CodeFunction> functions; // in the order of the text
    std::vector<CodeBuffer> buffers = {};
    // Statements outside any function read a register into `tmp`: the
    // function that wraps them declares it.
    bool usesTmp = false;

    // `more` after these.
    void append(const CodeDefinitions& more);
};

inline void CodeDefinitions::append(const CodeDefinitions& more) {
    functions.insert(functions.end(), more.functions.begin(), more.functions.end());
    buffers.insert(buffers.end(), more.buffers.begin(), more.buffers.end());
    usesTmp = usesTmp || more.usesTmp;
}

// A text and what it defines, from one run of its generator.
struct DefinedCode {
    std::vector<std::string> lines;
    CodeDefinitions defines = {};
};

} // namespace vornesk::text
