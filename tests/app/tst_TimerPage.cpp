#include "ProjectModel.h"
#include "app/ProjectRoundTrip.h"
#include "app/WindowTest.h"

#include "project/ProjectSamples.h"
#include "project/ProjectTexts.h"

#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QUndoStack>

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The timers page of an open window.
struct TimerWindow : ui::OpenWindow {
    explicit TimerWindow(bool clocked = false) {
        if (clocked)
            // PCLK1 36 MHz (APB1 / 2) and PCLK2 72 MHz: both buses' timers run at 72 MHz.
            window.setProject(vornesk::testing::F103At72MHz());
        ui::showPage(window, QStringLiteral("tsTIM"));
    }
    QListWidget* list() const { return ui::find<QListWidget>(&window, QStringLiteral("lstTimers")); }
    QAbstractButton* button(const char* name) const {
        return ui::find<QAbstractButton>(&window, QString::fromLatin1(name));
    }
    QComboBox* combo(const char* name) const {
        return ui::find<QComboBox>(&window, QString::fromLatin1(name));
    }
    QLabel* label(const char* name) const { return ui::find<QLabel>(&window, QString::fromLatin1(name)); }
    QString text(const char* name) const { return label(name)->text(); }
    void add() { ui::click(button("lstTimersAdd")); }
    void remove() { ui::click(button("lstTimersRemove")); }
    QStringList titles() const {
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts << list()->item(i)->text();
        return texts;
    }
    QString memo() const { return ui::memoText(&window, QStringLiteral("mmoTimer")); }
    bool memoHoldsCode() const {
        return ui::find<CodeView>(&window, QStringLiteral("mmoTimer"))->holdsCode();
    }
    // What `vornesk generate` writes into timer.c for the timer at `index`,
    // or why it writes nothing.
    QString codeOf(std::size_t index) const {
        const auto code = vornesk::project::GenerateProject(window.project()).timers.at(index);
        if (!code)
            return QString::fromStdString(code.error());
        QStringList lines;
        for (const std::string& line : *code)
            lines << QString::fromStdString(line);
        return lines.join(QLatin1Char('\n'));
    }
    // Types into a typed box and ends the typing with Enter, as a person does.
    void typeInto(const char* box, const QString& typed) {
        QComboBox* target = combo(box);
        ui::typeInto(target, typed);
        QTest::keyClick(target->lineEdit(), Qt::Key_Return);
    }
    QString undoText() const { return window.model().history()->undoText(); }
    void undo() { window.model().history()->undo(); }
    void redo() { window.model().history()->redo(); }
};

} // namespace

class TimerPageTest : public QObject {
    Q_OBJECT

private slots:
    // A new project has no timer: the page is off, says so in its memo with
    // nothing to copy, and offers only "Добавить".
    void aNewProjectHasNoTimer() {
        TimerWindow w;
        QCOMPARE(w.list()->count(), 0);
        QVERIFY(w.window.project().timers.empty());
        QCOMPARE(w.memo(), S("Таймеры не используются: добавьте таймер в список"));
        QVERIFY(!w.memoHoldsCode());
        QVERIFY(!w.button("mmoTimerCopy")->isEnabled());
        QVERIFY(!ui::find<QWidget>(&w.window, QStringLiteral("scrollTimer"))->isEnabled());
        QVERIFY(w.button("lstTimersAdd")->isEnabled());
        QVERIFY(!w.button("lstTimersRemove")->isEnabled());
        QVERIFY(!w.window.isWindowModified());
    }

