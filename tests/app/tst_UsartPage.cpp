/*
 * Tests the USART page by clicking and typing into its controls and comparing the labels, the
 * generated text in the memo, the undo history and the project with expected values. Tests of the
 * page alone use OpenPage, a page on its own model with a 72 MHz clock; tests that involve page
 * switching, the list of USARTs or files open the whole main window, mostly through UsartWindow.
 * Each test builds its own fixture, so no project or history passes from one test to the next.
 * Widgets are looked up by object name, so renaming one in the page breaks the lookups here.
 */
#include "ProjectModel.h"
#include "app/ProjectRoundTrip.h"
#include "app/WindowTest.h"

#include "pages/UsartPage.h"
#include "project/ProjectTexts.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {

// A project whose STM32F103xx clock tree gives PCLK1 = 36 MHz and PCLK2 =
// 72 MHz: HSE 8 MHz through the PLL times 9, APB1 divided by 2.
vornesk::project::Project ClockedProject() {
    // The fields not set below keep the Project defaults, and the 72 MHz rests on them: the
    // crystal stays at 8 MHz, and AHB and APB2 stay undivided. Changing those defaults shifts
    // nearly all the register values expected from OpenPage.
    vornesk::project::Project project;
    auto& clock = project.clock;
    clock.device = vornesk::project::DeviceLine::F103;
    clock.pllFromHse = true;
    clock.pllMul = 9;
    clock.sysClk = vornesk::clock::SysClkSource::Pll;
    clock.apb1Divider = 2;
    return project;
}

// A USART page on its own, reading the clock of a project the test sets,
// shown as the main window shows it: switching to it regenerates it.
struct OpenPage {
    // The model is declared before the page because members are built in declaration order and the
    // page is constructed from the model. Destruction runs in reverse, so the page also goes
    // before the model it reads.
    ProjectModel model;
    UsartPage page{model};
    OpenPage() {
        // The clocked project goes in before the page is shown, so that the generate() at the end
        // of the constructor already works from 72 MHz and 36 MHz.
        model.reset(ClockedProject());
        page.resize(855, 565);
        page.show();
        // Several tests ask isVisible(), which is true only when the widget and its parents are
        // shown, so the page has to be on screen before a test starts. If it isn't, qFatal ends
        // the whole run instead of letting those checks fail one after another for the wrong
        // reason.
        if (!QTest::qWaitForWindowExposed(&page))
            qFatal("page not exposed");
        switchTo();
    }
    void switchTo() { page.generate(); }
    // The clock as the clock page would change it.
    void changeClock(const std::function<void(vornesk::project::ClockPageSettings&)>& change) {
        // The edit goes through the model, not straight into the project, so the page hears of it
        // and can follow, and it becomes a step of the undo history under the given text. The
        // callback sees the clock settings alone.
        model.change(nullptr, QStringLiteral("тактирование"),
                     [&](vornesk::project::Project& p) { change(p.clock); });
    }
    // AHB halved, APB2 by 16: PCLK2 2.25 MHz, where the advice has much to
    // offer; ADCCLK within its limit up to 72 MHz.
    void slowBuses() {
        // With 72 MHz from the PLL, HCLK becomes 36 MHz and PCLK2 36 / 16 = 2.25 MHz. PCLK1 drops
        // as well, to 36 / 2 = 18 MHz, because both APB buses hang on AHB; the USART2 part of
        // adviceIsAppliedInOneClick counts on that. The ADC divider of 6 gives 12 MHz even if
        // PCLK2 goes back to 72 MHz, so the ADC limit doesn't rule out the faster clocks.
        changeClock([](vornesk::project::ClockPageSettings& c) {
            c.ahbDivider = 2;
            c.apb2Divider = 16;
            c.adcDivider = 6;
        });
        switchTo();
    }
    QString text(const char* label) const {
        // The name is plain ASCII, so fromLatin1 is enough for it; expected texts with Cyrillic
        // letters have to go through S() instead.
        return ui::find<QLabel>(&page, QString::fromLatin1(label))->text();
    }
    QString memo() const { return ui::memoText(&page, QStringLiteral("mmo7")); }
    QAbstractButton* button(const char* name) const {
        return ui::find<QAbstractButton>(&page, QString::fromLatin1(name));
    }
    QComboBox* combo(const char* name) const { return ui::find<QComboBox>(&page, QString::fromLatin1(name)); }
};

QString S(const char* utf8) {
    // The literals hold Cyrillic letters and the division sign as UTF-8. Read as Latin-1, each
    // byte would become a character of its own and no comparison with a label would match.
    return QString::fromUtf8(utf8);
}

// The USART page of an open window and its list of USARTs.
struct UsartWindow : ui::OpenWindow {
    // The page has to be in view before the helpers below are used: showing it fills the memo and
    // the labels, and the clicks need visible buttons.
    UsartWindow() { ui::showPage(window, QStringLiteral("ts6")); }
    QListWidget* list() const { return ui::find<QListWidget>(&window, QStringLiteral("lstUsarts")); }
    QAbstractButton* button(const char* name) const {
        return ui::find<QAbstractButton>(&window, QString::fromLatin1(name));
    }
    void add() { ui::click(button("lstUsartsAdd")); }
    void remove() { ui::click(button("lstUsartsRemove")); }
    QStringList titles() const {
        // One text per row, in list order, so a comparison checks the number of USARTs, their
        // order and their rates at once.
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts << list()->item(i)->text();
        return texts;
    }
    QString memo() const { return ui::memoText(&window, QStringLiteral("mmo7")); }
    // What the memo must show for the USART at `index` of the project.
    QString codeOf(std::size_t index) const {
        // The expected text is generated afresh from the project, independently of the page, so a
        // memo left over from another USART is noticed. `at` throws for an index past the list,
        // and the result is dereferenced directly, so the USART asked for must have a rate that
        // code can be generated for.
        const auto code = vornesk::project::GenerateProject(window.project()).usarts.at(index);
        QStringList lines;
        for (const std::string& line : code->lines)
            lines << QString::fromStdString(line);
        // The lines are joined without a newline after the last one, which is the form in which
        // memoText gives the memo back.
        return lines.join(QLatin1Char('\n'));
    }
    // Whether the USART number list lets USARTn be picked, and why not.
    std::pair<bool, QString> offered(int usart) const {
        auto* numbers = ui::find<QComboBox>(&window, QStringLiteral("cbbUsartNumb"));
        // Rows count from 0 and USARTs from 1, so USART3 is row 2. The cast to QStandardItemModel
        // is needed because the enabled state and the tooltip are read from the single item, not
        // from the combo box.
        const QStandardItem* item = qobject_cast<QStandardItemModel*>(numbers->model())->item(usart - 1);
        return {item->isEnabled(), item->toolTip()};
    }
    void typeRate(const QString& rate) {
        auto* baud = ui::find<QComboBox>(&window, QStringLiteral("cbb34"));
        ui::typeInto(baud, rate);
        // Return ends the typing, so the rate is settled as it would be for a user who confirms
        // it. Tests that need the state in the middle of typing call ui::typeInto on its own.
        QTest::keyClick(baud->lineEdit(), Qt::Key_Return);
    }
    QString undoText() const { return window.model().history()->undoText(); }
};

} // namespace

// Qt Test runs the private slots one by one as test functions; a slot whose name ends in _data is
// not a test but fills the table of rows for the slot of the same name. Helpers such as
// verifyAdviceFits therefore stay outside the slots section.
class UsartPageTest : public QObject {
    Q_OBJECT

