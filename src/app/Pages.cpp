#include "Pages.h"

#include "pages/ClockPage.h"
#include "pages/DmaPage.h"
#include "pages/GpioPage.h"
#include "pages/ReferencePage.h"
#include "pages/RtcPage.h"
#include "pages/UsartPage.h"

#include <QTabWidget>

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

const char* PageObjectName(vornesk::project::PinPage page) {
    using vornesk::project::PinPage;
    switch (page) {
    case PinPage::Gpio:
        return "TabSheet1";
    case PinPage::Clock:
        return "tsCLK";
    case PinPage::Usart:
        return "ts6";
    case PinPage::Rtc:
        return "ts3";
    case PinPage::Dma:
        return "ts8";
    }
    return "";
}

void ShowPage(QWidget* from, vornesk::project::PinPage page) {
    ShowPage(from, PageObjectName(page));
}

void ShowPage(QWidget* from, const char* objectName) {
    const auto tabs = from->window()->findChildren<QTabWidget*>();
    for (QTabWidget* pages : tabs)
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->objectName() == QLatin1String(objectName)) {
                pages->setCurrentIndex(i);
                return;
            }
}
