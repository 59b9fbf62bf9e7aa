#pragma once

#include "base/Result.h"
#include "base/SafeFiles.h"
#include "firmware/Devices.h"
#include "project/Project.h"

#include <string>
#include <string_view>
#include <vector>

// The generated code as files a compiler takes: every page's text in a
// translation unit of its own, the header that declares what they define,
// the one init call, and the firmware tree around them.
namespace vornesk::project {

// One generated file: its name and bytes, or why its page has no code.
struct SourceFile {
    std::string name;
    Result<std::string> bytes;
};

// The header every generated file includes, and the file of VorneskInit.
inline constexpr std::string_view kHeaderFile = "vornesk.h";
inline constexpr std::string_view kInitFile = "vornesk_init.c";

// The statements of the Порты page stand outside any function on the page;
// in their files they are the bodies of these functions.
inline constexpr std::string_view kGpioConfigFunction = "GpioConfig";
inline constexpr std::string_view kGpioOutputFunction = "GpioOutput";
inline constexpr std::string_view kGpioInputFunction = "GpioInput";

// The device a firmware is built for: the project's choice, or the default
// device of the project's line. A device of the other line is refused.
Result<const firmware::Device*> FirmwareDevice(const Project& project);

// The firmware's device when it is one of the project's line, else the line's
// usual board: what the pin map, Справка and the generated files use where a
// refused choice must not stop them.
const firmware::Device& ProjectDevice(const Project& project);

// What `vornesk generate` writes: each page's file (ProjectFiles) as a
// translation unit that compiles alone (it includes vornesk.h; the page's text
// stands in it unchanged), vornesk.h and vornesk_init.c. `allPages` false
// takes only the pages the project's firmware section chooses. A page whose
// text is a refusal has that refusal instead of bytes, and so do the header
// and the init, which need every page's code.
std::vector<SourceFile> CodeFiles(const Project& project, std::string_view projectName, bool allPages = true);

// The names CodeFiles gives, in order, for every page.
std::vector<std::string> CodeFileNames();

// The firmware tree in `dir` (see docs/firmware.md): generated/ holds the
// chosen pages' files, vornesk.h, vornesk_init.c, the startup file, the
// linker script, vornesk.cmake and the register header, and is rewritten
// every time; CMakeLists.txt, cmake/arm-none-eabi.cmake and src/main.c are
// the user's, written only where absent. Refused when a page's code is, or
// when a folder of the tree inside `dir` is a symbolic link (the tree is
// written into `dir` only).
Result<std::vector<files::FileToWrite>> FirmwareFiles(const Project& project, std::string_view projectName,
                                                      const std::string& dir);

} // namespace vornesk::project