    // Every text and button of the advice within the box, whole, once the
    // layout has run.
    static void verifyAdviceFits(const QWidget* advice) {
        // Changed texts only post a layout request, and the geometry stays the old one until the
        // event loop handles it. Without this call the check would measure the layout of the
        // previous advice.
        QApplication::processEvents();
        // findChildren goes down through all levels, while geometry() is given in the coordinates
        // of the direct parent. The comparison with the box's contentsRect() therefore presumes
        // that the visible widgets sit directly in the box.
        for (const QWidget* shown : advice->findChildren<QWidget*>()) {
            if (!shown->isVisible())
                continue;
            const auto* label = qobject_cast<const QLabel*>(shown);
            // Labels must have room in both directions, since a wrapped or two-line text can be
            // cut at the bottom too; other widgets are checked by width alone. A failing QVERIFY2
            // returns from this helper only: the failure is recorded, but the calling test goes
            // on.
            QVERIFY2(advice->contentsRect().contains(shown->geometry()) &&
                         (label ? label->sizeHint().width() <= label->width() &&
                                      label->sizeHint().height() <= label->height()
                                : shown->sizeHint().width() <= shown->width()),
                     qPrintable(QStringLiteral("%1 at %2,%3, %4x%5, needs %6x%7")
                                    .arg(shown->objectName())
                                    .arg(shown->x())
                                    .arg(shown->y())
                                    .arg(shown->width())
                                    .arg(shown->height())
                                    .arg(shown->sizeHint().width())
                                    .arg(shown->sizeHint().height())));
        }
    }

private slots:
    // The page as it is built, before its first regeneration.
    void controlsStartWithTheirDefaults() {
        // The page is built here without OpenPage, because OpenPage calls generate() and would
        // overwrite the initial texts this test is about.
        ProjectModel model;
        const UsartPage built(model);
        const QWidget* page = &built;

        // Comparison is exact, spaces included: before the first regeneration the caption lbl112
        // ends in "=", while the generated one ends in "= " with a space. BRR and the error are
        // still placeholders here, 0x0000 and 0, although the clock already reads 8MHz.
        const struct {
            const char* name;
            const char* text;
        } labels[] = {
            {"lbl102", "TX"},
            {"lbl101", "RX"},
            {"lbl104", "CTS"},
            {"lbl103", "RTS"},
            {"pnl49", "PA9"},
            {"pnl48", "PA10"},
            {"pnl52", "PA11"},
            {"pnl51", "PA12"},
            {"lbl106", "TX"},
            {"lbl105", "RX"},
            {"pnl55", "PB6"},
            {"pnl54", "PB7"},
            {"lbl110", "PCLK2"},
            {"lbl111", "8MHz"},
            {"lbl80", "От APB2 Prescaler"},
            {"lbl115", "Задается на вкладке\n     \"Тактирование\""},
            {"lbl112", "USART1EN[0] ="},
            {"lbl113", "1"},
            {"lbl107", "USART_BRR="},
            {"lbl108", "0x0000"},
            {"lbl81", "Ошибка,%"},
            {"lbl114", "0"},
        };
        for (const auto& l : labels)
            QCOMPARE(ui::find<QLabel>(page, QString::fromLatin1(l.name))->text(), S(l.text));
        for (const char* bold : {"lbl102", "lbl101", "lbl104", "lbl103"})
            QVERIFY2(ui::find<QLabel>(page, QString::fromLatin1(bold))->font().bold(), bold);
        for (const char* right : {"lbl111", "lbl114"})
            QVERIFY2(ui::find<QLabel>(page, QString::fromLatin1(right))->alignment() & Qt::AlignRight, right);

        // Within each set of choices exactly one button starts checked: default pins, 8 data bits
        // and 2 stop bits. Later tests lean on this state, for example when a click on chk28 is
        // expected to switch the transmitter off. chk30 is the one button here that starts
        // disabled.
        const struct {
            const char* name;
            const char* text;
            bool checked;
            bool enabled;
        } buttons[] = {
            {"rb36", "Default", true, true},
            {"rb37", "Remap", false, true},
            {"chk24", "Тактирование USART", true, true},
            {"rb38", "8 бит", true, true},
            {"rb39", "9 бит", false, true},
            {"rb40", "1", false, true},
            {"rb41", "0.5", false, true},
            {"rb42", "2", true, true},
            {"rb43", "1.5", false, true},
            {"chk27", "Модуль USART", true, true},
            {"chk28", "Передатчик", true, true},
            {"chk29", "Приемник", true, true},
            {"chk26", "Разрешение прерывания от RXNE (принят байт данных)", false, true},
            {"chk25", "Разрешение прерывания от TC   (передача завершена)", false, true},
            {"chk30", "Разрешение прерывания от TXE (регистр передачи пуст)", false, false},
        };
        for (const auto& b : buttons) {
            auto* button = ui::find<QAbstractButton>(page, QString::fromLatin1(b.name));
            QCOMPARE(button->text(), S(b.text));
            QVERIFY2(button->isChecked() == b.checked, b.name);
            QVERIFY2(button->isEnabled() == b.enabled, b.name);
        }
        QCOMPARE(
            ui::find<QWidget>(page, QStringLiteral("chk26"))->toolTip(),
            S("Прерывание приходит, когда принятый байт готов в регистре USART_DR (бит RXNE в USART_SR). "
              "То же прерывание приходит и при переполнении (бит ORE): следующий байт пришёл раньше, "
              "чем был прочитан предыдущий"));

        const struct {
            const char* name;
            const char* title;
        } groups[] = {
            {"grp10", "Скорость обмена"},  {"grp11", "Длина слова"}, {"grpParity", "Контроль чётности"},
            {"grp12", "Число стоп-битов"}, {"grp15", "Включить"},    {"grpBaudAdvice", "Подбор скорости"},
        };
        for (const auto& g : groups)
            QCOMPARE(ui::find<QGroupBox>(page, QString::fromLatin1(g.name))->title(), S(g.title));

        auto* usart = ui::find<QComboBox>(page, QStringLiteral("cbbUsartNumb"));
        QCOMPARE(usart->count(), 3);
        QCOMPARE(usart->currentText(), QStringLiteral("USART1"));
        QCOMPARE(usart->itemText(2), QStringLiteral("USART3"));
        QVERIFY(!usart->isEditable());

        auto* parity = ui::find<QComboBox>(page, QStringLiteral("cbbParity"));
        QStringList parities;
        for (int i = 0; i < parity->count(); ++i)
            parities << parity->itemText(i);
        // The order matters beyond the look of the list, since parityThroughItsList picks by
        // index: 0 is no parity, 1 even, 2 odd.
        QCOMPARE(parities, QStringList({S("Нет"), S("Чётный (even)"), S("Нечётный (odd)")}));
        QCOMPARE(parity->currentIndex(), 0);
        QVERIFY(parity->isEnabled());
        QVERIFY(!parity->isEditable());
        QCOMPARE(ui::find<QLabel>(page, QStringLiteral("lblParityFrame"))->text(), S("Кадр: 8 бит данных"));

        auto* baud = ui::find<QComboBox>(page, QStringLiteral("cbb34"));
        QStringList rates;
        for (int i = 0; i < baud->count(); ++i)
            rates << baud->itemText(i);
        QCOMPARE(
            rates,
            QString::fromLatin1("2400 4800 9600 14400 19200 28800 38400 57600 76800 115200").split(u' '));
        // Index 2 is 9600, the rate behind the BRR values expected wherever a test sets no rate of
        // its own: 0x0341 at 8 MHz and 0x1D4C at 72 MHz.
        QCOMPARE(baud->currentIndex(), 2);
        QVERIFY(baud->isEditable());
        QCOMPARE(baud->maxVisibleItems(), 14);

        // This page was never shown, so isVisible() would be false for everything on it.
        // isHidden() still tells the widgets hidden on purpose from those that merely wait for
        // their parent.
        QVERIFY(!ui::find<QWidget>(page, QStringLiteral("pnl53"))->isHidden());
        // Nothing to advise on until the page is first filled.
        QVERIFY(ui::find<QWidget>(page, QStringLiteral("grpBaudAdvice"))->isHidden());
        QVERIFY(ui::memoText(page, QStringLiteral("mmo7")).isEmpty());
    }

