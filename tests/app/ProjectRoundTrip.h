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
#include <iterator>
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

// The page memos that show code, by objectName, with the file each shows;
// the page each is on is its subject's, in the subjects' table. A page of a
// list shows the text of the instance picked in it; one with a box says by it
// whether the project uses its peripheral at all.
struct MemoOnPage {
    const char* memo;
    const char* file;           // what `vornesk generate` writes for it
    const char* list = nullptr; // the page's list of instances
    const char* used = nullptr; // the page's box "… используется"
};
inline constexpr MemoOnPage kCodeMemos[] = {{"mmo4", "clock.c"},
                                            {"mmo7", "usart.c", "lstUsarts"},
                                            {"mmo5", "dma.c", "lstDmaChannels"},
                                            {"mmo8", "rtc.c", nullptr, "chkRtcUsed"},
                                            {"mmoTimer", "timer.c", "lstTimers"}};
// The ports memo shows the text of the sub-page in view, one per file of the
// ports' subject, in the order of its files.
inline constexpr const char* kGpioMemo = "mmo1";
inline constexpr const char* kGpioSubPages = "pgc1";

// The page of the subject that writes `file`, by objectName; empty for a file
// of no page.
inline QString pageOf(std::string_view file) {
    QString page;
    vornesk::project::ForEachSubject([&](const auto& subject) {
        for (const vornesk::project::GeneratedFile& each : subject.files)
            if (each.name == file)
                page = QString::fromUtf8(subject.page.objectName.data(),
                                         static_cast<qsizetype>(subject.page.objectName.size()));
    });
    return page;
}

// The files of the ports' subject, in order: those its sub-pages show.
inline QStringList gpioFiles() {
    QStringList files;
    vornesk::project::ForEachSubject([&](const auto& subject) {
        if (subject.key == std::string_view("gpio"))
            for (const vornesk::project::GeneratedFile& file : subject.files)
                files.append(QString::fromUtf8(file.name.data(), static_cast<qsizetype>(file.name.size())));
    });
    return files;
}

// The generated files of no row above: each is read from the one memo of
// its subject's page (a page of a list or a box needs its row).
inline QStringList filesWithoutRow() {
    QStringList missing;
    const QStringList gpio = gpioFiles();
    for (const std::string_view name : vornesk::project::GeneratedFileNames()) {
        const QString file = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        const bool memo = std::any_of(std::begin(kCodeMemos), std::end(kCodeMemos),
                                      [&](const MemoOnPage& m) { return file == QLatin1String(m.file); });
        if (!memo && !gpio.contains(file))
            missing.append(file);
    }
    return missing;
}

// The one memo of the page of `file`, shown, or null when the window has no
// such page or the page not one memo.
inline CodeView* pageMemo(MainWindow& window, const QString& file) {
    const QString page = pageOf(file.toStdString());
    auto* pages = find<QTabWidget>(&window, QStringLiteral("PageControl1"));
    for (int i = 0; i < pages->count(); ++i)
        if (!page.isEmpty() && pages->widget(i)->objectName() == page) {
            showPage(window, page);
            const QList<CodeView*> memos = pages->currentWidget()->findChildren<CodeView*>();
            return memos.size() == 1 ? memos.front() : nullptr;
        }
    return nullptr;
}

// What the memo of `m` shows for each instance the page has, in the order of
// its list, each picked as a person would; the one picked before is picked
// again. A page that is off has none: its memo then says so, which is no
// code and no refusal.
inline void eachInstanceMemo(MainWindow& window, const MemoOnPage& m,
                             const std::function<void(CodeView*)>& read) {
    showPage(window, pageOf(m.file));
    auto* memo = find<CodeView>(&window, QString::fromLatin1(m.memo));
    if (m.used && !find<QAbstractButton>(&window, QString::fromLatin1(m.used))->isChecked())
        return;
    if (!m.list) {
        read(memo);
        return;
    }
    auto* list = find<QListWidget>(&window, QString::fromLatin1(m.list));
    const int picked = list->currentRow();
    for (int row = 0; row < list->count(); ++row) {
        pickRow(list, row);
        read(memo);
    }
    if (picked >= 0)
        pickRow(list, picked);
}

