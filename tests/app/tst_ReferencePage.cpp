#include "app/WindowTest.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTableWidget>

namespace {

const QString kF100Entry =
    QStringLiteral("STM32F100x4, STM32F100x6, STM32F100x8, STM32F100xB      корпус LQFP48");
const QString kF103Entry =
    QStringLiteral("STM32F103x6, STM32F103x8, STM32F103xB                               корпус LQFP48");

// The grid as the fixtures write it: one line per row, "|cell|cell|...|", so
// that every blank of a cell shows.
QStringList gridLines(const QTableWidget* grid) {
    QStringList lines;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QString line = QStringLiteral("|");
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QTableWidgetItem* item = grid->item(row, column);
            line += (item ? item->text() : QString()) + QLatin1Char('|');
        }
        lines.append(line);
    }
    return lines;
}

QStringList fixtureLines(const QString& name) {
    return ui::fixtureAsMemo(name).split(QLatin1Char('\n'));
}

QPoint cellCentre(const QTableWidget* grid, int row, int column) {
    return grid->visualRect(grid->model()->index(row, column)).center();
}

} // namespace

class ReferencePageTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheF100Table() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts7"));
        auto* page = ui::find<QWidget>(&open.window, QStringLiteral("ts7"));

        auto* panel = ui::find<QFrame>(page, QStringLiteral("pnl3"));
        QCOMPARE(panel->geometry(), QRect(0, 0, page->width(), 33));
        QCOMPARE(panel->frameShape(), QFrame::NoFrame);

        auto* selector = ui::find<QComboBox>(panel, QStringLiteral("cbb17"));
        QCOMPARE(selector->count(), 2);
        QCOMPARE(selector->itemText(0), kF100Entry);
        QCOMPARE(selector->itemText(1), kF103Entry);
        QCOMPARE(selector->currentIndex(), 0);
        QVERIFY(!selector->isEditable());
        QCOMPARE(selector->pos(), QPoint(0, 4));
        QVERIFY(selector->width() >= 417);
        // The shown entry is not cut: the whole text fits the list's text area.
        QStyleOptionComboBox option;
        option.initFrom(selector);
        const QRect textArea = selector->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                 QStyle::SC_ComboBoxEditField, selector);
        for (const QString& entry : {kF100Entry, kF103Entry})
            QVERIFY2(selector->fontMetrics().horizontalAdvance(entry) <= textArea.width(), qPrintable(entry));

        auto* grid = ui::find<QTableWidget>(page, QStringLiteral("sg"));
        QCOMPARE(gridLines(grid), fixtureLines(QStringLiteral("reference/pinout_f100.txt")));
    }

    void switchingTablesLeavesNothingOfTheOther() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts7"));
        auto* selector = ui::find<QComboBox>(&open.window, QStringLiteral("cbb17"));
        auto* grid = ui::find<QTableWidget>(&open.window, QStringLiteral("sg"));
        const QStringList f100 = fixtureLines(QStringLiteral("reference/pinout_f100.txt"));
        const QStringList f103 = fixtureLines(QStringLiteral("reference/pinout_f103.txt"));

        ui::pick(selector, 1);
        QCOMPARE(gridLines(grid), f103);
        ui::pick(selector, 1);
        QCOMPARE(gridLines(grid), f103);

        ui::pick(selector, 0);
        QCOMPARE(gridLines(grid), f100);
        QCOMPARE(grid->item(32, 4)->text(), QStringLiteral("USART1_CTS / TIM1_CH4"));
        QCOMPARE(grid->item(41, 2)->text(), QString());
        ui::pick(selector, 0);
        QCOMPARE(gridLines(grid), f100);

        // The header row shows the same texts whichever table is in the grid.
        ui::pick(selector, 1);
        for (int column = 0; column < grid->columnCount(); ++column)
            QCOMPARE(grid->horizontalHeaderItem(column)->text(), grid->item(0, column)->text());
        QCOMPARE(grid->horizontalHeaderItem(4)->text(),
                 QStringLiteral("          Alternate functions default"));
    }

    void gridIsAReadOnlyPinReference() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts7"));
        auto* grid = ui::find<QTableWidget>(&open.window, QStringLiteral("sg"));

        QCOMPARE(grid->columnCount(), 6);
        QCOMPARE(grid->rowCount(), 49);
        QCOMPARE(grid->pos(), QPoint(0, 33));
        QCOMPARE(grid->width(), 817);
        QVERIFY(grid->height() >= 521);
        const int widths[] = {31, 67, 41, 99, 343, 207};
        for (int column = 0; column < 6; ++column)
            QCOMPARE(grid->columnWidth(column), widths[column]);
        for (int row = 1; row < 49; ++row)
            QCOMPARE(grid->rowHeight(row), 18);

        // Row 0 is the fixed header: the horizontal header carries it, no
        // column is fixed.
        QVERIFY(grid->isRowHidden(0));
        QVERIFY(grid->horizontalHeader()->isVisible());
        QCOMPARE(grid->horizontalHeader()->height(), 18);
        QVERIFY(!grid->verticalHeader()->isVisible());
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QVERIFY(grid->horizontalHeader()->isVisible());
        QCOMPARE(grid->horizontalHeader()->y(), grid->viewport()->y() - 18);

        const QFontInfo font(grid->font());
        QVERIFY(font.fixedPitch());
        QVERIFY(QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Cyrillic));
        QVERIFY(grid->showGrid());
        QCOMPARE(grid->gridStyle(), Qt::SolidLine);
        QVERIFY(grid->verticalScrollBar()->hasTracking());

        // A range of cells can be selected by dragging or with Shift.
        grid->scrollToTop();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 5, 3));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(grid, 8, 4));
        const QList<QTableWidgetSelectionRange> ranges = grid->selectedRanges();
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges[0].topRow(), 5);
        QCOMPARE(ranges[0].bottomRow(), 8);
        QCOMPARE(ranges[0].leftColumn(), 3);
        QCOMPARE(ranges[0].rightColumn(), 4);

        // Neither a double click nor typing edits a cell.
        const QStringList before = gridLines(grid);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 10, 4));
        QTest::keyClicks(grid->viewport(), QStringLiteral("xyz"));
        QTest::keyClick(grid->viewport(), Qt::Key_F2);
        QTest::keyClick(grid->viewport(), Qt::Key_Delete);
        QVERIFY(!grid->viewport()->findChild<QLineEdit*>());
        QCOMPARE(gridLines(grid), before);
    }
};

VORNESK_WINDOW_TEST_MAIN(ReferencePageTest)
#include "tst_ReferencePage.moc"