    void showingThePageWritesTheDriverForTheCurrentClock() {
        // The full window starts from the default project, whose bus clock is 8 MHz, so the
        // numbers differ from those of OpenPage. 8000000 / 9600 = 833.33 rounds to 833 = 0x0341,
        // and the error is (833.33 - 833) / 833.33 = 0.04 %.
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts6"));
        const QWidget* page = ui::find<QWidget>(&open.window, QStringLiteral("ts6"));
        QCOMPARE(ui::memoText(page, QStringLiteral("mmo7")),
                 ui::fixtureAsMemo(QStringLiteral("usart/defaults_usart1_8mhz.txt")));
        const struct {
            const char* name;
            const char* text;
        } labels[] = {{"lbl110", "PCLK2"},
                      {"lbl111", "8MHz"},
                      {"lbl80", "От APB2 Prescaler"},
                      {"lbl112", "USART1EN[0] = "},
                      {"lbl113", "1"},
                      {"lbl108", "0x0341"},
                      {"lbl114", "0.04"}};
        for (const auto& l : labels)
            QCOMPARE(ui::find<QLabel>(page, QString::fromLatin1(l.name))->text(), S(l.text));

        // The USART number chosen on the page names the USART after any page switch.
        auto* pageObject = qobject_cast<const UsartPage*>(page);
        QVERIFY(pageObject);
        // Index 2 is USART3. The name is read while another page is in view, so the choice has to
        // survive leaving the page and must not depend on a regeneration.
        ui::pick(ui::find<QComboBox>(page, QStringLiteral("cbbUsartNumb")), 2);
        ui::showPage(open.window, QStringLiteral("tsCLK"));
        QCOMPARE(pageObject->usartName(), QStringLiteral("USART3"));
        ui::showPage(open.window, QStringLiteral("ts6"));
        QVERIFY(
            ui::memoText(page, QStringLiteral("mmo7")).contains(QStringLiteral("void USART3_Init(void)")));
    }

    void clockIsReadWhenThePageIsShown() {
        OpenPage p;
        // 72000000 / 9600 = 7500 = 0x1D4C without a remainder, hence an error of plain 0.
        QCOMPARE(p.text("lbl111"), QStringLiteral("72MHz"));
        QCOMPARE(p.text("lbl108"), QStringLiteral("0x1D4C"));
        QCOMPARE(p.text("lbl114"), QStringLiteral("0"));

        // HSE 12 MHz halved before the PLL, times 9, AHB divided by 2: 27 MHz.
        p.changeClock([](vornesk::project::ClockPageSettings& c) {
            c.hseMHz = 12;
            c.hseHalfToPll = true;
            c.ahbDivider = 2;
        });
        // The page in view follows the clock at once.
        QCOMPARE(p.text("lbl111"), QStringLiteral("27MHz"));
        // 27000000 / 9600 = 2812.5, which is rounded up to 2813 = 0x0AFD.
        QCOMPARE(p.text("lbl108"), QStringLiteral("0x0AFD"));
    }

    // A firmware without the clock page runs the reset HSI: the page in
    // view shows that bus clock and its BRR at once, and the clock page's
    // again when it goes back in.
    void firmwareWithoutTheClockPageRunsTheResetHsi() {
        OpenPage p;
        QCOMPARE(p.text("lbl108"), QStringLiteral("0x1D4C")); // 72 MHz / 9600
        // Toggles only whether the clock page is part of the firmware. The clock settings stay as
        // they are in the project, which is why the old BRR can come back once the flag is set
        // again.
        const auto clockInFirmware = [&p](bool in) {
            p.model.change(nullptr, QStringLiteral("прошивка"),
                           [in](vornesk::project::Project& project) { project.firmware.clock = in; });
        };
        clockInFirmware(false);
        QCOMPARE(p.text("lbl111"), QStringLiteral("8MHz"));
        QCOMPARE(p.text("lbl108"), QStringLiteral("0x0341")); // 8 MHz / 9600
        QVERIFY(p.memo().contains(QStringLiteral("0x0341")));
        clockInFirmware(true);
        QCOMPARE(p.text("lbl108"), QStringLiteral("0x1D4C"));
    }

    void usart2And3UsePclk1AndTheirOwnPinsOnly() {
        OpenPage p;
        // The remap is chosen first, while USART1 is shown, so that the loop can prove that it
        // doesn't carry over to another USART.
        ui::click(p.button("rb37"));
        QVERIFY(p.page.usartRemap());
        QVERIFY(!p.button("rb36")->isChecked());

        const struct {
            int index;
            const char* clock;
            const char* origin;
            const char* frequency;
            const char* pins[4];
            const char* remapPins[2];   // TX, RX of the full remap, pnl53's first column
            const char* partialPins[2]; // of the partial remap, USART3 alone
            const char* init;
        } cases[] = {
            {1,
             "PCLK1",
             "От APB1 Prescaler",
             "36MHz",
             {"PA2", "PA3", "PA0", "PA1"},
             {"PD5", "PD6"},
             {nullptr, nullptr},
             "void USART2_Init(void)"},
            {2,
             "PCLK1",
             "От APB1 Prescaler",
             "36MHz",
             {"PB10", "PB11", "PB13", "PB14"},
             {"PD8", "PD9"},
             {"PC10", "PC11"},
             "void USART3_Init(void)"},
            {0,
             "PCLK2",
             "От APB2 Prescaler",
             "72MHz",
             {"PA9", "PA10", "PA11", "PA12"},
             {"PB6", "PB7"},
             {nullptr, nullptr},
             "void USART1_Init(void)"},
        };
        for (const auto& c : cases) {
            ui::pick(p.combo("cbbUsartNumb"), c.index);
            QCOMPARE(p.text("lbl110"), QString::fromLatin1(c.clock));
            QCOMPARE(p.text("lbl80"), S(c.origin));
            QCOMPARE(p.text("lbl111"), QString::fromLatin1(c.frequency));
            QCOMPARE(p.text("lbl112"), QStringLiteral("USART%1EN[0] = ").arg(c.index + 1));
            // The panels are listed as TX, RX, CTS, RTS, the same order as the pins in the table
            // above; the two have to be kept in step.
            const char* panels[] = {"pnl49", "pnl48", "pnl52", "pnl51"};
            for (int i = 0; i < 4; ++i)
                QCOMPARE(p.text(panels[i]), QString::fromLatin1(c.pins[i]));
            // Every USART has a remap: its group is shown with its pins.
            QVERIFY(ui::find<QWidget>(&p.page, QStringLiteral("pnl53"))->isVisible());
            QCOMPARE(p.text("pnl55"), QString::fromLatin1(c.remapPins[0]));
            QCOMPARE(p.text("pnl54"), QString::fromLatin1(c.remapPins[1]));
            // A null first pin in the table stands for a USART without a partial remap. The button
            // and its pin panel must then be hidden, and their texts are not compared.
            const bool partial = c.partialPins[0] != nullptr;
            QCOMPARE(p.button("rbPartialRemap")->isVisible(), partial);
            QCOMPARE(ui::find<QWidget>(&p.page, QStringLiteral("pnlPartialTx"))->isVisible(), partial);
            if (partial) {
                QCOMPARE(p.text("pnlPartialTx"), QString::fromLatin1(c.partialPins[0]));
                QCOMPARE(p.text("pnlPartialRx"), QString::fromLatin1(c.partialPins[1]));
            }
            // "Remap" was selected before USART2; from then on "Default" holds.
            QVERIFY(p.button("rb36")->isChecked());
            QVERIFY(!p.button("rb37")->isChecked());
            QVERIFY(!p.page.usartRemap());
            QVERIFY(p.memo().contains(QString::fromLatin1(c.init)));
            QVERIFY(!p.memo().contains(QStringLiteral("AFIO_MAPR_USART1_REMAP")));
        }
    }

    void defaultAndRemapDeselectEachOther() {
        OpenPage p;
        // The line is compared with its exact spacing, since contains() looks for the literal
        // text; realigning the generator's output means changing it here too.
        const QString remapLine = QStringLiteral("AFIO->MAPR   |=   AFIO_MAPR_USART1_REMAP;");
        ui::click(p.button("rb37"));
        QVERIFY(p.button("rb37")->isChecked());
        QVERIFY(!p.button("rb36")->isChecked());
        QVERIFY(p.memo().contains(remapLine));
        QVERIFY(p.memo().contains(QStringLiteral("//Конфигурирование PORTB.6 для TX; PORTB.7 для RX ")));

        // A click on the selected button changes nothing.
        ui::click(p.button("rb37"));
        QVERIFY(p.button("rb37")->isChecked());
        QVERIFY(p.page.usartRemap());

        // USART1 chosen again keeps the remapped pins.
        ui::pick(p.combo("cbbUsartNumb"), 0);
        QVERIFY(p.button("rb37")->isChecked());
        QVERIFY(p.memo().contains(remapLine));

        ui::click(p.button("rb36"));
        QVERIFY(p.button("rb36")->isChecked());
        QVERIFY(!p.button("rb37")->isChecked());
        QVERIFY(!p.memo().contains(remapLine));
        QVERIFY(!p.page.usartRemap());
    }