// Every code text the window shows, the ports page's three sub-pages included,
// keyed by the file `vornesk generate` writes for it: a page of a list gives
// its instances' texts one after another, an empty line between two, as the
// file holds them. Each page is opened to be read, as a person would; the
// page in view at the start is in view again at the end.
inline QMap<QString, QString> shownTexts(MainWindow& window) {
    auto* pages = find<QTabWidget>(&window, QStringLiteral("PageControl1"));
    const QString pageShown = pages->currentWidget()->objectName();
    QMap<QString, QString> texts;
    for (const MemoOnPage& m : kCodeMemos) {
        QStringList instances;
        eachInstanceMemo(window, m, [&instances](CodeView* memo) { instances.append(memo->toPlainText()); });
        texts[QString::fromLatin1(m.file)] = instances.join(QStringLiteral("\n\n"));
    }
    const QStringList gpio = gpioFiles();
    showPage(window, pageOf(gpio.front().toStdString()));
    auto* subPages = find<QTabWidget>(&window, QString::fromLatin1(kGpioSubPages));
    const int shown = subPages->currentIndex();
    for (int index = 0; index < gpio.size(); ++index) {
        subPages->setCurrentIndex(index);
        texts[gpio[index]] = memoText(&window, QString::fromLatin1(kGpioMemo));
    }
    subPages->setCurrentIndex(shown);
    // A file the window shows in no memo cannot be in what generate wrote.
    for (const QString& file : filesWithoutRow()) {
        CodeView* memo = pageMemo(window, file);
        texts[file] = memo ? memo->toPlainText() : QStringLiteral("<no memo in the window for %1>").arg(file);
    }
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

// Where two texts part: the first line that differs, numbered from 1, as each has it.
inline QString firstDifference(const QString& shown, const QString& written) {
    const QStringList a = shown.split(QLatin1Char('\n'));
    const QStringList b = written.split(QLatin1Char('\n'));
    qsizetype line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line])
        ++line;
    return QStringLiteral("line %1 of %2 shown, %3 written: \"%4\" --- \"%5\"")
        .arg(line + 1)
        .arg(a.size())
        .arg(b.size())
        .arg(a.value(line, QStringLiteral("<none>")), b.value(line, QStringLiteral("<none>")));
}

// The memos that show why they hold no code, by the file they stand for: of
// a list, the first instance that refuses, as the file refuses for it.
inline QMap<QString, QString> shownRefusals(MainWindow& window) {
    QMap<QString, QString> refusals;
    for (const MemoOnPage& m : kCodeMemos) {
        const QString file = QString::fromLatin1(m.file);
        eachInstanceMemo(window, m, [&refusals, &file](CodeView* memo) {
            if (!refusals.contains(file) && !memo->holdsCode() && !memo->toPlainText().isEmpty())
                refusals[file] = memo->toPlainText();
        });
    }
    for (const QString& file : filesWithoutRow())
        if (CodeView* memo = pageMemo(window, file);
            memo && !memo->holdsCode() && !memo->toPlainText().isEmpty())
            refusals[file] = memo->toPlainText();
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
    if (!(fresh.project() == window.project())) {
        const vornesk::project::Project& a = window.project();
        const vornesk::project::Project& b = fresh.project();
        QStringList parts;
        const std::pair<const char*, bool> same[] = {
            {"gpio", a.gpio == b.gpio},          {"clock", a.clock == b.clock},
            {"usart", a.usarts == b.usarts},     {"dma", a.dmaChannels == b.dmaChannels},
            {"rtc", a.rtcs == b.rtcs},           {"timer", a.timers == b.timers},
            {"options", a.options == b.options}, {"firmware", a.firmware == b.firmware}};
        for (const auto& [part, equal] : same)
            if (!equal)
                parts << QString::fromLatin1(part);
        const QString saved = QString::fromStdString(vornesk::project::ProjectToJson(a).value());
        const QString reopened = QString::fromStdString(vornesk::project::ProjectToJson(b).value());
        return QStringLiteral("the reopened project differs from the saved one in %1: %2")
            .arg(parts.join(QStringLiteral(", ")),
                 saved == reopened ? QStringLiteral("both give the same file, so the window holds a value "
                                                    "the file writes in another form")
                                   : QStringLiteral("as saved, ") + firstDifference(saved, reopened));
    }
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
        // A file of instances is their memos' texts in list order, with
        // nothing but lines of the preprocessor (its include, its pragmas)
        // and blank lines around them.
        const bool ofInstances =
            std::any_of(std::begin(kCodeMemos), std::end(kCodeMemos), [&](const MemoOnPage& m) {
                return (m.list || m.used) && it.key() == QLatin1String(m.file);
            });
        if (ofInstances) {
            const QString file = generated.texts.value(it.key());
            const qsizetype at = file.indexOf(it.value());
            QStringList around;
            if (at >= 0)
                around = (file.left(at) + file.mid(at + it.value().size())).split(QLatin1Char('\n'));
            const bool onlyPreprocessor = std::all_of(around.begin(), around.end(), [](const QString& line) {
                return line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'));
            });
            if (at < 0 || !onlyPreprocessor) {
                qsizetype code = 0;
                for (const QString& line : file.split(QLatin1Char('\n'))) {
                    if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
                        break;
                    code += line.size() + 1;
                }
                return QStringLiteral("vornesk generate's %1 is not the memos' texts: %2")
                    .arg(it.key(), firstDifference(it.value(), file.mid(code)));
            }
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
