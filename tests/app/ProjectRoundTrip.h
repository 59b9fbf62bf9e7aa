#pragma once

// Saving a window's project and opening it in a fresh window, as a person
// does, and what must hold afterwards; shared by the project tests and the
// random walk.

#include "app/WindowTest.h"
#include "project/CommandLine.h"
#include "project/ProjectFile.h"
#include "project/ProjectSubjects.h"
#include "project/ProjectTexts.h"
#include "widgets/CodeView.h"

#include <QAbstractSpinBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

namespace ui {

// Runs `action`, which opens one modal message box, and answers it with the
// button of that text (or closes it). Returns the box's text.
inline QString answerMessageBox(const std::function<void()>& action, const QString& buttonText = {}) {
    QString text;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [&text, buttonText, timer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        box->close();
    });
    timer->start();
    action();
    delete timer;
    return text;
}

// The code memo of every generated file, found through the subjects' table:
// the page of the file's subject holds one memo, and a subject of several
// files shows each on a sub-page of its own, the first ones in the order of
// its files. A
// subject whose page, memo or sub-pages are missing has no memo here, and
// the round trip says so.
struct ShownFile {
    QString file; // what `vornesk generate` writes for it
    QString page;
    int subPage = -1; // the tab of the page's sub-pages; -1: none
};
inline std::vector<ShownFile> shownFiles() {
    std::vector<ShownFile> shown;
    vornesk::project::ForEachSubject([&shown](const auto& subject) {
        const QString page = QString::fromUtf8(subject.page.objectName.data(),
                                               static_cast<qsizetype>(subject.page.objectName.size()));
        for (std::size_t i = 0; i < subject.files.size(); ++i)
            shown.push_back({QString::fromUtf8(subject.files[i].name.data(),
                                               static_cast<qsizetype>(subject.files[i].name.size())),
                             page, subject.files.size() > 1 ? static_cast<int>(i) : -1});
    });
    return shown;
}

// The one code memo of the page in view, or null.
inline CodeView* memoOfPage(MainWindow& window) {
    QWidget* page = find<QTabWidget>(&window, QStringLiteral("PageControl1"))->currentWidget();
    const QList<CodeView*> memos = page->findChildren<CodeView*>();
    return memos.size() == 1 ? memos.front() : nullptr;
}

// The page's sub-pages, the first `count` of them its files' (more may
// follow: the ports page's registers), or null.
inline QTabWidget* subPagesOfPage(MainWindow& window, int count) {
    QWidget* page = find<QTabWidget>(&window, QStringLiteral("PageControl1"))->currentWidget();
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>())
        if (tabs->count() >= count)
            return tabs;
    return nullptr;
}

// Shows the memo of `file` and returns it, or null when the window has none.
inline CodeView* showFileMemo(MainWindow& window, const ShownFile& file, int files) {
    auto* pages = find<QTabWidget>(&window, QStringLiteral("PageControl1"));
    bool found = false;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->objectName() == file.page) {
            showPage(window, file.page);
            found = true;
        }
    if (!found || file.page.isEmpty())
        return nullptr;
    if (file.subPage >= 0) {
        QTabWidget* subPages = subPagesOfPage(window, files);
        if (!subPages)
            return nullptr;
        subPages->setCurrentIndex(file.subPage);
    }
    return memoOfPage(window);
}

// How many files the subject of `file` writes.
inline int filesOfPage(const std::vector<ShownFile>& files, const QString& page) {
    return static_cast<int>(
        std::count_if(files.begin(), files.end(), [&](const ShownFile& f) { return f.page == page; }));
}

// The marker of a file the window shows in no memo.
inline QString noMemo(const QString& file) {
    return QStringLiteral("<no memo in the window for %1>").arg(file);
}

// Every code text the window shows, the ports page's three sub-pages included,
// keyed by the file `vornesk generate` writes for it; a file without a memo
// has noMemo(file). Each page is opened to be read, as a person would; the
// page and sub-pages in view at the start are in view again at the end.
inline QMap<QString, QString> shownTexts(MainWindow& window) {
    auto* pages = find<QTabWidget>(&window, QStringLiteral("PageControl1"));
    const QString pageShown = pages->currentWidget()->objectName();
    const std::vector<ShownFile> files = shownFiles();
    QMap<QString, QString> texts;
    QList<QPair<QTabWidget*, int>> subPagesShown;
    for (const ShownFile& file : files) {
        const int count = filesOfPage(files, file.page);
        if (file.subPage >= 0) {
            showPage(window, file.page);
            if (QTabWidget* subPages = subPagesOfPage(window, count); subPages && file.subPage == 0)
                subPagesShown.append({subPages, subPages->currentIndex()});
        }
        CodeView* memo = showFileMemo(window, file, count);
        texts[file.file] = memo ? memo->toPlainText() : noMemo(file.file);
    }
    for (const auto& [tabs, index] : subPagesShown)
        tabs->setCurrentIndex(index);
    showPage(window, pageShown);
    return texts;
}

