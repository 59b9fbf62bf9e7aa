/*
 * Drives the window by key presses and typed values, and checks where the focus goes, what reaches
 * the clipboard and which controls are enabled. Each test opens a window of its own, finds
 * controls by object name and shows a page before using what is on it. Several tests put a memo
 * into its message state by typing an unusable value into a combo box, then watch the copy and
 * save controls and the read-outs follow. The last one follows the clock memo and its caption
 * through a change of device.
 */
#include "app/WindowTest.h"

#include <QClipboard>
#include <QLabel>
#include <QToolButton>

namespace {

// The pages with a code memo, with the memo's name and the button that
// writes code into it where showing the page does not.
const struct {
    const char* page;
    // Also the stem of the button names: "mmo1" leads to "mmo1Copy" and "mmo1Save".
    const char* memo;
    const char* writeCode;
} kMemoPages[] = {{"TabSheet1", "mmo1", "chk16"},
                  {"tsCLK", "mmo4", "btn3"},
                  {"ts6", "mmo7", nullptr},
                  {"ts8", "mmo5", nullptr},
                  {"ts3", "mmo8", nullptr}};

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // Tab walks every page's controls and leaves each memo again: it never
    // types a tab into the code, and the memo's buttons are on the way.
    void tabWalksPastEveryMemoToItsButtons() {
        // One window serves all five rows, so pages opened earlier stay built while later ones are
        // walked.
        ui::OpenWindow open;
        for (const auto& p : kMemoPages) {
            ui::showPage(open.window, QString::fromLatin1(p.page));
            // Copy and save are offered, and so reached, once there is code.
            if (p.writeCode)
                ui::click(ui::find<QAbstractButton>(&open.window, QString::fromLatin1(p.writeCode)));
            auto* memo = ui::find<QPlainTextEdit>(&open.window, QString::fromLatin1(p.memo));
            // Taken after the click that writes code, so any difference at the end can come only
            // from the Tab presses.
            const QString before = memo->toPlainText();
            auto* copy =
                ui::find<QToolButton>(&open.window, QString::fromLatin1(p.memo) + QStringLiteral("Copy"));
            auto* save =
                ui::find<QToolButton>(&open.window, QString::fromLatin1(p.memo) + QStringLiteral("Save"));
            memo->setFocus();
            bool reachedCopy = false, reachedSave = false;
            // The limit of 300 presses ends the walk if the focus circles without ever meeting one
            // of the buttons; the check after the loop then fails.
            for (int step = 0; step < 300 && !(reachedCopy && reachedSave); ++step) {
                // The key goes to whichever widget has the focus now, as it would for a person,
                // and not to the memo each time.
                QWidget* focused = QApplication::focusWidget();
                QVERIFY(focused);
                QTest::keyClick(focused, Qt::Key_Tab);
                // Fails only when the memo had the focus before the press and still has it after.
                // Coming back to the memo later in the circle is allowed.
                QVERIFY2(QApplication::focusWidget() != memo || focused != memo,
                         qPrintable(QStringLiteral("Tab stays in %1").arg(memo->objectName())));
                // Or-ed together because the two buttons are met on different steps, in either
                // order.
                reachedCopy |= QApplication::focusWidget() == copy;
                reachedSave |= QApplication::focusWidget() == save;
            }
            QVERIFY2(reachedCopy && reachedSave, p.memo);
            QCOMPARE(memo->toPlainText(), before);
        }
    }

    void menuShortcutsCopyTheCodeAndTurnThePages() {
        ui::OpenWindow open;
        auto* tabs = ui::find<QTabWidget>(&open.window, QStringLiteral("PageControl1"));
        ui::showPage(open.window, QStringLiteral("ts8"));
        // Emptied first so that text left by an earlier test cannot pass for a copy made here.
        QApplication::clipboard()->clear();
        // Sent to the window and not to the memo: the shortcut has to find the code of the current
        // page by itself.
        QTest::keyClick(&open.window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), ui::memoText(&open.window, QStringLiteral("mmo5")));

