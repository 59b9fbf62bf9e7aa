#pragma once

// Saving a window's project and opening it in a fresh window, as a person
// does, and what must hold afterwards; shared by the project tests and the
// random walk.

#include "app/WindowTest.h"
#include "project/CommandLine.h"
#include "project/ProjectFile.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <sstream>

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

// The page memos that show code, by objectName, with the page each is on.
struct MemoOnPage {
    const char* memo;
    const char* page;
    const char* file; // what `vornesk generate` writes for it
};
inline constexpr MemoOnPage kCodeMemos[] = {{"mmo4", "tsCLK", "clock.c"},
                                            {"mmo7", "ts6", "usart.c"},
                                            {"mmo5", "ts8", "dma.c"},
                                            {"mmo8", "ts3", "rtc.c"}};
// The ports memo shows the text of the sub-page in view.
inline constexpr const char* kGpioFiles[] = {"gpio_config.c", "gpio_output.c", "gpio_input.c"};

// Every code text the window shows, the ports page's three sub-pages included,
// keyed by the file `vornesk generate` writes for it.
// Each page is opened to be read, as a person would; the page in view at the
// start is in view again at the end.
inline QMap<QString, QString> shownTexts(MainWindow& window) {
    auto* pages = find<QTabWidget>(&window, QStringLiteral("PageControl1"));
    const QString pageShown = pages->currentWidget()->objectName();
    QMap<QString, QString> texts;
    for (const MemoOnPage& m : kCodeMemos) {
        showPage(window, QString::fromLatin1(m.page));
        texts[QString::fromLatin1(m.file)] = memoText(&window, QString::fromLatin1(m.memo));
    }
    showPage(window, QStringLiteral("TabSheet1"));
    auto* subPages = find<QTabWidget>(&window, QStringLiteral("pgc1"));
    const int shown = subPages->currentIndex();
    for (int index = 0; index < 3; ++index) {
        subPages->setCurrentIndex(index);
        texts[QString::fromLatin1(kGpioFiles[index])] = memoText(&window, QStringLiteral("mmo1"));
    }
    subPages->setCurrentIndex(shown);
    showPage(window, pageShown);
    return texts;
}

// What `vornesk generate` writes for a project file, each file without its
// first line and its final newline: the memo's text.
inline QMap<QString, QString> generatedTexts(const QString& projectPath, const QString& outputDir) {
    std::ostringstream out, err;
    const auto exitCode = vornesk::project::RunCommandLine(
        {"generate", projectPath.toStdString(), "-o", outputDir.toStdString()}, out, err);
    if (exitCode != vornesk::project::kExitOk)
        qFatal("vornesk generate failed: %s", err.str().c_str());
    QMap<QString, QString> texts;
    for (const QString& name : QDir(outputDir).entryList(QDir::Files)) {
        QFile file(QDir(outputDir).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(name));
        QString text = QString::fromUtf8(file.readAll());
        text = text.mid(text.indexOf(QLatin1Char('\n')) + 1);
        text.chop(1);
        texts[name] = text;
    }
    return texts;
}

// Saves the window's project, opens the file in a fresh window and compares:
// the same project, the same texts in every memo (the saving window shows
// its project anew first: a snippet of the clock page or a memo not yet
// refreshed on a page switch is no part of the project), and the command
// line's files for the same file hold the same texts. Empty when all hold.
inline QString checkRoundTrip(MainWindow& window) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round trip.vornesk"));
    if (!window.saveProjectAs(path))
        return QStringLiteral("the project could not be saved");
    window.setProject(window.project());
    const QMap<QString, QString> before = shownTexts(window);

    MainWindow fresh;
    fresh.show();
    if (!fresh.openProject(path))
        return QStringLiteral("the saved project could not be opened");
    if (!(fresh.project() == window.project()) || !(fresh.projectShown() == window.project()))
        return QStringLiteral("the reopened project differs from the saved one");
    if (fresh.isWindowModified())
        return QStringLiteral("a project just opened shows as modified");
    const QMap<QString, QString> after = shownTexts(fresh);
    const QMap<QString, QString> generated = generatedTexts(path, dir.filePath(QStringLiteral("out")));
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (after.value(it.key()) != it.value())
            return QStringLiteral("%1 differs after reopening:\n%2\n---\n%3")
                .arg(it.key(), it.value(), after.value(it.key()));
        if (generated.value(it.key()) != it.value())
            return QStringLiteral("vornesk generate writes another %1:\n%2\n---\n%3")
                .arg(it.key(), it.value(), generated.value(it.key()));
    }
    return {};
}

} // namespace ui