    void clockCheckBoxSwitchesTheEnableBitAndTheDisableLine() {
        OpenPage p;
        // The text includes the spaces up to the trailing comment. Below it is looked for together
        // with the newline, so nothing may follow it on the same line.
        const QString disable = QStringLiteral("  RCC->APB2ENR &=  ~RCC_APB2ENR_USART1EN;              "
                                               "//Отключить тактирование USART1");
        ui::click(p.button("chk24"));
        QCOMPARE(p.text("lbl113"), QStringLiteral("0"));
        QVERIFY(p.memo().contains(disable + QLatin1Char('\n')));
        ui::click(p.button("chk24"));
        QCOMPARE(p.text("lbl113"), QStringLiteral("1"));
        QVERIFY(!p.memo().contains(disable));
    }

    // While a typed rate is refused the enable bit keeps the last usable
    // case like the other register read-outs, and is greyed like them (found
    // by the random walk: it looked current while the box said otherwise).
    void enableBitIsGreyedWhileTheRateIsRefused() {
        OpenPage p;
        // A rate of 0 is refused, so from here on the page has no case to compute from and the
        // click on the clock box can't reach the label yet.
        ui::typeInto(p.combo("cbb34"), QStringLiteral("0"));
        ui::click(p.button("chk24"));
        auto* bit = ui::find<QLabel>(&p.page, QStringLiteral("lbl113"));
        QCOMPARE(bit->text(), QStringLiteral("1"));
        QVERIFY(!bit->isEnabled());
        ui::typeInto(p.combo("cbb34"), QStringLiteral("9600"));
        QVERIFY(bit->isEnabled());
        // The click made while the rate was refused isn't lost: the bit turns to 0 as soon as a
        // usable rate lets the page compute again.
        QCOMPARE(bit->text(), QStringLiteral("0"));
    }

    // The refusal quotes what was typed or pasted, as text and never as HTML.
    void aRefusedRateIsQuotedAsText() {
        OpenPage p;
        // A QLabel left to detect the format itself would take this for rich text, hide the tags
        // and show a large "96". The test checks both the format and that the tags are still in
        // the text.
        ui::typeInto(p.combo("cbb34"), QStringLiteral("<h1>96</h1>"));
        auto* message = ui::find<QLabel>(&p.page, QStringLiteral("lblBaudMessage"));
        QVERIFY(message->isVisible());
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QVERIFY2(message->text().contains(QStringLiteral("<h1>96</h1>")), qPrintable(message->text()));
    }

    void everyFrameControlRegenerates_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("line");
        // Each line is what one click adds to the memo of the default settings. The three module
        // boxes start ticked, so their click clears a bit with &= ~, while the interrupt and
        // flow-control boxes start unticked and set one with |=. The choices already active at the
        // start, rb38 and rb42, have no row because clicking them changes nothing.
        const struct {
            const char* control;
            const char* line;
        } rows[] = {
            {"rb39", "USART1->CR1  |=   USART_CR1_M;"},
            {"rb40", "USART1->CR2  &=  ~USART_CR2_STOP;                    //Количество стоп-битов: 1"},
            {"rb41", "USART1->CR2  |=   USART_CR2_STOP_0;"},
            {"rb43", "USART1->CR2  |=   USART_CR2_STOP_0|USART_CR2_STOP_1;"},
            {"chk27", "USART1->CR1  &=  ~USART_CR1_UE;"},
            {"chk28", "USART1->CR1  &=  ~USART_CR1_TE;"},
            {"chk29", "USART1->CR1  &=  ~USART_CR1_RE;"},
            {"chk25", "USART1->CR1  |= USART_CR1_TCIE;"},
            {"chk26", "USART1->CR1  |= USART_CR1_RXNEIE;"},
            {"chkCts", "USART1->CR3  |=   USART_CR3_CTSE;"},
            {"chkRts", "USART1->CR3  |=   USART_CR3_RTSE;"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.control) << QString::fromLatin1(r.control) << S(r.line);
    }

    void everyFrameControlRegenerates() {
        QFETCH(QString, control);
        QFETCH(QString, line);
        OpenPage p;
        // The line must be absent before the click, otherwise finding it afterwards would prove
        // nothing. This also pins down that the defaults don't already produce it.
        QVERIFY(!p.memo().contains(line));
        ui::click(ui::find<QAbstractButton>(&p.page, control));
        QVERIFY2(p.memo().contains(line), qPrintable(p.memo()));
    }

    void secondPinGroupAndInterruptsThroughTheControls() {
        OpenPage p;
        ui::pick(p.combo("cbbUsartNumb"), QStringLiteral("USART2"));
        ui::pick(p.combo("cbb34"), QStringLiteral("115200"));
        // Each click flips the start state: 9 data bits and 1 stop bit are chosen, the USART clock
        // and the receiver go off, and the TC and RXNE interrupts go on. The enable bit expected
        // below is 0 for that reason.
        for (const char* name : {"rb39", "rb40", "chk24", "chk29", "chk25", "chk26"})
            ui::click(p.button(name));
        QCOMPARE(p.memo(), ui::fixtureAsMemo(QStringLiteral("usart/usart2_36mhz_interrupts.txt")));
        // USART2 runs from PCLK1: 36000000 / 115200 = 312.5, rounded up to 313 = 0x0139. The error
        // is taken relative to the exact divider, (312.5 - 313) / 312.5 = -0.16 %, and is negative
        // when the divider was rounded up.
        QCOMPARE(p.text("lbl108"), QStringLiteral("0x0139"));
        QCOMPARE(p.text("lbl114"), QStringLiteral("-0.16"));
        QCOMPARE(p.text("lbl113"), QStringLiteral("0"));
    }

    // The three pin groups of USART3 and the flow-control boxes, clicked as a
    // person would: the buttons clear each other, each click is one undo step,
    // and the memo is the generator's text for those settings.
    void pinGroupsAndFlowControlThroughTheControls() {
        OpenPage p;
        QUndoStack* history = p.model.history();
        ui::pick(p.combo("cbbUsartNumb"), QStringLiteral("USART3"));
        ui::click(p.button("rbPartialRemap"));
        QCOMPARE(history->undoText(), S("выводы USART"));
        ui::click(p.button("chkCts"));
        QCOMPARE(history->undoText(), S("управление потоком CTS"));
        ui::click(p.button("chkRts"));
        QCOMPARE(p.memo(), ui::fixtureAsMemo(QStringLiteral("usart/usart3_36mhz_partial_remap_cts_rts.txt")));
        QCOMPARE(p.page.usartPins(), vornesk::usart::UsartRemap::Partial);
        // Looks the button up anew at each call, so the checks below read the current state of all
        // three pin groups after every click or undo.
        const auto checked = [&p](const char* name) { return p.button(name)->isChecked(); };
        QVERIFY(checked("rbPartialRemap") && !checked("rb36") && !checked("rb37"));

        ui::click(p.button("rb37"));
        QVERIFY(checked("rb37") && !checked("rb36") && !checked("rbPartialRemap"));
        QVERIFY(p.memo().contains(QStringLiteral("AFIO->MAPR   |=   AFIO_MAPR_USART3_REMAP_FULLREMAP;")));
        QVERIFY(p.memo().contains(S("  //Конфигурирование PORTD.11 для CTS; PORTD.12 для RTS ")));
        // The rows show the default pins; the boxes name the ones in use.
        QCOMPARE(p.text("pnl52"), QStringLiteral("PB13"));
        QVERIFY(p.button("chkCts")->toolTip().endsWith(S("Вывод: PD11")));
        QVERIFY(p.button("chkRts")->toolTip().endsWith(S("Вывод: PD12")));

        // Undo puts the partial remap back on its button.
        history->undo();
        QVERIFY(checked("rbPartialRemap") && !checked("rb37"));
        QCOMPARE(p.memo(), ui::fixtureAsMemo(QStringLiteral("usart/usart3_36mhz_partial_remap_cts_rts.txt")));

        // Unticked, a box takes its pin and its CR3 line away.
        ui::click(p.button("chkRts"));
        // RTS of USART3 is on PB14 here, and pins 8 to 15 are configured in GPIO_CRH, so the pin's
        // MODE14 bits must leave the memo together with the RTSE line. CTS has to stay untouched.
        QVERIFY(!p.model.project().usarts.front().rts);
        QVERIFY(!p.memo().contains(QStringLiteral("USART_CR3_RTSE")));
        QVERIFY(!p.memo().contains(QStringLiteral("GPIO_CRH_MODE14")));
        QVERIFY(p.memo().contains(QStringLiteral("USART_CR3_CTSE")));

        // Another USART starts on its default pins and has no partial remap.
        ui::pick(p.combo("cbbUsartNumb"), QStringLiteral("USART2"));
        QVERIFY(checked("rb36") && !checked("rbPartialRemap"));
        QVERIFY(!p.button("rbPartialRemap")->isVisible());
        ui::click(p.button("chkCts")); // still on from USART3: off again
        ui::pick(p.combo("cbb34"), QStringLiteral("115200"));
        ui::click(p.button("rb37"));
        QCOMPARE(p.memo(), ui::fixtureAsMemo(QStringLiteral("usart/usart2_36mhz_remap.txt")));
    }

