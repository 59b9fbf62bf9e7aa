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

    // The USART page takes its clock from the read-out of the chosen clock
    // diagram each time it regenerates: PCLK2 for USART1, PCLK1 for the others.
    void usartPageReadsTheChosenClockDiagram() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        auto label = [&w](const char* name) { return ui::find<QLabel>(&w, QString::fromLatin1(name))->text(); };

        ui::showPage(w, QStringLiteral("ts6"));
        QCOMPARE(label("lbl111"), QStringLiteral("8MHz"));
        QCOMPARE(label("lbl108"), QStringLiteral("0x0341"));
        QCOMPARE(label("lbl114"), QStringLiteral("0.04"));

        ui::showPage(w, QStringLiteral("tsCLK"));
        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbb23")), QStringLiteral("делить на 2"));
        QCOMPARE(label("lbl49"), QStringLiteral("4MHz"));
        ui::showPage(w, QStringLiteral("ts6"));
        QCOMPARE(label("lbl111"), QStringLiteral("4MHz"));
        QCOMPARE(label("lbl108"), QStringLiteral("0x01A1"));
        QVERIFY(ui::memoText(&w, QStringLiteral("mmo7")).contains(QStringLiteral("USART1->BRR")));

        ui::showPage(w, QStringLiteral("tsCLK"));
        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbb25")), 1); // STM32F103xx
        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbb31")), QStringLiteral("делить на 4"));
        QCOMPARE(label("lblPCLK1"), QStringLiteral("2MHz"));
        ui::showPage(w, QStringLiteral("ts6"));
        // The STM32F103xx tree shows the project's one clock: APB2 still divides by 2.
        QCOMPARE(label("lbl111"), QStringLiteral("4MHz"));
        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbbUsartNumb")), 1);
        QCOMPARE(label("lbl111"), QStringLiteral("2MHz"));
        QVERIFY(ui::memoText(&w, QStringLiteral("mmo7")).contains(QStringLiteral("USART2->BRR")));
    }
};

VORNESK_WINDOW_TEST_MAIN(CrossPageTest)
#include "tst_CrossPage.moc"