// Whether a person sees the widget on its page, or would on another tab of
// a tab widget there: what the page hides itself (the tree of the device line
// not chosen) is not shown.
inline bool shownOnPage(const QWidget* widget, const QWidget* page) {
    for (const QWidget* w = widget; w && w != page; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    return true;
}

// What every control shows, page by page: a check, a list's choice, a
// label's text, a spin box's value, by objectName. Each page is opened to be
// read; the sub-page in view is no part of the project.
inline QMap<QString, QString> shownControls(MainWindow& window) {
    auto* pages = find<QTabWidget>(&window, QStringLiteral("PageControl1"));
    const int pageShown = pages->currentIndex();
    QMap<QString, QString> states;
    for (int index = 0; index < pages->count(); ++index) {
        pages->setCurrentIndex(index);
        QWidget* page = pages->currentWidget();
        // A page's own tabs open on the first, where both windows stand alike.
        QList<QPair<QTabWidget*, int>> subPagesShown;
        for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
            subPagesShown.append({tabs, tabs->currentIndex()});
            tabs->setCurrentIndex(0);
        }
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            if (widget->objectName().isEmpty() || !shownOnPage(widget, page))
                continue;
            QString state;
            if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable())
                state = button->isChecked() ? QStringLiteral("checked") : QStringLiteral("clear");
            else if (auto* list = qobject_cast<QComboBox*>(widget))
                // What a typed box shows is its text, whichever item was picked before typing.
                state = list->isEditable()
                            ? list->currentText()
                            : QString::number(list->currentIndex()) + QLatin1Char(' ') + list->currentText();
            else if (auto* label = qobject_cast<QLabel*>(widget)) {
                // A greyed read-out keeps the last usable value: not the project's.
                state = label->isEnabled() ? label->text() : QString();
                // What shows: a blank at the end of a caption does not ("x1 " at
                // start, "x1" once drawn from the project).
                while (state.endsWith(QLatin1Char(' ')))
                    state.chop(1);
                // Nor do the blanks of a register field drawn at start
                // ("PLLMUL[3:0] = 0000", "PLLMUL[3:0]=0000" once changed).
                state.replace(QStringLiteral(" = "), QStringLiteral("="));
            } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
                state = spin->text();
            else
                continue;
            states[page->objectName() + QLatin1Char('/') + widget->objectName()] =
                state + (widget->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        }
        for (const auto& [tabs, shown] : subPagesShown)
            tabs->setCurrentIndex(shown);
    }
    pages->setCurrentIndex(pageShown);
    return states;
}

// What `vornesk generate` writes for a project file, each file without its
// first line and its final newline: the memo's text; or why it writes nothing.
struct Generated {
    QMap<QString, QString> texts;
    QString refusal; // stderr of a refused run
};

inline Generated generatedTexts(const QString& projectPath, const QString& outputDir) {
    std::ostringstream out, err;
    const auto exitCode = vornesk::project::RunCommandLine(
        {"generate", projectPath.toStdString(), "-o", outputDir.toStdString()}, out, err);
    Generated generated;
    if (exitCode != vornesk::project::kExitOk) {
        generated.refusal = QString::fromStdString(err.str());
        return generated;
    }
    for (const QString& name : QDir(outputDir).entryList(QDir::Files)) {
        QFile file(QDir(outputDir).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(name));
        QString text = QString::fromUtf8(file.readAll());
        text = text.mid(text.indexOf(QLatin1Char('\n')) + 1);
        text.chop(1);
        generated.texts[name] = text;
    }
    return generated;
}

