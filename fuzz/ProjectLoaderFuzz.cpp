// libFuzzer target for the project loader: `make fuzz` (and once over its
// corpus in `make test`, see RunCorpus.cpp).
//
// Whatever the bytes, ProjectFromJson must answer with a project or a UTF-8
// message, never crash or hang. And a project it accepts must survive the round trip
// the window does on every save and reopen: written back, read again, equal;
// so a file the program writes can never open as something else, or not at
// all. Any project it accepts must also generate, as `vornesk generate` would
// do with it.

#include "project/ProjectFile.h"
#include "project/ProjectTexts.h"
#include "text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

using namespace vornesk::project;

namespace {

[[noreturn]] void Broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "round trip broken: %s\n%s\n", what, detail.c_str());
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vornesk::Result<Project> loaded = ProjectFromJson(text);
    if (!loaded) {
        // A refusal must say why: an empty message leaves the user nothing to fix.
        if (loaded.error().empty())
            Broken("a refusal without a message", std::string(text));
        // And say it in UTF-8, whatever bytes the file holds: it goes to a terminal or a message box.
        if (!vornesk::text::IsValidUtf8(loaded.error()))
            Broken("a refusal that is not UTF-8", loaded.error());
        return 0;
    }

    const vornesk::Result<std::string> written = ProjectToJson(*loaded);
    if (!written)
        Broken("an accepted project cannot be written", written.error());
    const vornesk::Result<Project> reread = ProjectFromJson(*written);
    if (!reread)
        Broken("the written text is refused", reread.error() + "\n" + *written);
    if (!(*reread == *loaded))
        Broken("the written text reads back as another project", *written);
    // A field read back wrong passes the check above when operator== leaves it
    // out; writing the project read back must give the very same text.
    const vornesk::Result<std::string> rewritten = ProjectToJson(*reread);
    if (!rewritten || *rewritten != *written)
        Broken("the project read back writes another text",
               *written + "\n----\n" + (rewritten ? *rewritten : rewritten.error()));

    // What `vornesk generate` does with it, down to the bytes of each file.
    for (const ProjectFile& file : ProjectFiles(*loaded))
        if (file.lines)
            (void)FileBytes("fuzz.vornesk", *file.lines);
    return 0;
}
