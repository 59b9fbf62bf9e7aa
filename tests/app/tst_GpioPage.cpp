/*
 * Drives the ports page of the main window with simulated clicks, picks and keys, and checks what
 * it then shows, writes and stores. A test builds a fresh PortsPage, acts on named controls, and
 * compares the memo either with a stored fixture, a literal, or text made by calling the generator
 * functions directly. The later tests also read the project behind the window, walk its undo
 * history and send it through a save and reopen. One test goes as far as generating a firmware
 * tree from the saved project and building it with the device compiler. The layout tests work on
 * widget geometry, through helpers that return a description of the fault, or an empty string when
 * there is none.
 */
#include "app/ProjectRoundTrip.h"
#include "app/WindowTest.h"

#include "ProjectModel.h"
#include "gpio/PinConfig.h"
#include "gpio/PortInput.h"
#include "gpio/PortOutput.h"
#include "project/CommandLine.h"
#include "support/Process.h"
#include "text/CodeWriter.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

#include <sstream>

namespace {

// Decodes a literal as UTF-8, so the Cyrillic captions and comments compare equal whatever the
// locale of the machine that runs the tests.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

using ui::pinBox;

// Puts a newline between lines and none after the last, which is the form the memo text has. An
// empty vector gives an empty string, so "no code" compares equal to an empty memo.
QString joined(const std::vector<std::string>& lines) {
    QStringList text;
    for (const auto& line : lines)
        text.append(QString::fromStdString(line));
    return text.join(QLatin1Char('\n'));
}

// Calls the generator itself, so a test that uses it checks which settings the page hands over and
// not the wording of the code. Bit n of the mask is pin n. In the tests below modes 0 to 3 are
// input, 2, 10 and 50 MHz; cnf 0 to 3 follow the input choices rb12 to rb15, and cnf 4, 5 and 6
// follow rb16, rb17 and rb18.
QString pinConfigText(int mode, int cnf, char port, bool lock, std::uint16_t mask) {
    return joined(vornesk::gpio::GenPinConfig({mode, cnf, port, lock, mask}));
}

// Both masks use bit n for pin n: set holds the boxes showing SET, reset those showing RES. For
// example pins 8 and 9 set give 0x0300 and 0.
QString portOutputText(std::uint16_t set, std::uint16_t reset, char port, bool bitByBit) {
    return joined(vornesk::gpio::GenPortOutput({set, reset, port, bitByBit}));
}

// The input generator returns one string and not a list of lines, so nothing is joined here.
QString portInputText(vornesk::gpio::InputStatement statement, int pin, char port) {
    return QString::fromStdString(vornesk::gpio::GenPortInput({statement, pin, port}));
}

// The firmware of the project file: `vornesk generate --firmware`, then the
// tree's own CMake build with the device compiler. Empty when it links; else
// what went wrong.
QString firmwareBuildFault(const QString& projectPath, const QString& treeDir) {
    // Both streams are captured to keep the command's output out of the test log; the error stream
    // goes into the fault text.
    std::ostringstream out, err;
    // The result is optional. When it holds no value it differs from kExitOk, so that case counts
    // as a failure too and is reported as -1.
    const std::optional<int> generated = vornesk::project::RunCommandLine(
        {"generate", projectPath.toStdString(), "--firmware", treeDir.toStdString()}, out, err);
    if (generated != vornesk::project::kExitOk)
        return QStringLiteral("generate exits with %1: %2")
            .arg(generated.value_or(-1))
            .arg(QString::fromStdString(err.str()));
    // Checked before CMake runs, so a machine without the cross compiler gets a message that says
    // what to install instead of a long configure log.
    if (!QFileInfo(QStringLiteral(VORNESK_ARM_CC)).isExecutable())
        return QStringLiteral("the device compiler is missing (" VORNESK_ARM_CC
                              "): install gcc-arm-none-eabi and libnewlib-arm-none-eabi and configure again");
    // The steps run inside the generated tree, because "build" and the toolchain file are given as
    // relative paths. The compiler's own directory is passed along as the one to search first.
    const vornesk::testing::RunIn inTree{.workDir = treeDir.toStdString(),
                                         .pathFirst =
                                             QFileInfo(QStringLiteral(VORNESK_ARM_CC)).path().toStdString()};
    // Configuring has to come before building, as the second command needs the build directory the
    // first one makes. -Werror turns a warning in the C code into a failed build, so the generated
    // code has to compile without warnings.
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{VORNESK_CMAKE, "-B", "build", "--toolchain", "cmake/arm-none-eabi.cmake",
                                   "-DCMAKE_C_FLAGS=-Werror"},
          std::vector<std::string>{VORNESK_CMAKE, "--build", "build"}}) {
        // The loop stops at the first step that fails. Its step[1] is "-B" or "--build", which
        // tells in the message whether configuring or building went wrong; both output streams
        // follow.
        const vornesk::testing::ProcessRun run = vornesk::testing::RunProcess(step, 300, inTree);
        if (run.exitCode != 0)
            return QString::fromStdString(step[1] + " failed:\n" + run.out + run.err);
    }
    // A zero exit code alone doesn't prove that the firmware target was part of the build, so the
    // linked file is looked for as well.
    if (!QFileInfo(QDir(treeDir).filePath(QStringLiteral("build/firmware.elf"))).isFile())
        return QStringLiteral("no firmware.elf");
    // A null QString, for which isEmpty() is true: the caller's sign of success.
    return {};
}

// A file that can't be opened reads as an empty string, so the contains() checks of the caller
// fail in the ordinary way when a generated file is absent.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The main window with the "Порты" page shown, as a person finds it after
// clicking its tab.
struct PortsPage {
    // The window lives as long as this object, and page and the pointers got through it point into
    // that window. They must not be used after the PortsPage is gone.
    ui::OpenWindow open;
    QWidget* page = nullptr;

    // The page is brought to the front before any test looks at it, since isVisible() is true only
    // for a widget whose ancestors are shown too.
    PortsPage() {
        ui::showPage(open.window, QStringLiteral("TabSheet1"));
        page = ui::find<QWidget>(&open.window, QStringLiteral("TabSheet1"));
    }

    // Looks the control up below the page by object name. The default type fits radio buttons,
    // check boxes and push buttons alike, so the type is spelled out only where a test needs more
    // than a button offers.
    template <class T = QAbstractButton> T* get(const QString& name) const { return ui::find<T>(page, name); }
    // Types a whole name into a name field, as a person replaces one, and ends with Enter.
    void typeName(const QString& field, const QString& name) const {
        // Selecting the whole text and pressing Backspace empties the field first. With an empty
        // name keyClicks sends nothing, and Enter then ends the edit on an empty field; the "none"
        // row of the refused names depends on that.
        auto* edit = get<QLineEdit>(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void click(const QString& name) const { ui::click(get(name)); }
    // The index is 0 for the configuration, 1 for output, 2 for input and 3 for the registers
    // note. The port buttons act on whichever of the first three is shown, so tests call this
    // before they click a port.
    void subPage(int index) const { ui::showTab(get<QTabWidget>(QStringLiteral("pgc1")), index); }
    // Picks by the item's text. Where a test goes back to the blank item it calls ui::pick with
    // index 0 instead.
    void pick(const QString& combo, const QString& item) const { ui::pick(get<QComboBox>(combo), item); }
    QString memo() const { return ui::memoText(page, QStringLiteral("mmo1")); }
};

// Takes the first label whose text is exactly the same, blanks included. It returns null when
// there is none, so a caller has to verify the result before using it.
QLabel* labelWithText(const QWidget* root, const QString& text) {
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// Centre of each blank-separated word of a label, in the label's coordinates.
QList<int> wordCentres(const QLabel* label) {
    // Positions come from the font's own advances and not from a count of characters, since
    // letters and blanks differ in width. They count from the left edge, so they hold for a label
    // that draws its text there.
    const QString text = label->text();
    const QFontMetrics metrics = label->fontMetrics();
    QList<int> centres;
    // The loop header has no increment: a blank moves i by one, and a word moves it to the blank
    // after the word or to the end of the text.
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && text[i] != QLatin1Char(' '))
            ++i;
        // Width of what precedes the word plus half the word's own. In "A      B" the B starts at
        // index 7, so its centre is the advance of the first seven characters plus half the
        // advance of "B".
        centres.append(metrics.horizontalAdvance(text.left(start)) +
                       metrics.horizontalAdvance(text.mid(start, i - start)) / 2);
    }
    return centres;
}

// Horizontal centre, in the page's coordinates, of the part of a control
// that stands under its caption: a caption-less button's indicator, the
// middle of anything else.
int anchorX(const QWidget* control, const QWidget* page) {
    // Kept as it is for anything that isn't a button, such as a combo box.
    QPoint centre = control->rect().center();
    // A button's rectangle may be much wider than the mark a person sees, so the style is asked
    // where it draws the indicator. A button that is no check box is measured as a radio button.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const auto element = qobject_cast<const QCheckBox*>(button) ? QStyle::SE_CheckBoxIndicator
                                                                    : QStyle::SE_RadioButtonIndicator;
        centre = button->style()->subElementRect(element, &option, button).center();
    }
    // mapTo needs page to be an ancestor of the control. With one common coordinate system,
    // controls from different group boxes can be compared.
    return control->mapTo(page, centre).x();
}

