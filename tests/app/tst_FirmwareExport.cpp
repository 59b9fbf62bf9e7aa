// "Файл → Экспорт прошивки…" as a person uses it: the dialog's device and
// pages, the tree written, the user's files left alone, the choices kept in
// the project as one undo step, and a clock beyond the chip's limits asked
// about before anything is written.

#include "app/WindowTest.h"
#include "project/Firmware.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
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

} // namespace

class FirmwareExportTest : public QObject {
    Q_OBJECT

private slots:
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
                QVERIFY2(devices->itemText(i).startsWith(QStringLiteral("STM32F100")), qPrintable(devices->itemText(i)));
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
        whenModalOpens(QStringLiteral("firmwareExport"), [&](QWidget* dialog) { fillInExport(dialog, tree, 0, true); });
        action->trigger();
        QCOMPARE(readAll(mainC), QByteArray("int main(void) { for (;;) {} }\n"));
        QVERIFY(QFile::exists(tree + QStringLiteral("/generated/rtc.c")));

        // The choices were one undo step each time they changed.
        auto* undo = ui::find<QAction>(&open.window, QStringLiteral("actUndo"));
        QCOMPARE(undo->text(), QStringLiteral("&Отменить: прошивка"));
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
