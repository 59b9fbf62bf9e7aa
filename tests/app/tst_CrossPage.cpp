#include "app/WindowTest.h"

#include <QLabel>

// Paths that cross pages or run from a control all the way to a whole
// generated text, checked against the same golden files as the core.
class CrossPageTest : public QObject {
    Q_OBJECT

private slots:
    void clockTreeSetByHandGivesTheInitFunction() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbb25")), 1); // STM32F103xx
        ui::click(ui::find<QAbstractButton>(&w, QStringLiteral("rb30"))); // PLLSRC from HSE
        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbb27")), QStringLiteral("умножить на 9"));
        ui::click(ui::find<QAbstractButton>(&w, QStringLiteral("rb32"))); // SYSCLK from PLLCLK
        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbb31")), QStringLiteral("делить на 2"));
        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbb33")), QStringLiteral("делить на 6"));
        QCOMPARE(ui::find<QLabel>(&w, QStringLiteral("lbl78"))->text(), QStringLiteral("72MHz"));

        QTest::mouseClick(ui::find<QAbstractButton>(&w, QStringLiteral("btn3")), Qt::LeftButton);
        QCOMPARE(ui::memoText(&w, QStringLiteral("mmo4")),
                 ui::fixtureAsMemo(QStringLiteral("clock/initclk_f103_pll_hse_72mhz.txt")));
    }

    void defaultClockTreeGivesTheHsiFunction() {
        ui::OpenWindow open;
        QTest::mouseClick(ui::find<QAbstractButton>(&open.window, QStringLiteral("btn3")), Qt::LeftButton);
        QCOMPARE(ui::memoText(&open.window, QStringLiteral("mmo4")),
                 ui::fixtureAsMemo(QStringLiteral("clock/initclk_f100_hsi.txt")));
    }
};

VORNESK_WINDOW_TEST_MAIN(CrossPageTest)
#include "tst_CrossPage.moc"
