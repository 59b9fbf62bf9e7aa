#include "app/WindowTest.h"

#include <QToolButton>

namespace {

// The pages with a code memo, with the memo's name.
const struct {
    const char* page;
    const char* memo;
} kMemoPages[] = {
    {"TabSheet1", "mmo1"}, {"tsCLK", "mmo4"}, {"ts6", "mmo7"}, {"ts8", "mmo5"}, {"ts3", "mmo8"}};

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // Tab walks every page's controls and leaves each memo again: it never
    // types a tab into the code, and the memo's buttons are on the way.
    void tabWalksPastEveryMemoToItsButtons() {
        ui::OpenWindow open;
        for (const auto& p : kMemoPages) {
            ui::showPage(open.window, QString::fromLatin1(p.page));
            auto* memo = ui::find<QPlainTextEdit>(&open.window, QString::fromLatin1(p.memo));
            const QString before = memo->toPlainText();
            auto* copy =
                ui::find<QToolButton>(&open.window, QString::fromLatin1(p.memo) + QStringLiteral("Copy"));
            auto* save =
                ui::find<QToolButton>(&open.window, QString::fromLatin1(p.memo) + QStringLiteral("Save"));
            memo->setFocus();
            bool reachedCopy = false, reachedSave = false;
            for (int step = 0; step < 300 && !(reachedCopy && reachedSave); ++step) {
                QWidget* focused = QApplication::focusWidget();
                QVERIFY(focused);
                QTest::keyClick(focused, Qt::Key_Tab);
                QVERIFY2(QApplication::focusWidget() != memo || focused != memo,
                         qPrintable(QStringLiteral("Tab stays in %1").arg(memo->objectName())));
                reachedCopy |= QApplication::focusWidget() == copy;
                reachedSave |= QApplication::focusWidget() == save;
            }
            QVERIFY2(reachedCopy && reachedSave, p.memo);
            QCOMPARE(memo->toPlainText(), before);
        }
    }

    // While a memo holds a message instead of code, it wraps and offers no copy or save.
    void messageInTheMemoCannotBeCopiedOrSaved() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts6"));
        auto* memo = ui::find<QPlainTextEdit>(&open.window, QStringLiteral("mmo7"));
        auto* copy = ui::find<QToolButton>(&open.window, QStringLiteral("mmo7Copy"));
        auto* save = ui::find<QToolButton>(&open.window, QStringLiteral("mmo7Save"));
        QVERIFY(copy->isEnabled() && save->isEnabled());
        ui::typeInto(ui::find<QComboBox>(&open.window, QStringLiteral("cbb34")), QStringLiteral("abc"));
        QVERIFY(memo->toPlainText().contains(QStringLiteral("«abc»")));
        QVERIFY(!copy->isEnabled() && !save->isEnabled());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        ui::typeInto(ui::find<QComboBox>(&open.window, QStringLiteral("cbb34")), QStringLiteral("9600"));
        QVERIFY(copy->isEnabled() && save->isEnabled());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    // A snippet of one device line's diagram is not left beside the other's.
    void deviceSwitchLeavesNoSnippetOfTheOtherLine() {
        ui::OpenWindow open;
        ui::pick(ui::find<QComboBox>(&open.window, QStringLiteral("cbb26")), 2);
        QVERIFY(ui::memoText(&open.window, QStringLiteral("mmo4")).contains(QStringLiteral("HPRE_DIV4")));
        ui::pick(ui::find<QComboBox>(&open.window, QStringLiteral("cbb25")), 1);
        QCOMPARE(ui::memoText(&open.window, QStringLiteral("mmo4")), QString());
    }
};

VORNESK_WINDOW_TEST_MAIN(KeyboardTest)
#include "tst_Keyboard.moc"