    // Parity from its list: one step each, the frame lines in the memo, and
    // no parity with 9 data bits, which leave it no room in the frame.
    void parityThroughItsList() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ui::showPage(w, QStringLiteral("ts6"));
        const QWidget* page = ui::find<QWidget>(&w, QStringLiteral("ts6"));
        const auto memo = [page] { return ui::memoText(page, QStringLiteral("mmo7")); };
        auto* parity = ui::find<QComboBox>(page, QStringLiteral("cbbParity"));
        auto* nine = ui::find<QAbstractButton>(page, QStringLiteral("rb39"));
        auto* frame = ui::find<QLabel>(page, QStringLiteral("lblParityFrame"));
        auto* undo = ui::find<QAction>(&w, QStringLiteral("actUndo"));
        // The memo and the number of steps are recorded before the first change, so that the undo
        // below can be checked against the exact starting text.
        const QString without = memo();
        const int steps = w.model().history()->count();

        ui::pick(parity, 1);
        QCOMPARE(w.model().history()->count(), steps + 1);
        QCOMPARE(undo->text(), S("&Отменить: чётность"));
        QVERIFY(w.project().usarts.front().parity == vornesk::usart::Parity::Even);
        QVERIFY2(memo().contains(S("  USART1->CR1  |=   USART_CR1_PCE;                     "
                                   "//Контроль чётности включён\n")),
                 qPrintable(memo()));
        QCOMPARE(frame->text(), S("Кадр: 8 бит данных + чётность"));
        // Parity and 9 data bits exclude each other in both directions: here the chosen parity
        // disables the 9-bit button, and further down the chosen 9 bits disable the parity list.
        // The label beside the list names the reason.
        QVERIFY(!nine->isEnabled());
        // The fixture has 1 stop bit, while the page starts with 2. This click is a second step,
        // which is why two undos follow.
        ui::click(ui::find<QAbstractButton>(page, QStringLiteral("rb40")));
        QCOMPARE(memo(), ui::fixtureAsMemo(QStringLiteral("usart/usart1_8mhz_even.txt")));

        undo->trigger();
        undo->trigger();
        QCOMPARE(parity->currentIndex(), 0);
        QCOMPARE(memo(), without);
        QVERIFY(nine->isEnabled());

