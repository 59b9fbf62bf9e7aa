#include "app/WindowTest.h"

#include "ProjectModel.h"
#include "widgets/ConflictLine.h"

#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QUndoStack>

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The conflict line of a page, as a person reads it.
QLabel* conflictLine(MainWindow& window, const QString& page) {
    ui::showPage(window, page);
    return ui::find<QLabel>(ui::find<QWidget>(&window, page), QStringLiteral("pinConflicts"));
}

QString shownConflicts(MainWindow& window, const QString& page) {
    QLabel* line = conflictLine(window, page);
    return line->isVisible() ? line->toolTip() : QString();
}

QLabel* conflictCount(MainWindow& window) {
    return ui::find<QLabel>(&window, QStringLiteral("lblPinConflicts"));
}

// Clicks the first link of a label, as a person clicks the underlined text.
void followFirstLink(QLabel* label) {
    const QRegularExpressionMatch link =
        QRegularExpression(QStringLiteral("href=\"([^\"]*)\"")).match(label->text());
    QVERIFY2(link.hasMatch(), qPrintable(label->text()));
    emit label->linkActivated(link.captured(1));
}

QString currentPage(MainWindow& window) {
    return ui::find<QTabWidget>(&window, QStringLiteral("PageControl1"))->currentWidget()->objectName();
}

using ui::pinBox;

} // namespace

class PinConflictsTest : public QObject {
    Q_OBJECT

private slots:
    // PA9 ticked on "Порты" while USART1 sends on it: both pages say so, the
    // status bar counts it (and the read of PA0 the group leaves), a click
    // leads to the other page; unticking ends it, undo brings it back.
    void conflictFollowsBothPagesAndTheStatusBar() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        QVERIFY(shownConflicts(w, QStringLiteral("ts6")).isEmpty());
        QVERIFY(!conflictCount(w)->isVisible());

        ui::showPage(w, QStringLiteral("TabSheet1"));
        QWidget* ports = ui::find<QWidget>(&w, QStringLiteral("TabSheet1"));
        ui::click(ui::find<QAbstractButton>(ports, pinBox(9)));

        const QString onUsart = shownConflicts(w, QStringLiteral("ts6"));
        QVERIFY2(onUsart.contains(u("PA9")) && onUsart.contains(u("Порты")), qPrintable(onUsart));
        const QString onPorts = shownConflicts(w, QStringLiteral("TabSheet1"));
        QVERIFY2(onPorts.contains(u("PA9")) && onPorts.contains(u("USART1_TX")), qPrintable(onPorts));
        // A group on port A leaves PA0, which the new project's input reads, unconfigured.
        QVERIFY2(onPorts.contains(u("PA0: «Чтение данных» GpioInput")), qPrintable(onPorts));
        QVERIFY(conflictCount(w)->isVisible());
        QVERIFY(conflictCount(w)->text().contains(u("Конфликты выводов: 2")));

        followFirstLink(conflictLine(w, QStringLiteral("ts6")));
        QCOMPARE(currentPage(w), QStringLiteral("TabSheet1"));
        followFirstLink(conflictCount(w));
        QCOMPARE(currentPage(w), QStringLiteral("ts7"));

        ui::showPage(w, QStringLiteral("TabSheet1"));
        ui::click(ui::find<QAbstractButton>(ports, pinBox(9)));
        QVERIFY(shownConflicts(w, QStringLiteral("ts6")).isEmpty());
        QVERIFY(shownConflicts(w, QStringLiteral("TabSheet1")).isEmpty());
        QVERIFY(!conflictCount(w)->isVisible());