// The memos that show why they hold no code, by the file they stand for.
inline QMap<QString, QString> shownRefusals(MainWindow& window) {
    QMap<QString, QString> refusals;
    auto* pages = find<QTabWidget>(&window, QStringLiteral("PageControl1"));
    const QString pageShown = pages->currentWidget()->objectName();
    const std::vector<ShownFile> files = shownFiles();
    for (const ShownFile& file : files) {
        // The memo of several files shows one at a time; the window refuses
        // only page by page.
        if (file.subPage > 0)
            continue;
        CodeView* memo = showFileMemo(window, file, filesOfPage(files, file.page));
        if (memo && !memo->holdsCode() && !memo->toPlainText().isEmpty())
            refusals[file.file] = memo->toPlainText();
    }
    showPage(window, pageShown);
    return refusals;
}

// Saves the window's project, opens the file in a fresh window and compares:
// the same project, the same texts in every memo (the saving window shows
// its project anew first: a snippet of the clock page or a memo not yet
// refreshed on a page switch is no part of the project), and the command
// line's files for the same file hold the same texts. Empty when all hold.
inline QString checkRoundTrip(MainWindow& window) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round trip.vornesk"));
    // A value the file cannot hold is one a memo refuses already.
    const QMap<QString, QString> refusals = shownRefusals(window);
    if (!vornesk::project::ProjectToJson(window.project()))
        return refusals.isEmpty() ? QStringLiteral("the project cannot be saved, yet every memo shows code")
                                  : QString();
    if (!window.saveProjectAs(path))
        return QStringLiteral("the project could not be saved");
    // The command line refuses exactly what a memo refuses, for the same reason.
    const Generated generated = generatedTexts(path, dir.filePath(QStringLiteral("out")));
    if (generated.refusal.isEmpty() != refusals.isEmpty())
        return QStringLiteral("vornesk generate says \"%1\" where the memos refuse %2")
            .arg(generated.refusal, QStringList(refusals.keys()).join(QStringLiteral(", ")));
    for (auto it = refusals.begin(); it != refusals.end(); ++it)
        if (!generated.refusal.contains(it.key() + QStringLiteral(": ") + it.value()))
            return QStringLiteral("vornesk generate refuses otherwise than %1: %2 --- %3")
                .arg(it.key(), generated.refusal, it.value());
    window.setProject(window.project());
    const QMap<QString, QString> before = shownTexts(window);
    const QMap<QString, QString> controlsBefore = shownControls(window);

    MainWindow fresh;
    fresh.show();
    if (!fresh.openProject(path))
        return QStringLiteral("the saved project could not be opened");
    if (!(fresh.project() == window.project()))
        return QStringLiteral("the reopened project differs from the saved one");
    if (fresh.isWindowModified())
        return QStringLiteral("a project just opened shows as modified");
    const QMap<QString, QString> after = shownTexts(fresh);
    const QMap<QString, QString> controlsAfter = shownControls(fresh);
    for (auto it = controlsBefore.begin(); it != controlsBefore.end(); ++it)
        if (controlsAfter.value(it.key(), QStringLiteral("<not shown>")) != it.value())
            return QStringLiteral("%1 shows another state after reopening: %2 --- %3")
                .arg(it.key(), it.value(), controlsAfter.value(it.key(), QStringLiteral("<not shown>")));
    if (controlsAfter.size() != controlsBefore.size())
        return QStringLiteral("the reopened window shows %1 controls, the saved one %2")
            .arg(controlsAfter.size())
            .arg(controlsBefore.size());
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (after.value(it.key()) != it.value())
            return QStringLiteral("%1 differs after reopening:\n%2\n---\n%3")
                .arg(it.key(), it.value(), after.value(it.key()));
        if (!refusals.isEmpty())
            continue;
        // Of several groups of pins the memo shows the chosen one: each of its
        // statements is in the file, which configures them all.
        if (it.key() == QLatin1String("gpio_config.c") && window.project().gpio.groups.size() > 1) {
            const QStringList fileLines = generated.texts.value(it.key()).split(QLatin1Char('\n'));
            for (const QString& line : it.value().split(QLatin1Char('\n')))
                if (!fileLines.contains(line))
                    return QStringLiteral("vornesk generate's %1 lacks the memo's line %2")
                        .arg(it.key(), line);
            continue;
        }
        // Each file holds its page's memo unchanged, inside what makes it compile.
        if (!generated.texts.contains(it.key()) || !generated.texts.value(it.key()).contains(it.value()))
            return QStringLiteral("vornesk generate's %1 does not hold the memo:\n%2\n---\n%3")
                .arg(it.key(), it.value(), generated.texts.value(it.key()));
    }
    return {};
}

} // namespace ui
