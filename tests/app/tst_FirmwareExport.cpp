// "Файл → Экспорт прошивки…" as a person uses it: the dialog's device and
// pages, the tree written, the user's files left alone, the choices kept in
// the project as one undo step, a clock beyond the chip's limits asked
// about before anything is written, each project offered its own folder and
// a tree of another project written over only when the user says so.

#include "app/WindowTest.h"
#include "project/Firmware.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <functional>

namespace {

// Runs `act` on the modal window of this objectName once it is open (a
// dialog's exec() blocks the test until it closes).
void whenModalOpens(const QString& name, const std::function<void(QWidget*)>& act) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, name, act] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == name) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills the export dialog in as a person would and clicks "Записать".
void fillInExport(QWidget* dialog, const QString& folder, int deviceIndex, bool rtc) {
    ui::pick(ui::find<QComboBox>(dialog, QStringLiteral("cbbFirmwareDevice")), deviceIndex);
    auto* rtcBox = ui::find<QCheckBox>(dialog, QStringLiteral("chkFirmwareRtc"));
    if (rtcBox->isChecked() != rtc)
        ui::click(rtcBox);
    auto* edit = ui::find<QLineEdit>(dialog, QStringLiteral("edtFirmwareFolder"));
    edit->selectAll();
    edit->insert(folder); // as pasted: a path holds characters QTest cannot type
    ui::click(ui::find<QAbstractButton>(dialog, QStringLiteral("btnFirmwareWrite")));
}

// The folder the export dialog offers; the dialog is closed with "Отмена".
QString offeredFolder(MainWindow& window) {
    QString offered;
    whenModalOpens(QStringLiteral("firmwareExport"), [&](QWidget* dialog) {
        offered = ui::find<QLineEdit>(dialog, QStringLiteral("edtFirmwareFolder"))->text();
        ui::click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
    });
    ui::find<QAction>(&window, QStringLiteral("actExportFirmware"))->trigger();
    return offered;
}

// Exports through the menu and the dialog into `folder`; a question about
// another project's tree is answered with `answer` and its text kept.
struct Asked {
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};
Asked exportInto(MainWindow& window, const QString& folder, const QString& answer = {}) {
    Asked asked;
    // Polled only while this export runs: there may be no question at all.
    // The board's USB clock is not 48 MHz: that is let through.
    QTimer question;
    question.setInterval(10);
    QObject::connect(&question, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        const bool other = box->objectName() == QStringLiteral("askOtherProject");
        if (other)
            asked = {box->text(), box->textFormat()};
        const QString button = other ? answer : QStringLiteral("Записать");
        for (QAbstractButton* each : box->buttons())
            if (each->text() == button)
                ui::click(each);
    });
    question.start();
    whenModalOpens(QStringLiteral("firmwareExport"), [&](QWidget* dialog) {
        // The project's own device, as the dialog chose it.
        auto* edit = ui::find<QLineEdit>(dialog, QStringLiteral("edtFirmwareFolder"));
        edit->selectAll();
        edit->insert(folder);
        ui::click(ui::find<QAbstractButton>(dialog, QStringLiteral("btnFirmwareWrite")));
    });
    ui::find<QAction>(&window, QStringLiteral("actExportFirmware"))->trigger();
    return asked;
}

QByteArray firstLine(const QString& path) {
    const QByteArray all = readAll(path);
    return all.left(all.indexOf('\n'));
}

} // namespace

class FirmwareExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private slots:
    void initTestCase() {
        // The window keeps each project's folder in the user's settings: these go to a folder of the test's
        // own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }

    // One project's tree must not be offered to another: it would be
    // written over, the old linker script and pages left beside the new.
    void eachProjectIsOfferedItsOwnFolder() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")) && QDir(dir.path()).mkpath(QStringLiteral("b")));
        const QString board = dir.filePath(QStringLiteral("a/board.vornesk"));
        const QString other = dir.filePath(QStringLiteral("b/other"));
        for (const QString& path : {board, other})
            QVERIFY(QFile::copy(QStringLiteral(VORNESK_FIXTURES_DIR "/project/board.vornesk"), path));
        const QString tree = dir.filePath(QStringLiteral("trees/board fw"));
        {
            ui::OpenWindow open;
            open.window.restoreSession();
            // Never saved: no folder is the project's.
            QCOMPARE(offeredFolder(open.window), QString());
            QVERIFY(open.window.openProject(board));
            QCOMPARE(offeredFolder(open.window), dir.filePath(QStringLiteral("a/board")));
            exportInto(open.window, tree);
            QVERIFY(QFile::exists(tree + QStringLiteral("/generated/vornesk.cmake")));
            QCOMPARE(offeredFolder(open.window), tree);
            // Another project: a folder beside its own file, not the last tree written
            // (a file without the suffix cannot have a folder of its own name beside it).
            QVERIFY(open.window.openProject(other));
            QCOMPARE(offeredFolder(open.window), dir.filePath(QStringLiteral("b/other-firmware")));
        }
        // The next time the program starts.
        ui::OpenWindow open;
        open.window.restoreSession();
        QVERIFY(open.window.openProject(board));
        QCOMPARE(offeredFolder(open.window), tree);
    }

    // A tree that another project wrote is written over only when the user says so.
    void anotherProjectsTreeIsAskedAbout() {
        QTemporaryDir dir;
        const QString board = dir.filePath(QStringLiteral("<b>board.vornesk"));
        const QString other = dir.filePath(QStringLiteral("other.vornesk"));
        for (const QString& path : {board, other})
            QVERIFY(QFile::copy(QStringLiteral(VORNESK_FIXTURES_DIR "/project/board.vornesk"), path));
        const QString tree = dir.filePath(QStringLiteral("fw"));
        const QString cmake = tree + QStringLiteral("/generated/vornesk.cmake");

        ui::OpenWindow open;
        QVERIFY(open.window.openProject(board));
        QCOMPARE(exportInto(open.window, tree).text, QString()); // a new tree: nothing to ask
        QCOMPARE(exportInto(open.window, tree).text, QString()); // the project's own tree
        const QByteArray boardLine = firstLine(cmake);
        QVERIFY2(boardLine.contains("<b>board.vornesk"), boardLine.constData());
        const QByteArray boardTree = readAll(cmake);

        QVERIFY(open.window.openProject(other));
        QCOMPARE(open.window.projectPath(), other);
        const Asked no = exportInto(open.window, tree, QStringLiteral("Отмена"));
        QCOMPARE(no.format, Qt::PlainText);
        QVERIFY2(no.text.contains(QStringLiteral("другого проекта: <b>board.vornesk.")), qPrintable(no.text));
        QCOMPARE(readAll(cmake), boardTree);

        // Also when the folder is typed with a slash at its end.
        const Asked yes =
            exportInto(open.window, tree + QStringLiteral("/"), QStringLiteral("Записать поверх"));
        QVERIFY2(yes.text.contains(QStringLiteral("другого проекта: <b>board.vornesk.")),
                 qPrintable(yes.text));
        const QByteArray otherLine = firstLine(cmake);
        QVERIFY2(otherLine.contains(" other.vornesk."), otherLine.constData());

        // A vornesk.cmake that Ворнеск did not write is asked about as well.
        {
            QFile file(cmake);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("project(mine)\n");
        }
        const Asked own = exportInto(open.window, tree, QStringLiteral("Отмена"));
        QVERIFY2(own.text.contains(QStringLiteral("«project(mine)»")), qPrintable(own.text));
        QCOMPARE(readAll(cmake), QByteArray("project(mine)\n"));
    }

    void exportWritesTheTreeAndKeepsTheChoicesInTheProject() {
        ui::OpenWindow open;
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("fw"));
        auto* action = ui::find<QAction>(&open.window, QStringLiteral("actExportFirmware"));
        QCOMPARE(action->text(), QStringLiteral("Экспорт &прошивки…"));

        QString firstDevice;
        whenModalOpens(QStringLiteral("firmwareExport"), [&](QWidget* dialog) {
            auto* devices = ui::find<QComboBox>(dialog, QStringLiteral("cbbFirmwareDevice"));
            // The default project is an STM32F100: its line's devices only, the VL Discovery's chosen.
            QVERIFY(devices->currentText().startsWith(QStringLiteral("STM32F100RB")));
            for (int i = 0; i < devices->count(); ++i)
                QVERIFY2(devices->itemText(i).startsWith(QStringLiteral("STM32F100")),
                         qPrintable(devices->itemText(i)));
            firstDevice = devices->itemData(0).toString();
            fillInExport(dialog, tree, 0, false);
        });
        action->trigger();

        const auto& firmware = open.window.project().firmware;
        QCOMPARE(QString::fromStdString(firmware.device), firstDevice);
        QVERIFY(!firmware.rtc && firmware.gpio && firmware.usart);
        QVERIFY(QFile::exists(tree + QStringLiteral("/generated/vornesk.h")));
        QVERIFY(QFile::exists(tree + QStringLiteral("/generated/") + firstDevice + QStringLiteral(".ld")));
        QVERIFY2(!QFile::exists(tree + QStringLiteral("/generated/rtc.c")), "a page left out writes nothing");
        QVERIFY(QFile::exists(tree + QStringLiteral("/CMakeLists.txt")));

        // The user's main.c stays as the user left it; generated/ follows the project.
        const QString mainC = tree + QStringLiteral("/src/main.c");
        {
            QFile file(mainC);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("int main(void) { for (;;) {} }\n");
        }
        whenModalOpens(QStringLiteral("firmwareExport"),
                       [&](QWidget* dialog) { fillInExport(dialog, tree, 0, true); });
        action->trigger();
        QCOMPARE(readAll(mainC), QByteArray("int main(void) { for (;;) {} }\n"));
        QVERIFY(QFile::exists(tree + QStringLiteral("/generated/rtc.c")));

        // A page left out again takes its file with it; the user's own file in generated/ stays.
        const QString notes = tree + QStringLiteral("/generated/notes.txt");
        {
            QFile file(notes);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mine\n");
        }
        whenModalOpens(QStringLiteral("firmwareExport"),
                       [&](QWidget* dialog) { fillInExport(dialog, tree, 0, false); });
        action->trigger();
        QVERIFY2(!QFile::exists(tree + QStringLiteral("/generated/rtc.c")), "the left-out page's file stays");
        QVERIFY(QFile::exists(tree + QStringLiteral("/generated/clock.c")));
        QCOMPARE(readAll(notes), QByteArray("mine\n"));

        // The choices were one undo step each time they changed.
        auto* undo = ui::find<QAction>(&open.window, QStringLiteral("actUndo"));
        QCOMPARE(undo->text(), QStringLiteral("&Отменить: прошивка"));
        undo->trigger();
        QVERIFY(open.window.project().firmware.rtc);
        undo->trigger();
        QVERIFY(!open.window.project().firmware.rtc);
    }

    void aClockBeyondTheLimitsIsAskedAboutFirst() {
        ui::OpenWindow open;
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("fw"));
        // PLL from HSE ×16 on the STM32F100: SYSCLK 128 MHz, far beyond its 24 MHz.
        auto project = open.window.project();
        project.clock.hseOn = project.clock.pllOn = project.clock.pllFromHse = true;
        project.clock.pllMul = 16;
        project.clock.sysClk = vornesk::clock::SysClkSource::Pll;
        open.window.setProject(project);

        QString question;
        whenModalOpens(QStringLiteral("firmwareExport"), [&](QWidget* dialog) {
            whenModalOpens(QStringLiteral("askLimits"), [&](QWidget* box) {
                question = qobject_cast<QMessageBox*>(box)->text();
                for (QAbstractButton* button : qobject_cast<QMessageBox*>(box)->buttons())
                    if (button->text() == QStringLiteral("Отмена"))
                        ui::click(button);
            });
            fillInExport(dialog, tree, 0, false);
        });
        ui::find<QAction>(&open.window, QStringLiteral("actExportFirmware"))->trigger();
        QVERIFY2(question.contains(QStringLiteral("SYSCLK")), qPrintable(question));
        QVERIFY2(!QDir(tree).exists(), "nothing is written when the user says no");

        whenModalOpens(QStringLiteral("firmwareExport"), [&](QWidget* dialog) {
            whenModalOpens(QStringLiteral("askLimits"), [&](QWidget* box) {
                for (QAbstractButton* button : qobject_cast<QMessageBox*>(box)->buttons())
                    if (button->text() == QStringLiteral("Записать"))
                        ui::click(button);
            });
            fillInExport(dialog, tree, 0, false);
        });
        ui::find<QAction>(&open.window, QStringLiteral("actExportFirmware"))->trigger();
        QVERIFY(QFile::exists(tree + QStringLiteral("/generated/clock.c")));
    }
};

VORNESK_WINDOW_TEST_MAIN(FirmwareExportTest)
#include "tst_FirmwareExport.moc"