        w.model().history()->undo();
        QVERIFY(shownConflicts(w, QStringLiteral("ts6")).contains(u("PA9")));
        QVERIFY(conflictCount(w)->isVisible());
    }

    // The RTC on LSE takes PC14 and PC15: a group there is named on the RTC
    // page, and choosing LSI frees them.
    void rtcCrystalPinsAreTheRtcPages() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ui::showPage(w, QStringLiteral("TabSheet1"));
        QWidget* ports = ui::find<QWidget>(&w, QStringLiteral("TabSheet1"));
        ui::click(ui::find<QAbstractButton>(ports, QStringLiteral("rb3")));
        ui::click(ui::find<QAbstractButton>(ports, pinBox(14)));
        QVERIFY(shownConflicts(w, QStringLiteral("ts3")).contains(u("PC14")));
        QVERIFY(shownConflicts(w, QStringLiteral("TabSheet1")).contains(u("PC14")));
        QVERIFY(shownConflicts(w, QStringLiteral("ts6")).isEmpty());

        auto project = w.project();
        project.rtcs.front().source = vornesk::rtc::RtcSource::Lsi;
        w.setProject(project);
        QVERIFY(shownConflicts(w, QStringLiteral("ts3")).isEmpty());
        QVERIFY(shownConflicts(w, QStringLiteral("TabSheet1")).isEmpty());
    }

    // A board warning stands on its page's red line and in the status bar's
    // count, whose click shows that page; the page's change that mends it
    // takes it away. Leaving a page out of the firmware warns too.
    void boardWarningOnItsPageAndInTheStatusBar() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        auto* count = ui::find<QLabel>(&w, QStringLiteral("lblBoardWarnings"));
        QVERIFY(!count->isVisible());
        QVERIFY(shownConflicts(w, QStringLiteral("ts8")).isEmpty());

        auto project = w.project();
        project.usarts.front().usart = 2; // the channel still serves USART1
        w.setProject(project);
        const QString onDma = shownConflicts(w, QStringLiteral("ts8"));
        QVERIFY2(onDma.contains(u("USART1_TX")) && onDma.contains(u("USART1 нет в списке страницы USART")),
                 qPrintable(onDma));
        QVERIFY(shownConflicts(w, QStringLiteral("ts6")).isEmpty());
        QVERIFY(count->isVisible());
        QVERIFY(count->text().contains(u("Предупреждения: 1")));
        ui::showPage(w, QStringLiteral("TabSheet1"));
        followFirstLink(count);
        QCOMPARE(currentPage(w), QStringLiteral("ts8"));

        w.model().change(nullptr, QStringLiteral("USART"),
                         [](vornesk::project::Project& p) { p.usarts.front().usart = 1; });
        QVERIFY(shownConflicts(w, QStringLiteral("ts8")).isEmpty());
        QVERIFY(!count->isVisible());

        w.model().change(nullptr, QStringLiteral("прошивка"),
                         [](vornesk::project::Project& p) { p.firmware.usart = false; });
        QVERIFY(shownConflicts(w, QStringLiteral("ts8")).contains(u("страницы USART нет в прошивке")));
        QVERIFY(count->isVisible());
    }

    // "Справка" is the map of the project's device: its package's pins, what
    // the project takes them for, conflicts in red with the reason; the list
    // above chooses the device, one undo step.
    void referencePageIsThePinMapOfTheDevice() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        auto project = w.project();
        project.clock.device = vornesk::project::DeviceLine::F103;
        project.gpio.groups = {{.port = 'A', .pins = 1U << 9, .mode = vornesk::project::PinMode::Output2MHz}};
        w.setProject(project);

        ui::showPage(w, QStringLiteral("ts7"));
        auto* grid = ui::find<QTableWidget>(&w, QStringLiteral("sg"));
        auto* devices = ui::find<QComboBox>(&w, QStringLiteral("cbb17"));
        QCOMPARE(devices->currentData().toString(), QStringLiteral("STM32F103C8"));
        QCOMPARE(grid->rowCount(), 48);
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), u("Вывод"));
        const auto rowOf = [grid](const QString& name) {
            for (int row = 0; row < grid->rowCount(); ++row)
                if (grid->item(row, 1)->text() == name ||
                    grid->item(row, 1)->text().startsWith(name + QLatin1Char('-')))
                    return row;
            return -1;
        };
        const int pa9 = rowOf(QStringLiteral("PA9"));
        QCOMPARE(pa9, 29);
        QCOMPARE(grid->item(pa9, 0)->text(), QStringLiteral("30"));
        QVERIFY(grid->item(pa9, 4)->text().contains(u("USART1_TX")));
        QVERIFY(grid->item(pa9, 4)->text().contains(u("Порты")));
        QCOMPARE(grid->item(pa9, 1)->foreground().color(), QColor(Qt::red));
        QVERIFY(!grid->item(pa9, 1)->toolTip().isEmpty());
        const int pa8 = rowOf(QStringLiteral("PA8"));
        QVERIFY(grid->item(pa8, 4)->text().isEmpty());
        QVERIFY(!grid->item(pa8, 5)->text().isEmpty()); // the datasheet's functions of a free pin
        QVERIFY(grid->item(pa8, 1)->toolTip().isEmpty());

        ui::pick(devices, devices->findData(QStringLiteral("STM32F103RB")));
        QCOMPARE(w.project().firmware.device, std::string("STM32F103RB"));
        QCOMPARE(grid->rowCount(), 64);
        QCOMPARE(grid->item(rowOf(QStringLiteral("PA9")), 0)->text(), QStringLiteral("42"));
        w.model().history()->undo();
        QCOMPARE(w.project().firmware.device, std::string());
        QCOMPARE(grid->rowCount(), 48);
    }

    // A conflict line keeps what QLabel measures of each text it shows, for
    // the next time the text comes back: the figures must stay those of a
    // label with that text, font and margins, after other texts and after a
    // new font or margins.
    void conflictLineMeasuresFollowTextFontAndMargins() {
        ProjectModel model;
        ConflictLine line(model, vornesk::project::PinPage::Gpio);
        const auto tick = [&model](std::uint16_t pins) {
            model.change(nullptr, u("выводы"), [pins](vornesk::project::Project& p) {
                p.gpio.groups = {{.port = 'A', .pins = pins}};
            });
        };
        const auto measuredAsALabel = [&line](const char* when) {
            QLabel label;
            label.setTextFormat(Qt::RichText);
            label.setWordWrap(true);
            label.setTextInteractionFlags(line.textInteractionFlags());
            label.setFont(line.font());
            label.setContentsMargins(line.contentsMargins());
            label.setText(line.text());
            QVERIFY2(!line.text().isEmpty(), when);
            QVERIFY2(line.sizeHint() == label.sizeHint(), when);
            QVERIFY2(line.minimumSizeHint() == label.minimumSizeHint(), when);
            for (const int width : {60, 250, 2000})
                QVERIFY2(line.heightForWidth(width) == label.heightForWidth(width), when);
        };
        // PA10 is USART1's RX (a link to that page), PA15 the debugger's JTDI.
        const std::uint16_t pa10 = 1U << 10, pa15 = 1U << 15;
        tick(pa10);
        measuredAsALabel("PA10");
        tick(pa10 | pa15);
        measuredAsALabel("PA10 and PA15");
        tick(pa15);
        measuredAsALabel("PA15");
        tick(0);
        QVERIFY(line.text().isEmpty());
        tick(pa10);
        measuredAsALabel("PA10 again");

        QFont larger = line.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        line.setFont(larger);
        measuredAsALabel("PA10 in a larger font");
        tick(pa15);
        measuredAsALabel("PA15 in a larger font");
        line.setContentsMargins(40, 0, 40, 0);
        measuredAsALabel("PA15 between margins");
    }
};

VORNESK_WINDOW_TEST_MAIN(PinConflictsTest)
#include "tst_PinConflicts.moc"
