/*
 * Generates C source lines, as text, that set up STM32 GPIO pins through the CRL/CRH, BSRR and
 * LCKR registers. Each group of settings yields a clock line when its port is first seen, then a
 * block per ticked pin. The lock sequences are held back until all groups are written, one per
 * port with locked pins. The helpers append to a shared CodeWriter, so the order of calls is the
 * order of the generated statements.
 */
#include "gpio/PinConfig.h"

#include "gpio/GpioText.h"
#include "text/CodeWriter.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vornesk::gpio {

namespace {

// `pin` must be 0 to 15, bit 0 being pin 0: mask 0x0005 >> 2 gives 1, so pin 2 is ticked.
bool PinTicked(std::uint16_t mask, int pin) {
    return (mask >> pin & 1U) != 0;
}

// The lines of one pin that follow its two clearing lines. `reg` is "CRL" or
// "CRH", `pad` keeps the semicolons of two-digit pins where the one-digit ones
// have a blank.
void AddModeLines(text::CodeWriter& out, const PinConfigSettings& settings, const std::string& port,
                  const std::string& reg, const std::string& n, const std::string& pad) {
    const std::string gpio = "GPIO" + port + "->" + reg;
    const std::string field = "GPIO_" + reg + "_";
    const std::string clearMode = gpio + " &= ~" + field + "MODE" + n + ";";
    const std::string setCnf0 = gpio + " |=  " + field + "CNF" + n + "_0;";
    const std::string setCnf1 = gpio + " |=  " + field + "CNF" + n + "_1;";

    // Mode code 0 is input. MODE stays cleared, so the line repeating that clearing carries the
    // input remark, and CNF picks the kind of input.
    if (settings.pinModeCode == 0) {
        switch (settings.pinCnfCode) {
        case 1:
            out.add(Commented(clearMode, "//Дискретный вход"));
            out.add(Commented(setCnf0, "//Третье состояние"));
            break;
        case 2:
            out.add(Commented(clearMode, "//Дискретный вход"));
            out.add(Commented(setCnf1, "//Подтягивающий резистор"));
            // With CNF1 set on an input, the output data bit selects the pull direction: BS sets
            // it for pull-up, BR in the next case resets it for pull-down.
            out.add(Commented("GPIO" + port + "->BSRR =  GPIO_BSRR_BS" + n + ";",
                              "//Подтяжка к плюсу питания" + pad + pad));
            break;
        case 3:
            out.add(Commented(clearMode, "//Дискретный вход"));
            out.add(Commented(setCnf1, "//Подтягивающий резистор"));
            out.add(Commented("GPIO" + port + "->BSRR =  GPIO_BSRR_BR" + n + ";",
                              "//Подтяжка к \"земле\"" + pad));
            break;
        default: // analog input: MODE and CNF stay cleared
            break;
        }
        return;
    }

    struct Speed {
        std::string_view bit;
        std::string_view comment;
    };
    // Indexed by mode code minus 1, so the order matters: code 1 sets only MODE bit 1, code 2 only
    // bit 0, and code 3, with a blank suffix, names the whole two-bit mask.
    static constexpr Speed kSpeeds[] = {
        {"_1", "//Выход,частота 2MHz"}, {"_0", "//Выход,частота 10MHz"}, {" ", "//Выход,частота 50MHz"}};
    if (settings.pinModeCode >= 1 && settings.pinModeCode <= 3) {
        const Speed& speed = kSpeeds[settings.pinModeCode - 1];
        out.add(Commented(gpio + " |=  " + field + "MODE" + n + std::string(speed.bit) + pad + ";",
                          speed.comment));
    }
    // Output CNF codes are rebased to 0..3; any other value adds no CNF line, leaving the field
    // cleared.
    switch (settings.pinCnfCode - kFirstOutputCnfCode) {
    case 0:
        out.add(Commented(gpio + " &= ~" + field + "CNF" + n + " ;", "//Двухтактный общего назначения"));
        break;
    case 1:
        out.add(Commented(setCnf0, "//Открытый сток общего назначения"));
        break;
    case 2:
        out.add(Commented(setCnf1, "//Двухтактный с альтернативной ф-ей"));
        break;
    case 3:
        out.add(
            Commented(gpio + " |=  " + field + "CNF" + n + ";", "//Открытый стоком с альтернативной ф-ей"));
        break;
    default:
        break;
    }
}

// The pin bits must come before the key: the hardware accepts the lock only as LCKK written 1, 0,
// 1 and then read, with the pin bits unchanged meanwhile. Afterwards the port's locked pins stay
// frozen until reset.
void AddLockSequence(text::CodeWriter& out, std::uint16_t mask, const std::string& port) {
    const std::string lckr = "GPIO" + port + "->LCKR";
    for (int pin = 0; pin < 16; ++pin)
        if (PinTicked(mask, pin))
            out.add(Commented(lckr + "|=  GPIO_LCKR_LCK" + std::to_string(pin) + ";",
                              "//Включение защиты настроек"));
    out.add(Commented(lckr + "|=  GPIO_LCKR_LCKK;", "//Записать в LCKK \"1”-\"0”-\"1”"));
    out.add(Commented(lckr + "&= ~GPIO_LCKR_LCKK;", "//"));
    out.add(Commented(lckr + "|=  GPIO_LCKR_LCKK;", "//"));
    out.add(Commented("tmp = " + lckr + ";", "//Две операции чтения регистра LCKR"));
    out.add(Commented("tmp = " + lckr + ";", "//"));
}

void AddClockLine(text::CodeWriter& out, const std::string& port) {
    out.add(Commented("RCC->APB2ENR |= RCC_APB2ENR_IOP" + port + "EN;",
                      "// Разрешить тактирование порта PORT" + port));
}

// One block per ticked pin in ascending order, without the lock.
void AddPinBlocks(text::CodeWriter& out, const PinConfigSettings& settings) {
    const std::string port(1, settings.port);
    for (int pin = 0; pin < 16; ++pin) {
        if (!PinTicked(settings.pinMask, pin))
            continue;
        const std::string n = std::to_string(pin);
        // CRL holds pins 0-7 and CRH 8-15, while the padding changes at 10, so pins 8 and 9 use
        // CRH and still get a blank.
        const std::string reg = pin < 8 ? "CRL" : "CRH";
        const std::string pad = pin < 10 ? " " : "";
        const bool analog = settings.pinModeCode == 0 && settings.pinCnfCode == 0;

        out.add("//Конфигурирование PORT" + port + "." + n + (analog ? " - аналоговый вход" : ""));
        out.add(Commented("GPIO" + port + "->" + reg + " &= ~GPIO_" + reg + "_MODE" + n + ";",
                          "//Очистить биты MODE"));
        out.add(Commented("GPIO" + port + "->" + reg + " &= ~GPIO_" + reg + "_CNF" + n + ";",
                          "//Очистить биты CNF"));
        AddModeLines(out, settings, port, reg, n, pad);
    }
}

} // namespace

