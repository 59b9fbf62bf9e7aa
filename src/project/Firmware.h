#pragma once

#include "base/Result.h"
#include "base/SafeFiles.h"
#include "firmware/Devices.h"
#include "project/Project.h"

#include <optional>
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
    std::vector<std::string> handlers = {}; // the interrupt handlers it defines, weak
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

// The list, in generated/, of every file Ворнеск wrote there (see
// docs/firmware.md): a file on the list that the next generation does not
// write is removed with its set.
inline constexpr std::string_view kWrittenListFile = "vornesk-files.txt";

// Whose firmware tree a folder holds, as the first line of its list (or, in a
// tree of an earlier version, of its generated/vornesk.cmake) says; a tree
// with a list has its vornesk.cmake say the same.
struct TreeOwner {
    std::string file; // the file that says it, below the tree's folder: "generated/vornesk-files.txt"
    // Ворнеск's own first line: `name` is the project as the tree's files name
    // it (CommentSafeName). Otherwise the file is someone else's and `name` is
    // its first line as it is.
    bool vornesk = false;
    std::string name;
};

// The tree in `dir` when it is not this project's: another project's (a
// project of the same file name in another folder is the same project), or a
// file in the list's or vornesk.cmake's place that Ворнеск did not write.
// Nothing for a folder without a tree or with this project's own.
std::optional<TreeOwner> OtherProjectsTree(std::string_view projectName, const std::string& dir);

// Why a tree of another project is not written over, and how it would be.
std::string OtherTreeRefusal(const TreeOwner& owner, const std::string& dir);

// Whether FirmwareFiles writes over the tree of another project.
enum class OtherTree { Refuse, WriteOver };

// The firmware tree in `dir` (see docs/firmware.md): generated/ holds the
// chosen pages' files, vornesk.h, vornesk_init.c, the startup file, the
// linker script, vornesk.cmake, the register header and the list of them
// all, and is rewritten every time; CMakeLists.txt, cmake/arm-none-eabi.cmake
// and src/main.c are the user's, written only where absent. What Ворнеск
// wrote into generated/ before and does not write now comes last, as files
// to remove: the files on the old list, or in a tree of an earlier version
// (no list) the files of generated/ and generated/cmsis/ whose first line is
// the one Ворнеск writes. Nothing else there is touched. Refused when a
// page's code is, when a folder of the tree inside `dir` is a symbolic link
// (the tree is written into `dir` only), and, unless `other` says to write
// over it, when the tree there is another project's (OtherProjectsTree).
Result<std::vector<files::FileToWrite>> FirmwareFiles(const Project& project, std::string_view projectName,
                                                      const std::string& dir,
                                                      OtherTree other = OtherTree::Refuse);

} // namespace vornesk::project