// The label that shows the number of `pin` over its control.
const QLabel* numberOver(const QWidget* control, int pin) {
    // The search stays within the control's own parent, because the same number may stand
    // elsewhere on the page, over the pin boxes as well as over the output boxes. The whole text
    // must match, so pin 1 doesn't find "11".
    for (const QLabel* label : control->parentWidget()->findChildren<const QLabel*>())
        if (label->text() == QString::number(pin))
            return label;
    return nullptr;
}

// Controls given left to right with their pins: each stands under its own
// number, and they go at one pitch in groups of four with a wider gap
// between groups. Puts the anchors' x into `xs`; says what is wrong, if anything.
QString groupsOfFourFault(const QWidget* page, const QList<QWidget*>& controls, const QList<int>& pins,
                          QList<int>& xs) {
    // Lets a caller pass a list that was used before. After an early return it holds only the
    // anchors measured so far, so the fault has to be looked at first.
    xs.clear();
    // The two lists run in parallel: pins[i] is the number expected over controls[i], so pins must
    // be at least as long as controls.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QString name = controls[i]->objectName();
        const QLabel* number = numberOver(controls[i], pins[i]);
        if (!number)
            return QStringLiteral("no number %1 over %2").arg(pins[i]).arg(name);
        const int x = anchorX(controls[i], page);
        const int numberX = number->mapTo(page, number->rect().center()).x();
        const int numberBottom = number->mapTo(page, number->rect().bottomLeft()).y();
        // Two pixels are allowed for the rounding of centres. The second half requires the number
        // to end no lower than the control's top edge, so a number beside or below its control is
        // refused too.
        if (std::abs(x - numberX) > 2 || numberBottom > controls[i]->mapTo(page, QPoint(0, 0)).y())
            return QStringLiteral("%1 does not stand under its number %2").arg(name).arg(pins[i]);
        xs.append(x);
    }
    // The first pair gives the pitch and the step from the fourth to the fifth control gives the
    // group gap, so at least five controls are needed. The callers pass sixteen and eight.
    const int pitch = xs[1] - xs[0];
    const int groupStep = xs[4] - xs[3];
    for (qsizetype i = 1; i < xs.size(); ++i) {
        // Index 4 opens the second group, 8 the third and 12 the fourth. With anchors at 0, 20,
        // 40, 60, 90 the pitch is 20, the group step 30, and a sixth control is expected at 110,
        // give or take a pixel.
        const bool newGroup = i % 4 == 0;
        if (std::abs(xs[i] - xs[i - 1] - (newGroup ? groupStep : pitch)) > 1)
            return QStringLiteral("uneven step before %1").arg(controls[i]->objectName());
    }
    // Even spacing alone would also pass with no groups at all, so the wider step has to exceed
    // the pitch by six pixels or more.
    if (groupStep < pitch + 6)
        return QStringLiteral("groups of four are not set apart: pitch %1, step between groups %2")
            .arg(pitch)
            .arg(groupStep);
    return {};
}

} // namespace

// Qt Test runs the private slots one after another, and a slot whose name ends in _data supplies
// the rows for the slot of the same name. No state is kept in the class, so a test can't be upset
// by the one before it.
class GpioPageTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithTheDefaultsOfEveryControl() {
        PortsPage p;

        auto* sub = p.get<QTabWidget>(QStringLiteral("pgc1"));
        // The order matters here: later tests choose sub-pages by index, and these captions pin
        // down which index is which.
        const QStringList subCaptions{u("Конфигурирование выводов"), u("Вывод данных"), u("Чтение данных"),
                                      u("Регистры")};
        QCOMPARE(sub->count(), 4);
        for (int i = 0; i < sub->count(); ++i)
            QCOMPARE(sub->tabText(i), subCaptions[i]);
        QCOMPARE(sub->currentIndex(), 0);

        struct Button {
            const char* name;
            const char* caption;
            bool checked;
        };
        // One button in each exclusive set is checked: rb1 among the ports, rbPinModeInput, rb13
        // for the input kind, rb16 for the output kind, then rb8, rb10 and rb20. The port buttons
        // have no captions, as their letters are drawn by one separate label.
        const Button buttons[] = {
            {"rb1", "", true},
            {"rb2", "", false},
            {"rb3", "", false},
            {"rb4", "", false},
            {"rb5", "", false},
            {"rb6", "", false},
            {"rb7", "", false},
            {"rbPinModeInput", "Вход", true},
            {"rbPinModeOut2", "Выход,  2 MHz", false},
            {"rbPinModeOut10", "Выход,  10 MHz", false},
            {"rbPinModeOut50", "Выход,  50 MHz", false},
            {"rb12", "Аналоговый вход", false},
            {"rb13", "Вход в третьем состоянии", true},
            {"rb14", "Вход с подтягивающим резистором к плюсу", false},
            {"rb15", "Вход с подтягивающим резистором к \"земле\"", false},
            {"rb16", "Двухтактный выход общего назначения", true},
            {"rb17", "Выход с открытым стоком общего назначения", false},
            {"rb18", "Двухтактный выход с альтернативной функцией", false},
            {"rb19", "Выход с открытым стоком с альтернативной функцией", false},
            {"rb8", "Не использовать", true},
            {"rb9", "Использовать", false},
            {"rb10", "Управлять побитно", true},
            {"rb11", "Управлять всем портом", false},
            {"rb20", "Проверить пин порта на 1", true},
            {"rb21", "Проверить пин порта на 0", false},
            {"rb22", "Прочитать пин порта", false},
            {"rb23", "Прочитать порт", false},
        };
        // The name goes into the failure message, since the line number alone wouldn't tell which
        // row failed. Buttons on sub-pages that aren't shown are tested as well, which works
        // because isEnabled() doesn't depend on visibility.
        for (const Button& b : buttons) {
            auto* radio = p.get<QRadioButton>(QString::fromLatin1(b.name));
            QCOMPARE(radio->text(), u(b.caption));
            QVERIFY2(radio->isChecked() == b.checked, b.name);
            QVERIFY2(radio->isEnabled(), b.name);
        }
        // The boxes carry no text of their own; separate labels show the numbers, and numberOver
        // relies on that.
        for (int pin = 0; pin < 16; ++pin) {
            auto* box = p.get<QCheckBox>(pinBox(pin));
            QVERIFY(!box->isChecked());
            QVERIFY(box->text().isEmpty());
        }

        // The mode starts as input, so the output group is hidden and the input choices can be
        // seen. The two groups share one place on the page.
        QVERIFY(!p.get<QGroupBox>(QStringLiteral("grpPinOutTools"))->isVisible());
        QVERIFY(p.get(QStringLiteral("rb13"))->isVisible());

        // The blank item is five spaces and not an empty string. Code and tests that ask whether a
        // box is blank can't use isEmpty() on its text.
        const QStringList outputItems{QStringLiteral("     "), QStringLiteral("SET"), QStringLiteral("RES")};
        for (int k = 1; k <= 16; ++k) {
            auto* box = p.get<QComboBox>(QStringLiteral("cbb%1").arg(k));
            QCOMPARE(box->count(), 3);
            for (int i = 0; i < 3; ++i)
                QCOMPARE(box->itemText(i), outputItems[i]);
            QCOMPARE(box->currentIndex(), 0);
        }
        auto* pinList = p.get<QComboBox>(QStringLiteral("cbb18"));
        // All sixteen pins fit the open list without scrolling, hence the same number for the
        // items and for the visible ones.
        QCOMPARE(pinList->count(), 16);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(pinList->itemText(i), u("Пин ") + QString::number(i));
        QCOMPARE(pinList->currentIndex(), 0);
        QCOMPARE(pinList->maxVisibleItems(), 16);