        // Positions are taken relative to the DMA page. With that page at index 3, one Page Down
        // gives 4, and two Page Ups from there give 2.
        const int dma = tabs->currentIndex();
        QTest::keyClick(&open.window, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), dma + 1);
        QTest::keyClick(&open.window, Qt::Key_PageUp, Qt::ControlModifier);
        QTest::keyClick(&open.window, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), dma - 1);

        // A message is not code: nothing reaches the clipboard.
        ui::showPage(open.window, QStringLiteral("ts6"));
        // A rate of 0 yields no code, so the memo now holds a message.
        ui::typeInto(ui::find<QComboBox>(&open.window, QStringLiteral("cbb34")), QStringLiteral("0"));
        // A known text is put there because the check is that the shortcut leaves the clipboard
        // alone, which an empty one would show less clearly.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(&open.window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    // While a memo holds a message instead of code, it wraps and offers no copy or save.
    void messageInTheMemoCannotBeCopiedOrSaved() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts6"));
        auto* memo = ui::find<QPlainTextEdit>(&open.window, QStringLiteral("mmo7"));
        auto* copy = ui::find<QToolButton>(&open.window, QStringLiteral("mmo7Copy"));
        auto* save = ui::find<QToolButton>(&open.window, QStringLiteral("mmo7Save"));
        // The starting point: a freshly shown page already has code, so the disabling seen below
        // comes from the typed value.
        QVERIFY(copy->isEnabled() && save->isEnabled());
        // Not a number at all. The message quotes the input in guillemets, so the reader sees
        // which entry is meant.
        ui::typeInto(ui::find<QComboBox>(&open.window, QStringLiteral("cbb34")), QStringLiteral("abc"));
        QVERIFY(memo->toPlainText().contains(QStringLiteral("«abc»")));
        QVERIFY(!copy->isEnabled() && !save->isEnabled());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // The read-outs of the last usable rate are greyed, not taken for this one's.
        for (const char* name : {"lbl108", "lbl114"})
            QVERIFY2(!ui::find<QLabel>(&open.window, QString::fromLatin1(name))->isEnabled(), name);
        // A usable rate must undo every effect of the bad one: the buttons, the wrapping and the
        // greyed read-out.
        ui::typeInto(ui::find<QComboBox>(&open.window, QStringLiteral("cbb34")), QStringLiteral("9600"));
        QVERIFY(copy->isEnabled() && save->isEnabled());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(ui::find<QLabel>(&open.window, QStringLiteral("lbl108"))->isEnabled());

        ui::showPage(open.window, QStringLiteral("ts8"));
        auto* buffer = ui::find<QLabel>(&open.window, QStringLiteral("pnl67"));
        // More than 65,535, the largest count that the 16-bit transfer counter of an STM32F1 DMA
        // channel can hold. The label is greyed because its size no longer belongs to what is
        // typed.
        ui::typeInto(ui::find<QComboBox>(&open.window, QStringLiteral("cbb39")), QStringLiteral("70000"));
        QVERIFY(!buffer->isEnabled());
        QVERIFY(!ui::find<QToolButton>(&open.window, QStringLiteral("mmo5Save"))->isEnabled());
        // Back in range: 700 enables the label again and appears in it as the size of the array.
        ui::typeInto(ui::find<QComboBox>(&open.window, QStringLiteral("cbb39")), QStringLiteral("700"));
        QVERIFY(buffer->isEnabled());
        QCOMPARE(buffer->text(), QStringLiteral("BuffTxd[700]"));
    }

    // Every control a rule keeps disabled says why.
    void disabledControlsSayWhy() {
        ui::OpenWindow open;
        for (const char* page : {"ts6", "ts8", "ts3"}) {
            ui::showPage(open.window, QString::fromLatin1(page));
            // The same names are tried on every page, because some controls exist only once their
            // page is built.
            for (const char* name : {"chk30", "chk33", "cbb40", "rb51", "chk38", "chk41", "se1"}) {
                auto* control = open.window.findChild<QWidget*>(QString::fromLatin1(name));
                // Passes over a name that is not found, a control hidden or on another page, and
                // one that is enabled. Only a visible, disabled control owes an explanation.
                if (!control || !control->isVisibleTo(open.window.centralWidget()) || control->isEnabled())
                    continue;
                QVERIFY2(!control->toolTip().isEmpty(), name);
            }
        }
        // The opposite direction: once chk35 enables cbb40, its explanation must go too, or the
        // tip would contradict the control.
        ui::showPage(open.window, QStringLiteral("ts8"));
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("chk35")));
        QVERIFY(ui::find<QComboBox>(&open.window, QStringLiteral("cbb40"))->isEnabled());
        QVERIFY(ui::find<QComboBox>(&open.window, QStringLiteral("cbb40"))->toolTip().isEmpty());
    }

    // A snippet of one device line's diagram is not left beside the other's.
    void deviceSwitchLeavesNoSnippetOfTheOtherLine() {
        ui::OpenWindow open;
        // Changing one clock setting puts just that change's code into the memo, and the caption
        // says so.
        ui::pick(ui::find<QComboBox>(&open.window, QStringLiteral("cbb26")), 2);
        QVERIFY(ui::memoText(&open.window, QStringLiteral("mmo4")).contains(QStringLiteral("HPRE_DIV4")));
        auto* kind = ui::find<QLabel>(&open.window, QStringLiteral("lblClockMemoKind"));
        QCOMPARE(kind->text(), QStringLiteral("В окне: код последнего изменения"));
        // The other device line has a different diagram, so both the snippet and its caption are
        // emptied rather than kept or translated.
        ui::pick(ui::find<QComboBox>(&open.window, QStringLiteral("cbb25")), 1);
        QCOMPARE(ui::memoText(&open.window, QStringLiteral("mmo4")), QString());
        QCOMPARE(kind->text(), QString());
        // btn3 writes the whole function, and the caption must tell this apart from the snippet of
        // a single change.
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("btn3")));
        QCOMPARE(kind->text(), QStringLiteral("В окне: вся функция InitClk"));
    }
};

VORNESK_WINDOW_TEST_MAIN(KeyboardTest)
#include "tst_Keyboard.moc"
