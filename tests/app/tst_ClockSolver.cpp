/*
 * Drives the main window and its clock solver dialog through simulated clicks, picks and typing,
 * then checks what the widgets show and what the project stores. Widgets are looked up by object
 * name, and two tables of names let the same helpers work on either device's diagram. The central
 * test applies a solver result in one window, rebuilds its settings control by control in a second
 * window, and requires both to end up identical. Each test opens its own windows, so no page state
 * passes from one to the next.
 */
#include "app/WindowTest.h"

#include "clock/ClockFields.h"
#include "clock/ClockLimits.h"
#include "clock/InitClk.h"
#include "pages/ClockPage.h"
#include "pages/clock/ClockDiagram.h"
#include "pages/clock/ClockSolverDialog.h"
#include "project/Project.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using vornesk::clock::ClockSolution;
using vornesk::clock::ClockTreeSettings;
using vornesk::clock::SysClkSource;

namespace {

template <class T> T* in(const QWidget* root, const char* name) {
    return ui::find<T>(root, QString::fromLatin1(name));
}

QString memo(const QWidget* root) {
    return ui::memoText(root, QStringLiteral("mmo4"));
}

// Opens "Подобрать…" as the user does.
ClockSolverDialog* openSolver(MainWindow& window) {
    // The click has to return while the dialog is still open, so this works with a dialog shown
    // without blocking; one run by exec() would hold the test here.
    QTest::mouseClick(in<QToolButton>(&window, "btnSolve"), Qt::LeftButton);
    auto* dialog = in<ClockSolverDialog>(&window, "dlgClockSolver");
    // This helper returns a pointer, so the QTest check macros, which return void on failure,
    // can't be used in it. A dialog that never appears ends the whole run instead.
    if (!QTest::qWaitForWindowExposed(dialog))
        qFatal("the solver dialog did not open");
    return dialog;
}

// Replaces a frequency box's text by typing.
// Typed as a developer would, with a decimal point: the boxes take it for
// the comma they show.
void typeFrequency(QDoubleSpinBox* box, const QString& mhz) {
    box->setFocus();
    // Ctrl+A selects the old text, so the first typed key replaces it instead of being inserted
    // into the old number.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, mhz);
}

QString cell(const QTableWidget* table, int row, int column) {
    // item() gives null for a row outside the table or a cell never filled. Turning that into an
    // empty string makes a comparison fail with a readable message instead of crashing.
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// The controls of one diagram, by objectName.
struct DiagramNames {
    // All fields have the same type and are filled by position, so reordering them without
    // reordering both tables below would still compile and drive the wrong controls. A null name
    // means that the device's diagram has no such control.
    const char *hse, *prediv1, *xtpreHse, *xtpreHalf, *pllSrcHsi, *pllSrcHse, *pllMul, *swHsi, *swPll, *swHse,
        *ahb, *apb1, *apb2, *adc, *usb, *hsiOn, *hseOn, *pllOn, *panel;
};
// This diagram has a PREDIV1 list but no XTPRE buttons and no USB divider; the F103 one is the
// reverse.
constexpr DiagramNames kF100{"cbb20", "cbb21", nullptr, nullptr, "rb24",  "rb25",  "cbb19",
                             "rb26",  "rb27",  "rb28",  "cbb26", "cbb22", "cbb23", "cbb24",
                             nullptr, "chk18", "chk17", "chk19", "pnl8"};
constexpr DiagramNames kF103{"cbb28", nullptr, "rb34",  "rb35",  "rb29",  "rb30",  "cbb27",
                             "rb31",  "rb32",  "rb33",  "cbb30", "cbb31", "cbb32", "cbb33",
                             "cbb29", "chk20", "chk22", "chk21", "pnl1"};

// A person leaves alone a list that shows the item already.
void pickByHand(const QWidget* w, const char* name, int index) {
    // A null name ends up as a null list and is skipped, so setByHand can pass the names of both
    // devices without testing which control exists.
    auto* list = name ? in<QComboBox>(w, name) : nullptr;
    if (list && list->currentIndex() != index)
        ui::pick(list, index);
}

// Clicks when the state differs, because a click on a check box that is already right would flip
// it. For radio buttons the callers pass true, since clicking a checked one does not clear it.
void clickByHand(const QWidget* w, const char* name, bool checked) {
    if (!name)
        return;
    auto* button = in<QAbstractButton>(w, name);
    if (button->isChecked() != checked)
        ui::click(button);
}

// What a person does to show a setting on the diagram, control by control,
// and then the tool button.
void setByHand(MainWindow& window, const ClockTreeSettings& s) {
    const QWidget* w = &window;
    // A new window starts on the STM32F100xx, so a pick is needed just for the other device. It
    // comes first because the remaining names belong to the diagram of the chosen device.
    if (s.deviceIsF103)
        ui::pick(in<QComboBox>(w, "cbb25"), 1);
    const DiagramNames& n = s.deviceIsF103 ? kF103 : kF100;
    // The page writes the crystal as "12MHz", while the dialog writes "12 МГц", so the item text
    // is built here from the number.
    pickByHand(w, n.hse,
               in<QComboBox>(w, n.hse)->findText(QString::number(s.hseMHz) + QStringLiteral("MHz")));
    pickByHand(w, n.prediv1, vornesk::clock::Prediv1IndexOf(s.prediv1));
    clickByHand(w, s.pllXtpreHalf ? n.xtpreHalf : n.xtpreHse, true);
    clickByHand(w, s.pllSourceHse ? n.pllSrcHse : n.pllSrcHsi, true);
    pickByHand(w, n.pllMul, vornesk::clock::PllMulIndexOf(s.pllMul));
    clickByHand(w,
                s.sysClk == SysClkSource::Hsi   ? n.swHsi
                : s.sysClk == SysClkSource::Hse ? n.swHse
                                                : n.swPll,
                true);
    pickByHand(w, n.ahb, vornesk::clock::AhbIndexOf(s.ahbDivider));
    pickByHand(w, n.apb1, vornesk::clock::ApbIndexOf(s.apb1Divider));
    pickByHand(w, n.apb2, vornesk::clock::ApbIndexOf(s.apb2Divider));
    pickByHand(w, n.adc, vornesk::clock::AdcIndexOf(s.adcDivider));
    pickByHand(w, n.usb, vornesk::clock::UsbIndexOf(s.usbDivideBy1_5));
    if (s.deviceIsF103)
        clickByHand(w, "cbUsb", s.usbUsed);
    // The settings hold no on/off flags for the oscillators here; which ones must run is worked
    // out from the chosen sources. The boxes are compared with that after the source clicks, so
    // whatever state those left is what gets corrected.
    const auto used = vornesk::clock::OscillatorsOf(s);
    clickByHand(w, n.hsiOn, used.hsi);
    clickByHand(w, n.hseOn, used.hse);
    clickByHand(w, n.pllOn, used.pll);
    // The memo is compared after this click, so it has to follow all the choices above.
    QTest::mouseClick(in<QToolButton>(w, "btn3"), Qt::LeftButton);
}

// Every label of the diagram: read-outs, field labels, captions, with their
// colour and tool tip.
QStringList diagramLabels(const QWidget* w, bool f103) {
    QStringList labels;
    const QWidget* panel = in<QWidget>(w, (f103 ? kF103 : kF100).panel);
    // The named panel may be the diagram itself or merely hold it as a direct child; both layouts
    // are accepted.
    const ClockDiagram* diagram = qobject_cast<const ClockDiagram*>(panel);
    if (!diagram)
        diagram = panel->findChild<ClockDiagram*>(QString(), Qt::FindDirectChildrenOnly);
    // The search order follows the widget tree, so two windows built alike give lists that can be
    // compared entry by entry. The object name in each entry shows which label differs.
    for (const QLabel* label : diagram->findChildren<QLabel*>())
        labels.append(label->objectName() + u'=' + label->text() + u' ' +
                      label->palette().color(QPalette::WindowText).name() + u' ' + label->toolTip());
    return labels;
}

QString joined(const std::vector<std::string>& lines) {
    QStringList list;
    for (const auto& line : lines)
        list.append(QString::fromStdString(line));
    // Newlines go between lines and not after the last, which is the form the memo text is
    // compared in.
    return list.join(QLatin1Char('\n'));
}

} // namespace

class ClockSolverTest : public QObject {
    Q_OBJECT

private slots:
    void dialogStartsFromThePage() {
        ui::OpenWindow open;
        // Picked before the dialog opens, so that a dialog ignoring the page's crystal would be
        // caught below.
        ui::pick(in<QComboBox>(&open.window, "cbb20"), QStringLiteral("12MHz"));
        ClockSolverDialog* dialog = openSolver(open.window);
        QCOMPARE(in<QComboBox>(dialog, "cbbSolveDevice")->currentText(), QStringLiteral("STM32F100xx"));
        auto* hse = in<QComboBox>(dialog, "cbbSolveHse");
        QCOMPARE(hse->count(), 6);
        QCOMPARE(hse->currentText(), QStringLiteral("12 МГц"));
        QVERIFY(in<QRadioButton>(dialog, "rbSolveHse")->isChecked());
        QCOMPARE(in<QDoubleSpinBox>(dialog, "sbSolveSysclk")->value(), 24.0);
        QCOMPARE(in<QDoubleSpinBox>(dialog, "sbSolveSysclk")->text(), QStringLiteral("24 МГц"));
        auto* usb = in<QCheckBox>(dialog, "chkSolveUsb");
        QVERIFY(!usb->isEnabled());
        QCOMPARE(usb->toolTip(), QStringLiteral("У STM32F100xx нет USB"));
        // These limits are optional: each box stays disabled until its own check box is ticked.
        for (const char* name : {"sbSolvePclk1", "sbSolvePclk2", "sbSolveAdc"})
            QVERIFY2(!in<QDoubleSpinBox>(dialog, name)->isEnabled(), name);

        auto* table = in<QTableWidget>(dialog, "tblSolutions");
        // 12 MHz × 2 = 24 MHz meets the starting goal exactly, so the first row is marked as exact
        // and no reason is shown.
        QCOMPARE(cell(table, 0, 0), QStringLiteral("точно"));
        QCOMPARE(cell(table, 0, 1), QStringLiteral("24 МГц"));
        QCOMPARE(cell(table, 0, 7), QStringLiteral("PLL: HSE 12 МГц × 2"));
        QVERIFY(in<QLabel>(dialog, "lblSolveWhy")->isHidden());
        QVERIFY(in<QPushButton>(dialog, "btnSolveApply")->isEnabled());

        // The other line: its HSE list and limits; the crystal is kept.
        ui::pick(in<QComboBox>(dialog, "cbbSolveDevice"), 1);
        // The crystal is kept because both lists contain 12 MHz, although the lists differ in
        // length. The goal moves to this device's 72 MHz, reached as 12 × 6.
        QCOMPARE(hse->count(), 4);
        QCOMPARE(hse->currentText(), QStringLiteral("12 МГц"));
        QCOMPARE(in<QDoubleSpinBox>(dialog, "sbSolveSysclk")->value(), 72.0);
        QCOMPARE(in<QDoubleSpinBox>(dialog, "sbSolvePclk1")->value(), 36.0);
        QVERIFY(usb->isEnabled());
        QCOMPARE(cell(table, 0, 7), QStringLiteral("PLL: HSE 12 МГц × 6"));

        QTest::mouseClick(in<QPushButton>(dialog, "btnSolveClose"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(memo(&open.window).isEmpty()); // closing applies nothing
    }

    // A solution applied from the dialog leaves the page as the same controls
    // set by hand do: the same InitClk, read-outs, field labels and project.
    void appliedSolutionEqualsTheControlsSetByHand_data() {
        // An empty pclk1 or adcMax leaves that limit unticked in the dialog. The frequencies are
        // strings because they are typed in, not set.
        QTest::addColumn<bool>("f103");
        QTest::addColumn<bool>("fromHsi");
        QTest::addColumn<QString>("hse");
        QTest::addColumn<QString>("sysclk");
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QString>("pclk1");
        QTest::addColumn<QString>("adcMax");
        // 8 × 9 = 72 MHz, and 72 / 1.5 = 48 MHz for USB, so one PLL setting serves both.
        QTest::newRow("F103 HSE 8 to 72, USB")
            << true << false << u"8 МГц"_qs << u"72"_qs << true << QString() << QString();
        QTest::newRow("F100 HSE 8 to 24")
            << false << false << u"8 МГц"_qs << u"24"_qs << false << QString() << QString();
        // The PLL gets HSI/2 = 4 MHz, and 4 × 6 = 24.
        QTest::newRow("F100 HSI to 24")
            << false << true << u"8 МГц"_qs << u"24"_qs << false << QString() << QString();
        // No whole multiple of 12 is 22, so the crystal has to be divided first: 12 / 6 = 2 MHz,
        // and 2 × 11 = 22.
        QTest::newRow("F100 HSE 12 to 22 through PREDIV1")
            << false << false << u"12 МГц"_qs << u"22"_qs << false << QString() << QString();
        // 4 × 12 = 48 MHz feeds USB undivided, and 48 / 4 gives PCLK1 12. The largest ADC divider,
        // 8, would leave 6 MHz from a 48 MHz PCLK2, so PCLK2 has to be slowed as well to get to 5
        // or less.
        QTest::newRow("F103 HSI to 48, USB, PCLK1 12, ADC at most 5")
            << true << true << u"8 МГц"_qs << u"48"_qs << true << u"12"_qs << u"5"_qs;
        // The goal equals the crystal, so the PLL is not needed to reach it. PCLK1 at 1 MHz takes
        // a total division by 16, and an ADC clock of at most 1 MHz needs PCLK2 at 8 MHz or less.
        QTest::newRow("F103 HSE 16 straight, slow buses")
            << true << false << u"16 МГц"_qs << u"16"_qs << false << u"1"_qs << u"1"_qs;
    }

    void appliedSolutionEqualsTheControlsSetByHand() {
        QFETCH(bool, f103);
        QFETCH(bool, fromHsi);
        QFETCH(QString, hse);
        QFETCH(QString, sysclk);
        QFETCH(bool, usb);
        QFETCH(QString, pclk1);
        QFETCH(QString, adcMax);

        ui::OpenWindow applied;
        // Taken before anything is applied: the last project check rebuilds the expected settings
        // from this state plus the solution.
        const vornesk::project::ClockPageSettings before = applied.window.project().clock;
        ClockSolverDialog* dialog = openSolver(applied.window);
        // The device goes first because changing it replaces the crystal list and resets the
        // SYSCLK goal, which would undo a frequency typed earlier.
        if (f103)
            ui::pick(in<QComboBox>(dialog, "cbbSolveDevice"), 1);
        ui::pick(in<QComboBox>(dialog, "cbbSolveHse"), hse);
        if (fromHsi)
            ui::click(in<QRadioButton>(dialog, "rbSolveHsi"));
        typeFrequency(in<QDoubleSpinBox>(dialog, "sbSolveSysclk"), sysclk);
        if (usb)
            ui::click(in<QCheckBox>(dialog, "chkSolveUsb"));
        if (!pclk1.isEmpty()) {
            // Ticking the box enables the field; keys sent to a disabled field would be lost.
            ui::click(in<QCheckBox>(dialog, "chkSolvePclk1"));
            typeFrequency(in<QDoubleSpinBox>(dialog, "sbSolvePclk1"), pclk1);
        }
        if (!adcMax.isEmpty()) {
            ui::click(in<QCheckBox>(dialog, "chkSolveAdc"));
            typeFrequency(in<QDoubleSpinBox>(dialog, "sbSolveAdc"), adcMax);
        }
        QVERIFY(!dialog->solutions().empty());
        // Copied, so the comparisons below don't depend on what the dialog holds after Apply.
        const ClockSolution solution = dialog->solutions().front();
        // Without this check a nearest match could pass, and the row would no longer test the
        // frequency it names.
        QVERIFY(solution.exact);
        // Apply is pressed without choosing a row, so the preselected one must be the solution
        // copied above.
        QCOMPARE(in<QTableWidget>(dialog, "tblSolutions")->currentRow(), 0);
        QTest::mouseClick(in<QPushButton>(dialog, "btnSolveApply"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());

        ui::OpenWindow byHand;
        setByHand(byHand.window, solution.settings);

        // A third, independent reference: both windows could agree and still be wrong, so each
        // memo is also compared with code generated straight from the solution's model.
        const QString initClk = joined(vornesk::clock::GenInitClk(solution.tree.model));
        QCOMPARE(memo(&applied.window), initClk);
        QCOMPARE(memo(&byHand.window), initClk);
        QCOMPARE(diagramLabels(&applied.window, f103), diagramLabels(&byHand.window, f103));
        QCOMPARE(applied.window.project().clock, byHand.window.project().clock);
        // Comparing the two windows shows they agree; this also ties the result to the settings
        // computed from the solution and the earlier state.
        QVERIFY(applied.window.project().clock == vornesk::project::ClockSettingsSolved(solution, before));
        QCOMPARE(in<QLabel>(&applied.window, f103 ? "lbl75" : "lbl41")->text(),
                 QString::fromStdString(solution.tree.sysClk.text));
    }

    void impossibleGoalSaysWhyAndOffersTheNearest() {
        ui::OpenWindow open;
        ClockSolverDialog* dialog = openSolver(open.window);
        // Switching the device raises the goal to 72 MHz, which HSI can't reach: the table then
        // offers 64 MHz as the nearest.
        ui::pick(in<QComboBox>(dialog, "cbbSolveDevice"), 1);
        ui::click(in<QRadioButton>(dialog, "rbSolveHsi"));
        // The crystal has no part in a solution from HSI, so its list is disabled.
        QVERIFY(!in<QComboBox>(dialog, "cbbSolveHse")->isEnabled());
        auto* why = in<QLabel>(dialog, "lblSolveWhy");
        QVERIFY(why->isVisible());
        QCOMPARE(why->text(),
                 QStringLiteral("72 МГц от HSI не получить: PLL получает HSI/2 = 4 МГц, и 4 МГц × 16 = "
                                "64 МГц — наибольшее, что он даёт."));
        QCOMPARE(why->palette().color(QPalette::WindowText), QColor(Qt::red));
        auto* table = in<QTableWidget>(dialog, "tblSolutions");
        QCOMPARE(cell(table, 0, 0), QStringLiteral("близко"));
        QCOMPARE(cell(table, 0, 1), QStringLiteral("64 МГц"));

        // Nothing at all meets an ADC clock under the converter's minimum.
        ui::click(in<QCheckBox>(dialog, "chkSolveAdc"));
        auto* adc = in<QDoubleSpinBox>(dialog, "sbSolveAdc");
        typeFrequency(adc, QStringLiteral("0.5"));
        QCOMPARE(adc->value(), 0.5);
        // While typing, the field keeps the raw text though its value is already 0.5. Return makes
        // it rewrite the text with the comma and the unit.
        QTest::keyClick(adc, Qt::Key_Return);
        QCOMPARE(adc->text(), QStringLiteral("0,5 МГц"));
        // Unlike the 72 MHz goal, which still gets a nearest row, a limit that can't be met leaves
        // the table empty and Apply disabled.
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(!in<QPushButton>(dialog, "btnSolveApply")->isEnabled());
        QVERIFY(why->text().startsWith(QStringLiteral("ADCCLK не выше 0,5 МГц не получить: ниже 0,6 МГц")));

        // Back to a goal that is met: the reason goes.
        ui::click(in<QRadioButton>(dialog, "rbSolveHse"));
        // Both changes are needed: HSE makes 72 MHz reachable again, but the 0.5 MHz ADC limit
        // alone would keep the table empty.
        ui::click(in<QCheckBox>(dialog, "chkSolveAdc"));
        QVERIFY(why->isHidden());
        QCOMPARE(cell(table, 0, 0), QStringLiteral("точно"));
    }

    // Each read-out with a limit says it in its tool tip: the range while it
    // is black, the limit crossed while it is red.
    void readoutTipsNameTheirLimits() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        using vornesk::clock::ClockSignal;
        // Expected texts come from LimitTip itself, so these comparisons check which signal,
        // colour and frequency the page passes to it. The wording is pinned by the literal strings
        // in this test.
        const auto tip = [](bool f103, ClockSignal signal, bool red, long double mhz) {
            return QString::fromStdString(vornesk::clock::LimitTip(f103, signal, red, mhz));
        };
        QCOMPARE(in<QLabel>(w, "lbl41")->toolTip(),
                 QStringLiteral("SYSCLK: до 24 МГц на STM32F100xx. Наибольшая частота ядра."));

        // From HSI/2 the PLL gives 4 × 16 = 64 MHz. Once it drives SYSCLK, the undivided buses
        // carry 64 and the ADC gets 64 / 2 = 32.
        ui::pick(in<QComboBox>(w, "cbb19"), QStringLiteral("умножить на 16"));
        ui::click(in<QRadioButton>(w, "rb27"));
        QCOMPARE(in<QLabel>(w, "lbl41")->toolTip(),
                 QStringLiteral("SYSCLK: выше 24 МГц — предел STM32F100xx. Наибольшая частота ядра."));
        QCOMPARE(in<QLabel>(w, "lbl51")->toolTip(), tip(false, ClockSignal::AdcClk, true, 32));
        QCOMPARE(in<QLabel>(w, "lbl13")->toolTip(), tip(false, ClockSignal::PllOutput, true, 64));
        // PCLK1 stays black at the same 64 MHz that turns SYSCLK red: on this device its read-out
        // doesn't report the limit a second time.
        QCOMPARE(in<QLabel>(w, "lbl48")->toolTip(), tip(false, ClockSignal::Pclk1, false, 64));
        QVERIFY(in<QLabel>(w, "lbl44")->palette().color(QPalette::WindowText) == QColor(Qt::red)); // HCLK 64

        ui::pick(in<QComboBox>(w, "cbb25"), 1);
        // The STM32F103xx tree at its start: USB gets the 8 MHz PLL, not 48,
        // which counts only once USB is used.
        QCOMPARE(in<QLabel>(w, "lbl99")->toolTip(), tip(true, ClockSignal::UsbClk, false, 8));
        // The frequency is still 8 MHz; ticking USB is what turns the read-out red.
        ui::click(in<QCheckBox>(w, "cbUsb"));
        QCOMPARE(in<QLabel>(w, "lbl99")->toolTip(), tip(true, ClockSignal::UsbClk, true, 8));
        // With HSE as the PLL source, 8 × 9 = 72 MHz. That is allowed for SYSCLK but too much for
        // PCLK1, and USB gets 72 instead of 48. The ADC gets 72 / 2 = 36, also over its limit.
        ui::click(in<QRadioButton>(w, "rb30"));
        ui::pick(in<QComboBox>(w, "cbb27"), QStringLiteral("умножить на 9"));
        ui::click(in<QRadioButton>(w, "rb32"));
        QCOMPARE(in<QLabel>(w, "lblPCLK1")->toolTip(), tip(true, ClockSignal::Pclk1, true, 72));
        QCOMPARE(
            in<QLabel>(w, "lbl99")->toolTip(),
            QStringLiteral("USBCLK: не ровно 48 МГц — требование STM32F103xx. Контроллер USB работает только "
                           "от 48 МГц."));
        QCOMPARE(in<QLabel>(w, "lbl75")->toolTip(), tip(true, ClockSignal::SysClk, false, 72));
        QCOMPARE(in<QLabel>(w, "lbl82")->toolTip(), tip(true, ClockSignal::AdcClk, true, 36));
    }
};

// Supplies the program's entry point for this class. The moc output is included after it because a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same translation unit,
// below the class definition.
VORNESK_WINDOW_TEST_MAIN(ClockSolverTest)
#include "tst_ClockSolver.moc"