        // Titles are matched exactly, including the two blanks inside "Управление  выходами".
        for (const char* title : {"Порт", "Пин", "Режим работы", "Защита настроек", "Управление  выходами",
                                  "Способ управления", "Выбор пина"}) {
            // The list is kept in a variable so that begin() and end() belong to the same list;
            // two calls to findChildren would give iterators of two different ones.
            const auto groups = p.page->findChildren<QGroupBox*>();
            QVERIFY2(
                std::any_of(groups.begin(), groups.end(), [&](auto* g) { return g->title() == u(title); }),
                title);
        }

        // No pin is ticked yet, so there is nothing to configure and no code. The registers note
        // is fixed text and is there from the start, though its sub-page isn't shown.
        QVERIFY(p.memo().isEmpty());
        QCOMPARE(ui::memoText(p.page, QStringLiteral("mmo2")),
                 ui::fixtureAsMemo(QStringLiteral("gpio/registers_note.txt")));

        // The memo sits at the bottom of the page, under the sub-pages.
        auto* memo = p.get<QWidget>(QStringLiteral("mmo1"));
        QCOMPARE(memo->height(), 245);
        QVERIFY(memo->geometry().top() > sub->geometry().bottom());

        // Clicking the buttons already selected is no change: still nothing is written.
        p.click(QStringLiteral("rb1"));
        p.click(QStringLiteral("rbPinModeInput"));
        p.click(QStringLiteral("rb13"));
        QVERIFY(p.memo().isEmpty());
    }

    void portLettersStandOverTheirButtons() {
        PortsPage p;
        // The six blanks between the letters are part of the text looked for. A changed spacing
        // makes the lookup fail before any position is measured.
        const QLabel* label = labelWithText(p.page, u("A      B      C      D      E      F      G"));
        QVERIFY(label);
        const QList<int> centres = wordCentres(label);
        QCOMPARE(centres.size(), 7);
        for (int i = 0; i < 7; ++i) {
            const QString name = QStringLiteral("rb%1").arg(i + 1);
            // wordCentres counts from the label's left edge, so the button's position is moved
            // from page to label coordinates before the two are compared. The letter at index i
            // belongs to rb(i + 1): A to rb1, G to rb7.
            const int x = anchorX(p.get(name), p.page) - label->mapTo(p.page, QPoint(0, 0)).x();
            QVERIFY2(std::abs(x - centres[i]) <= 2, qPrintable(name));
        }
    }

    // Pin numbers go in nibbles, as in the port's registers: 15..12, 11..8, 7..4, 3..0.
    void pinNumbersStandInGroupsOfFour() {
        PortsPage p;
        QList<QWidget*> pinBoxes;
        QList<int> pins;
        // Collected from 15 down to 0 because groupsOfFourFault wants its controls from left to
        // right, and the highest pin stands leftmost.
        for (int pin = 15; pin >= 0; --pin) {
            pinBoxes.append(p.get(pinBox(pin)));
            pins.append(pin);
        }
        QList<int> xs;
        QString fault = groupsOfFourFault(p.page, pinBoxes, pins, xs);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // The same check is made for the output boxes with their own sub-page in front. The pins
        // list from above is used again, cut in two for the two rows.
        p.subPage(1);
        QList<int> rowsX[2];
        for (int row = 0; row < 2; ++row) {
            QList<QWidget*> boxes;
            // Row 0 takes cbb1 to cbb8 for pins 15 to 8, and row 1 takes cbb9 to cbb16 for pins 7
            // to 0. So cbbK stands for pin 16 - K, the rule by which the tests below pick a box
            // for a pin.
            for (int k = row * 8 + 1; k <= row * 8 + 8; ++k)
                boxes.append(p.get<QComboBox>(QStringLiteral("cbb%1").arg(k)));
            fault = groupsOfFourFault(p.page, boxes, pins.mid(row * 8, 8), rowsX[row]);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        // Pins 7..0 stand in the columns of pins 15..8.
        for (int i = 0; i < 8; ++i)
            QVERIFY(std::abs(rowsX[0][i] - rowsX[1][i]) <= 1);
    }

    void everySubPageFitsTheWindowWithoutOverlap() {
        PortsPage p;
        // Show the output group too, so that the first sub-page is checked in its widest form;
        // it covers the input group on purpose.
        p.click(QStringLiteral("rbPinModeOut2"));
        // The group box is reached through one of its members, as the parent of rb12.
        const QWidget* coveredGroup = p.get(QStringLiteral("rb12"))->parentWidget();
        for (int index = 0; index < 4; ++index) {
            p.subPage(index);
            // Collected again for each sub-page, since visibility changes with the tab. Controls
            // outside the tabs, such as the pin boxes, are checked against the contents of each of
            // the four.
            QList<QWidget*> controls;
            for (QWidget* w : p.page->findChildren<QWidget*>()) {
                // Nameless widgets are left out below, because Qt builds complex controls from
                // inner parts that lie within them and would count as overlaps.
                const bool named = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                   w->objectName() == QStringLiteral("mmo2");
                if (named && !w->objectName().isEmpty() && w->isVisible() && !coveredGroup->isAncestorOf(w))
                    controls.append(w);
            }
            QVERIFY(!controls.isEmpty());
            for (qsizetype i = 0; i < controls.size(); ++i) {
                // Controls sit in different group boxes, so their own geometry() values can't be
                // compared. Both rectangles are moved to page coordinates first.
                const QRect a(controls[i]->mapTo(p.page, QPoint(0, 0)), controls[i]->size());
                QVERIFY2(p.page->rect().contains(a), qPrintable(controls[i]->objectName()));
                // Starting at i + 1 compares each pair once and never a control with itself.
                for (qsizetype j = i + 1; j < controls.size(); ++j) {
                    const QRect b(controls[j]->mapTo(p.page, QPoint(0, 0)), controls[j]->size());
                    QVERIFY2(!a.intersects(b), qPrintable(controls[i]->objectName() + QStringLiteral(" / ") +
                                                          controls[j]->objectName()));
                }
            }
        }
    }

    void tickingPinsInAnyOrderListsThemAscending_data() {
        QTest::addColumn<QStringList>("clicks");
        // The four rows end in the same state, pins 0 and 10 ticked and the lock in use, reached
        // in different orders. The last one also ticks pin 14 and takes it back, so a pin that was
        // ticked once must leave no trace.
        QTest::newRow("pin 0 first") << QStringList{pinBox(0), pinBox(10), QStringLiteral("rb9")};
        QTest::newRow("pin 10 first") << QStringList{pinBox(10), pinBox(0), QStringLiteral("rb9")};
        QTest::newRow("lock first") << QStringList{QStringLiteral("rb9"), pinBox(10), pinBox(0)};
        QTest::newRow("a pin ticked and unticked")
            << QStringList{pinBox(10), pinBox(14), QStringLiteral("rb9"), pinBox(0), pinBox(14)};
    }

    void tickingPinsInAnyOrderListsThemAscending() {
        QFETCH(QStringList, clicks);
        PortsPage p;
        for (const QString& name : clicks)
            p.click(name);
        // One fixture serves all the rows: the text has to depend on the final state alone and not
        // on the order of the clicks.
        QCOMPARE(p.memo(), ui::fixtureAsMemo(QStringLiteral("gpio/pin_config_lock_porta_0_10.txt")));
    }

    void outputModeWithAlternateOpenDrain() {
        PortsPage p;
        // The 50 MHz mode is clicked before rb19, because rb19 belongs to the output group and
        // that is hidden while the mode is input. Pin 12 goes before pin 9 on purpose, against the
        // order of the listing.
        for (const QString& name : {QStringLiteral("rb2"), pinBox(12), pinBox(9),
                                    QStringLiteral("rbPinModeOut50"), QStringLiteral("rb19")})
            p.click(name);
        QCOMPARE(p.memo(),
                 ui::fixtureAsMemo(QStringLiteral("gpio/pin_config_portb_9_12_out50_alt_open_drain.txt")));
    }

    void eachGroupKeepsItsChoiceAcrossModeSwitches() {
        PortsPage p;
        auto* outputGroup = p.get<QGroupBox>(QStringLiteral("grpPinOutTools"));
        p.click(pinBox(14));
        p.click(QStringLiteral("rb15"));
        // Mode 0 is input and cnf 3 is rb15; bit 14 stands for the one ticked pin.
        QCOMPARE(p.memo(), pinConfigText(0, 3, 'A', false, 1U << 14));

        p.click(QStringLiteral("rbPinModeOut10"));
        QVERIFY(outputGroup->isVisible());
        // The output group has to cover the input group completely, or parts of the covered
        // choices would show around its edge.
        QVERIFY(outputGroup->geometry().contains(p.get(QStringLiteral("rb12"))->parentWidget()->geometry()));
        // The output group wasn't touched yet, so its default rb16 gives cnf 4. The input choice
        // rb15 must not carry over into the output code.
        QCOMPARE(p.memo(), pinConfigText(2, 4, 'A', false, 1U << 14));
        p.click(QStringLiteral("rb18"));
        QCOMPARE(p.memo(), pinConfigText(2, 6, 'A', false, 1U << 14));

        p.click(QStringLiteral("rbPinModeInput"));
        QVERIFY(!outputGroup->isVisible());
        // Going back brings rb15 and not the default rb13, so the hidden group kept its own choice
        // while the other was in use.
        QVERIFY(p.get(QStringLiteral("rb15"))->isChecked());
        QCOMPARE(p.memo(), pinConfigText(0, 3, 'A', false, 1U << 14));

        // The same in the other direction and at another speed: rb18 was chosen at 10 MHz and must
        // still hold at 50 MHz, which gives mode 3 with cnf 6.
        p.click(QStringLiteral("rbPinModeOut50"));
        QVERIFY(p.get(QStringLiteral("rb18"))->isChecked());
        QCOMPARE(p.memo(), pinConfigText(3, 6, 'A', false, 1U << 14));
    }

    // With an output mode the input group lies under the output group; the
    // keyboard must not reach it there and change the input choice unseen.
    void keyboardPassesOverTheCoveredInputGroup() {
        PortsPage p;
        p.open.window.activateWindow();
        // focusWidget() is null while no window of the application is active, so the keys are sent
        // only once the window has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&p.open.window));
        p.click(pinBox(2));
        p.click(QStringLiteral("rbPinModeOut2"));
        QCOMPARE(QApplication::focusWidget(), p.get(QStringLiteral("rbPinModeOut2")));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab goes into a set of radio buttons at its checked member. From the mode buttons that
        // is rb16, with the covered rb13 left out of the way.
        QCOMPARE(QApplication::focusWidget(), p.get(QStringLiteral("rb16")));
        // An arrow key within a set both moves the focus and checks the button it reaches. This is
        // how a covered group could be changed unseen if it took the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(p.get(QStringLiteral("rb17"))->isChecked());
        QCOMPARE(p.memo(), pinConfigText(1, 5, 'A', false, 1U << 2));

        p.click(QStringLiteral("rbPinModeInput"));
        // The input choice is still the default after all the keys, so none of them reached the
        // covered group.
        QVERIFY(p.get(QStringLiteral("rb13"))->isChecked());
        QCOMPARE(p.memo(), pinConfigText(0, 1, 'A', false, 1U << 2));
    }

    // The pin boxes count only for the configuration: elsewhere they are
    // disabled, say why, and keep their ticks for the way back.
    void pinBoxesCountOnlyOnTheConfigurationSubPage() {
        PortsPage p;
        p.click(pinBox(0));
        p.click(pinBox(12));
        // 0x1001 is bit 12 plus bit 0.
        QCOMPARE(p.memo(), pinConfigText(0, 1, 'A', false, 0x1001));

        // The round ends on 0, so the last pass checks that the boxes are enabled again and the
        // ticks are still there.
        for (int index : {1, 2, 3, 0}) {
            p.subPage(index);
            const bool counts = index == 0;
            for (int pin = 0; pin < 16; ++pin) {
                auto* box = p.get<QCheckBox>(pinBox(pin));
                QVERIFY(box->isEnabled() == counts);
                // The tip names the configuration sub-page exactly when the box is disabled, so
                // the two conditions must differ on each pass.
                QVERIFY(box->toolTip().contains(u("Конфигурирование выводов")) != counts);
                QVERIFY(box->isChecked() == (pin == 0 || pin == 12));
            }
            if (!counts) {
                QVERIFY(p.get(pinBox(12))->toolTip().contains(u("Конфигурирование выводов")));
                // Compared with itself before the click, as each sub-page writes something
                // different and the registers page nothing.
                const QString before = p.memo();
                p.click(pinBox(5)); // no effect on a disabled box
                QVERIFY(!p.get(pinBox(5))->isChecked());
                QCOMPARE(p.memo(), before);
            }
        }
        QCOMPARE(p.memo(), pinConfigText(0, 1, 'A', false, 0x1001));
        // The boxes take clicks again, and they go on from the kept ticks: without bit 12, 0x1001
        // becomes 0x0001.
        p.click(pinBox(12));
        QCOMPARE(p.memo(), pinConfigText(0, 1, 'A', false, 0x0001));
    }

    // Switching sub-pages writes their own statements; "Регистры" writes nothing.
    void subPagesWriteTheirOwnStatements() {
        PortsPage p;
        p.click(pinBox(0));
        p.subPage(2);
        // Input starts with pin 0 and the test for 1, so it has a statement to write without any
        // choice being made.
        QCOMPARE(p.memo(), u("if(GPIOA->IDR & GPIO_IDR_IDR0) {};     //Проверка пина на \"1\""));
        p.subPage(3);
        QVERIFY(p.memo().isEmpty());
        p.subPage(1);
        QVERIFY(p.memo().isEmpty()); // bit by bit with every box blank
        // Driving the whole port writes the register even when no box is set, since zero is a
        // value like any other there. Bit by bit, blank boxes leave nothing to write.
        p.click(QStringLiteral("rb11"));
        QCOMPARE(p.memo(), u("GPIOA->ODR = 0x0000;      //Управление портом PORTA"));
    }

    // The memo offers copy and save only while it holds code; the note on
    // "Регистры" has a copy button of its own.
    void copyAndSaveFollowWhatTheMemoHolds() {
        PortsPage p;
        auto* copy = p.get<QToolButton>(QStringLiteral("mmo1Copy"));
        auto* save = p.get<QToolButton>(QStringLiteral("mmo1Save"));
        // Asks that both buttons agree and that both have a tip, whether enabled or not, so a
        // half-updated pair fails in either direction.
        const auto offered = [&](bool yes) {
            return copy->isEnabled() == yes && save->isEnabled() == yes && !copy->toolTip().isEmpty() &&
                   !save->toolTip().isEmpty();
        };
        QVERIFY(p.memo().isEmpty());
        QVERIFY(offered(false));
        p.click(pinBox(3));
        QVERIFY(offered(true));
        p.subPage(3);
        QVERIFY(p.memo().isEmpty());
        QVERIFY(offered(false));
        p.subPage(1);
        QVERIFY(offered(false)); // every box blank: no statement
        // One box is enough for a statement: cbb4 is pin 12.
        p.pick(QStringLiteral("cbb4"), QStringLiteral("RES"));
        QVERIFY(offered(true));
        p.subPage(2);
        QVERIFY(offered(true));

        p.subPage(3);
        // Known text is put on the clipboard first, so the check below can't pass on something
        // left there earlier.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(p.get(QStringLiteral("mmo2Copy")), Qt::LeftButton);
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        // Plain text and nothing else: a rich format beside it would be taken up by some editors
        // when the code is pasted.
        QCOMPARE(copied->formats(), QStringList{QStringLiteral("text/plain")});
        QCOMPARE(copied->text(), ui::fixtureAsMemo(QStringLiteral("gpio/registers_note.txt")));
    }

    // A blank output box shows a greyed placeholder; its item stays blank.
    void blankOutputBoxesShowAPlaceholder() {
        PortsPage p;
        p.subPage(1);
        auto* box = p.get<QComboBox>(QStringLiteral("cbb5"));
        QCOMPARE(box->placeholderText(), u("—"));
        // The current text is still the five blanks. The dash is drawn in their place and never
        // becomes a value of the box.
        QCOMPARE(box->currentText(), QStringLiteral("     "));
        // The placeholder can be seen only in the drawn result, so the box is grabbed with and
        // without it. Two different images prove that it was painted.
        const QImage withPlaceholder = box->grab().toImage();
        box->setPlaceholderText(QString());
        const QImage bare = box->grab().toImage();
        // Put back so that the second half starts from the page's own state.
        box->setPlaceholderText(u("—"));
        QVERIFY(withPlaceholder != bare);
        // A box showing SET draws its item, not the placeholder.
        p.pick(QStringLiteral("cbb5"), QStringLiteral("SET"));
        const QImage set = box->grab().toImage();
        // With SET shown, taking the placeholder away must change no pixel; equal images mean it
        // took no part in the drawing.
        box->setPlaceholderText(QString());
        QCOMPARE(box->grab().toImage(), set);
    }

    // The output configuration stands on the page like the groups beside it,
    // with no fill of its own.
    void outputGroupIsFilledLikeItsNeighbours() {
        PortsPage p;
        p.click(QStringLiteral("rbPinModeOut10"));
        // One picture of the window serves all three samples, so they are taken in the same state.
        const QImage shot = p.open.window.grab().toImage();
        const auto insideAtBottomLeft = [&](const QString& memberName) {
            const QWidget* group = p.get(memberName)->parentWidget();
            // Eight pixels in from the corner lies inside the frame and on the background. Widget
            // coordinates are logical and the image is in device pixels, so on a screen with ratio
            // 2 the point has to be doubled.
            const QPoint at = group->mapTo(&p.open.window, group->rect().bottomLeft() + QPoint(8, -8));
            return shot.pixelColor(at * shot.devicePixelRatio());
        };
        // The three groups are found through a member each: rb16 for the output kind,
        // rbPinModeInput for the mode and rb8 for the lock.
        const QColor output = insideAtBottomLeft(QStringLiteral("rb16"));
        QCOMPARE(output, insideAtBottomLeft(QStringLiteral("rbPinModeInput")));
        QCOMPARE(output, insideAtBottomLeft(QStringLiteral("rb8")));
    }

    void portChangeRewritesTheShownSubPage_data() {
        QTest::addColumn<int>("subPage");
        QTest::addColumn<QString>("expected");
        // The test makes the same preparation for each row: pin 0 ticked, the output's pin 0 set
        // and the input on pin 3. The rows differ in the sub-page shown when port F is clicked,
        // and the registers page stays empty.
        QTest::newRow("configuration") << 0 << pinConfigText(0, 1, 'F', false, 0x0001);
        QTest::newRow("output") << 1 << QStringLiteral("//PORTF.0=1 \nGPIOF->BSRR = GPIO_BSRR_BS0;");
        QTest::newRow("input") << 2 << u("if(GPIOF->IDR & GPIO_IDR_IDR3) {};     //Проверка пина на \"1\"");
        QTest::newRow("registers") << 3 << QString();
    }

    void portChangeRewritesTheShownSubPage() {
        QFETCH(int, subPage);
        QFETCH(QString, expected);
        PortsPage p;
        // The three sub-pages are filled before the row's own one is shown, so each has something
        // to write and the port button is the last thing that changes.
        p.click(pinBox(0));
        p.subPage(1);
        p.pick(QStringLiteral("cbb16"), QStringLiteral("SET"));
        p.subPage(2);
        p.pick(QStringLiteral("cbb18"), u("Пин 3"));
        p.subPage(subPage);
        p.click(QStringLiteral("rb6"));
        QCOMPARE(p.memo(), expected);
    }

    void outputBoxesWriteBitByBitOrTheWholePort() {
        PortsPage p;
        p.subPage(1);
        // The output's own port, chosen on its sub-page.
        p.click(QStringLiteral("rb3"));
        // A port without any SET or RES gives no statement.
        QVERIFY(p.memo().isEmpty());
        // By the 16 - K rule these are pin 15 set, pin 5 reset and pin 0 set.
        p.pick(QStringLiteral("cbb1"), QStringLiteral("SET"));
        p.pick(QStringLiteral("cbb11"), QStringLiteral("RES"));
        p.pick(QStringLiteral("cbb16"), QStringLiteral("SET"));
        QCOMPARE(p.memo(), ui::fixtureAsMemo(QStringLiteral("gpio/port_output_bit_by_bit_portc.txt")));

        p.click(QStringLiteral("rb11"));
        QCOMPARE(p.memo(), ui::fixtureAsMemo(QStringLiteral("gpio/port_output_whole_port_portc.txt")));

        // Every box is read again on each pick: a box set back to blank drops its pin.
        ui::pick(p.get<QComboBox>(QStringLiteral("cbb1")), 0);
        // Without pin 15 only bit 0 is left. The RES of pin 5 adds no bit, as zero is what it asks
        // for.
        QCOMPARE(p.memo(), u("GPIOC->ODR = 0x0001;      //Управление портом PORTC"));
        p.click(QStringLiteral("rb10"));
        // Pin 5 is back as a reset: the whole-port form had no separate mention of it, but the box
        // kept its RES.
        QCOMPARE(p.memo(),
                 QStringLiteral("//PORTC.0=1 PORTC.5=0 \nGPIOC->BSRR = GPIO_BSRR_BS0 | GPIO_BSRR_BR5;"));
    }

    void outputMasksSurviveSubPageAndPortChanges() {
        PortsPage p;
        p.subPage(1);
        // Pin 14 set and pin 7 reset. The listing below goes by pin number, so the second pick
        // comes first in it.
        p.pick(QStringLiteral("cbb2"), QStringLiteral("SET"));
        p.pick(QStringLiteral("cbb9"), QStringLiteral("RES"));
        p.click(QStringLiteral("rb4"));
        // A tour of the other three sub-pages. Each rewrites the memo, so the output text at the
        // end must have been made anew from the kept masks.
        p.subPage(2);
        p.subPage(0);
        p.subPage(3);
        p.subPage(1);
        QCOMPARE(p.memo(),
                 QStringLiteral("//PORTD.7=0 PORTD.14=1 \nGPIOD->BSRR = GPIO_BSRR_BR7 | GPIO_BSRR_BS14;"));
    }

    void inputStatementsFollowPinAndButton() {
        PortsPage p;
        p.subPage(2);
        p.click(QStringLiteral("rb7"));
        p.pick(QStringLiteral("cbb18"), u("Пин 12"));
        // The memo follows the pin and the button separately, so each step below changes one of
        // the two and expects the other to stay.
        QCOMPARE(p.memo(), u("if(GPIOG->IDR & GPIO_IDR_IDR12) {};     //Проверка пина на \"1\""));
        p.click(QStringLiteral("rb21"));
        QCOMPARE(p.memo(), u("if(!(GPIOG->IDR & GPIO_IDR_IDR12)) {};  //Проверка пина на \"0\""));
        p.click(QStringLiteral("rb22"));
        QCOMPARE(p.memo(), u("tmp = (GPIOG->IDR & GPIO_IDR_IDR12)>>12; //Прочитать пин порта"));
        p.pick(QStringLiteral("cbb18"), u("Пин 5"));
        // The pin appears twice in this statement, in the mask and in the shift that brings the
        // bit down to 0 or 1. Both have to follow the new pin.
        QCOMPARE(p.memo(), u("tmp = (GPIOG->IDR & GPIO_IDR_IDR5)>>5; //Прочитать пин порта"));
        p.click(QStringLiteral("rb23"));
        QCOMPARE(p.memo(), u("tmp = GPIOG->IDR;      //Прочитать порт"));
    }

    // A board with a LED on PC13 and a button on PA0: two groups on two
    // ports, each edited with the same controls, both in the file, and the
    // window reopens with both.
    void twoGroupsOnTwoPortsReopenIdentically() {
        PortsPage p;
        auto* list = p.get<QListWidget>(QStringLiteral("lstPinGroups"));
        // A new project starts with one group, and that one can't be removed.
        QCOMPARE(list->count(), 1);
        QVERIFY(!p.get(QStringLiteral("btnRemovePinGroup"))->isEnabled());
        p.click(QStringLiteral("rb3"));
        p.click(pinBox(13));
        p.click(QStringLiteral("rbPinModeOut2"));

        p.click(QStringLiteral("btnAddPinGroup"));
        QCOMPARE(list->count(), 2);
        // The added group is also the chosen one, so the clicks that follow edit it and not the
        // first.
        QCOMPARE(list->currentRow(), 1);
        // A new group starts empty on a port with free pins: the chosen one.
        QVERIFY(p.get(QStringLiteral("rb3"))->isChecked());
        QVERIFY(!p.get<QCheckBox>(pinBox(13))->isChecked());
        QCOMPARE(p.memo(), pinConfigText(0, 1, 'C', false, 0));
        p.click(QStringLiteral("rb1"));
        p.click(pinBox(0));
        p.click(QStringLiteral("rb14"));
        // cnf 2 is rb14, the pull-up, and mask 1 is pin 0.
        QCOMPARE(p.memo(), pinConfigText(0, 2, 'A', false, 1));

        const auto& gpio = p.open.window.project().gpio;
        QCOMPARE(gpio.groups.size(), std::size_t{2});
        QCOMPARE(gpio.groups[0].port, 'C');
        QCOMPARE(gpio.groups[0].pins, std::uint16_t(1U << 13));
        QCOMPARE(gpio.groups[1].port, 'A');
        // The list entries name port and pins, and they are kept up to date for both groups, the
        // one that isn't chosen included.
        QVERIFY(list->item(0)->text().contains(u("PC13")));
        QVERIFY(list->item(1)->text().contains(u("PA0")));

        // Picking the first group shows its port, pins, mode and code.
        list->setCurrentRow(0);
        // The same controls now show the first group again. Its code, mode 1 with cnf 4, shows
        // that the edits to the second group left it alone.
        QVERIFY(p.get(QStringLiteral("rb3"))->isChecked());
        QVERIFY(p.get<QCheckBox>(pinBox(13))->isChecked());
        QVERIFY(p.get(QStringLiteral("rbPinModeOut2"))->isChecked());
        QCOMPARE(p.memo(), pinConfigText(1, 4, 'C', false, 1U << 13));

        const QString trip = ui::checkRoundTrip(p.open.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));
    }

    // A LED on PC15 and a button on PA1: the output writes port C and the
    // input reads port A whichever group is chosen, and both reach the file.
    void outputAndInputKeepTheirOwnPorts() {
        PortsPage p;
        p.click(QStringLiteral("rb3"));
        p.click(pinBox(15));
        p.click(QStringLiteral("rbPinModeOut2"));
        p.click(QStringLiteral("btnAddPinGroup"));
        // The new group started on port C, where the first one is, so it has to be moved to A
        // before pin 1 is ticked.
        p.click(QStringLiteral("rb1"));
        p.click(pinBox(1));

        p.subPage(1);
        // On this sub-page the port buttons belong to the output, so the click leaves both groups
        // where they are.
        p.click(QStringLiteral("rb3"));
        p.pick(QStringLiteral("cbb1"), QStringLiteral("SET"));
        // 0x8000 is bit 15, which is cbb1. JoinLines ends the last line with a newline that the
        // memo text lacks, hence the one added before comparing.
        const QString output = QString::fromStdString(
            vornesk::text::JoinLines(vornesk::gpio::GenPortOutput({0x8000, 0, 'C', true})));
        QCOMPARE(p.memo() + QLatin1Char('\n'), output);
        p.subPage(2);
        // The output's port did not move the input's.
        QVERIFY(p.get(QStringLiteral("rb1"))->isChecked());
        p.pick(QStringLiteral("cbb18"), u("Пин 1"));
        const QString input = QString::fromStdString(
            vornesk::gpio::GenPortInput({vornesk::gpio::InputStatement::TestPinHigh, 1, 'A'}));
        QCOMPARE(p.memo(), input);
        p.subPage(1);
        QVERIFY(p.get(QStringLiteral("rb3"))->isChecked());
        QCOMPARE(p.memo() + QLatin1Char('\n'), output);

        const auto& gpio = p.open.window.project().gpio;
        // The second group is still the chosen one and still on port A, although rb3 was clicked
        // while it was chosen.
        QCOMPARE(gpio.group, 1);
        QCOMPARE(gpio.groups[1].port, 'A');
        QCOMPARE(gpio.outputs.front().port, 'C');
        QCOMPARE(gpio.inputs.front().port, 'A');
        const QString trip = ui::checkRoundTrip(p.open.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));
    }

    // A pin is in one group at most: another group's pins cannot be ticked
    // and say where they are; a port change drops them from the group.
    void aPinBelongsToOneGroup() {
        PortsPage p;
        p.click(pinBox(9));
        p.click(pinBox(10));
        p.click(QStringLiteral("btnAddPinGroup"));
        auto* held = p.get<QCheckBox>(pinBox(9));
        // The new group is on port A as well, where pins 9 and 10 are taken. Groups are counted
        // from 1 in the tip and from 0 in the project.
        QVERIFY(!held->isEnabled());
        QVERIFY(held->toolTip().contains(u("группе 1")));
        QVERIFY(p.get<QCheckBox>(pinBox(8))->isEnabled());

        // Port B has no other group, so pin 9 is free there and the same check box becomes
        // enabled.
        p.click(QStringLiteral("rb2"));
        p.click(pinBox(9));
        p.click(pinBox(3));
        QVERIFY(held->isEnabled());
        p.click(QStringLiteral("rb1"));
        // Back on port A pin 9 collides with group 1 and is dropped, while pin 3 collides with
        // nothing and stays. The stored mask is therefore bit 3 alone.
        QVERIFY(!held->isChecked());
        QVERIFY(p.get<QCheckBox>(pinBox(3))->isChecked());
        QCOMPARE(p.open.window.project().gpio.chosen().pins, std::uint16_t(1U << 3));
    }

    // A held pin's tip says what the group that holds it does now: a project
    // opened in place of one that held the same pins in another mode too.
    void heldPinsTipFollowsItsGroup() {
        PortsPage p;
        auto project = p.open.window.project();
        // The first group holds PA9 and the second has no pins. Fields not named keep their
        // defaults, which is why the tip expected first speaks of an input without a pull.
        project.gpio.groups = {{.port = 'A', .pins = 1U << 9}, {.port = 'A'}};
        // The chosen group is the second one, so pin 9 is held by another group and its box is
        // disabled.
        project.gpio.group = 1;
        p.open.window.setProject(project);
        auto* held = p.get<QCheckBox>(pinBox(9));
        QVERIFY(!held->isEnabled());
        QVERIFY2(held->toolTip().contains(u("группе 1: PA9: вход без подтяжки")),
                 qPrintable(held->toolTip()));

        // Pins, ports and the chosen group stay as they were and only the mode differs. A tip
        // renewed only when the held pins change would keep the old words.
        project.gpio.groups[0].mode = vornesk::project::PinMode::Output2MHz;
        p.open.window.setProject(project);
        QVERIFY(!held->isEnabled());
        QVERIFY2(held->toolTip().contains(u("группе 1: PA9: выход 2 МГц, двухтактный")),
                 qPrintable(held->toolTip()));
    }

    // Adding and removing a group are one step each of the history; the
    // last group stays.
    void addAndRemoveAreUndoneInOneStep() {
        PortsPage p;
        auto* list = p.get<QListWidget>(QStringLiteral("lstPinGroups"));
        QUndoStack* history = p.open.window.model().history();
        p.click(pinBox(1));
        p.click(QStringLiteral("btnAddPinGroup"));
        p.click(pinBox(2));
        // A copy, not a reference: it has to keep the state with two groups while the project goes
        // on changing.
        const auto two = p.open.window.project().gpio;
        p.click(QStringLiteral("btnRemovePinGroup"));
        QCOMPARE(list->count(), 1);
        QCOMPARE(p.open.window.project().gpio.groups.size(), std::size_t{1});
        QVERIFY(!p.get(QStringLiteral("btnRemovePinGroup"))->isEnabled());
        history->undo();
        // One undo brings back the removed group with its pins and also the choice of it, since
        // the whole settings are compared.
        QVERIFY(p.open.window.project().gpio == two);
        QCOMPARE(list->count(), 2);
        QVERIFY(p.get<QCheckBox>(pinBox(2))->isChecked());
        history->undo(); // the tick of pin 2
        history->undo(); // the new group
        QCOMPARE(list->count(), 1);
        QCOMPARE(p.open.window.project().gpio.groups.size(), std::size_t{1});
    }

    // The board of LEDs on PC8/PC9 and a button on PA0, clicked together as a
    // new user would: two groups, the output LedOn on the LEDs' port and the
    // input ButtonPressed on the button's, each with its own port whichever
    // group is chosen. Every step undoes alone; no pin is in conflict; the
    // file reopens as it was saved; its firmware links with both functions.
    void ledsAndAButtonBesideTheirGroups() {
        using vornesk::gpio::InputStatement;
        PortsPage p;
        // The return type is written out because a lambda would otherwise return a copy of the
        // whole project at each call.
        const auto& project = [&p]() -> const vornesk::project::Project& { return p.open.window.project(); };
        // steps[0] is the untouched project and steps[i] the settings after action i. The undo and
        // redo loops below walk along this list.
        std::vector<vornesk::project::GpioPageSettings> steps{project().gpio};
        // Called once after each action that should make a history entry. It requires the settings
        // to have changed, so an action without effect can't hide in the count.
        const auto step = [&] {
            QVERIFY(!(project().gpio == steps.back()));
            steps.push_back(project().gpio);
        };

        p.click(QStringLiteral("rb3"));
        step();
        p.click(pinBox(8));
        step();
        p.click(pinBox(9));
        step();
        p.click(QStringLiteral("rbPinModeOut2"));
        step();
        // 0x0300 is bits 8 and 9; mode 1 with cnf 4 is a 2 MHz push-pull output.
        QCOMPARE(p.memo(), pinConfigText(1, 4, 'C', false, 0x0300));
        p.click(QStringLiteral("btnAddPinGroup"));
        step();
        p.click(QStringLiteral("rb1"));
        step();
        p.click(pinBox(0));
        step();
        QCOMPARE(p.memo(), pinConfigText(0, 1, 'A', false, 0x0001));

        // The output: its own port, not the chosen group's (port A).
        p.subPage(1);
        QVERIFY(p.get<QListWidget>(QStringLiteral("lstOutputs"))->count() == 1);
        p.typeName(QStringLiteral("edtOutputName"), QStringLiteral("LedOn"));
        step();
        // The combo box and the port buttons are two views of the same setting, and the button
        // check below shows that one follows the other.
        p.pick(QStringLiteral("cbbOutputPort"), u("Порт C"));
        step();
        QVERIFY(p.get(QStringLiteral("rb3"))->isChecked()); // the port buttons show whose port it is
        // cbb8 is pin 8 and cbb7 is pin 9. Each pick is a history entry of its own.
        p.pick(QStringLiteral("cbb8"), QStringLiteral("SET"));
        step();
        p.pick(QStringLiteral("cbb7"), QStringLiteral("SET"));
        step();
        QCOMPARE(p.memo(), portOutputText(0x0300, 0, 'C', true));
        // The output a new project starts with is marked to run at start. The list entry below
        // says so, and so does the generated start-up code at the end.
        QVERIFY(p.get<QCheckBox>(QStringLiteral("chkOutputAtStart"))->isChecked());
        QCOMPARE(p.get<QListWidget>(QStringLiteral("lstOutputs"))->item(0)->text(),
                 u("LedOn (порт C, при запуске)"));

        p.subPage(2);
        p.typeName(QStringLiteral("edtInputName"), QStringLiteral("ButtonPressed"));
        step();
        QCOMPARE(p.get<QComboBox>(QStringLiteral("cbbInputPort"))->currentText(), u("Порт A"));
        // The input is on pin 0 already, so this pick changes nothing, and no step() follows it.
        p.pick(QStringLiteral("cbb18"), u("Пин 0"));
        QCOMPARE(p.memo(), portInputText(InputStatement::TestPinHigh, 0, 'A'));
        QCOMPARE(p.get<QListWidget>(QStringLiteral("lstInputs"))->item(0)->text(), u("ButtonPressed (PA0)"));

        // Picking the LEDs' group leaves both actions on their ports.
        p.subPage(0);
        p.get<QListWidget>(QStringLiteral("lstPinGroups"))->setCurrentRow(0);
        // Choosing a group is part of the stored settings and counts as a step, unlike a change of
        // sub-page.
        step();
        QCOMPARE(p.memo(), pinConfigText(1, 4, 'C', false, 0x0300));
        p.subPage(2);
        QCOMPARE(p.memo(), portInputText(InputStatement::TestPinHigh, 0, 'A'));
        p.subPage(1);
        QCOMPARE(p.memo(), portOutputText(0x0300, 0, 'C', true));

        const auto& gpio = project().gpio;
        QCOMPARE(gpio.outputs.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(gpio.outputs[0].name), QStringLiteral("LedOn"));
        QCOMPARE(gpio.outputs[0].port, 'C');
        QCOMPARE(QString::fromStdString(gpio.inputs[0].name), QStringLiteral("ButtonPressed"));
        QCOMPARE(gpio.inputs[0].port, 'A');

        // Each step undoes alone, back to the new project, and redoes.
        QUndoStack* history = p.open.window.model().history();
        // Undoing action i must give the state before it, steps[i - 1]. The counter is unsigned,
        // so the loop ends at 1 and never goes below zero.
        for (std::size_t i = steps.size() - 1; i > 0; --i) {
            history->undo();
            QVERIFY2(project().gpio == steps[i - 1], qPrintable(QStringLiteral("undo of step %1").arg(i)));
        }
        // Nothing may be left over: one more entry here would mean that some click above made two,
        // or that a change of sub-page made one.
        QVERIFY(!history->canUndo());
        // The field shows the undone name too, so the controls follow the history and not just the
        // project.
        QCOMPARE(p.get<QLineEdit>(QStringLiteral("edtOutputName"))->text(), QStringLiteral("GpioOutput"));
        for (std::size_t i = 1; i < steps.size(); ++i) {
            history->redo();
            QVERIFY2(project().gpio == steps[i], qPrintable(QStringLiteral("redo of step %1").arg(i)));
        }
        QCOMPARE(p.get<QLineEdit>(QStringLiteral("edtInputName"))->text(), QStringLiteral("ButtonPressed"));

        QVERIFY(p.open.window.model().pinConflicts().empty());
        const QString trip = ui::checkRoundTrip(p.open.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));

        // Removed with its contents when the test ends, so it has to outlive the build and the
        // reading of the generated files.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("board.vornesk"));
        // The generator reads the project from disk, so it is saved before the command runs.
        QVERIFY(p.open.window.saveProjectAs(file));
        const QString tree = dir.filePath(QStringLiteral("firmware"));
        const QString fault = firmwareBuildFault(file, tree);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QString output = fileText(tree + QStringLiteral("/generated/gpio_output.c"));
        const QString input = fileText(tree + QStringLiteral("/generated/gpio_input.c"));
        // The generated function must open with exactly the text the memo showed, directly after
        // the brace.
        QVERIFY2(
            output.contains(QStringLiteral("void LedOn(void)\n{\n") + portOutputText(0x0300, 0, 'C', true)),
            qPrintable(output));
        // The statement is looked for anywhere in the file, since the function around it also has
        // to return a value.
        QVERIFY2(input.contains(QStringLiteral("uint32_t ButtonPressed(void)\n{\n")) &&
                     input.contains(portInputText(InputStatement::TestPinHigh, 0, 'A')),
                 qPrintable(input));
        QVERIFY2(
            fileText(tree + QStringLiteral("/generated/vornesk_init.c")).contains(QStringLiteral("LedOn();")),
            "VorneskInit does not set the LEDs at start");
    }

    // Outputs and inputs come and go beside the groups: a new one gets a free
    // name on the chosen group's port and is what the sub-page shows; picking
    // another shows its text; with none left the sub-page has nothing to edit
    // and writes nothing; each of these is one step of the history.
    void actionsAreAddedPickedAndRemoved() {
        PortsPage p;
        auto* outputs = p.get<QListWidget>(QStringLiteral("lstOutputs"));
        auto* inputs = p.get<QListWidget>(QStringLiteral("lstInputs"));
        QUndoStack* history = p.open.window.model().history();
        p.click(QStringLiteral("rb3"));
        p.click(pinBox(13));
        p.subPage(1);
        p.pick(QStringLiteral("cbb3"), QStringLiteral("RES")); // pin 13 of port A: the output's own port
        QCOMPARE(p.memo(), portOutputText(0, 1U << 13, 'A', true));

        // The new output takes the chosen group's port, C, and not that of the output shown
        // before, which is on A. It starts blank and isn't run at start.
        p.click(QStringLiteral("btnAddOutput"));
        QCOMPARE(outputs->count(), 2);
        QCOMPARE(outputs->currentRow(), 1);
        QCOMPARE(p.get<QLineEdit>(QStringLiteral("edtOutputName"))->text(), QStringLiteral("GpioOutput2"));
        QCOMPARE(p.get<QComboBox>(QStringLiteral("cbbOutputPort"))->currentText(), u("Порт C"));
        QVERIFY(!p.get<QCheckBox>(QStringLiteral("chkOutputAtStart"))->isChecked());
        QVERIFY(p.memo().isEmpty());
        p.pick(QStringLiteral("cbb3"), QStringLiteral("SET"));
        QCOMPARE(p.memo(), portOutputText(1U << 13, 0, 'C', true));
        // Taken while the second output is chosen; the three undos below have to lead back to
        // exactly this.
        const auto two = p.open.window.project().gpio;

        outputs->setCurrentRow(0);
        QCOMPARE(p.memo(), portOutputText(0, 1U << 13, 'A', true));
        QCOMPARE(p.get<QComboBox>(QStringLiteral("cbbOutputPort"))->currentText(), u("Порт A"));
        // After the first removal the other output becomes the shown one, so the same button can
        // be used twice.
        p.click(QStringLiteral("btnRemoveOutput"));
        p.click(QStringLiteral("btnRemoveOutput"));
        QCOMPARE(outputs->count(), 0);
        QVERIFY(p.open.window.project().gpio.outputs.empty());
        // With no outputs left the index of the chosen one is -1. Code that reads the chosen
        // output has to check for that.
        QCOMPARE(p.open.window.project().gpio.output, -1);
        QVERIFY(p.memo().isEmpty());
        // Nothing is left to edit, so the controls are disabled; the add button stays as the way
        // out.
        for (const char* off :
             {"btnRemoveOutput", "edtOutputName", "cbbOutputPort", "chkOutputAtStart", "cbb1"})
            QVERIFY2(!p.get<QWidget>(QString::fromLatin1(off))->isEnabled(), off);
        QVERIFY(p.get(QStringLiteral("btnAddOutput"))->isEnabled());
        QVERIFY(p.get<QLineEdit>(QStringLiteral("edtOutputName"))->text().isEmpty());
        // Two removals, then the choice of the first output, which is a step as well.
        history->undo();
        history->undo();
        history->undo(); // the pick of the first
        QVERIFY(p.open.window.project().gpio == two);
        QCOMPARE(outputs->count(), 2);
        QCOMPARE(p.memo(), portOutputText(1U << 13, 0, 'C', true));

        // An input added beside the groups reads the chosen group's first pin.
        p.subPage(2);
        p.click(QStringLiteral("btnAddInput"));
        QCOMPARE(inputs->count(), 2);
        QCOMPARE(p.get<QLineEdit>(QStringLiteral("edtInputName"))->text(), QStringLiteral("GpioInput2"));
        // The chosen group is on port C with pin 13 as its only pin, so both come from there. The
        // first input keeps pin 0 of port A.
        QCOMPARE(p.memo(), portInputText(vornesk::gpio::InputStatement::TestPinHigh, 13, 'C'));
        inputs->setCurrentRow(0);
        QCOMPARE(p.memo(), portInputText(vornesk::gpio::InputStatement::TestPinHigh, 0, 'A'));
        const QString trip = ui::checkRoundTrip(p.open.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));
    }

    // A name the firmware cannot take is shown in red with the reason and
    // never reaches the project; the next good one is taken again.
    void aRefusedNameIsShownAndNeverStored_data() {
        // The reason is a fragment of the message and not all of it, so the wording around it may
        // change without breaking the rows.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a C name")
            << QStringLiteral("edtOutputName") << QStringLiteral("Led-On") << u("не имя C");
        QTest::newRow("a digit first")
            << QStringLiteral("edtInputName") << QStringLiteral("1Button") << u("не имя C");
        QTest::newRow("a keyword") << QStringLiteral("edtOutputName") << QStringLiteral("int")
                                   << u("ключевое слово");
        QTest::newRow("the generated code's")
            << QStringLiteral("edtInputName") << QStringLiteral("USART1_Init") << u("сгенерированный код");
        // Outputs and inputs become C functions in one firmware, so a name must be unique across
        // both lists. This row and the next use the names a new project starts with.
        QTest::newRow("the input's name on the output")
            << QStringLiteral("edtOutputName") << QStringLiteral("GpioInput") << u("функции чтения 1");
        QTest::newRow("the output's name on the input")
            << QStringLiteral("edtInputName") << QStringLiteral("GpioOutput") << u("функции вывода 1");
        QTest::newRow("none") << QStringLiteral("edtOutputName") << QString() << u("не задано");
    }

    void aRefusedNameIsShownAndNeverStored() {
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        PortsPage p;
        // The field decides the rest: which sub-page to show, which list to read and which refusal
        // label to watch.
        const bool output = field == QStringLiteral("edtOutputName");
        p.subPage(output ? 1 : 2);
        // Reads the project again at each call, so it shows what is stored at that moment.
        const auto stored = [&] {
            const auto& gpio = p.open.window.project().gpio;
            return QString::fromStdString(output ? gpio.outputs[0].name : gpio.inputs[0].name);
        };
        auto* refusal = p.get<QLabel>(output ? QStringLiteral("lblOutputNameRefused")
                                             : QStringLiteral("lblInputNameRefused"));
        auto* edit = p.get<QLineEdit>(field);
        QVERIFY(!refusal->isVisible());

        p.typeName(field, name);
        // The refused text stays in the field, so it can be corrected instead of typed again. The
        // project keeps the former name meanwhile; for the empty row that means it still has one.
        QCOMPARE(edit->text(), name);
        QVERIFY(stored() != name);
        QVERIFY(refusal->isVisible());
        QVERIFY2(refusal->text().contains(reason), qPrintable(refusal->text()));
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::red));
        QVERIFY(p.open.window.project().gpio.outputs.size() == 1 &&
                p.open.window.project().gpio.inputs.size() == 1);
        // The project can still be written as a file while a refused name stands in the field.
        QVERIFY(vornesk::project::ProjectToJson(p.open.window.project()).ok());

        // A good name clears both signs of the refusal, the label and the red text.
        p.typeName(field, QStringLiteral("Button_2"));
        QCOMPARE(stored(), QStringLiteral("Button_2"));
        QVERIFY(!refusal->isVisible());
        QVERIFY(edit->palette().color(QPalette::Text) != QColor(Qt::red));
    }

    // Every control of the page says what it sets in its tool tip.
    void everyControlHasAToolTip() {
        PortsPage p;
        // Names are collected and reported together, so one run lists each control without a tip
        // and not just the first.
        QStringList silent;
        // Hidden controls are among the children too, so the four sub-pages are covered without
        // being shown.
        for (QWidget* control : p.page->findChildren<QWidget*>()) {
            const bool isControl = qobject_cast<QAbstractButton*>(control) ||
                                   qobject_cast<QComboBox*>(control) || qobject_cast<QListWidget*>(control);
            // The tab bar's own scroll arrows are Qt's.
            const bool ours =
                !control->objectName().isEmpty() && !qobject_cast<QTabBar*>(control->parentWidget());
            // A tip made only of blanks counts as none.
            if (isControl && ours && control->toolTip().trimmed().isEmpty())
                silent.append(control->objectName());
        }
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QStringLiteral(", "))));
    }

    void regenerationReplacesTypedText() {
        PortsPage p;
        auto* memo = p.get<QPlainTextEdit>(QStringLiteral("mmo1"));
        p.click(pinBox(3));
        // The memo can be typed into like any text field, and this text is the stray edit that
        // must go.
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("typed"));
        p.click(QStringLiteral("rb12"));
        // An exact comparison, so no part of the typed text may be left before, after or inside
        // the new code. rb12 is cnf 0.
        QCOMPARE(p.memo(), pinConfigText(0, 0, 'A', false, 1U << 3));
    }
};

// Stands in place of a main function for this test class. The .moc include has to follow the
// class, because a class with Q_OBJECT that is defined in a .cpp file gets its meta-object code
// from there.
VORNESK_WINDOW_TEST_MAIN(GpioPageTest)
#include "tst_GpioPage.moc"
