/*
 * Checks the pin table on page ts7 and the device list above it. The tests change the project
 * through setProject, the list or undo, then read the table back, either cell by cell or as a text
 * snapshot from gridLines. The remaining checks send mouse and key events to the table's viewport
 * to test selection and read-only behaviour, and measure how the columns fill the window.
 */
#include "app/WindowTest.h"

#include "ProjectModel.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QUndoStack>

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The grid one line per row, "|cell|cell|...|", so that every blank shows.
QStringList gridLines(const QTableWidget* grid) {
    // A cell without an item reads as an empty one, so two snapshots compare only visible text,
    // not colours or tooltips.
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

// visualRect is in viewport coordinates, so events aimed at this point go to grid->viewport(), and
// the cell has to be scrolled into view first.
QPoint cellCentre(const QTableWidget* grid, int row, int column) {
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// Finds a pin by its exact name or by the name followed by "-". "PA1" therefore does not stop at
// "PA13", while "PC13" would find "PC13-X". The result is -1 when no row fits, and grid->item()
// returns null for that row.
int rowOf(const QTableWidget* grid, const QString& pin) {
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 1)->text() == pin ||
            grid->item(row, 1)->text().startsWith(pin + QLatin1Char('-')))
            return row;
    return -1;
}

} // namespace

class ReferencePageTest : public QObject {
    Q_OBJECT

private slots:
    // "Справка" shows the pins of the project's device: at start the
    // STM32F100RB of the VL Discovery board, 64 pins, with Russian headers.
    void opensWithTheMapOfTheLinesUsualBoard() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts7"));
        auto* page = ui::find<QWidget>(&open.window, QStringLiteral("ts7"));
        auto* devices = ui::find<QComboBox>(page, QStringLiteral("cbb17"));
        QVERIFY(!devices->isEditable());
        QCOMPARE(devices->currentData().toString(), QStringLiteral("STM32F100RB"));
        // The list offers devices of the project's line only; the F103 ones appear once the line
        // changes.
        for (int i = 0; i < devices->count(); ++i)
            QVERIFY2(devices->itemData(i).toString().startsWith(QStringLiteral("STM32F100")),
                     qPrintable(devices->itemText(i)));
        QVERIFY(devices->currentText().contains(QStringLiteral("LQFP64")));

        auto* grid = ui::find<QTableWidget>(page, QStringLiteral("sg"));
        QCOMPARE(grid->rowCount(), 64);
        const QStringList headers{u("№"),
                                  u("Вывод"),
                                  u("5 В"),
                                  u("Функция после сброса"),
                                  u("Используется"),
                                  u("Альтернативные функции"),
                                  u("После переназначения")};
        for (int column = 0; column < headers.size(); ++column)
            QCOMPARE(grid->horizontalHeaderItem(column)->text(), headers[column]);
        // Rows run in order of pin number without gaps: row 0 is pin 1 and row 63 is pin 64.
        for (int row = 0; row < 64; ++row)
            QCOMPARE(grid->item(row, 0)->text(), QString::number(row + 1));
        // The debug port is the chip's own, on every project.
        QVERIFY(grid->item(rowOf(grid, QStringLiteral("PA13")), 4)->text().contains(QStringLiteral("SWDIO")));
        // PC13 has its main function (the old table left it empty).
        QVERIFY(!grid->item(rowOf(grid, QStringLiteral("PC13")), 3)->text().isEmpty());
    }

    // The map follows the project's line; a device chosen in the list is the
    // project's (one undo step) and brings its package.
    void mapFollowsTheLineAndTheChosenDevice() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ui::showPage(w, QStringLiteral("ts7"));
        auto* grid = ui::find<QTableWidget>(&w, QStringLiteral("sg"));
        auto* devices = ui::find<QComboBox>(&w, QStringLiteral("cbb17"));
        // A copy: changing it does nothing to the window until setProject hands it back.
        auto project = w.project();
        project.clock.device = vornesk::project::DeviceLine::F103;
        w.setProject(project);
        // Only the line was set, no particular device, so the map falls back to the usual one for
        // the F103, with 48 pins.
        QCOMPARE(devices->currentData().toString(), QStringLiteral("STM32F103C8"));
        QCOMPARE(grid->rowCount(), 48);
        const QStringList f103c8 = gridLines(grid);

        // Found by the stored name, so the order of the list does not matter.
        ui::pick(devices, devices->findData(QStringLiteral("STM32F103RB")));
        QCOMPARE(w.project().firmware.device, std::string("STM32F103RB"));
        QCOMPARE(grid->rowCount(), 64);
        w.model().history()->undo();
        // A single undo takes back the choice of device but not the change of line before it,
        // which would have led back to the STM32F100RB.
        QCOMPARE(devices->currentData().toString(), QStringLiteral("STM32F103C8"));
        QCOMPARE(gridLines(grid), f103c8);
    }

    void gridIsAReadOnlyPinReference() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts7"));
        auto* grid = ui::find<QTableWidget>(&open.window, QStringLiteral("sg"));
        QVERIFY(grid->horizontalHeader()->isVisible());
        QVERIFY(!grid->verticalHeader()->isVisible());
        // QFontInfo describes the font really in use, while QFont only tells what was asked for.
        const QFontInfo font(grid->font());
        QVERIFY(font.fixedPitch());
        QVERIFY(QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Cyrillic));
        QVERIFY(grid->showGrid());

        // A range of cells can be selected by dragging or with Shift.
        grid->scrollToTop();
        // Sets the anchor at row 5, column 3; the Shift click then extends the selection to row 8,
        // column 4, a single block of four rows by two columns.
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
        // Qt's default editor for text is a QLineEdit created inside the viewport, so finding none
        // means that no edit was started.
        QVERIFY(!grid->viewport()->findChild<QLineEdit*>());
        QCOMPARE(gridLines(grid), before);
    }

    // A large window gives the grid its whole width: the last column stretches.
    void gridStretchesWithTheWindow() {
        ui::OpenWindow open;
        open.window.resize(1366, 768);
        ui::showPage(open.window, QStringLiteral("ts7"));
        auto* page = ui::find<QWidget>(&open.window, QStringLiteral("ts7"));
        auto* grid = ui::find<QTableWidget>(page, QStringLiteral("sg"));
        // The grid takes the full width of its page, with no margin at either side.
        QCOMPARE(grid->width(), page->width());
        const QHeaderView* columns = grid->horizontalHeader();
        // Measured against the viewport, which leaves out the frame and the vertical scroll bar.
        // Equal widths mean neither an empty strip after the last column nor anything to scroll
        // sideways.
        QCOMPARE(columns->length(), grid->viewport()->width());
    }
};

VORNESK_WINDOW_TEST_MAIN(ReferencePageTest)
#include "tst_ReferencePage.moc"