    // "Добавить" takes TIM2 first, then the other general-purpose timers,
    // then the rest by number, and stops when the device has none left; a
    // timer of the list is greyed in the timer list of every other one, with
    // the reason. Each new timer starts as a 1 kHz time base with its code.
    void addingTakesTim2FirstAndStopsAtTheDevicesTimers() {
        TimerWindow w;
        // The value line's default board, the STM32F100RB.
        const int expected[] = {2, 3, 4, 1, 6, 7, 15, 16, 17};
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            QVERIFY(w.button("lstTimersAdd")->isEnabled());
            w.add();
            QCOMPARE(w.window.project().timers.back().timer, expected[i]);
            QCOMPARE(w.list()->currentRow(), static_cast<int>(i));
            QCOMPARE(w.memo(), w.codeOf(i));
        }
        QVERIFY(!w.button("lstTimersAdd")->isEnabled());
        QCOMPARE(w.titles().front(), S("TIM2: отсчёт, 1000 Гц"));
        QCOMPARE(w.combo("cbbTimer")->currentText(), QStringLiteral("TIM17"));
        QVERIFY(w.button("rbTimeBase")->isChecked());
        auto* items = qobject_cast<QStandardItemModel*>(w.combo("cbbTimer")->model());
        const QStandardItem* tim2 = items->item(w.combo("cbbTimer")->findText(QStringLiteral("TIM2")));
        QVERIFY(!tim2->isEnabled());
        QCOMPARE(tim2->toolTip(), S("TIM2 уже есть в списке"));
        // A basic timer counts only: its other uses are greyed with the reason.
        ui::pickRow(w.list(), 4);
        QCOMPARE(w.combo("cbbTimer")->currentText(), QStringLiteral("TIM6"));
        for (const char* use : {"rbPwm", "rbCapture", "rbEncoder"}) {
            QVERIFY2(!w.button(use)->isEnabled(), use);
            QVERIFY2(w.button(use)->toolTip().contains(S("базовый")), use);
        }
    }

    // 1 kHz from a 72 MHz timer clock: PSC 1 and ARR 35999, exactly; the
    // ×2 rule read-out says why TIM2 runs at 72 MHz on a 36 MHz bus.
    void timeBaseOfOneKilohertzAt72MHz() {
        TimerWindow w(true);
        w.add();
        w.typeInto("cbbTimerRate", QStringLiteral("1000"));
        QCOMPARE(w.text("lblTimerBus"), QStringLiteral("APB1 /2"));
        QCOMPARE(w.text("lblTimerPclk"), S("PCLK1 = 36 МГц"));
        QCOMPARE(w.text("lblTimerMultiplier"), S("×2"));
        QCOMPARE(w.text("lblTimerClock"), S("72 МГц"));
        QCOMPARE(w.text("lblTimerRule"), S("Делитель APB1 — 2, не 1: TIMxCLK = 2 × PCLK1 = 72 МГц"));
        QCOMPARE(w.text("lblPsc"), QStringLiteral("PSC = 1"));
        QCOMPARE(w.text("lblArr"), QStringLiteral("ARR = 35999"));
        QCOMPARE(w.text("lblTimerRealRate"), S("1 кГц"));
        QCOMPARE(w.text("lblTimerPpm"), S("0 ppm, точно"));
        QVERIFY(w.label("lblPsc")->isEnabled());
        QCOMPARE(w.text("lblTimerEnable"), QStringLiteral("RCC_APB1ENR_TIM2EN"));
        QCOMPARE(w.memo(), w.codeOf(0));
        QVERIFY(w.memoHoldsCode());

        // The same rate as a period.
        ui::click(w.button("rbTimerPeriod"));
        w.typeInto("cbbTimerRate", QStringLiteral("0,001"));
        QCOMPARE(w.window.project().timers[0].period, std::string("0.001"));
        QCOMPARE(w.text("lblArr"), QStringLiteral("ARR = 35999"));
        // The list shows the period as typed until the typing has settled.
        QTRY_COMPARE(w.titles(), QStringList{S("TIM2: отсчёт, 0.001 с")});
        const QString trip = ui::checkRoundTrip(w.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));
    }

    // PWM on two channels, the second one's duty typed with a comma: the
    // project holds it settled, the pins of both channels show, and the
    // duty resolution is that of the largest exact ARR.
    void pwmOnTwoChannelsWithATypedDuty() {
        TimerWindow w(true);
        w.add();
        ui::click(w.button("rbPwm"));
        QCOMPARE(ui::find<QStackedWidget>(&w.window, QStringLiteral("stkTimerUse"))->currentIndex(), 1);
        QVERIFY(w.button("chkPwmCh1")->isChecked());
        QVERIFY(!w.combo("cbbPwmDuty2")->isEnabled());
        ui::click(w.button("chkPwmCh2"));
        QVERIFY(w.combo("cbbPwmDuty2")->isEnabled());
        w.typeInto("cbbPwmDuty2", QStringLiteral("12,5"));
        const auto& channels = w.window.project().timers[0].channels;
        QCOMPARE(channels.size(), std::size_t(2));
        QCOMPARE(channels[0].channel, 1);
        QCOMPARE(channels[1].channel, 2);
        QCOMPARE(channels[1].duty, std::string("12.5"));
        QCOMPARE(w.titles(), QStringList{S("TIM2: ШИМ, 1000 Гц")});
        QCOMPARE(w.text("lblPwmSteps"), S("36000 шагов (15,1 бит)"));
        QCOMPARE(w.text("lblPwmPin1"), QStringLiteral("PA0"));
        QCOMPARE(w.text("lblPwmPin2"), QStringLiteral("PA1"));
        QCOMPARE(w.text("lblTimerPinList"), QStringLiteral("CH1: PA0\nCH2: PA1"));
        // TIM2 has no complementary outputs and no dead time.
        QVERIFY(!w.button("chkPwmChN1")->isEnabled());
        QCOMPARE(w.button("chkPwmChN1")->toolTip(), S("У TIM2 нет выхода CH1N"));
        QVERIFY(!w.combo("cbbDeadTime")->isEnabled());
        QCOMPARE(w.memo(), w.codeOf(0));

        // The second channel off again: its row greys, the project keeps one.
        ui::click(w.button("chkPwmCh2"));
        QCOMPARE(w.window.project().timers[0].channels.size(), std::size_t(1));
        QVERIFY(!w.combo("cbbPwmDuty2")->isEnabled());
        const QString trip = ui::checkRoundTrip(w.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));
    }

    // Another timer keeps what it can serve and starts on its default pins:
    // TIM1 has CH1N and dead time, TIM2 neither, a basic timer only counts.
    // A remap moves the channels' pins.
    void anotherTimerKeepsWhatItCanServe() {
        TimerWindow w(true);
        w.add();
        ui::click(w.button("rbPwm"));
        ui::click(w.button("chkPwmCh2"));
        ui::pick(w.combo("cbbTimerPins"), 1);
        QCOMPARE(w.window.project().timers[0].remap, 1);
        QCOMPARE(w.text("lblPwmPin1"), QStringLiteral("PA15"));
        QCOMPARE(w.text("lblPwmPin2"), QStringLiteral("PB3"));

        ui::pick(w.combo("cbbTimer"), QStringLiteral("TIM1"));
        const vornesk::timer::TimerSettings& tim1 = w.window.project().timers[0];
        QCOMPARE(tim1.timer, 1);
        QCOMPARE(tim1.use, vornesk::timer::TimerUse::Pwm);
        QCOMPARE(tim1.channels.size(), std::size_t(2));
        QCOMPARE(tim1.remap, 0);
        QCOMPARE(w.text("lblTimerBus"), QStringLiteral("APB2 /1"));
        QCOMPARE(w.text("lblTimerMultiplier"), S("×1"));
        QCOMPARE(w.text("lblTimerEnable"), QStringLiteral("RCC_APB2ENR_TIM1EN"));
        QCOMPARE(w.text("lblPwmPin1"), QStringLiteral("PA8"));
        QCOMPARE(w.text("lblPwmPinN1"), QStringLiteral("PB13"));
        QVERIFY(w.combo("cbbDeadTime")->isEnabled());
        QVERIFY(w.label("lblMoe")->isVisible());
        QVERIFY(!w.combo("cbbPwmNPolarity1")->isEnabled());
        ui::click(w.button("chkPwmChN1"));
        QVERIFY(w.window.project().timers[0].channels[0].complementary);
        QVERIFY(w.combo("cbbPwmNPolarity1")->isEnabled());
        QCOMPARE(w.text("lblTimerPinList"), QStringLiteral("CH1: PA8\nCH1N: PB13\nCH2: PA9"));
        QCOMPARE(w.memo(), w.codeOf(0));
        const QString trip = ui::checkRoundTrip(w.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));

        ui::pick(w.combo("cbbTimer"), QStringLiteral("TIM2"));
        QVERIFY(!w.window.project().timers[0].channels[0].complementary);
        QVERIFY(!w.button("chkPwmChN1")->isChecked());
        QVERIFY(!w.combo("cbbDeadTime")->isEnabled());

        TimerWindow valueLine;
        valueLine.add();
        ui::click(valueLine.button("rbPwm"));
        ui::pick(valueLine.combo("cbbTimer"), QStringLiteral("TIM6"));
        QCOMPARE(valueLine.window.project().timers[0].use, vornesk::timer::TimerUse::TimeBase);
        QVERIFY(valueLine.button("rbTimeBase")->isChecked());
        QVERIFY(!valueLine.button("rbPwm")->isEnabled());
        QCOMPARE(valueLine.memo(), valueLine.codeOf(0));
    }

    // A typed rate that is no rate is refused as a baud rate is: the reason
    // under the box and in the memo, nothing to copy, the register read-outs
    // greyed; a good one brings everything back.
    void aWrongRateIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("a unit") << S("7 кГц");
        QTest::newRow("an exponent") << QStringLiteral("1e3");
        QTest::newRow("a sign") << QStringLiteral("-5");
    }
    void aWrongRateIsRefused() {
        QFETCH(QString, typed);
        TimerWindow w(true);
        w.add();
        w.typeInto("cbbTimerRate", typed);
        const QString refusal = w.codeOf(0);
        QVERIFY(!refusal.isEmpty());
        QCOMPARE(w.memo(), refusal);
        QVERIFY(!w.memoHoldsCode());
        QVERIFY(!w.button("mmoTimerCopy")->isEnabled());
        QVERIFY(!w.button("mmoTimerSave")->isEnabled());
        QVERIFY(w.label("lblTimerRateMessage")->isVisible());
        QCOMPARE(w.text("lblTimerRateMessage"), refusal);
        for (const char* readout : {"lblPsc", "lblArr", "lblTimerRealRate", "lblTimerPpm"})
            QVERIFY2(!w.label(readout)->isEnabled(), readout);

        w.typeInto("cbbTimerRate", QStringLiteral("500"));
        QVERIFY(!w.label("lblTimerRateMessage")->isVisible());
        QVERIFY(w.memoHoldsCode());
        QVERIFY(w.button("mmoTimerCopy")->isEnabled());
        QVERIFY(w.label("lblPsc")->isEnabled());
        QCOMPARE(w.text("lblTimerRealRate"), S("500 Гц"));
    }

    // Adding, removing and an edit are each one step of the history, and
    // undo shows the timer it changes; picking a timer is none.
    void undoAndRedoOfAddRemoveAndAnEdit() {
        TimerWindow w;
        w.add();
        QCOMPARE(w.undoText(), S("добавить таймер"));
        w.add();
        QCOMPARE(w.titles(), (QStringList{S("TIM2: отсчёт, 1000 Гц"), S("TIM3: отсчёт, 1000 Гц")}));
        w.undo();
        QCOMPARE(w.titles(), QStringList{S("TIM2: отсчёт, 1000 Гц")});
        QCOMPARE(w.list()->currentRow(), 0);
        QCOMPARE(w.memo(), w.codeOf(0));
        w.redo();
        QCOMPARE(w.list()->count(), 2);
        QCOMPARE(w.list()->currentRow(), 1);

        // Picking changes nothing to undo or save.
        const int steps = w.window.model().history()->count();
        const bool modified = w.window.isWindowModified();
        ui::pickRow(w.list(), 0);
        QCOMPARE(w.window.model().history()->count(), steps);
        QCOMPARE(w.window.isWindowModified(), modified);

        // An edit of the first timer, undone from the second: the first is shown.
        ui::click(w.button("rbPwm"));
        QCOMPARE(w.undoText(), S("назначение таймера"));
        ui::pickRow(w.list(), 1);
        w.undo();
        QCOMPARE(w.list()->currentRow(), 0);
        QVERIFY(w.button("rbTimeBase")->isChecked());
        QCOMPARE(w.window.project().timers[0].use, vornesk::timer::TimerUse::TimeBase);
        QCOMPARE(w.memo(), w.codeOf(0));
        w.redo();
        QVERIFY(w.button("rbPwm")->isChecked());

        // Removing the first shows the next; undo brings it back, shown.
        ui::pickRow(w.list(), 0);
        w.remove();
        QCOMPARE(w.undoText(), S("удалить таймер"));
        QCOMPARE(w.titles(), QStringList{S("TIM3: отсчёт, 1000 Гц")});
        QCOMPARE(w.memo(), w.codeOf(0));
        w.undo();
        QCOMPARE(w.titles(), (QStringList{S("TIM2: ШИМ, 1000 Гц"), S("TIM3: отсчёт, 1000 Гц")}));
        QCOMPARE(w.list()->currentRow(), 0);
        QVERIFY(w.button("rbPwm")->isChecked());
        const QString trip = ui::checkRoundTrip(w.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));
    }

    // The APB1 divider picked on the clock page: the ×2 rule read-out and
    // the plan follow it (HCLK 72 MHz, 1 kHz wanted).
    void theTwiceRuleFollowsTheApbDivider_data() {
        QTest::addColumn<int>("apb1Item"); // "делить на 1", "на 2", "на 4"
        QTest::addColumn<QString>("pclk");
        QTest::addColumn<QString>("multiplier");
        QTest::addColumn<QString>("timerClock");
        QTest::addColumn<QString>("psc");
        QTest::addColumn<QString>("arr");
        QTest::newRow("/1") << 0 << S("PCLK1 = 72 МГц") << S("×1") << S("72 МГц") << S("PSC = 1")
                            << S("ARR = 35999");
        QTest::newRow("/2") << 1 << S("PCLK1 = 36 МГц") << S("×2") << S("72 МГц") << S("PSC = 1")
                            << S("ARR = 35999");
        QTest::newRow("/4") << 2 << S("PCLK1 = 18 МГц") << S("×2") << S("36 МГц") << S("PSC = 0")
                            << S("ARR = 35999");
    }
    void theTwiceRuleFollowsTheApbDivider() {
        QFETCH(int, apb1Item);
        QFETCH(QString, pclk);
        QFETCH(QString, multiplier);
        QFETCH(QString, timerClock);
        QFETCH(QString, psc);
        QFETCH(QString, arr);
        TimerWindow w(true);
        w.add();
        ui::showPage(w.window, QStringLiteral("tsCLK"));
        ui::pick(w.combo("cbb31"), apb1Item);
        ui::showPage(w.window, QStringLiteral("tsTIM"));
        QCOMPARE(w.text("lblTimerPclk"), pclk);
        QCOMPARE(w.text("lblTimerMultiplier"), multiplier);
        QCOMPARE(w.text("lblTimerClock"), timerClock);
        QVERIFY(w.text("lblTimerRule").contains(multiplier == S("×2") ? S("2 × PCLK1") : S("= PCLK1")));
        QCOMPARE(w.text("lblPsc"), psc);
        QCOMPARE(w.text("lblArr"), arr);
        QCOMPARE(w.memo(), w.codeOf(0));
    }
};

VORNESK_WINDOW_TEST_MAIN(TimerPageTest)

#include "tst_TimerPage.moc"