std::vector<std::string> GenPinConfig(const PinConfigSettings& settings) {
    return GenPinGroups({&settings, 1});
}

std::vector<std::string> GenPinGroups(std::span<const PinConfigSettings> groups) {
    text::CodeWriter out;
    std::string clocked;                    // the ports whose clock is on, in order
    // Every group's port must be an uppercase letter 'A' to 'Z', as the letter minus 'A' is the
    // index; the final loop reads it even for ports without a lock.
    std::array<std::uint16_t, 26> locked{}; // by port letter
    for (const PinConfigSettings& group : groups) {
        const std::string port(1, group.port);
        if (clocked.find(group.port) == std::string::npos) {
            clocked += group.port;
            AddClockLine(out, port);
        }
        AddPinBlocks(out, group);
        // Masks of groups on one port are merged, since a port takes its lock only once: locked
        // masks 0x0001 and 0x0100 on port A give one sequence for pins 0 and 8.
        if (group.lock)
            locked[static_cast<std::size_t>(group.port - 'A')] |= group.pinMask;
    }
    // Locking last lets every group configure its pins before any are frozen. Ports follow their
    // first appearance, and an empty mask emits nothing.
    for (const char port : clocked)
        if (const std::uint16_t mask = locked[static_cast<std::size_t>(port - 'A')]; mask != 0)
            AddLockSequence(out, mask, std::string(1, port));
    return out.takeLines();
}

text::DefinedCode GenPinGroupsCode(std::span<const PinConfigSettings> groups) {
    text::DefinedCode code{GenPinGroups(groups), {}};
    // Must match the condition under which a lock sequence is emitted, because only its two reads
    // assign `tmp`; a locked group with no ticked pins does not count.
    code.defines.usesTmp = std::any_of(groups.begin(), groups.end(), [](const PinConfigSettings& group) {
        return group.lock && group.pinMask != 0;
    });
    return code;
}

} // namespace vornesk::gpio
