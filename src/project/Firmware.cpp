#include "project/Firmware.h"

#include "firmware/LinkerScript.h"
#include "firmware/ShippedFiles.h"
#include "firmware/Startup.h"
#include "project/CodeFiles.h"
#include "project/ProjectSubjects.h"
#include "text/Banner.h"
#include "text/MessageText.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include <sys/stat.h>

namespace vornesk::project {

namespace fs = std::filesystem;

namespace {

// The line comes from the clock settings and not from the firmware's device, so that a device
// named explicitly can be checked against it.
firmware::Line LineOf(const Project& project) {
    return project.clock.deviceIsF103() ? firmware::Line::F103 : firmware::Line::F100;
}

std::string_view LineName(firmware::Line line) {
    return line == firmware::Line::F103 ? "STM32F103xx" : "STM32F100xx";
}

// A key without a firmware page counts as not chosen. `chosen` is a pointer to member: `->` binds
// tighter than `.*`, so this reads the FirmwareSettings flag that belongs to the page.
bool ChosenForFirmware(const FirmwareSettings& firmware, std::string_view key) {
    const FirmwarePage* page = FindFirmwarePage(key);
    return page && firmware.*page->chosen;
}

// What every first line says before the project's name (MadeBy writes it).
const std::string kMadeBy = MadeBy({});
constexpr std::string_view kDoNotEdit = ". Не правьте: файл переписывается при каждой генерации.";

// The first line of a generated file that is not C: CMake, a linker script.
std::string HashFirstLine(std::string_view projectName) {
    return "# " + MadeBy(projectName) + std::string(kDoNotEdit) + "\n";
}

std::string CFirstLine(std::string_view projectName) {
    return FileBytes(projectName, {});
}

std::string BlockFirstLine(std::string_view projectName) {
    return "/* " + MadeBy(projectName) + std::string(kDoNotEdit) + " */\n";
}

// The project a first line of HashFirstLine's form names, or nothing when
// the line is not one.
std::optional<std::string> ProjectOfHashLine(std::string_view line) {
    const std::string start = "# " + std::string(kMadeBy);
    if (line.size() < start.size() + kDoNotEdit.size() || !line.starts_with(start) ||
        !line.ends_with(kDoNotEdit))
        return std::nullopt;
    return std::string(line.substr(start.size(), line.size() - start.size() - kDoNotEdit.size()));
}

// Whether a line is the first line of any file Ворнеск generates, for any
// project: what marks a file of generated/ as its own where no list says so.
bool IsGeneratedFirstLine(std::string_view line) {
    const std::string c = "//" + std::string(kMadeBy);
    const std::string block = "/* " + std::string(kMadeBy);
    const std::string blockEnd = std::string(kDoNotEdit) + " */";
    return ProjectOfHashLine(line) || (line.starts_with(c) && line.size() > c.size()) ||
           (line.starts_with(block) && line.ends_with(blockEnd) &&
            line.size() >= block.size() + blockEnd.size());
}

std::string_view FirstLineOf(std::string_view text) {
    return text.substr(0, text.find('\n'));
}

// A first line is read from this much of a file: the longest one Ворнеск
// writes holds a file name of at most 255 bytes.
constexpr std::size_t kFirstLineBytes = 4096;
// A list Ворнеск wrote holds a few dozen short names.
constexpr std::size_t kListBytes = 64 * 1024;

// The names Ворнеск writes below generated/: a file there or in cmsis/. A
// list that names anything else (a path with "..", a folder of the user's,
// a name from outside) was not written by Ворнеск, and that line is ignored.
bool IsGeneratedName(std::string_view name) {
    if (name.starts_with("cmsis/"))
        name.remove_prefix(6);
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// What Ворнеск wrote into `generated` before, by name below it: the list's
// names when the list is Ворнеск's; otherwise (a tree of an earlier version,
// which has no list) the regular files of generated/ and generated/cmsis/
// whose first line is one Ворнеск writes. The list names only what lives
// beside it, so nothing it says can reach outside generated/.
std::vector<std::string> WrittenBefore(const fs::path& generated) {
    std::vector<std::string> names;
    if (const auto list = files::ReadFileHead((generated / kWrittenListFile).string(), kListBytes);
        list && list->whole && ProjectOfHashLine(FirstLineOf(list->bytes))) {
        std::istringstream lines(list->bytes);
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line))
            if (!line.starts_with('#') && IsGeneratedName(line) && line != kWrittenListFile)
                names.push_back(line);
        return names;
    }
    for (const char* folder : {"", "cmsis"}) {
        std::error_code error;
        for (fs::directory_iterator it(generated / folder, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name =
                (*folder ? std::string(folder) + "/" : std::string()) + it->path().filename().string();
            if (!IsGeneratedName(name) || !fs::is_regular_file(it->symlink_status(error)))
                continue;
            if (const auto head = files::ReadFileHead(it->path().string(), kFirstLineBytes);
                head && IsGeneratedFirstLine(FirstLineOf(head->bytes)))
                names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The handlers the page files define themselves (weak): the startup file
// only declares them.
std::vector<std::string> HandlersDefined(const std::vector<SourceFile>& files) {
    std::vector<std::string> handlers;
    for (const SourceFile& file : files)
        handlers.insert(handlers.end(), file.handlers.begin(), file.handlers.end());
    return handlers;
}

std::string CmakeList(std::string_view projectName, const firmware::Device& device, text::CmsisHeader header,
                      const std::vector<SourceFile>& code) {
    std::string sources;
    for (const SourceFile& file : code)
        if (file.name.ends_with(".c"))
            sources += "    \"${CMAKE_CURRENT_LIST_DIR}/" + file.name + "\"\n";
    const bool classic = header == text::CmsisHeader::Classic;
    return HashFirstLine(projectName) +
           "# Что CMakeLists.txt прошивки берёт из проекта: устройство, заголовок CMSIS, файлы кода.\n"
           "set(VORNESK_DEVICE " +
           std::string(device.name) +
           ")\n"
           "set(VORNESK_LINE " +
           std::string(device.line == firmware::Line::F103 ? "F103" : "F100") +
           ")\n"
           "set(VORNESK_CMSIS_HEADER " +
           std::string(classic ? "stm32f10x.h" : "stm32f1xx.h") +
           ")\n"
           "# Процессор - у цели, не в CMAKE_C_FLAGS: -DCMAKE_C_FLAGS=... заменяет их целиком.\n"
           "set(VORNESK_CPU_OPTIONS -mcpu=cortex-m3 -mthumb)\n"
           "# Скрипт компоновщика - по имени в папке -L: путь с $ в параметре -T сборка портит.\n"
           "set(VORNESK_LINKER_SCRIPT \"${CMAKE_CURRENT_LIST_DIR}/" +
           std::string(device.name) +
           ".ld\")\n"
           "set(VORNESK_LINKER_SCRIPT_DIR \"${CMAKE_CURRENT_LIST_DIR}\")\n"
           "set(VORNESK_LINKER_SCRIPT_NAME " +
           std::string(device.name) +
           ".ld)\n"
           "set(VORNESK_OWN_CMSIS_DIR \"${CMAKE_CURRENT_LIST_DIR}/cmsis\")\n"
           "set(VORNESK_INCLUDE_DIRS \"${CMAKE_CURRENT_LIST_DIR}\")\n"
           "set(VORNESK_SOURCES\n" +
           sources + "    \"${CMAKE_CURRENT_LIST_DIR}/startup_stm32f10x.c\")\n";
}

// QEMU's stm32vldiscovery board: an STM32F100RB, 128 KiB of flash and 8 KiB
// of RAM. An image laid out for more RAM puts its stack above the board's and
// faults at the first push, so the QEMU targets are only offered where the
// device fits the board.
constexpr int kQemuBoardFlashKiB = 128;
constexpr int kQemuBoardRamKiB = 8;

std::optional<std::string> QemuRefusal(const firmware::Device& device) {
    if (device.line == firmware::Line::F103)
        return "платы с STM32F103 в QEMU нет (stm32vldiscovery - это STM32F100RB)";
    if (device.ramKiB > kQemuBoardRamKiB || device.flashKiB > kQemuBoardFlashKiB)
        return "у " + std::string(device.name) + " " + std::to_string(device.ramKiB) + " КБ ОЗУ и " +
               std::to_string(device.flashKiB) + " КБ Flash, а плата QEMU stm32vldiscovery - " +
               std::to_string(kQemuBoardRamKiB) + " КБ ОЗУ и " + std::to_string(kQemuBoardFlashKiB) +
               " КБ Flash: стек прошивки лежал бы за её ОЗУ";
    return std::nullopt;
}

// The targets that follow the firmware (flash, debug, qemu, debug-qemu). They
// live here rather than in the user's CMakeLists.txt, which is never rewritten,
// because they follow the project's device and console. They are made at the
// end of the including folder, once add_executable(firmware ...) has run, and
// only under names the user's file has not taken: a tree written by an earlier
// version keeps its own qemu target and still gets the others.
constexpr std::string_view kToolTargets =
    R"cmake(# Слово для /bin/sh: в одинарных кавычках, одинарная кавычка - '\''.
function(vornesk_shell_word out text)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# Цель, которая говорит, чего не хватает, и завершается с ошибкой.
function(vornesk_missing_tool name text)
  add_custom_target(${name} COMMAND ${CMAKE_COMMAND} -E echo "${text}" COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endfunction()

function(vornesk_tool_targets)
  if(NOT TARGET firmware)
    message(STATUS "flash, debug, qemu: цели firmware нет, эти цели не созданы")
    return()
  endif()
  # CMakeLists.txt прежних версий давал -T${VORNESK_LINKER_SCRIPT}: с $ в пути папки
  # компоновщик не находит скрипт. Он берётся по имени из папки -L.
  get_target_property(link_options firmware LINK_OPTIONS)
  if(link_options)
    list(FIND link_options "-T${VORNESK_LINKER_SCRIPT}" at)
    if(NOT at EQUAL -1)
      list(REMOVE_AT link_options ${at})
      list(INSERT link_options ${at} "-T${VORNESK_LINKER_SCRIPT_NAME}")
      set_target_properties(firmware PROPERTIES LINK_OPTIONS "${link_options}")
      target_link_directories(firmware PRIVATE "${VORNESK_LINKER_SCRIPT_DIR}")
    endif()
  endif()
  set(here "${CMAKE_CURRENT_BINARY_DIR}")
  if(here MATCHES "#")
    message(STATUS "flash, debug, qemu, debug-qemu: не созданы - CMake не создаёт целей в папке сборки с # в пути (${here}); прошивка собирается и так, а эти цели даст папка сборки без # и Ninja (генератор Unix Makefiles с # в пути исходников не собирает): cmake -B ПАПКА -G Ninja --toolchain cmake/arm-none-eabi.cmake")
    return()
  endif()
  set(elf $<TARGET_FILE:firmware>)
  # Путь firmware.elf для скриптов gdb: их пишет file(WRITE), ведь в пути папки сборки
  # может быть #, а его file(GENERATE) не принимает.
  get_target_property(elf_dir firmware RUNTIME_OUTPUT_DIRECTORY)
  if(NOT elf_dir)
    set(elf_dir "${here}")
  endif()
  get_target_property(elf_name firmware OUTPUT_NAME)
  if(NOT elf_name)
    set(elf_name firmware)
  endif()
  get_target_property(elf_suffix firmware SUFFIX)
  if(NOT elf_suffix)
    set(elf_suffix "${CMAKE_EXECUTABLE_SUFFIX}")
  endif()
  vornesk_shell_word(elf_word "${elf_dir}/${elf_name}${elf_suffix}")
  set(again "и настройте сборку заново: cmake ${CMAKE_BINARY_DIR}")
  find_program(VORNESK_OPENOCD openocd)
  find_program(VORNESK_ST_FLASH st-flash)
  find_program(VORNESK_GDB NAMES gdb-multiarch arm-none-eabi-gdb)
  set(stlink -f interface/stlink.cfg -f target/stm32f1x.cfg)
  string(REPLACE ";" " " stlink_words "${stlink}")

  if(NOT TARGET flash)
    if(VORNESK_OPENOCD)
      message(STATUS "flash: OpenOCD ${VORNESK_OPENOCD}, ST-LINK")
      # Tcl takes the image's name in braces: the folder, which may hold a brace, is the
      # working directory instead.
      add_custom_target(flash COMMAND ${VORNESK_OPENOCD} ${stlink}
                                      -c "program {$<TARGET_FILE_NAME:firmware>} verify reset exit"
                        WORKING_DIRECTORY "$<TARGET_FILE_DIR:firmware>"
                        COMMENT "flash: firmware.elf через OpenOCD и ST-LINK"
                        DEPENDS firmware USES_TERMINAL VERBATIM)
    elseif(VORNESK_ST_FLASH)
      message(STATUS "flash: st-flash ${VORNESK_ST_FLASH}, ST-LINK")
      add_custom_target(flash COMMAND ${VORNESK_ST_FLASH} --reset write "${here}/firmware.bin" 0x08000000
                        COMMENT "flash: firmware.bin через st-flash и ST-LINK"
                        DEPENDS firmware USES_TERMINAL VERBATIM)
    else()
      message(STATUS "flash: нет ни openocd, ни st-flash")
      vornesk_missing_tool(flash "flash: прошить нечем - нет ни openocd, ни st-flash. Установите пакет Debian openocd или stlink-tools (sudo apt install openocd) ${again}")
    endif()
  endif()

  if(NOT TARGET debug)
    if(VORNESK_GDB AND VORNESK_OPENOCD)
      # gdb сам запускает OpenOCD и говорит с ним через канал: одна команда, без порта.
      vornesk_shell_word(openocd_word "${VORNESK_OPENOCD}")
      file(WRITE "${here}/vornesk-debug.gdb"
"target extended-remote | ${openocd_word} -c 'gdb_port pipe; log_output openocd.log' ${stlink_words}
monitor reset halt
load
monitor reset halt
break main
continue
")
      add_custom_target(debug COMMAND ${VORNESK_GDB} -q "${elf}" -x "${here}/vornesk-debug.gdb"
                        WORKING_DIRECTORY "${here}"
                        COMMENT "debug: gdb и OpenOCD с ST-LINK, сообщения OpenOCD - в ${here}/openocd.log"
                        DEPENDS firmware USES_TERMINAL VERBATIM)
    else()
      vornesk_missing_tool(debug "debug: нужны gdb-multiarch и openocd. Установите пакеты Debian gdb-multiarch и openocd (sudo apt install gdb-multiarch openocd) ${again}")
    endif()
  endif()

  if(VORNESK_QEMU_REFUSAL)
    message(STATUS "QEMU: целей qemu и debug-qemu нет: ${VORNESK_QEMU_REFUSAL}")
    return()
  endif()
  find_program(VORNESK_QEMU qemu-system-arm)
  # Без окна, монитора и устройств по умолчанию: на stdio - только USART консоли.
  # Мультиплексор -nographic отдал бы вставленный текст по одному байту: USART
  # в QEMU не просит у него остальное.
  set(board -M stm32vldiscovery -nodefaults -display none)
  if(VORNESK_CONSOLE_USART)
    set(on_terminal "${VORNESK_CONSOLE_USART} - на этом терминале, выход - Ctrl+C")
    set(console_log "${here}/qemu-console.log")
    set(console_note "echo Консоль ${VORNESK_CONSOLE_USART}: вывод - в ${console_log}, ввод - socat - UNIX-CONNECT:${here}/qemu-console.sock\\n\n")
    set(console_chardev ${VORNESK_QEMU_BEFORE_CONSOLE} -chardev socket,id=console,path=qemu-console.sock,server=on,wait=off,logfile=qemu-console.log -serial chardev:console)
  else()
    set(on_terminal "у проекта нет консоли (USART с передатчиком и приёмником): терминал молчит, выход - Ctrl+C")
    set(console_note "")
    set(console_chardev "")
  endif()
  if(NOT VORNESK_QEMU)
    foreach(name qemu debug-qemu)
      if(NOT TARGET ${name})
        vornesk_missing_tool(${name} "${name}: нет qemu-system-arm. Установите пакет Debian qemu-system-arm (sudo apt install qemu-system-arm) ${again}")
      endif()
    endforeach()
    return()
  endif()
  if(TARGET qemu)
    message(STATUS "QEMU: цель qemu - из вашего CMakeLists.txt; уберите её оттуда, и Ворнеск создаст свою (${on_terminal})")
  else()
    message(STATUS "QEMU: cmake --build ${CMAKE_BINARY_DIR} --target qemu (${on_terminal})")
    if(VORNESK_CONSOLE_USART)
      set(console ${VORNESK_QEMU_BEFORE_CONSOLE} -serial stdio)
    else()
      set(console "")
    endif()
    add_custom_target(qemu COMMAND ${VORNESK_QEMU} ${board} -kernel "${elf}" ${console}
                      COMMENT "QEMU: ${on_terminal}"
                      DEPENDS firmware USES_TERMINAL VERBATIM)
  endif()
  if(NOT TARGET debug-qemu)
    if(VORNESK_GDB)
      # gdb-сервер QEMU - на канале от gdb: нет порта, который занял бы другой запуск.
      vornesk_shell_word(qemu_word "${VORNESK_QEMU}")
      string(REPLACE ";" " " qemu_line "${qemu_word};${board};-S;-gdb;stdio;-kernel;${elf_word};${console_chardev}")
      file(WRITE "${here}/vornesk-qemu.gdb"
"target remote | ${qemu_line}
${console_note}break main
continue
")
      add_custom_target(debug-qemu COMMAND ${VORNESK_GDB} -q "${elf}" -x "${here}/vornesk-qemu.gdb"
                        WORKING_DIRECTORY "${here}"
                        COMMENT "debug-qemu: gdb и QEMU, остановка на main"
                        DEPENDS firmware USES_TERMINAL VERBATIM)
    else()
      vornesk_missing_tool(debug-qemu "debug-qemu: нет gdb-multiarch. Установите пакет Debian gdb-multiarch (sudo apt install gdb-multiarch) ${again}")
    endif()
  endif()
endfunction()
cmake_language(DEFER CALL vornesk_tool_targets)
)cmake";

// What vornesk.cmake says of the targets of kToolTargets for this project:
// the console USART on QEMU's terminal (the board gives its -serial options
// to USART1, USART2 and USART3 in order), or why the board cannot run it.
std::string ToolTargets(const firmware::Device& device, const std::optional<Console>& console) {
    std::string text =
        "# Цели прошивки (cmake --build build --target ИМЯ): flash - запись через ST-LINK (OpenOCD или\n"
        "# st-flash), debug - gdb с OpenOCD, qemu и debug-qemu - плата QEMU stm32vldiscovery.\n"
        "# Их создаёт vornesk_tool_targets() в конце папки, после add_executable(firmware ...);\n"
        "# цель с тем же именем из вашего CMakeLists.txt остаётся вашей.\n"
        "set(CMAKE_EXPORT_COMPILE_COMMANDS ON)\n";
    if (const auto refusal = QemuRefusal(device))
        text += "set(VORNESK_QEMU_REFUSAL \"" + *refusal + "\")\n";
    else if (console) {
        std::string before;
        for (char n = '1'; n < console->usart.back(); ++n)
            before += (before.empty() ? "" : " ") + std::string("-serial null");
        text += "set(VORNESK_CONSOLE_USART " + console->usart + ")\n";
        text += "set(VORNESK_QEMU_BEFORE_CONSOLE" + (before.empty() ? "" : " " + before) + ")\n";
    }
    return text + std::string(kToolTargets);
}

// Ворнеск's own stand-in for the CMSIS device header, under the name the
// generated code includes: the device macros of either header select the
// line of the register header.
std::string CmsisStandIn(std::string_view projectName, text::CmsisHeader header) {
    // The macro of any density is brought down to one macro per line before the register header is
    // included: with STM32F10X_HD_VL defined, STM32F10X_MD_VL gets defined too. The #ifndef guards
    // keep a macro that is already there from being defined twice. The include has to stay last,
    // since the register header chooses its content by these macros.
    const bool classic = header == text::CmsisHeader::Classic;
    const std::string f100 =
        classic ? "defined(STM32F10X_LD_VL) || defined(STM32F10X_MD_VL) || defined(STM32F10X_HD_VL)"
                : "defined(STM32F100xB) || defined(STM32F100xE)";
    const std::string f103 =
        classic ? "defined(STM32F10X_LD) || defined(STM32F10X_MD) || defined(STM32F10X_HD) || "
                  "defined(STM32F10X_XL)"
                : "defined(STM32F103x6) || defined(STM32F103xB) || defined(STM32F103xE) || "
                  "defined(STM32F103xG)";
    return BlockFirstLine(projectName) + "/* Заголовок регистров Ворнеск вместо " +
           std::string(classic ? "stm32f10x.h" : "stm32f1xx.h") +
           " из CMSIS: только то, что пишет\n"
           "   сгенерированный код и файл запуска. Свой CMSIS укажите в VORNESK_CMSIS_DIRS. */\n"
           "#pragma once\n"
           "#if " +
           f100 +
           "\n"
           "#ifndef STM32F10X_MD_VL\n"
           "#define STM32F10X_MD_VL\n"
           "#endif\n"
           "#elif " +
           f103 +
           "\n"
           "#ifndef STM32F10X_MD\n"
           "#define STM32F10X_MD\n"
           "#endif\n"
           "#else\n"
           "#error \"не выбрано устройство: его макрос определяет vornesk.h\"\n"
           "#endif\n" +
           (classic ? "" : "#define VORNESK_CMSIS_CURRENT\n") + "#include \"vornesk_registers.h\"\n";
}

constexpr std::string_view kUserCmakeLists = R"(# Ваш файл: Ворнеск написал его один раз и больше не трогает.
# Что меняется с проектом (устройство, файлы кода), берётся из generated/vornesk.cmake.
#   cmake -B build --toolchain cmake/arm-none-eabi.cmake
#   cmake --build build
#   cmake --build build --target flash     (debug, qemu, debug-qemu - так же)
cmake_minimum_required(VERSION 3.20)
project(firmware C)

include(generated/vornesk.cmake)

set(VORNESK_CMSIS_DIRS "" CACHE STRING
    "Папки с вашими заголовками CMSIS (${VORNESK_CMSIS_HEADER}, core_cm3.h), через ;")
if(VORNESK_CMSIS_DIRS)
  set(cmsis_dirs ${VORNESK_CMSIS_DIRS})
  message(STATUS "CMSIS: ${VORNESK_CMSIS_HEADER} из ${VORNESK_CMSIS_DIRS}")
else()
  set(cmsis_dirs ${VORNESK_OWN_CMSIS_DIR})
  message(STATUS "CMSIS: свой не указан (VORNESK_CMSIS_DIRS), собираю с заголовком регистров Ворнеск из ${VORNESK_OWN_CMSIS_DIR}")
endif()

add_executable(firmware src/main.c ${VORNESK_SOURCES})
set_target_properties(firmware PROPERTIES SUFFIX .elf C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_include_directories(firmware PRIVATE ${VORNESK_INCLUDE_DIRS} ${cmsis_dirs})
target_compile_options(firmware PRIVATE ${VORNESK_CPU_OPTIONS} -Os -g -Wall -Wextra -ffunction-sections
                       -fdata-sections)
target_link_directories(firmware PRIVATE "${VORNESK_LINKER_SCRIPT_DIR}")
target_link_options(firmware PRIVATE ${VORNESK_CPU_OPTIONS} -T${VORNESK_LINKER_SCRIPT_NAME} -nostartfiles
                    -nodefaultlibs -Wl,--gc-sections -Wl,-Map=firmware.map)
# newlib-nano, the small C library, and its library without system calls.
target_link_libraries(firmware PRIVATE -Wl,--start-group c_nano nosys gcc -Wl,--end-group)
set_property(TARGET firmware APPEND PROPERTY LINK_DEPENDS "${VORNESK_LINKER_SCRIPT}")
add_custom_command(TARGET firmware POST_BUILD
                   COMMAND ${CMAKE_OBJCOPY} -O binary firmware.elf firmware.bin
                   COMMAND ${CMAKE_OBJCOPY} -O ihex firmware.elf firmware.hex
                   COMMAND ${VORNESK_SIZE} firmware.elf
                   VERBATIM)

# Цели flash, debug, qemu и debug-qemu для firmware задаёт generated/vornesk.cmake: они
# следуют за устройством и консолью проекта. Цель с таким же именем, заданная здесь,
# остаётся вашей: ту Ворнеск тогда не создаёт.
)";

// STATIC_LIBRARY lets CMake test the compiler without linking a program, which would need the
// startup file and the linker script. The two find_program results are used by the post-build
// commands of CMakeLists.txt.
constexpr std::string_view kToolchain = R"(# Ваш файл: Ворнеск написал его один раз и больше не трогает.
# Компилятор для Cortex-M3: пакеты Debian gcc-arm-none-eabi и libnewlib-arm-none-eabi.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
# Эти флаги - для проверки компилятора и только пока CMAKE_C_FLAGS не заданы;
# цель firmware берёт процессор из generated/vornesk.cmake (VORNESK_CPU_OPTIONS).
set(CMAKE_C_FLAGS_INIT "-mcpu=cortex-m3 -mthumb")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mcpu=cortex-m3 -mthumb")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
find_program(CMAKE_OBJCOPY arm-none-eabi-objcopy)
find_program(VORNESK_SIZE arm-none-eabi-size)
)";

// The macros of vornesk.h choose between three shapes: with a console interrupt the handler echoes
// and the main loop stays empty; with a console but no interrupt the loop does the echo; without a
// console nothing is sent, and the cast to void keeps -Wextra quiet about the unused result.
constexpr std::string_view kMain = R"(//Ваш файл: Ворнеск написал его один раз и больше не трогает.
//Сгенерированный код - в generated/: его не правят, он переписывается при каждой генерации.
//Обработчик прерывания, определенный здесь, заменяет сгенерированный с тем же именем.
#include "vornesk.h"

#ifdef VORNESK_CONSOLE_IRQ_HANDLER
//Прием на консоли - по прерыванию: этот обработчик заменяет сгенерированный
//(тот лишь читает байт) и отправляет принятый байт обратно
void VORNESK_CONSOLE_IRQ_HANDLER(void)
{
  VorneskConsoleEcho();                     //Принятый байт - обратно
}
#endif

int main(void)
{
  const int clockAsSet = VorneskInit();     //Тактирование, порты, USART, DMA, RTC
#ifdef VORNESK_CONSOLE
  VorneskConsoleWrite("Ворнеск: привет!\r\n");                     //Приветствие
  if (!clockAsSet)                                                 //HSE не запустился:
    VorneskConsoleWrite("Ворнеск: HSE не запустился, работаю от HSI.\r\n"); //сказать честно
#ifdef VORNESK_RTC
  if (VorneskRtcResult == 2)                                       //Генератор RTC не запустился:
    VorneskConsoleWrite("Ворнеск: генератор RTC не запустился, часы стоят.\r\n"); //и это тоже
#endif
#else
  (void)clockAsSet;                         //Консоли нет: сказать некому
#endif
  for (;;)                                  //Главный цикл
  {
#if defined(VORNESK_CONSOLE) && !defined(VORNESK_CONSOLE_IRQ_HANDLER)
    VorneskConsoleEcho();                   //Эхо: принятый байт - обратно
#endif
  }
}
)";

// The default main.c: kMain, and before its main loop a greeting on every
// USART besides the console that can send (WritersOf), each naming its USART,
// so that three terminals on three links tell which is which. With one USART
// it is kMain as it was.
std::string DefaultMain(const std::vector<std::string>& writers) {
    constexpr std::size_t kGreetingColumn = 67; // where the console's greeting has its comment
    std::string text(kMain);
    std::string greetings;
    for (const std::string& usart : writers)
        greetings +=
            text::Commented("  " + WriterName(usart) + "(\"Ворнеск: привет с " + usart + "!\\r\\n\");",
                            "//Приветствие на " + usart, kGreetingColumn, 1) +
            "\n";
    text.insert(text.find("  for (;;)"), greetings);
    return text;
}

// A folder of the tree that is a symbolic link would take the files out of `dir`.
std::optional<std::string> LinkedFolder(const fs::path& dir) {
    // symlink_status looks at the link itself and does not follow it. A folder that does not exist
    // yet is no link, so a first run passes. `dir` itself is not tested, only the folders below
    // it.
    for (const char* folder : {"generated", "generated/cmsis", "src", "cmake"}) {
        std::error_code error;
        const fs::path path = dir / folder;
        if (fs::is_symlink(fs::symlink_status(path, error)))
            return text::ShownPath(path.string()) +
                   " — символическая ссылка: прошивка пишется только внутрь папки " +
                   text::ShownPath(dir.string());
    }
    return std::nullopt;
}

// CMake itself builds nothing, not even an empty project, in a folder whose
// path holds one of these: `;` splits a path into a list and `"` ends it.
// Refused before anything is written, with the character named.
std::optional<std::string> UnbuildableFolder(const fs::path& dir) {
    std::error_code error;
    const std::string path = fs::absolute(dir, error).string();
    for (const char c : {';', '"'})
        if (path.find(c) != std::string::npos)
            return text::ShownPath(dir.string()) + ": в пути папки есть «" + std::string(1, c) +
                   "», а CMake в такой папке ничего не собирает" +
                   (c == ';' ? " (для него это разделитель списка)" : "") + ": выберите папку без «" +
                   std::string(1, c) + "»";
    return std::nullopt;
}

} // namespace

// An empty name means the default, so only a name that was really given can fail: either it is
// unknown, or its line differs from the clock's, such as an F103 device while the clock page is
// set to F100.
Result<const firmware::Device*> FirmwareDevice(const Project& project) {
    const firmware::Line line = LineOf(project);
    if (project.firmware.device.empty())
        return &firmware::DefaultDevice(line);
    const firmware::Device* device = firmware::FindDevice(project.firmware.device);
    if (!device)
        return Result<const firmware::Device*>::failure(
            "устройство \"" + text::Shown(project.firmware.device) + "\" неизвестно");
    if (device->line != line)
        return Result<const firmware::Device*>::failure(
            std::string(device->name) + " — не из линейки проекта " + std::string(LineName(line)));
    return device;
}

const firmware::Device& ProjectDevice(const Project& project) {
    const Result<const firmware::Device*> device = FirmwareDevice(project);
    // The first `*` opens the Result, the second follows the device pointer, so the reference
    // returned does not point into the local Result.
    return device ? **device : firmware::DefaultDevice(LineOf(project));
}

// A refused device does not stop this function, because ProjectDevice falls back to the line's
// default. Refusals of pages travel inside the returned files, and the caller has to look at
// `bytes`.
std::vector<SourceFile> CodeFiles(const Project& project, std::string_view projectName, bool allPages) {
    const firmware::Device& chosen = ProjectDevice(project);
    return CodeFilesOf(
        project, projectName,
        [&](std::string_view key) { return allPages || ChosenForFirmware(project.firmware, key); }, chosen);
}

// Runs the generator on a default project and keeps the names alone, so this list cannot drift
// from what CodeFiles returns. Whether a page is refused makes no difference here.
std::vector<std::string> CodeFileNames() {
    std::vector<std::string> names;
    for (const SourceFile& file : CodeFiles(Project{}, {}))
        names.push_back(file.name);
    return names;
}

std::string OtherTreeRefusal(const TreeOwner& owner, const std::string& dir) {
    const std::string where = "в папке " + text::ShownPath(dir);
    if (owner.vornesk)
        return where + " — прошивка другого проекта, " + text::Shown(owner.name, 80) +
               ": ничего не записано; с --force прошивка этого проекта запишется поверх неё, а файлы той, "
               "которых в этой нет, будут удалены из generated/";
    return where + " файл " + owner.file + " записан не Ворнеск («" + text::Shown(owner.name, 80) +
           "»): ничего не записано; с --force прошивка запишется поверх";
}

std::optional<TreeOwner> OtherProjectsTree(std::string_view projectName, const std::string& dir) {
    // The list says whose tree it is, vornesk.cmake in a tree of an earlier
    // version; both are written with every set, so either saying another
    // name (or being no file of Ворнеск's) makes the tree another's.
    for (const std::string& file :
         {"generated/" + std::string(kWrittenListFile), std::string("generated/vornesk.cmake")}) {
        const auto head = files::ReadFileHead((fs::path(dir) / file).string(), kFirstLineBytes);
        if (!head)
            continue;
        const std::string_view line = FirstLineOf(head->bytes);
        const std::optional<std::string> name = ProjectOfHashLine(line);
        if (!name)
            return TreeOwner{.file = file, .vornesk = false, .name = std::string(line)};
        if (*name != CommentSafeName(projectName))
            return TreeOwner{.file = file, .vornesk = true, .name = *name};
    }
    return std::nullopt;
}

Result<std::vector<files::FileToWrite>> FirmwareFiles(const Project& project, std::string_view projectName,
                                                      const std::string& dir, OtherTree other) {
    using Failure = Result<std::vector<files::FileToWrite>>;
    const Result<const firmware::Device*> found = FirmwareDevice(project);
    if (!found)
        return Failure::failure(found.error());
    const firmware::Device& device = **found;
    if (const auto linked = LinkedFolder(dir))
        return Failure::failure(*linked);
    if (const auto unbuildable = UnbuildableFolder(dir))
        return Failure::failure(*unbuildable);
    if (other == OtherTree::Refuse)
        if (const auto owner = OtherProjectsTree(projectName, dir))
            return Failure::failure(OtherTreeRefusal(*owner, dir));

    const std::vector<SourceFile> code = CodeFiles(project, projectName, false);
    for (const SourceFile& file : code)
        if (!file.bytes)
            return Failure::failure(file.name + ": " + file.bytes.error());

    const fs::path root(dir);
    const fs::path generated = root / "generated";
    std::vector<files::FileToWrite> out;
    const auto add = [&](const fs::path& path, std::string bytes, bool user = false) {
        out.push_back(
            {.path = path.string(), .bytes = std::move(bytes), .onlyWhenAbsent = user, .root = dir});
    };
    for (const SourceFile& file : code)
        add(generated / file.name, *file.bytes);
    add(generated / "startup_stm32f10x.c",
        CFirstLine(projectName) + firmware::StartupSource(device, HandlersDefined(code)));
    add(generated / (std::string(device.name) + ".ld"),
        BlockFirstLine(projectName) + firmware::LinkerScript(device));
    const bool usarts = ChosenForFirmware(project.firmware, "usart");
    const std::optional<Console> console = usarts ? ConsoleOf(project) : std::nullopt;
    add(generated / "vornesk.cmake",
        CmakeList(projectName, device, project.options.header, code) + ToolTargets(device, console));
    const text::CmsisHeader header = project.options.header;
    add(generated / "cmsis" / (header == text::CmsisHeader::Classic ? "stm32f10x.h" : "stm32f1xx.h"),
        CmsisStandIn(projectName, header));
    add(generated / "cmsis" / "vornesk_registers.h", std::string(firmware::RegistersHeader()));

    // The list of this set, and what the last set wrote that this one does
    // not: removed in the same commit, so generated/ holds this project's
    // files and nothing of an earlier choice of pages, device or header.
    std::set<std::string> written;
    std::string list =
        HashFirstLine(projectName) +
        "# Что Ворнеск записал в generated/: файл отсюда, которого следующая генерация не пишет, "
        "она удаляет.\n";
    for (const files::FileToWrite& file : out) {
        const std::string name = fs::path(file.path).lexically_relative(generated).generic_string();
        written.insert(name);
        list += name + "\n";
    }
    add(generated / kWrittenListFile, std::move(list));
    written.insert(std::string(kWrittenListFile));
    std::vector<files::FileToWrite> stale;
    for (const std::string& name : WrittenBefore(generated)) {
        struct stat info {};
        const fs::path path = generated / name;
        if (!written.contains(name) && ::lstat(path.c_str(), &info) == 0 &&
            (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            stale.push_back({.path = path.string(), .bytes = {}, .remove = true, .root = dir});
    }
    add(root / "CMakeLists.txt", std::string(kUserCmakeLists), true);
    add(root / "cmake" / "arm-none-eabi.cmake", std::string(kToolchain), true);
    add(root / "src" / "main.c", DefaultMain(usarts ? WritersOf(project) : std::vector<std::string>{}), true);
    out.insert(out.end(), stale.begin(), stale.end());
    return out;
}

} // namespace vornesk::project
