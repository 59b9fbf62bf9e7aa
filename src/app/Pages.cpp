#include "Pages.h"

#include "pages/ClockPage.h"
#include "pages/DmaPage.h"
#include "pages/GpioPage.h"
#include "pages/ReferencePage.h"
#include "pages/RtcPage.h"
#include "pages/TimerPage.h"
#include "pages/UsartPage.h"
#include "project/ProjectSubjects.h"

#include <QTabWidget>

#include <vector>

namespace {

template <class Page> QWidget* Make(ProjectModel& model, QWidget* parent) {
    return new Page(model, parent);
}

// The class of each page, by objectName; the subjects' table
// (ProjectSubjects.h) says which pages there are, in which order, under
// which caption.
struct PageClass {
    const char* objectName;
    QWidget* (*make)(ProjectModel& model, QWidget* parent);
};
constexpr PageClass kClasses[] = {
    {"TabSheet1", &Make<GpioPage>}, {"tsCLK", &Make<ClockPage>}, {"ts6", &Make<UsartPage>},
    {"ts8", &Make<DmaPage>},        {"ts3", &Make<RtcPage>},     {"tsTIM", &Make<TimerPage>},
    {"ts7", &Make<ReferencePage>},
};

} // namespace

std::span<const PageKind> Pages() {
    // A page without its class here is not in the window, and the window's
    // tests, which list the table's pages, say so.
    static const std::vector<PageKind> pages = [] {
        std::vector<PageKind> kinds;
        for (const vornesk::project::WindowPage& page : vornesk::project::WindowPages())
            for (const PageClass& kind : kClasses)
                if (page.objectName == kind.objectName)
                    kinds.push_back({kind.objectName, page.caption.data(), kind.make});
        return kinds;
    }();
    return pages;
}

const char* PageObjectName(vornesk::project::PinPage page) {
    const auto found = vornesk::project::SubjectPage(vornesk::project::PinPageKey(page));
    return found ? found->objectName.data() : "";
}

void ShowPage(QWidget* from, vornesk::project::PinPage page) {
    ShowPage(from, PageObjectName(page));
}

void ShowPage(QWidget* from, const char* objectName) {
    const auto tabs = from->window()->findChildren<QTabWidget*>();
    for (QTabWidget* pages : tabs)
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->objectName() == QLatin1String(objectName)) {
                // The first match wins; with no match the current tab stays.
                pages->setCurrentIndex(i);
                return;
            }
}
