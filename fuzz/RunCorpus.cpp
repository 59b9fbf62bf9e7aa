// The fuzz targets without libFuzzer: a main that feeds a target each file of
// the folders and files it is given, once, in name order, the way libFuzzer
// replays a corpus. So every compiler builds the targets with the program's
// own core, and `make test` runs their corpora as plain regression cases; a
// broken promise traps as it would under the fuzzer.
//
//   project_loader_fuzz fuzz/corpus/project_loader
//   arguments_fuzz build/fuzz/crash-1234 fuzz/corpus/arguments

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool Run(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "run-corpus: cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A buffer of exactly the input's size, as libFuzzer hands it over: a
    // read past its end is a read past an allocation, which AddressSanitizer
    // reports in the sanitized build.
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[std::max<std::size_t>(bytes.size(), 1)]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    // Said before the run, so the input that traps is the last one named.
    std::fprintf(stderr, "run-corpus: %s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stderr);
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER|FILE...\n", argv[0]);
        return 2;
    }
    std::size_t ran = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path given = argv[i];
        std::error_code error;
        std::vector<fs::path> inputs;
        if (fs::is_directory(given, error)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(given, error))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
            std::sort(inputs.begin(), inputs.end());
        } else if (fs::is_regular_file(given, error)) {
            inputs.push_back(given);
        }
        // A corpus that went missing or empty would otherwise pass as tested.
        if (error || inputs.empty()) {
            std::fprintf(stderr, "run-corpus: %s: no inputs there\n", given.c_str());
            return 1;
        }
        for (const fs::path& input : inputs) {
            if (!Run(input))
                return 1;
            ++ran;
        }
    }
    std::fprintf(stderr, "run-corpus: %zu inputs, no fault\n", ran);
    return 0;
}
