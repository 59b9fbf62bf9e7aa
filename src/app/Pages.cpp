#include "Pages.h"

#include "pages/ClockPage.h"
#include "pages/DmaPage.h"
#include "pages/GpioPage.h"
#include "pages/ReferencePage.h"
#include "pages/RtcPage.h"
#include "pages/UsartPage.h"

namespace {

template <class Page> QWidget* Make(ProjectModel& model, QWidget* parent) {
    return new Page(model, parent);
}

constexpr PageKind kPages[] = {
    {"TabSheet1", "Порты", &Make<GpioPage>}, {"tsCLK", "Тактирование", &Make<ClockPage>},
    {"ts6", "USART", &Make<UsartPage>},      {"ts8", "DMA1", &Make<DmaPage>},
    {"ts3", "RTC", &Make<RtcPage>},          {"ts7", "Справка", &Make<ReferencePage>},
};

} // namespace

std::span<const PageKind> Pages() {
    return kPages;
}