        ui::click(nine);
        QVERIFY(!parity->isEnabled());
        QCOMPARE(frame->text(), S("Недоступен при 9 битах данных"));
        ui::click(ui::find<QAbstractButton>(page, QStringLiteral("rb38")));
        QVERIFY(parity->isEnabled());
        ui::pick(parity, 2);
        QVERIFY(memo().contains(S("  USART1->CR1  |=   USART_CR1_PS;                      "
                                  "//Контроль по нечётности (odd)\n")));
    }

    void typedRatesOutsideTheListAreUsed() {
        OpenPage p;
        ui::typeInto(p.combo("cbb34"), QStringLiteral("250000"));
        // 72000000 / 250000 = 288 = 0x0120, an exact divider. The list must still hold its 10
        // entries afterwards: a typed rate is used but not added to it.
        QCOMPARE(p.text("lbl108"), QStringLiteral("0x0120"));
        QCOMPARE(p.text("lbl114"), QStringLiteral("0"));
        QCOMPARE(p.combo("cbb34")->count(), 10);

        // While the typing goes on, the text is passed to the memo as it was typed, with its
        // leading zero. The number behind it is 9600 all the same, so BRR stays 0x1D4C.
        ui::typeInto(p.combo("cbb34"), QStringLiteral("09600"));
        QVERIFY(p.memo().contains(S("//          09600 бод; 8 бит данных;")));
        QVERIFY(p.memo().contains(S("0x1D4C;                            //Cкорость обмена 9600 бод")));
    }

    // A file holds a rate as its number: once the typing ends, "09600" is
    // the 9600 that saving and reopening give back, in the box and the memo
    // alike, and the rate typed is one undo step. Saving while still typing
    // settles it too.
    void aRateTypedWithLeadingZerosIsSettledWhenTheTypingEnds() {
        UsartWindow w;
        auto* baud = ui::find<QComboBox>(&w.window, QStringLiteral("cbb34"));
        w.typeRate(QStringLiteral("019200"));
        // QTRY_COMPARE runs the event loop until the text matches or the time is up, so the box
        // may be rewritten shortly after Return and not within the key press itself.
        QTRY_COMPARE(baud->currentText(), QStringLiteral("19200"));
        QCOMPARE(w.window.project().usarts.front().baudRate, std::string("19200"));
        QVERIFY(w.memo().contains(S("//          19200 бод; 8 бит данных;")));
        QCOMPARE(w.undoText(), S("скорость обмена"));
        // A single undo has to lead from 19200 straight back to 9600. If dropping the zero were a
        // step of its own, the project would stop at an intermediate state here.
        w.window.model().history()->undo();
        QCOMPARE(w.window.project().usarts.front().baudRate, std::string("9600"));

        ui::typeInto(baud, QStringLiteral("0038400"));
        // No Return is sent this time, so the rate is still being typed when the round trip saves
        // the project. An empty string means that the round trip found no difference.
        QCOMPARE(ui::checkRoundTrip(w.window), QString());
        QCOMPARE(w.window.project().usarts.front().baudRate, std::string("38400"));
    }

    // The read-outs must show their whole text: a right-aligned number cut at
    // its left edge reads as another number ("-0.0002" as "0002").
    void readOutsShowTheirWholeText_data() {
        QTest::addColumn<int>("usart");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        // 72000000 / 4000001 is just below 18 and is rounded up to 18, which leaves a tiny
        // negative error with many digits. It is the longest text of the table and shows whether
        // the label is wide enough. The first column is the index in the USART list, so 1 means
        // USART2.
        QTest::newRow("error near the top rate")
            << 0 << QStringLiteral("4000001") << S("-0.0000249999999999972");
        QTest::newRow("APB1 clock") << 1 << QStringLiteral("115200") << S("-0.16");
    }

    void readOutsShowTheirWholeText() {
        QFETCH(int, usart);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        OpenPage p;
        ui::pick(p.combo("cbbUsartNumb"), usart);
        ui::typeInto(p.combo("cbb34"), typed);
        if (!error.isEmpty())
            QCOMPARE(p.text("lbl114"), error);
        for (const char* name : {"lbl108", "lbl114", "lbl110", "lbl111", "lbl80", "lbl112", "lbl113"}) {
            auto* label = ui::find<QLabel>(&p.page, QString::fromLatin1(name));
            // The width is measured with the label's own font and compared with the contents
            // rectangle, without the frame. The check of the geometry below adds that the label
            // itself isn't cut off by its parent.
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(needed <= label->contentsRect().width(),
                     qPrintable(QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                                    .arg(QString::fromLatin1(name), label->text())
                                    .arg(needed)
                                    .arg(label->contentsRect().width())));
            const QWidget* parent = label->parentWidget();
            QVERIFY2(parent->rect().contains(label->geometry()), name);
        }
    }

    void unusableRateShowsWhyAndKeepsTheRegisterLabels_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saying");
        QTest::newRow("empty") << QString() << S("не задана");
        QTest::newRow("letters") << QStringLiteral("abc") << S("не целое число");
        QTest::newRow("zero") << QStringLiteral("0") << S("не может быть равна 0");
        QTest::newRow("negative") << QStringLiteral("-5") << S("меньше 0");
        QTest::newRow("fraction") << QStringLiteral("1.5") << S("не целое число");
        // The limits follow from PCLK2 = 72 MHz. The smallest divider is 16, so the top rate is
        // 72000000 / 16 = 4500000. At the other end, 100 baud would need 720000, far more than the
        // 16 bits of BRR hold.
        QTest::newRow("too fast") << QStringLiteral("9000000") << S("больше 4500000");
        QTest::newRow("too slow") << QStringLiteral("100") << S("недостижима при PCLK2 = 72MHz");
    }

    void unusableRateShowsWhyAndKeepsTheRegisterLabels() {
        QFETCH(QString, typed);
        QFETCH(QString, saying);
        OpenPage p;
        // The enable bit is brought to 0 first, so that it differs from its starting value. When
        // the box is ticked again during the refusal, a bit that stays 0 is then known to have
        // been kept.
        ui::click(p.button("chk24"));
        QCOMPARE(p.text("lbl113"), QStringLiteral("0"));

        // Typed key by key, a prefix can be a usable rate: the labels must
        // keep what they showed before the last key.
        auto* baud = p.combo("cbb34");
        // All but the last character is typed first and the labels are noted. For "9000000" the
        // prefix 900000 is usable and gives 72000000 / 900000 = 80, so the labels really change
        // before the last key makes the rate too high.
        ui::typeInto(baud, typed.chopped(typed.isEmpty() ? 0 : 1));
        const QString brr = p.text("lbl108");
        const QString error = p.text("lbl114");
        // An empty text has no last character to send; calling back() on it would not be allowed.
        if (typed.isEmpty())
            QVERIFY(baud->currentText().isEmpty());
        else
            QTest::keyClick(baud->lineEdit(), typed.back().toLatin1());
        QCOMPARE(baud->currentText(), typed);

        auto* message = ui::find<QLabel>(&p.page, QStringLiteral("lblBaudMessage"));
        QVERIFY(message->isVisible());
        QVERIFY2(message->text().contains(saying), qPrintable(message->text()));
        QCOMPARE(message->palette().color(QPalette::WindowText), QColor(Qt::red));
        // The memo shows the same sentence as the message instead of the code, so no text for an
        // earlier rate can be copied as if it belonged to this one. The reason is given in the
        // page and not in a dialog, which the next check makes sure of.
        QCOMPARE(p.memo(), message->text());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(p.text("lbl108"), brr);
        QCOMPARE(p.text("lbl114"), error);

        // Still no usable rate: the enable bit is not recomputed either.
        ui::click(p.button("chk24"));
        QCOMPARE(p.text("lbl113"), QStringLiteral("0"));
        QCOMPARE(p.text("lbl108"), brr);
        QCOMPARE(p.memo(), message->text());

        ui::typeInto(p.combo("cbb34"), QStringLiteral("76800"));
        QVERIFY(!message->isVisible());
        // 72000000 / 76800 = 937.5 becomes 938 = 0x03AA, with an error of -0.5 / 937.5 = -0.0533
        // %. The enable bit catches up in the same regeneration and shows the tick made during the
        // refusal.
        QCOMPARE(p.text("lbl108"), QStringLiteral("0x03AA"));
        QCOMPARE(p.text("lbl114"), QStringLiteral("-0.0533333333333333"));
        QCOMPARE(p.text("lbl113"), QStringLiteral("1"));
        QVERIFY(p.memo().startsWith(QStringLiteral("//*****")));
        QVERIFY(p.memo().contains(S("//Cкорость обмена 76800 бод")));
    }

    // Beside the error: the nearest rates without error and the bus clocks
    // that would do better, for every rate typed; while a rate is refused the
    // reason stands in their place.
    void adviceFollowsTheTypedRate() {
        OpenPage p;
        // At 72 MHz the rate 38400 has the exact divider 1875, and no clock could do better. The
        // slow bus leaves an error and gives the advice something to say.
        p.slowBuses();
        auto* advice = ui::find<QWidget>(&p.page, QStringLiteral("grpBaudAdvice"));
        auto* message = ui::find<QLabel>(&p.page, QStringLiteral("lblBaudMessage"));
        auto* clocks = ui::find<QLabel>(&p.page, QStringLiteral("lblBetterClocks"));

        ui::typeInto(p.combo("cbb34"), QStringLiteral("38400"));
        QVERIFY(advice->isVisible());
        QVERIFY(!message->isVisible());
        // 2250000 / 38400 = 58.59 is rounded to 59, hence -0.69 %. The neighbours offered below
        // divide evenly: 2250000 / 60 = 37500 and 2250000 / 50 = 45000.
        QCOMPARE(p.text("lbl114"), QStringLiteral("-0.693333333333333"));
        QCOMPARE(p.text("lblExactRates"), S("Без ошибки:"));
        QCOMPARE(p.text("lblRate1"), S("37500 бод"));
        QCOMPARE(p.text("lblRate2"), S("45000 бод"));
        // The AHB divider is named only where it changes; the rows show the
        // best two, the tooltip all of them with the page's own error.
        QCOMPARE(clocks->text(), S("Меньше ошибка при PCLK2 (ещё 3 — в подсказке):"));
        QCOMPARE(p.text("lblClock1"), S("72 МГц (AHB ÷1, APB2 ÷1): 0 %"));
        QCOMPARE(p.text("lblClock2"), S("36 МГц (APB2 ÷1): -0,0533 %"));
        QCOMPARE(clocks->toolTip(), S("Меньше ошибка при PCLK2:\n"
                                      "72 МГц (AHB ÷1, APB2 ÷1): 0 %\n"
                                      "36 МГц (APB2 ÷1): -0,0533333333333333 %\n"
                                      "18 МГц (APB2 ÷2): -0,0533333333333333 %\n"
                                      "9 МГц (APB2 ÷4): 0,16 %\n"
                                      "4,5 МГц (APB2 ÷8): 0,16 %"));
        QCOMPARE(p.button("btnApplyClock1")->toolTip(),
                 S("Делитель AHB станет ÷1 (это меняет HCLK и обе шины APB), делитель APB2 — ÷1: "
                   "PCLK2 станет 72 МГц"));
        QCOMPARE(p.button("btnApplyClock2")->toolTip(), S("Делитель APB2 станет ÷1: PCLK2 станет 36 МГц"));
        verifyAdviceFits(advice);

        // 2250000 / 12 = 187500 doesn't fit into the 16 bits of BRR, so the rate is refused and
        // the message takes the place of the advice.
        ui::typeInto(p.combo("cbb34"), QStringLiteral("12"));
        QVERIFY(!advice->isVisible());
        QVERIFY(message->isVisible());

        // 2.25 MHz / 16: the fastest rate there is, and exact.
        ui::typeInto(p.combo("cbb34"), QStringLiteral("140625"));
        QVERIFY(advice->isVisible());
        QVERIFY(!message->isVisible());
        QCOMPARE(p.text("lbl108"), QStringLiteral("0x0010"));
        // The rate asked is exact: said first, so that 125000 is not read as a correction.
        QCOMPARE(p.text("lblExactRates"), S("Выбранная скорость — без ошибки; ещё:"));
        // The next whole divider that gives a whole rate is 18, for 125000 baud. Nothing faster
        // than 140625 exists at this clock, so the second row and its button are hidden.
        QCOMPARE(p.text("lblRate1"), S("125000 бод"));
        QVERIFY(!p.button("btnApplyRate2")->isVisible());
        QCOMPARE(clocks->text(), S("Делители AHB и APB2 не дают меньшей ошибки\n"
                                   "без превышения допустимых частот"));
        QVERIFY(clocks->toolTip().isEmpty());
        for (const char* name : {"btnApplyClock1", "btnApplyClock2"})
            QVERIFY2(!p.button(name)->isVisible(), name);
        verifyAdviceFits(advice);
    }

    // "Применить" changes the project as typing the rate or choosing the
    // dividers on the clock page would, one undo step each.
    void adviceIsAppliedInOneClick() {
        OpenPage p;
        p.slowBuses();
        QUndoStack* history = p.model.history();
        ui::typeInto(p.combo("cbb34"), QStringLiteral("38400"));
        // Typing may still be open as a step that further changes would join. Closing it here
        // makes the count below a firm base for "one step per click".
        p.model.finishTyping();
        const int steps = history->count();

        QTest::mouseClick(p.button("btnApplyRate2"), Qt::LeftButton);
        QCOMPARE(p.model.project().usarts.front().baudRate, std::string("45000"));
        QCOMPARE(p.combo("cbb34")->currentText(), QStringLiteral("45000"));
        QCOMPARE(p.text("lbl114"), QStringLiteral("0"));
        QVERIFY(p.memo().contains(S("45000 бод")));
        QCOMPARE(p.text("lblExactRates"), S("Выбранная скорость — без ошибки; ещё:"));
        QCOMPARE(history->count(), steps + 1);
        QCOMPARE(history->undoText(), S("скорость обмена"));
        history->undo();
        QCOMPARE(p.combo("cbb34")->currentText(), QStringLiteral("38400"));
        QCOMPARE(p.text("lblRate2"), S("45000 бод"));

        // 36 MHz: APB2 undivided, AHB as it is.
        QTest::mouseClick(p.button("btnApplyClock2"), Qt::LeftButton);
        // This is a reference into the model's project, not a copy, so the checks after later
        // clicks and undos read the current dividers without fetching them again.
        const auto& clock = p.model.project().clock;
        QCOMPARE(clock.ahbDivider, 2);
        QCOMPARE(clock.apb2Divider, 1);
        QCOMPARE(p.text("lbl111"), QStringLiteral("36MHz"));
        QCOMPARE(p.text("lbl114"), QStringLiteral("-0.0533333333333333"));
        QCOMPARE(history->undoText(), S("делители шин"));
        // 72 MHz: AHB undivided too.
        QTest::mouseClick(p.button("btnApplyClock1"), Qt::LeftButton);
        QCOMPARE(clock.ahbDivider, 1);
        QCOMPARE(clock.apb2Divider, 1);
        QCOMPARE(p.text("lbl111"), QStringLiteral("72MHz"));
        // The undone change of the rate was dropped from the history when the first new clock step
        // was pushed. What remains above `steps` are the two clicks on the clock buttons, and the
        // two undos below take back exactly these.
        QCOMPARE(history->count(), steps + 2);
        history->undo();
        history->undo();
        QCOMPARE(clock.ahbDivider, 2);
        QCOMPARE(clock.apb2Divider, 16);
        p.switchTo();
        QCOMPARE(p.text("lbl111"), QStringLiteral("2.25MHz"));

        // USART2 sits on APB1: its button sets APB1's divider.
        ui::pick(p.combo("cbbUsartNumb"), 1);
        QCOMPARE(p.text("lbl110"), QStringLiteral("PCLK1"));
        ui::typeInto(p.combo("cbb34"), QStringLiteral("921600"));
        // PCLK1 is 36 / 2 = 18 MHz here. 18000000 / 921600 = 19.53 is far from whole, while 36 MHz
        // gives 39.06, rounded to 39, with an error of 0.16 %.
        QCOMPARE(p.text("lbl111"), QStringLiteral("18MHz"));
        QCOMPARE(p.text("lblClock1"), S("36 МГц (APB1 ÷1): 0,16 %"));
        QTest::mouseClick(p.button("btnApplyClock1"), Qt::LeftButton);
        QCOMPARE(clock.apb1Divider, 1);
        // Only the divider of the USART's own bus may change: APB2 and AHB have to keep the values
        // from slowBuses().
        QCOMPARE(clock.apb2Divider, 16);
        QCOMPARE(clock.ahbDivider, 2);
        QCOMPARE(p.text("lbl114"), QStringLiteral("0.16"));
    }

    // The advice reads the clock page as the rest of the USART page does:
    // each time the page is shown, and for the chosen USART's bus.
    void adviceFollowsTheClockPage() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        auto label = [&w](const char* name) {
            return ui::find<QLabel>(&w, QString::fromLatin1(name))->text();
        };

        ui::showPage(w, QStringLiteral("ts6"));
        // At 8 MHz the rate 9600 needs 833.33, so the neighbours with whole dividers are offered:
        // 8000000 / 1000 = 8000 and 8000000 / 800 = 10000.
        QCOMPARE(label("lblExactRates"), S("Без ошибки:"));
        QCOMPARE(label("lblRate1"), S("8000 бод"));
        QCOMPARE(label("lblRate2"), S("10000 бод"));
        QCOMPARE(label("lblBetterClocks"),
                 S("Делители AHB и APB2 не дают меньшей ошибки\nбез превышения допустимых частот"));

        ui::showPage(w, QStringLiteral("tsCLK"));
        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbb23")), S("делить на 4"));
        ui::showPage(w, QStringLiteral("ts6"));
        // APB2 divided by 4 leaves 2 MHz, where 9600 needs 208.33 and the error is 0.16 %. Less
        // division does better: 0.04 % at 8 MHz, and -0.08 % at 4 MHz, where 416.67 is rounded up
        // to 417.
        QCOMPARE(label("lbl111"), QStringLiteral("2MHz"));
        QCOMPARE(label("lblBetterClocks"), S("Меньше ошибка при PCLK2:"));
        QCOMPARE(label("lblClock1"), S("8 МГц (APB2 ÷1): 0,04 %"));
        QCOMPARE(label("lblClock2"), S("4 МГц (APB2 ÷2): -0,08 %"));

        ui::showPage(w, QStringLiteral("tsCLK"));
        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbb26")), S("Делить на 2"));
        ui::showPage(w, QStringLiteral("ts6"));
        // AHB by 2 and APB2 by 4 give 1 MHz. To reach 8 MHz both dividers must now change, so the
        // first row names both; 4 MHz needs APB2 alone, and its row leaves AHB out.
        QCOMPARE(label("lbl111"), QStringLiteral("1MHz"));
        QCOMPARE(label("lblClock1"), S("8 МГц (AHB ÷1, APB2 ÷1): 0,04 %"));
        QCOMPARE(label("lblClock2"), S("4 МГц (APB2 ÷1): -0,08 %"));

        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbbUsartNumb")), 1);
        // APB1 isn't divided, so PCLK1 is 4 MHz from the halved AHB alone. Only 8 MHz improves on
        // that, which is why the second button has to be hidden.
        QCOMPARE(label("lbl111"), QStringLiteral("4MHz"));
        QCOMPARE(label("lblBetterClocks"), S("Меньше ошибка при PCLK1:"));
        QCOMPARE(label("lblClock1"), S("8 МГц (AHB ÷1, APB1 ÷1): 0,04 %"));
        QVERIFY(!ui::find<QWidget>(&w, QStringLiteral("btnApplyClock2"))->isVisible());

        // Applied, the dividers are the clock page's as if chosen there.
        QTest::mouseClick(ui::find<QPushButton>(&w, QStringLiteral("btnApplyClock1")), Qt::LeftButton);
        QCOMPARE(label("lbl111"), QStringLiteral("8MHz"));
        ui::showPage(w, QStringLiteral("tsCLK"));
        QCOMPARE(ui::find<QComboBox>(&w, QStringLiteral("cbb26"))->currentIndex(), 0);
        QCOMPARE(ui::find<QComboBox>(&w, QStringLiteral("cbb22"))->currentIndex(), 0);
        QCOMPARE(label("lbl48"), QStringLiteral("8MHz"));
        ui::find<QAction>(&w, QStringLiteral("actUndo"))->trigger();
        QCOMPARE(ui::find<QComboBox>(&w, QStringLiteral("cbb26"))->currentText(), S("Делить на 2"));
        QCOMPARE(label("lbl48"), QStringLiteral("4MHz"));
    }

    // Two USARTs built by clicking: each shows its own settings and text,
    // neither can become the other, the file holds both, and picking one is
    // no change of the project.
    void twoUsartsBuiltByClicking() {
        UsartWindow w;
        QCOMPARE(w.titles(), QStringList{S("USART1, 9600 бод")});
        w.add();
        QCOMPARE(w.undoText(), S("добавить USART"));
        QCOMPARE(w.titles(), (QStringList{S("USART1, 9600 бод"), S("USART2, 9600 бод")}));
        // The added USART becomes the current one, so the rate and the interrupt set next go to
        // USART2 and leave USART1 as it was.
        QCOMPARE(w.list()->currentRow(), 1);
        QCOMPARE(ui::find<QComboBox>(&w.window, QStringLiteral("cbbUsartNumb"))->currentText(),
                 QStringLiteral("USART2"));
        w.typeRate(QStringLiteral("115200"));
        ui::click(w.button("chk25"));
        QCOMPARE(w.titles(), (QStringList{S("USART1, 9600 бод"), S("USART2, 115200 бод")}));
        QCOMPARE(w.memo(), w.codeOf(1));
        QVERIFY(w.memo().contains(QStringLiteral("void USART2_Init(void)")));
        // A number already used by another entry is disabled in the list and its tooltip says why.
        // The entry's own number stays available, as the check of offered(1) shows once USART1 is
        // current.
        QCOMPARE(w.offered(1), std::make_pair(false, S("USART1 уже есть в списке")));
        QCOMPARE(w.offered(3), std::make_pair(true, QString()));

        const int steps = w.window.model().history()->count();
        ui::pickRow(w.list(), 0);
        // The selected row is a matter of the view: it must not add a step that undo would then
        // have to take back.
        QCOMPARE(w.window.model().history()->count(), steps);
        QCOMPARE(w.memo(), w.codeOf(0));
        QCOMPARE(ui::find<QComboBox>(&w.window, QStringLiteral("cbb34"))->currentText(),
                 QStringLiteral("9600"));
        QVERIFY(!w.button("chk25")->isChecked());
        QCOMPARE(w.offered(2), std::make_pair(false, S("USART2 уже есть в списке")));
        QVERIFY(w.offered(1).first);

        QCOMPARE(w.window.project().usarts.size(), std::size_t(2));
        // The list in the project is indexed from 0 like the rows of the page, so entry 1 is the
        // USART added second. The round trip after it checks that both entries survive saving and
        // loading.
        QCOMPARE(w.window.project().usarts[1].baudRate, std::string("115200"));
        const QString trip = ui::checkRoundTrip(w.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));
    }

    // Removing the USART shown leaves the next one shown; undo brings the
    // removed one back and shows it; undoing to the saved state clears the
    // mark. With no USART left the page is off.
    void removeUndoAndTheEmptyPage() {
        UsartWindow w;
        w.add();
        w.typeRate(QStringLiteral("57600"));
        QTemporaryDir dir;
        // The project is saved with both USARTs, which sets the point that the modified mark is
        // measured against. The file lies in a temporary directory that Qt removes when `dir` goes
        // out of scope.
        QVERIFY(w.window.saveProjectAs(dir.filePath(QStringLiteral("two.vornesk"))));
        ui::pickRow(w.list(), 0);
        QVERIFY(!w.window.isWindowModified());
        w.remove();
        QCOMPARE(w.undoText(), S("удалить USART"));
        QVERIFY(w.window.isWindowModified());
        QCOMPARE(w.titles(), QStringList{S("USART2, 57600 бод")});
        QCOMPARE(w.list()->currentRow(), 0);
        QCOMPARE(w.memo(), w.codeOf(0));
        QVERIFY(w.offered(1).first);

        // The undo is made while another page is in view, so the USART page must pick up the
        // restored entry when it is shown again.
        ui::showPage(w.window, QStringLiteral("ts7"));
        w.window.model().history()->undo();
        ui::showPage(w.window, QStringLiteral("ts6"));
        QCOMPARE(w.titles(), (QStringList{S("USART1, 9600 бод"), S("USART2, 57600 бод")}));
        QCOMPARE(w.list()->currentRow(), 0);
        QCOMPARE(w.memo(), w.codeOf(0));
        // The removal was the only change after saving. Undoing it leads back to the saved point,
        // so the window counts as unmodified again.
        QVERIFY(!w.window.isWindowModified());

        // Undo of a change to the second USART shows the second one.
        ui::pickRow(w.list(), 0);
        w.window.model().history()->undo(); // the rate of USART2
        QCOMPARE(w.list()->currentRow(), 1);
        QCOMPARE(ui::find<QComboBox>(&w.window, QStringLiteral("cbb34"))->currentText(),
                 QStringLiteral("9600"));

        w.remove();
        w.remove();
        QCOMPARE(w.list()->count(), 0);
        QVERIFY(w.window.project().usarts.empty());
        // The memo gives an explanation instead of code, and the settings are disabled as a whole.
        // The add button stays enabled, because it is the way out of this state.
        QCOMPARE(w.memo(), S("USART не используется: добавьте USART в список"));
        QVERIFY(!ui::find<QWidget>(&w.window, QStringLiteral("scrollUsart"))->isEnabled());
        QVERIFY(!w.button("lstUsartsRemove")->isEnabled());
        QVERIFY(w.button("lstUsartsAdd")->isEnabled());
        // An empty list has to survive saving and loading as an empty list, and must not come back
        // with the default USART1.
        const QString trip = ui::checkRoundTrip(w.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));

        w.add();
        QCOMPARE(w.titles(), QStringList{S("USART1, 9600 бод")});
        QVERIFY(ui::find<QWidget>(&w.window, QStringLiteral("scrollUsart"))->isEnabled());
        QCOMPARE(w.memo(), w.codeOf(0));
    }

    // "Добавить" gives the device's first USART not yet listed, and stops
    // where the device has no more: a low-density chip has no USART3.
    void addingStopsAtTheDevicesUsarts_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("STM32F103C8") << QStringLiteral("STM32F103C8")
                                     << QStringList{S("USART1, 9600 бод"), S("USART2, 9600 бод"),
                                                    S("USART3, 9600 бод")};
        QTest::newRow("STM32F103C6") << QStringLiteral("STM32F103C6")
                                     << QStringList{S("USART1, 9600 бод"), S("USART2, 9600 бод")};
    }
    void addingStopsAtTheDevicesUsarts() {
        QFETCH(QString, device);
        QFETCH(QStringList, titles);
        UsartWindow w;
        vornesk::project::Project project;
        // Both the device line and the exact part are set: the two rows share the line F103 and
        // differ only in the part, which alone decides whether USART3 exists.
        project.clock.device = vornesk::project::DeviceLine::F103;
        project.firmware.device = device.toStdString();
        w.window.setProject(project);
        // The loop ends when the page disables the button after the device's last USART, so the
        // button's state is itself part of what is tested.
        while (w.button("lstUsartsAdd")->isEnabled())
            w.add();
        QCOMPARE(w.titles(), titles);
        // USART1 removed, the one added again is USART1, at the end.
        ui::pickRow(w.list(), 0);
        w.remove();
        w.add();
        // New entries go to the end whatever their number, so the list keeps the order of adding:
        // after this step USART1 stands behind USART2.
        QCOMPARE(w.titles().last(), S("USART1, 9600 бод"));
        // Two titles mean the C6 row. There USART3 is blocked because the chip lacks it, with a
        // tooltip other than the one for a number already in the list.
        if (titles.size() == 2)
            QCOMPARE(w.offered(3), std::make_pair(false, S("У STM32F103C6 нет USART3")));
    }

    // The second USART's pins in conflict are told on the page's line, and
    // go with it.
    void secondUsartsConflictsShowOnThePageLine() {
        UsartWindow w;
        w.add(); // USART2: TX on PA2
        ui::showPage(w.window, QStringLiteral("TabSheet1"));
        // Ticks the box of the pin that USART2 already uses for TX, which creates the conflict on
        // another page than the one that has to report it.
        ui::click(ui::find<QAbstractButton>(ui::find<QWidget>(&w.window, QStringLiteral("TabSheet1")),
                                            ui::pinBox(2)));
        ui::showPage(w.window, QStringLiteral("ts6"));
        // The label is searched for inside ts6, so that the line checked is the one belonging to
        // this page.
        auto* line = ui::find<QLabel>(ui::find<QWidget>(&w.window, QStringLiteral("ts6")),
                                      QStringLiteral("pinConflicts"));
        QVERIFY(line->isVisible());
        QVERIFY2(line->toolTip().contains(QStringLiteral("PA2")), qPrintable(line->toolTip()));
        // The current row is still the added USART2, so this takes away one side of the conflict.
        // The line must disappear at once, without another page switch.
        w.remove();
        QVERIFY(!line->isVisible());
    }
};

// Supplies the main function that runs the test class. The .moc file after it is needed because a
// class with Q_OBJECT is declared in a .cpp file: its meta-object code must be compiled here,
// where the class is known.
VORNESK_WINDOW_TEST_MAIN(UsartPageTest)
#include "tst_UsartPage.moc"
