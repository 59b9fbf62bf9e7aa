#include "project/Firmware.h"

#include "firmware/LinkerScript.h"
#include "firmware/ShippedFiles.h"
#include "firmware/Startup.h"
#include "project/CodeFiles.h"
#include "project/ProjectSubjects.h"
#include "text/MessageText.h"

#include <filesystem>
#include <sstream>

namespace vornesk::project {

namespace fs = std::filesystem;

namespace {

firmware::Line LineOf(const Project& project) {
    return project.clock.deviceIsF103() ? firmware::Line::F103 : firmware::Line::F100;
}

std::string_view LineName(firmware::Line line) {
    return line == firmware::Line::F103 ? "STM32F103xx" : "STM32F100xx";
}

bool ChosenForFirmware(const FirmwareSettings& firmware, std::string_view key) {
    const FirmwarePage* page = FindFirmwarePage(key);
    return page && firmware.*page->chosen;
}

// The first line of a generated file that is not C: CMake, a linker script.
std::string HashFirstLine(std::string_view projectName) {
    return "# Создано программой Ворнеск из проекта " + CommentSafeName(projectName) +
           ". Не правьте: файл переписывается при каждой генерации.\n";
}

std::string CFirstLine(std::string_view projectName) {
    return "//Создано программой Ворнеск из проекта " + CommentSafeName(projectName) + "\n";
}

std::string BlockFirstLine(std::string_view projectName) {
    return "/* Создано программой Ворнеск из проекта " + CommentSafeName(projectName) +
           ". Не правьте: файл переписывается при каждой генерации. */\n";
}

// The handlers the page files define themselves (weak): the startup file
// only declares them.
std::vector<std::string> HandlersDefined(const std::vector<SourceFile>& files) {
    constexpr std::string_view kWeak = "#pragma weak ";
    std::vector<std::string> handlers;
    for (const SourceFile& file : files) {
        if (!file.bytes)
            continue;
        std::istringstream lines(*file.bytes);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(kWeak)) {
                const std::string rest = line.substr(kWeak.size());
                handlers.push_back(rest.substr(0, rest.find_first_of(" \t/")));
            }
    }
    return handlers;
}

std::string CmakeList(std::string_view projectName, const firmware::Device& device, text::CmsisHeader header,
                      const std::vector<SourceFile>& code) {
    std::string sources;
    for (const SourceFile& file : code)
        if (file.name.ends_with(".c"))
            sources += "    ${CMAKE_CURRENT_LIST_DIR}/" + file.name + "\n";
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
           "set(VORNESK_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/" +
           std::string(device.name) +
           ".ld)\n"
           "set(VORNESK_OWN_CMSIS_DIR ${CMAKE_CURRENT_LIST_DIR}/cmsis)\n"
           "set(VORNESK_INCLUDE_DIRS ${CMAKE_CURRENT_LIST_DIR})\n"
           "set(VORNESK_SOURCES\n" +
           sources + "    ${CMAKE_CURRENT_LIST_DIR}/startup_stm32f10x.c)\n";
}

// Ворнеск's own stand-in for the CMSIS device header, under the name the
// generated code includes: the device macros of either header select the
// line of the register header.
std::string CmsisStandIn(std::string_view projectName, text::CmsisHeader header) {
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
target_link_options(firmware PRIVATE ${VORNESK_CPU_OPTIONS} -T${VORNESK_LINKER_SCRIPT} -nostartfiles
                    -nodefaultlibs -Wl,--gc-sections -Wl,-Map=firmware.map)
# newlib-nano, the small C library, and its library without system calls.
target_link_libraries(firmware PRIVATE -Wl,--start-group c_nano nosys gcc -Wl,--end-group)
set_property(TARGET firmware APPEND PROPERTY LINK_DEPENDS ${VORNESK_LINKER_SCRIPT})
add_custom_command(TARGET firmware POST_BUILD
                   COMMAND ${CMAKE_OBJCOPY} -O binary firmware.elf firmware.bin
                   COMMAND ${CMAKE_OBJCOPY} -O ihex firmware.elf firmware.hex
                   COMMAND ${VORNESK_SIZE} firmware.elf
                   VERBATIM)

# STM32F100 (плата VL Discovery) запускается в QEMU: cmake --build build --target qemu
# USART1 - на этом терминале; выход: Ctrl+A, затем X.
if(VORNESK_LINE STREQUAL "F100")
  add_custom_target(qemu
                    COMMAND qemu-system-arm -M stm32vldiscovery -nographic -kernel firmware.elf
                    DEPENDS firmware USES_TERMINAL VERBATIM)
endif()
)";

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

// A folder of the tree that is a symbolic link would take the files out of `dir`.
std::optional<std::string> LinkedFolder(const fs::path& dir) {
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

} // namespace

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
    return device ? **device : firmware::DefaultDevice(LineOf(project));
}

std::vector<SourceFile> CodeFiles(const Project& project, std::string_view projectName, bool allPages) {
    const firmware::Device& chosen = ProjectDevice(project);
    return CodeFilesOf(
        project, projectName,
        [&](std::string_view key) { return allPages || ChosenForFirmware(project.firmware, key); }, chosen);
}

std::vector<std::string> CodeFileNames() {
    std::vector<std::string> names;
    for (const SourceFile& file : CodeFiles(Project{}, {}))
        names.push_back(file.name);
    return names;
}

Result<std::vector<files::FileToWrite>> FirmwareFiles(const Project& project, std::string_view projectName,
                                                      const std::string& dir) {
    using Failure = Result<std::vector<files::FileToWrite>>;
    const Result<const firmware::Device*> found = FirmwareDevice(project);
    if (!found)
        return Failure::failure(found.error());
    const firmware::Device& device = **found;
    if (const auto linked = LinkedFolder(dir))
        return Failure::failure(*linked);

    const std::vector<SourceFile> code = CodeFiles(project, projectName, false);
    for (const SourceFile& file : code)
        if (!file.bytes)
            return Failure::failure(file.name + ": " + file.bytes.error());

    const fs::path root(dir);
    const fs::path generated = root / "generated";
    std::vector<files::FileToWrite> out;
    const auto add = [&](const fs::path& path, std::string bytes, bool user = false) {
        out.push_back({.path = path.string(), .bytes = std::move(bytes), .onlyWhenAbsent = user});
    };
    for (const SourceFile& file : code)
        add(generated / file.name, *file.bytes);
    add(generated / "startup_stm32f10x.c",
        CFirstLine(projectName) + firmware::StartupSource(device, HandlersDefined(code)));
    add(generated / (std::string(device.name) + ".ld"),
        BlockFirstLine(projectName) + firmware::LinkerScript(device));
    add(generated / "vornesk.cmake", CmakeList(projectName, device, project.options.header, code));
    const text::CmsisHeader header = project.options.header;
    add(generated / "cmsis" / (header == text::CmsisHeader::Classic ? "stm32f10x.h" : "stm32f1xx.h"),
        CmsisStandIn(projectName, header));
    add(generated / "cmsis" / "vornesk_registers.h", std::string(firmware::RegistersHeader()));
    add(root / "CMakeLists.txt", std::string(kUserCmakeLists), true);
    add(root / "cmake" / "arm-none-eabi.cmake", std::string(kToolchain), true);
    add(root / "src" / "main.c", std::string(kMain), true);
    return out;
}

} // namespace vornesk::project
