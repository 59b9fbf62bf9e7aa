#include "project/PinMap.h"

// Placeholder until the pin tables land: no pins, no conflicts.
namespace vornesk::project {

std::string_view PinPageTitle(PinPage page) {
    switch (page) {
    case PinPage::Gpio:
        return "Порты";
    case PinPage::Clock:
        return "Тактирование";
    case PinPage::Usart:
        return "USART";
    case PinPage::Rtc:
        return "RTC";
    }
    return {};
}

PinMap MapPins(const Project&) {
    return {};
}

std::vector<PinConflict> PinConflicts(const Project&) {
    return {};
}

std::vector<ConflictNote> NotesOf(const std::vector<PinConflict>& conflicts, PinPage page) {
    std::vector<ConflictNote> notes;
    for (const PinConflict& conflict : conflicts)
        for (const ConflictNote& note : conflict.notes)
            if (note.page == page)
                notes.push_back(note);
    return notes;
}

std::string PortsOf(const firmware::Device&) {
    return "ABCDEFG";
}

std::string PinGroupTitle(const PinGroup& group) {
    return "P" + std::string(1, group.port);
}

std::string PinMapText(const PinMap&) {
    return {};
}

std::string PinMapJson(const PinMap&) {
    return "{}";
}

} // namespace vornesk::project
