// Undo and redo across pages: each change a person makes is one step,
// named after what it changed; stepping back shows every page as it was,
// and the modified mark follows the saved state.

#include "ProjectModel.h"
#include "app/WindowTest.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUndoStack>

#include <functional>

using vornesk::project::Project;

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// One change as a person makes it on a page.
struct Step {
    const char* page;
    const char* name; // the step's name in "Правка"
    std::function<void(MainWindow&)> act;
};

void Click(MainWindow& w, const char* name) {
    ui::click(ui::find<QAbstractButton>(&w, QString::fromLatin1(name)));
}

void Pick(MainWindow& w, const char* name, int index) {
    ui::pick(ui::find<QComboBox>(&w, QString::fromLatin1(name)), index);
}

// Typing a number key by key, then Enter: one step, not one per key.
void Type(MainWindow& w, const char* name, const char* text) {
    auto* box = ui::find<QComboBox>(&w, QString::fromLatin1(name));
    ui::typeInto(box, QString::fromLatin1(text));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

QAction* Action(MainWindow& w, const char* name) {
    return ui::find<QAction>(&w, QString::fromLatin1(name));
}

} // namespace

class UndoTest : public QObject {
    Q_OBJECT

private slots:
    void everyChangeIsOneStepAcrossPages() {
        const std::vector<Step> steps = {
            {"tsCLK", "множитель PLL", [](MainWindow& w) { Pick(w, "cbb19", 4); }},
            {"tsCLK", "источник SYSCLK", [](MainWindow& w) { Click(w, "rb28"); }},
            {"ts6", "скорость обмена", [](MainWindow& w) { Type(w, "cbb34", "115200"); }},
            {"ts6", "прерывание от RXNE", [](MainWindow& w) { Click(w, "chk26"); }},
            {"ts6", "чётность", [](MainWindow& w) { Pick(w, "cbbParity", 2); }},
            {"ts6", "добавить USART", [](MainWindow& w) { Click(w, "lstUsartsAdd"); }},
            // Picking an entry of a list is no step: the removal is the only one.
            {"ts6", "удалить USART",
             [](MainWindow& w) {
                 ui::pickRow(ui::find<QListWidget>(&w, QStringLiteral("lstUsarts")), 0);
                 Click(w, "lstUsartsRemove");
             }},
            {"ts8", "размер буфера DMA", [](MainWindow& w) { Type(w, "cbb39", "128"); }},
            {"ts8", "кольцевой режим", [](MainWindow& w) { Click(w, "chk32"); }},
            {"ts8", "добавить канал DMA", [](MainWindow& w) { Click(w, "lstDmaChannelsAdd"); }},
            {"ts8", "удалить канал DMA", [](MainWindow& w) { Click(w, "lstDmaChannelsRemove"); }},
            {"ts3", "источник тактирования RTC", [](MainWindow& w) { Click(w, "rb54"); }},
            {"ts3", "RTC используется", [](MainWindow& w) { Click(w, "chkRtcUsed"); }},
            {"TabSheet1", "порт", [](MainWindow& w) { Click(w, "rb3"); }},
            {"tsCLK", "линейка микроконтроллеров", [](MainWindow& w) { Pick(w, "cbb25", 1); }},
        };
        ui::OpenWindow open;
        MainWindow& w = open.window;
        QAction* undo = Action(w, "actUndo");
        QAction* redo = Action(w, "actRedo");
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());

        std::vector<Project> states{w.project()};
        for (const Step& step : steps) {
            ui::showPage(w, QString::fromLatin1(step.page));
            step.act(w);
            QVERIFY2(w.project() != states.back(), step.name);
            states.push_back(w.project());
            QCOMPARE(undo->text(), S("&Отменить: ") + S(step.name));
        }
        QCOMPARE(w.model().history()->count(), int(steps.size()));

        // Back to the start, a step at a time, from any page; then forward again.
        ui::showPage(w, QStringLiteral("ts7"));
        for (std::size_t i = steps.size(); i-- > 0;) {
            QCOMPARE(redo->isEnabled(), i + 1 < steps.size());
            undo->trigger();
            QVERIFY2(w.project() == states[i], steps[i].name);
            QCOMPARE(redo->text(), S("&Повторить: ") + S(steps[i].name));
        }
        QVERIFY(!undo->isEnabled());
        QVERIFY(!w.isWindowModified());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            redo->trigger();
            QVERIFY2(w.project() == states[i + 1], steps[i].name);
        }
        QVERIFY(w.isWindowModified());
    }

    // What a page shows after an undo is the project as it was: the controls
    // and the code, on the page in view and on the others.
    void undoneChangeIsShownEverywhere() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ui::showPage(w, QStringLiteral("ts3"));
        const QString rtcCode = ui::memoText(&w, QStringLiteral("mmo8"));
        auto* hse = ui::find<QComboBox>(&w, QStringLiteral("cbb36"));
        ui::showPage(w, QStringLiteral("tsCLK"));
        Pick(w, "cbb20", 2); // the one crystal: 12 MHz
        ui::showPage(w, QStringLiteral("ts3"));
        QCOMPARE(hse->currentText(), QStringLiteral("12MHz"));
        Click(w, "rb55");
        QVERIFY(ui::memoText(&w, QStringLiteral("mmo8")) != rtcCode);

        Action(w, "actUndo")->trigger(); // the RTC source
        Action(w, "actUndo")->trigger(); // the crystal
        QCOMPARE(hse->currentText(), QStringLiteral("8MHz"));
        QVERIFY(ui::find<QAbstractButton>(&w, QStringLiteral("rb53"))->isChecked());
        QCOMPARE(ui::memoText(&w, QStringLiteral("mmo8")), rtcCode);
        ui::showPage(w, QStringLiteral("tsCLK"));
        QCOMPARE(ui::find<QComboBox>(&w, QStringLiteral("cbb20"))->currentText(), QStringLiteral("8MHz"));
    }

    // Undoing back to what was saved clears the mark; opening a project
    // starts a new history.
    void savedStateAndOpeningFollowTheHistory() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ui::showPage(w, QStringLiteral("ts3"));
        Click(w, "rb54");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.vornesk"));
        QVERIFY(w.saveProjectAs(path));
        Click(w, "chk40");
        QVERIFY(w.isWindowModified());
        Action(w, "actUndo")->trigger();
        QVERIFY(!w.isWindowModified());
        Action(w, "actUndo")->trigger();
        QVERIFY(w.isWindowModified());

        QVERIFY(w.openProject(path));
        QVERIFY(!Action(w, "actUndo")->isEnabled());
        QVERIFY(!Action(w, "actRedo")->isEnabled());
        QCOMPARE(w.model().history()->count(), 0);
    }
};

VORNESK_WINDOW_TEST_MAIN(UndoTest)
#include "tst_Undo.moc"
