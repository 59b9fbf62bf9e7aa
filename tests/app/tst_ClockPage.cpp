/*
 * Drives the clock page of the application window as a user would and checks what it shows:
 * frequencies, register fields, enable boxes, limit warnings and code text. A test opens its own
 * window, finds widgets by object name, picks list items or clicks buttons, then reads labels, the
 * memo and the page's clock model back. The page has two diagrams, one for each device line, which
 * edit one clock held in the project but keep their own labels. With "Автогенерация" off, a change
 * puts a short register snippet in the memo; with it on, or after the tool button, the memo holds
 * the whole InitClk function. Helpers in the anonymous namespace shorten the lookups, and the
 * expected function text comes from GenInitClk run on the page's own model.
 */
#include "app/WindowTest.h"

#include "clock/InitClk.h"
#include "pages/ClockPage.h"
#include "pages/clock/ClockDiagram.h"
#include "project/PinMap.h"
#include "project/ProjectLimits.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolButton>

namespace {

QLabel* label(const QWidget* root, const char* name) {
    return ui::find<QLabel>(root, QString::fromLatin1(name));
}

// Returns the caption untrimmed. Several tests rely on this, because the leading blank of a start
// caption such as " 8MHz" is what tells it from a recomputed "8MHz".
QString text(const QWidget* root, const char* name) {
    return label(root, name)->text();
}

// A read-out counts as red only when its WindowText colour equals Qt::red exactly; another shade
// would read as not red and the limit tests would fail.
bool isRed(const QWidget* root, const char* name) {
    return label(root, name)->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

QComboBox* combo(const QWidget* root, const char* name) {
    return ui::find<QComboBox>(root, QString::fromLatin1(name));
}

QAbstractButton* button(const QWidget* root, const char* name) {
    return ui::find<QAbstractButton>(root, QString::fromLatin1(name));
}

// Object names are plain ASCII and go through fromLatin1, but list items such as "Делить на 4" are
// Cyrillic, so the item has to be decoded as UTF-8 to match.
void pick(const QWidget* root, const char* name, const char* item) {
    ui::pick(combo(root, name), QString::fromUtf8(item));
}

// Looks the widget up as QAbstractButton, so the same helper serves check boxes ("chk19") and
// radio buttons ("rb25").
void click(const QWidget* root, const char* name) {
    ui::click(button(root, name));
}

// Puts line breaks between the lines and none after the last, which is the form the memo and the
// limitBreaches label are compared in.
QString joined(const std::vector<std::string>& lines) {
    QStringList list;
    for (const auto& line : lines)
        list.append(QString::fromStdString(line));
    return list.join(QLatin1Char('\n'));
}

QString memo(const QWidget* root) {
    return ui::memoText(root, QStringLiteral("mmo4"));
}

ClockPage* page(const QWidget* root) {
    return ui::find<ClockPage>(root, QStringLiteral("tsCLK"));
}

// Builds the expected function from the page's current model, so it has to be called after the
// action under test. A match proves that memo and model agree, not that the values are right;
// tests that care about those also look for single register names or check model fields.
QString generated(const QWidget* root) {
    return joined(vornesk::clock::GenInitClk(page(root)->clockModel()));
}

void chooseF103(const QWidget* root) {
    pick(root, "cbb25", "STM32F103xx");
}

QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot of the same name without that ending. State does not pass from one test to the next,
// because each opens its own window.
class ClockPageTest : public QObject {
    Q_OBJECT

private slots:
    void toolBarAndPanelsAtStart() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        auto* device = combo(w, "cbb25");
        QCOMPARE(items(device), (QStringList{QStringLiteral("STM32F100xx"), QStringLiteral("STM32F103xx")}));
        QCOMPARE(device->currentIndex(), 0);
        QVERIFY(!device->isEditable());
        auto* generate = ui::find<QToolButton>(w, QStringLiteral("btn3"));
        QVERIFY(!generate->icon().isNull());
        QCOMPARE(generate->toolTip(), QStringLiteral("Генерировать код настройки системы тактирования"));
        auto* autoGen = ui::find<QCheckBox>(w, QStringLiteral("chk23"));
        QCOMPARE(autoGen->text(), QStringLiteral("Автогенерация"));
        QVERIFY(!autoGen->isChecked());

        auto* panel = ui::find<QWidget>(w, QStringLiteral("pnl8"));
        QCOMPARE(panel->height(), 320);
        // The height and colour are fixed expectations for the F100 line;
        // deviceSwitchShowsTheOtherDiagram checks that the panel grows to 345 for the F103 line
        // and returns to 320.
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0));
        // The STM32F103xx tree is not shown (nor built) before its line is chosen.
        const auto* f103 = w->findChild<QWidget*>(QStringLiteral("pnl1"));
        // findChild gives null when no such widget exists, so the test accepts both a tree that
        // was not built yet and one that is merely hidden.
        QVERIFY(!f103 || !f103->isVisible());
        QVERIFY(ui::find<QSplitter>(w, QStringLiteral("spl3"))->isVisible());
        QVERIFY(memo(w).isEmpty());
        QCOMPARE(ui::find<QPlainTextEdit>(w, QStringLiteral("mmo3"))->toPlainText(),
                 QStringLiteral("   Выбор\nисточника\n  сигнала"));

        const ClockPage& clock = *page(w);
        QVERIFY(!clock.deviceIsF103());
        QCOMPARE(clock.pclk1Text(), QStringLiteral("8MHz"));
        QCOMPARE(clock.pclk2Text(), QStringLiteral("8MHz"));

        ui::pick(ui::find<QComboBox>(w, QStringLiteral("cbb25")), 1);
        QVERIFY(ui::find<QWidget>(w, QStringLiteral("pnl1"))->isVisible());
        QCOMPARE(ui::find<QPlainTextEdit>(w, QStringLiteral("mmo6"))->toPlainText(),
                 QStringLiteral("   Выбор\nисточника\n  сигнала"));
    }

    void labelsAndReadoutsAtStart() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        // The texts are compared exactly, blanks included. The numbers follow from the start
        // state: HSI 8 MHz halved gives the 4 MHz PLL input, times 2 gives 8 MHz; the bus dividers
        // are 1, so HCLK stays 8 MHz, a further division by 8 gives 1 MHz and the ADC divider of 2
        // gives 4 MHz.
        const struct {
            const char* name;
            const char* caption;
        } captions[] = {
            // STM32F100xx read-outs, field labels and boxes
            {"lbl39", " 8MHz"},
            {"lbl42", " 8MHz"},
            {"lbl43", " 8MHz"},
            {"lbl40", " 4MHz"},
            {"lbl13", " 8MHz"},
            {"lbl41", " 8MHz"},
            {"lbl44", " 8MHz"},
            {"lbl45", "1MHz"},
            {"lbl48", "8MHz"},
            {"lbl49", "8MHz"},
            {"lbl51", "4MHz"},
            {"lbl14", " 8MHz"},
            {"lbl38", "HSE/1"},
            {"lbl16", "PREDIV1[3:0] = 0000"},
            {"lbl10", "PLLSRC=0"},
            {"lbl12", "PLLMUL[3:0] = 0000"},
            {"lbl20", "SW[1:0]=00"},
            {"lbl23", "HPRE[3:0]=0000"},
            {"lbl46", "PPRE1[2:0]=000"},
            {"lbl47", "PPRE2[2:0]=000"},
            {"lbl50", "ADCPRE[1:0]=00"},
            {"pnl17", "x1 "},
            {"pnl20", "x1 "},
        };
        for (const auto& c : captions) {
            QCOMPARE(text(w, c.name), QString::fromUtf8(c.caption));
            QVERIFY2(!isRed(w, c.name), c.name);
        }

        // The STM32F103xx tree as it first shows, computed when its line is chosen.
        ui::pick(combo(w, "cbb25"), 1);
        // Most frequencies here lack the leading blank, since choosing the line has already
        // recomputed them. The register fields still carry their start form, with blanks around
        // the equals sign.
        const struct {
            const char* name;
            const char* caption;
        } f103Captions[] = {
            {"lbl73", "8MHz"},
            {"lbl77", "8MHz"},
            {"lbl74", "4MHz"},
            {"lbl55", "8MHz"},
            {"lbl75", "8MHz"},
            {"lbl78", "8MHz"},
            {"lbl79", "1MHz"},
            {"lblPCLK1", "8MHz"},
            {"lblPCLK2", "8MHz"},
            {"lbl82", "4MHz"},
            {"lbl99", "8MHz"},
            {"lbl56", " 8MHz"},
            {"pnl30", "PLLXTPRE=0"},
            {"lbl85", "PLLSRC=0"},
            {"lbl86", "PLLMUL[3:0] = 0000"},
            {"lbl87", "SW[1:0]=00"},
            {"lbl92", "HPRE[3:0]=0000"},
            {"lbl94", "PPRE1[2:0]=000"},
            {"lbl96", "PPRE2[2:0]=000"},
            {"lbl98", "ADCPRE[1:0]=00"},
            {"lbl90", "USBPRE[0]=1"},
            {"pnl36", "x1 "},
            {"pnl39", "x1 "},
        };
        for (const auto& c : f103Captions) {
            QCOMPARE(text(w, c.name), QString::fromUtf8(c.caption));
            // USB takes the 8 MHz PLL output, but nothing uses USB yet.
            QVERIFY2(!isRed(w, c.name), c.name);
        }

        // Checking count, current item and last item pins the lists down without spelling out each
        // entry. The multiplier list starts at 2, so its 15 entries end at 16, while the HSE
        // predivider starts at 1 and needs 16 entries to reach the same number.
        const struct {
            const char* name;
            int count;
            const char* current;
            const char* last;
        } lists[] = {
            {"cbb20", 6, "8MHz", "24MHz"},
            {"cbb28", 4, "8MHz", "16MHz"},
            {"cbb21", 16, "Делить на 1", "Делить на 16"},
            {"cbb19", 15, "умножить на 2", "умножить на 16"},
            {"cbb27", 15, "умножить на 2", "умножить на 16"},
            {"cbb26", 9, "Делить на 1", "Делить на 512"},
            {"cbb30", 9, "Делить на 1", "Делить на 512"},
            {"cbb22", 5, "делить на 1", "делить на 16"},
            {"cbb31", 5, "делить на 1", "делить на 16"},
            {"cbb23", 5, "делить на 1", "делить на 16"},
            {"cbb32", 5, "делить на 1", "делить на 16"},
            {"cbb24", 4, "делить на 2", "делить на 8"},
            {"cbb33", 4, "делить на 2", "делить на 8"},
            {"cbb29", 2, "Делить на 1", "Делить на 1.5"},
        };
        for (const auto& l : lists) {
            QComboBox* box = combo(w, l.name);
            QCOMPARE(box->count(), l.count);
            QCOMPARE(box->currentText(), QString::fromUtf8(l.current));
            QCOMPARE(box->itemText(box->count() - 1), QString::fromUtf8(l.last));
            QVERIFY2(!box->isEditable(), l.name); // the HSE lists too: typed text has no meaning
        }

        // SYSCLK from HSI: its box is ticked and fixed, the others free and clear.
        for (const char* name : {"chk17", "chk18", "chk20", "chk22"}) {
            QCOMPARE(button(w, name)->text(), QStringLiteral("вкл"));
            // The loop variable is a const char*, so a plain == would compare addresses;
            // QByteArray makes it a comparison of the text.
            const bool hsi = QByteArray(name) == "chk18" || QByteArray(name) == "chk20";
            QCOMPARE(button(w, name)->isChecked(), hsi);
            QCOMPARE(button(w, name)->isEnabled(), !hsi);
        }
        for (const char* name : {"chk19", "chk21"}) {
            QCOMPARE(button(w, name)->text(), QStringLiteral("вкл умножитель"));
            QVERIFY(!button(w, name)->isChecked());
            QVERIFY(button(w, name)->isEnabled());
        }
        // The selected radios describe the default route on both trees: PLL fed from HSI/2, SYSCLK
        // from HSI, and on the F103 tree HSE passed to the PLL undivided. The next loop checks
        // that their alternatives are clear.
        for (const char* name : {"rb24", "rb26", "rb29", "rb31", "rb34"})
            QVERIFY2(button(w, name)->isChecked(), name);
        for (const char* name : {"rb25", "rb27", "rb28", "rb30", "rb32", "rb33", "rb35"})
            QVERIFY2(!button(w, name)->isChecked(), name);
    }

    // Blocks, read-outs and captions lie side by side on the canvas, each
    // wide enough for its text, and nothing reaches past the panel.
    void diagramsHaveNoOverlapsOrCutTexts() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        chooseF103(w); // both diagrams laid out at full size
        for (const char* name : {"pnl1", "pnl8"}) {
            const QWidget* holder = ui::find<QWidget>(w, QString::fromLatin1(name));
            // The named widget may be the diagram itself or a holder with the diagram directly
            // inside, so both are tried. The search stops at direct children so that a diagram
            // nested deeper is not taken for this holder's own.
            const ClockDiagram* diagram = qobject_cast<const ClockDiagram*>(holder);
            if (!diagram)
                diagram = holder->findChild<ClockDiagram*>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(diagram);
            QStringList problems;
            // Labels are named by their caption, other widgets by object name, and the position is
            // added because captions such as "8MHz" occur several times in one tree.
            auto describe = [](const QWidget* part) {
                const auto* label = qobject_cast<const QLabel*>(part);
                const QString name = label ? label->text() : part->objectName();
                return u"%1 at %2,%3"_qs.arg(name).arg(part->x()).arg(part->y());
            };
            // Only direct children are compared. A widget nested in another one has coordinates
            // relative to its own parent, so its rectangle could not be set against these.
            const QList<QWidget*> parts =
                diagram->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            // Starting j at i + 1 looks at each pair once and never compares a part with itself.
            // Rectangles that merely touch share no pixel and do not count as an overlap.
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (!diagram->rect().contains(parts[i]->geometry()))
                    problems.append(describe(parts[i]) + u" leaves the panel"_qs);
                for (qsizetype j = i + 1; j < parts.size(); ++j) {
                    if (parts[i]->geometry().intersects(parts[j]->geometry()))
                        problems.append(describe(parts[i]) + u" overlaps "_qs + describe(parts[j]));
                }
            }
            // Read-outs after the oscillators may read as long as "27.42MHz".
            const QStringList hseReadouts{u"lbl14"_qs, u"lbl39"_qs, u"lbl42"_qs,
                                          u"lbl56"_qs, u"lbl73"_qs, u"lbl77"_qs};
            // This search goes through nested labels too, unlike the geometry check above, since a
            // text can be cut wherever its label sits.
            for (const QLabel* label : diagram->findChildren<QLabel*>()) {
                // One pixel of slack is allowed between the wanted and the real width.
                // Word-wrapped labels are left out because they can break the text instead of
                // needing it on one line.
                if (!label->wordWrap() && label->sizeHint().width() > label->width() + 1)
                    problems.append(describe(label) + u" is cut"_qs);
                // A read-out is recognised by its fixed-pitch font, so a frequency label given a
                // proportional font would drop out of this check without notice. The labels in
                // hseReadouts are exempt from the width of an eight-character value; lbl43, which
                // can read "1.714MHz" behind the HSE divider, is not among them.
                const bool readout =
                    QFontInfo(label->font()).fixedPitch() && !hseReadouts.contains(label->objectName());
                if (readout && label->fontMetrics().horizontalAdvance(u"27.42MHz"_qs) > label->width())
                    problems.append(label->objectName() + u" has no room for a long read-out"_qs);
            }
            // Problems are gathered for a whole diagram before the check, so one failing run lists
            // them together instead of stopping at the first.
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_qs)));
        }
        // Both trees share the same space on the page, so pnl8 has to be at least as wide as the
        // F103 tree's minimum or that tree would be squeezed.
        QVERIFY(ui::find<QWidget>(w, QStringLiteral("pnl8"))->width() >=
                ui::find<QWidget>(w, QStringLiteral("pnl1"))->minimumWidth());
    }

    // Every control on either tree tells what it sets in a tool tip, with its
    // register field (the crystal list has none: it only feeds the read-outs),
    // in one form of units and decimals.
    void everyControlOfTheDiagramsHasAToolTip() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        chooseF103(w); // builds the second tree
        const QList<ClockDiagram*> diagrams = w->findChildren<ClockDiagram*>();
        // Guards the loop below: with just one diagram found, the tool tip checks would pass
        // without having looked at the other line.
        QCOMPARE(diagrams.size(), 2);
        QStringList problems;
        QStringList seen;
        for (const ClockDiagram* diagram : diagrams) {
            QList<const QWidget*> controls;
            for (const QWidget* widget : diagram->findChildren<QWidget*>()) {
                // Null for widgets that are no labels, hence the test of box before its frame is
                // read. Plain captions and read-outs have no Box frame and are skipped, as they
                // set nothing.
                const auto* box = qobject_cast<const QLabel*>(widget);
                // The x1/x2 boxes and the PLLXTPRE switch are framed labels.
                if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
                    qobject_cast<const QPlainTextEdit*>(widget) || (box && box->frameShape() == QFrame::Box))
                    controls.append(widget);
            }
            for (const QWidget* control : controls) {
                const QString name = control->objectName();
                const QString tip = control->toolTip();
                seen.append(name);
                // The exemption goes by identity with the diagram's own hseList and not by name,
                // so it holds for the list of either tree. It lifts just the demand for a register
                // name; an empty tip is still reported.
                const bool crystal = control == diagram->hseList;
                if (tip.isEmpty())
                    problems.append(name + u" has no tool tip"_qs);
                else if (!crystal && !tip.contains(u"RCC_"_qs))
                    problems.append(name + u" names no register field: "_qs + tip);
                // Rejects the Latin "MHz" and a decimal point between digits, so a tip that writes
                // 1.5 with a point is reported. This applies to the crystal list as well.
                if (tip.contains(u"MHz"_qs) || tip.contains(QRegularExpression(u"\\d\\.\\d"_qs)))
                    problems.append(name + u" writes units or decimals another way: "_qs + tip);
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"\n"_qs)));
        // The loop met the controls of both lines, those of one line alone too.
        for (const char* name :
             {"chk18", "cbb20", "cbb21", "rb24", "cbb19", "rb26", "mmo3", "pnl17", "cbb24", "chk20", "cbb28",
              "pnl30", "rb34", "rb35", "cbb27", "rb33", "cbb29", "pnl39"})
            QVERIFY2(seen.contains(QString::fromLatin1(name)), name);
    }

    // Every kind of control recomputes the tree, except the HSE and HSI boxes;
    // a recomputed read-out loses the leading blank of its start caption.
    void recomputesAfterEachKindOfControl_data() {
        // A row with an item is a list pick, a row with an empty item is a click. The picked items
        // are the ones already selected, so a list has to recompute even when its value does not
        // change.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("recomputes");
        QTest::newRow("HSE list") << u"cbb20"_qs << u"8MHz"_qs << true;
        QTest::newRow("PREDIV1 list") << u"cbb21"_qs << u"Делить на 1"_qs << true;
        QTest::newRow("PLL list") << u"cbb19"_qs << u"умножить на 2"_qs << true;
        QTest::newRow("AHB list") << u"cbb26"_qs << u"Делить на 1"_qs << true;
        QTest::newRow("APB1 list") << u"cbb22"_qs << u"делить на 1"_qs << true;
        QTest::newRow("APB2 list") << u"cbb23"_qs << u"делить на 1"_qs << true;
        QTest::newRow("ADC list") << u"cbb24"_qs << u"делить на 2"_qs << true;
        QTest::newRow("PLLSRC radio") << u"rb25"_qs << QString() << true;
        QTest::newRow("SW radio") << u"rb28"_qs << QString() << true;
        QTest::newRow("PLL box") << u"chk19"_qs << QString() << true;
        QTest::newRow("HSE box") << u"chk17"_qs << QString() << true; // a free HSE, ticked, starts
        QTest::newRow("HSI box") << u"chk18"_qs << QString() << false;
        QTest::newRow("tool button") << u"btn3"_qs << QString() << true;
    }

    void recomputesAfterEachKindOfControl() {
        QFETCH(QString, control);
        QFETCH(QString, item);
        QFETCH(bool, recomputes);
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        if (!item.isEmpty())
            ui::pick(ui::find<QComboBox>(w, control), item);
        else if (control == u"btn3"_qs)
            QTest::mouseClick(ui::find<QToolButton>(w, control), Qt::LeftButton);
        else
            ui::click(ui::find<QAbstractButton>(w, control));
        // HCLK is 8 MHz in each row, whether SYSCLK comes from HSI or from the 8 MHz crystal. The
        // number therefore proves nothing here, and only the missing leading blank shows that a
        // recompute took place.
        QCOMPARE(text(w, "lbl44"), recomputes ? u"8MHz"_qs : u" 8MHz"_qs);
        // The PLL input is HSI/2, 4 MHz, unless rb25 switched it to the undivided 8 MHz crystal.
        // The text is trimmed because the HSI row keeps its start caption.
        QCOMPARE(text(w, "lbl40").trimmed(), control == u"rb25"_qs ? u"8MHz"_qs : u"4MHz"_qs);
    }

    // Outside a limit the page lists what breaks, in the texts of
    // ClockLimitBreaches and of the red read-outs' tips, between the diagram
    // and the memo; the diagram keeps its place and the page its size. Undone,
    // the list goes and the memo has its room back.
    void limitBreachesFollowTheProject() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("tsCLK"));
        const QWidget* w = &open.window;
        QLabel* breaches = label(w, "limitBreaches");
        // Positions are mapped to window coordinates, so a shift of any parent in between shows up
        // as well; the widget's own geometry is relative to its parent and would miss that.
        const auto placeOf = [w](const char* name) {
            const QWidget* widget = ui::find<QWidget>(w, QString::fromLatin1(name));
            return QRect(widget->mapTo(w, QPoint(0, 0)), widget->size());
        };
        const QRect diagram = placeOf("scrollClock");
        const QRect memoBefore = placeOf("mmo4");
        const QSize pageSize = page(w)->size();
        QVERIFY(!breaches->isVisible());

        click(w, "rb25"); // PLLSRC: the 8 MHz crystal
        pick(w, "cbb19", "умножить на 16");
        QVERIFY(!breaches->isVisible()); // 128 MHz out of a PLL that drives nothing
        click(w, "rb27");                // SYSCLK: the PLL
        QVERIFY(breaches->isVisible());
        QVERIFY(isRed(w, "limitBreaches"));
        // A default project changed in the same three settings as the clicks above, so the list on
        // the page can be compared with what ClockLimitBreaches gives without any window. Another
        // click added above needs its setting here too.
        vornesk::project::Project expected;
        expected.clock.pllFromHse = true;
        expected.clock.pllMul = 16;
        expected.clock.sysClk = vornesk::clock::SysClkSource::Pll;
        QCOMPARE(breaches->text(), joined(vornesk::project::ClockLimitBreaches(expected)));
        // The PLL gives 8 MHz x 16 = 128 MHz. With the dividers at their start values, SYSCLK,
        // HCLK, PCLK1 and PCLK2 are 128 MHz too and ADCCLK is 64 MHz, which makes six lines.
        const QStringList lines = breaches->text().split(QLatin1Char('\n'));
        // PLLCLK, SYSCLK, HCLK, ADCCLK red; PCLK1 and PCLK2, whose limit SYSCLK marks, black.
        QCOMPARE(lines.size(), 6);
        for (const char* readout : {"lbl13", "lbl41", "lbl44", "lbl51"}) {
            QVERIFY2(isRed(w, readout), readout);
            QVERIFY2(lines.contains(label(w, readout)->toolTip()), readout);
        }
        // Showing the list only asks for a new layout; Qt carries it out when events are
        // processed. Without this call the rectangles below would still be the old ones.
        QApplication::processEvents();
        QCOMPARE(placeOf("scrollClock"), diagram);
        QCOMPARE(page(w)->size(), pageSize);
        QVERIFY(placeOf("mmo4").height() < memoBefore.height());

        // One undo step takes back the last click alone. The PLL still gives 128 MHz, but it no
        // longer drives SYSCLK, so the list has to disappear.
        ui::find<QAction>(w, QStringLiteral("actUndo"))->trigger(); // SYSCLK back to HSI
        QVERIFY(!breaches->isVisible());
        QApplication::processEvents();
        QCOMPARE(placeOf("mmo4"), memoBefore);
        ui::find<QAction>(w, QStringLiteral("actRedo"))->trigger();
        QCOMPARE(breaches->text(), joined(vornesk::project::ClockLimitBreaches(expected)));
        QVERIFY(breaches->isVisible());
    }

    // Dividing HCLK down must not clear a SYSCLK breach. HSI/2 x 16 gives 64 MHz, too fast for
    // this line, and SYSCLK has to stay red when the AHB divider has brought HCLK to a permitted
    // value.
    void sysclkLimitFollowsSysclkNotHclk() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        pick(w, "cbb19", "умножить на 16");
        click(w, "rb27");
        QCOMPARE(text(w, "lbl13"), u"64MHz"_qs);
        QCOMPARE(text(w, "lbl41"), u"64MHz"_qs);
        QVERIFY(isRed(w, "lbl41"));
        QVERIFY(isRed(w, "lbl51")); // ADCCLK 32 MHz

        // 64 MHz / 4 gives an HCLK of 16 MHz, from which lbl45 shows an eighth, 2 MHz. ADCCLK
        // falls from 32 to 8 MHz and loses its red, while SYSCLK lies before the divider and keeps
        // it.
        pick(w, "cbb26", "Делить на 4");
        QCOMPARE(text(w, "lbl44"), u"16MHz"_qs);
        QCOMPARE(text(w, "lbl45"), u"2MHz"_qs);
        QVERIFY(isRed(w, "lbl41"));
        QVERIFY(!isRed(w, "lbl51"));

        // Takes SYSCLK straight from HSE, past the PLL. At 24 MHz the read-out is not red, so the
        // limit itself is still a permitted value.
        click(w, "rb28");
        pick(w, "cbb20", "24MHz");
        QCOMPARE(text(w, "lbl41"), u"24MHz"_qs);
        QVERIFY(!isRed(w, "lbl41"));
    }

    void predividedHseCarriesTheCutReadout() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        // 12 MHz / 7 is 1.71428... MHz and shows as 1.714; times 16 it is 27.428... MHz and shows
        // as 27.42. Digits past the fourth are cut, not rounded, or the last value would read
        // 27.43. The product is also taken from the exact quotient: 1.714 x 16 is 27.424.
        pick(w, "cbb20", "12MHz");
        pick(w, "cbb21", "Делить на 7");
        click(w, "rb25");
        pick(w, "cbb19", "умножить на 16");
        QCOMPARE(text(w, "lbl42"), u"12MHz"_qs);
        QCOMPARE(text(w, "lbl43"), u"1.714MHz"_qs);
        QCOMPARE(text(w, "lbl40"), u"1.714MHz"_qs);
        QCOMPARE(text(w, "lbl13"), u"27.42MHz"_qs);
        QCOMPARE(text(w, "lbl41"), u"8MHz"_qs); // still HSI

        // A slow chain reads in Hz, not as "0.000MHz".
        pick(w, "cbb20", "4MHz");
        // The chain is 4 MHz / 16 = 250 kHz, x 2 = 500 kHz, / 512 = 976.5625 Hz for HCLK. An
        // eighth of that is 122.07 Hz, PCLK2 at / 16 is 61.035 Hz, and the ADC clock at a further
        // / 8 is 7.629 Hz. Each is again cut to four digits, so 122.07 reads "122.0Hz".
        pick(w, "cbb21", "Делить на 16");
        pick(w, "cbb19", "умножить на 2");
        click(w, "rb27");
        pick(w, "cbb26", "Делить на 512");
        pick(w, "cbb23", "делить на 16");
        pick(w, "cbb24", "делить на 8");
        QCOMPARE(text(w, "lbl44"), u"976.5Hz"_qs);
        QCOMPARE(text(w, "lbl45"), u"122.0Hz"_qs);
        QCOMPARE(text(w, "lbl49"), u"61.03Hz"_qs);
        QCOMPARE(text(w, "lbl51"), u"7.629Hz"_qs);
        QVERIFY(isRed(w, "lbl51")); // under the ADC's 0.6 MHz minimum
        QCOMPARE(page(w)->pclk2Text(), u"61.03Hz"_qs);
    }

    void f103LimitsAndReadouts() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        chooseF103(w);
        // Route for this test: PLL from the 8 MHz crystal, times 9, PLL as SYSCLK, which makes 72
        // MHz. That value is allowed for SYSCLK on this line but not for PCLK1, and half of it, 36
        // MHz, is too fast for the ADC.
        click(w, "rb30");
        pick(w, "cbb27", "умножить на 9");
        click(w, "rb32");
        QCOMPARE(text(w, "lbl75"), u"72MHz"_qs);
        QVERIFY(!isRed(w, "lbl75"));
        QCOMPARE(text(w, "lblPCLK1"), u"72MHz"_qs);
        QVERIFY(isRed(w, "lblPCLK1"));
        QCOMPARE(text(w, "lbl99"), u"72MHz"_qs);
        QVERIFY(!isRed(w, "lbl99")); // USB not used: its clock is no fault
        QVERIFY(isRed(w, "lbl82"));  // 36 MHz
        // Used, USB needs its 48 MHz and takes PA11/PA12; the read-out stays
        // and turns red, the list under the tree names it.
        click(w, "cbUsb");
        QVERIFY(open.window.project().clock.usbUsed);
        QVERIFY(isRed(w, "lbl99"));
        QVERIFY(label(w, "limitBreaches")->text().contains(u"USBCLK: не ровно 48 МГц"_qs));
        const auto usbPins = vornesk::project::MapPins(open.window.project());
        // Searches the pin map built from the project for pin "PA" plus the number and accepts it
        // if one of its uses mentions USB. False means that the pin is absent or is used for
        // something else.
        const auto claimed = [&usbPins](int number) {
            for (const auto& pin : usbPins.pins)
                if (pin.name == "PA" + std::to_string(number))
                    for (const auto& use : pin.uses)
                        if (use.function.find("USB") != std::string::npos)
                            return true;
            return false;
        };
        QVERIFY(claimed(11) && claimed(12));

        // 72 MHz / 2 is exactly the 36 MHz allowed for PCLK1, so the read-out turns black at the
        // limit and not below it. PCLK2 has its own divider and stays at 72 MHz.
        pick(w, "cbb31", "делить на 2");
        QCOMPARE(text(w, "lblPCLK1"), u"36MHz"_qs);
        QVERIFY(!isRed(w, "lblPCLK1"));
        QCOMPARE(page(w)->pclk1Text(), u"36MHz"_qs);
        QCOMPARE(page(w)->pclk2Text(), u"72MHz"_qs);
        // 72 MHz / 1.5 gives the exact 48 MHz that USB needs. The USBPRE bit is inverted against
        // what one might expect: 0 selects the division by 1.5 and 1 passes the PLL clock
        // undivided, so the snippet clears the bit.
        pick(w, "cbb29", "Делить на 1.5");
        QCOMPARE(text(w, "lbl99"), u"48MHz"_qs);
        QVERIFY(!isRed(w, "lbl99"));
        QVERIFY(!label(w, "limitBreaches")->text().contains(u"USBCLK"_qs));
        QCOMPARE(text(w, "lbl90"), u"USBPRE[0]=0"_qs);
        QCOMPARE(memo(w), u"RCC->CFGR &= ~RCC_CFGR_USBPRE; //Предделитель для USB равен 1.5"_qs);

        // With rb35 the crystal is halved before the PLL: lbl73 keeps the 12 MHz of HSE itself,
        // while lbl77 and the PLL input in lbl74 show 6 MHz. Choosing rb34 passes the full 12 MHz
        // again.
        pick(w, "cbb28", "12MHz");
        click(w, "rb35");
        QCOMPARE(text(w, "lbl77"), u"6MHz"_qs);
        QCOMPARE(text(w, "lbl74"), u"6MHz"_qs);
        QCOMPARE(text(w, "lbl73"), u"12MHz"_qs);
        QCOMPARE(text(w, "pnl30"), u"PLLXTPRE=1"_qs);
        QCOMPARE(memo(w), u"RCC->CFGR |=  RCC_CFGR_PLLXTPRE; //Перед подачей на PLL разделить HSE на 2"_qs);
        QCOMPARE(page(w)->clockModel().hseDivider, 2);
        click(w, "rb34");
        QCOMPARE(text(w, "pnl30"), u"PLLXTPRE=0"_qs);
        QCOMPARE(text(w, "lbl77"), u"12MHz"_qs);

        // The STM32F100xx diagram kept its own state and read-outs.
        QCOMPARE(text(w, "lbl41"), u" 8MHz"_qs);
        // The project's multiplier is 9 by now, yet this list still shows its first item: the
        // hidden tree is not refreshed while the other line is being edited.
        QCOMPARE(combo(w, "cbb19")->currentIndex(), 0);
    }

    void deviceSwitchShowsTheOtherDiagram() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        auto* panel = ui::find<QWidget>(w, QStringLiteral("pnl8"));
        chooseF103(w);
        auto* f103 = ui::find<QWidget>(w, QStringLiteral("pnl1"));
        QVERIFY(f103->isVisible());
        QCOMPARE(panel->height(), 345);
        // The F103 tree's geometry has to cover the whole panel, otherwise parts of the F100 tree
        // would show at its edges.
        QVERIFY(f103->geometry().contains(panel->rect()));
        QVERIFY(!combo(w, "cbb19")->isVisible()); // the covered tree takes no input
        QVERIFY(page(w)->deviceIsF103());
        QVERIFY(page(w)->clockModel().deviceIsF103);
        QCOMPARE(text(w, "lbl75"), u"8MHz"_qs); // recomputed on the switch
        QCOMPARE(page(w)->pclk1Text(), text(w, "lblPCLK1"));
        QVERIFY(memo(w).isEmpty()); // no snippet without "Автогенерация"

        pick(w, "cbb25", "STM32F100xx");
        QVERIFY(!f103->isVisible());
        QVERIFY(combo(w, "cbb19")->isVisible());
        QCOMPARE(panel->height(), 320);
        QVERIFY(!page(w)->deviceIsF103());
        // The start caption was " 8MHz"; without the blank it proves that switching back
        // recomputed this tree as well.
        QCOMPARE(text(w, "lbl41"), u"8MHz"_qs);
    }

    void autoGenerationWritesTheFunctionOfTheChosenDevice() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        // Puts a snippet in the memo first, so that the next checks can tell "nothing was written"
        // from "the memo was empty anyway".
        pick(w, "cbb22", "делить на 4");
        const QString snippet = memo(w);
        click(w, "chk23");
        QCOMPARE(memo(w), snippet); // ticking the box alone writes nothing

        // The fixed HSI box takes no click; the free HSE box, ticked, adds
        // the start of HSE to the function, cleared takes it out again.
        click(w, "chk18");
        QCOMPARE(memo(w), snippet);
        click(w, "chk17");
        QCOMPARE(memo(w), generated(w));
        QVERIFY(memo(w).contains(u"RCC_CR_HSEON"_qs));
        click(w, "chk17");
        QVERIFY(!memo(w).contains(u"RCC_CR_HSEON"_qs));
        QCOMPARE(memo(w), generated(w));

        // HPRE 1111 stands for a division by 512. The comparison with the old snippet makes sure
        // that the memo holds the function and not a prescaler snippet, which is what this list
        // writes when the box is clear.
        pick(w, "cbb26", "Делить на 512");
        QCOMPARE(text(w, "lbl23"), u"HPRE[3:0]=1111"_qs);
        QCOMPARE(page(w)->clockModel().ahbDivider, 512);
        QCOMPARE(memo(w), generated(w));
        QVERIFY(memo(w) != snippet);

        chooseF103(w);
        QVERIFY(page(w)->clockModel().deviceIsF103);
        // Both lines' trees show the project's one clock.
        QCOMPARE(page(w)->clockModel().ahbDivider, 512);
        QCOMPARE(memo(w), generated(w));

        // Every recomputing handler rewrites the function, snippets stay out.
        for (const char* radio : {"rb30", "rb32", "rb35"}) {
            click(w, radio);
            QCOMPARE(memo(w), generated(w));
        }
        QCOMPARE(text(w, "lbl85"), u"PLLSRC=1"_qs);
        QCOMPARE(text(w, "pnl30"), u"PLLXTPRE=1"_qs);
        pick(w, "cbb27", "умножить на 9");
        // The field holds the multiplier less 2, so 9 is written as 0111. The F100 label below
        // still shows its start caption, since only the chosen line's fields are rewritten.
        QCOMPARE(text(w, "lbl86"), u"PLLMUL[3:0]=0111"_qs);
        QCOMPARE(text(w, "lbl12"), u"PLLMUL[3:0] = 0000"_qs);
        QCOMPARE(page(w)->clockModel().pllMul, 9);
        QCOMPARE(memo(w), generated(w));
        QCOMPARE(page(w)->clockModel().clockMode, vornesk::clock::ClockMode::PllFromHse);
    }

    // The "вкл" boxes never say other than the code: what the route needs is
    // ticked and fixed, with the reason in the tool tip, and the rest is
    // started exactly where ticked. Each step: the boxes, the memo's InitClk
    // (written by the tool button) and the read-outs agree.
    void enableBoxesAgreeWithInitClk() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        // Presses the tool button on each call, so the text returned is fresh and independent of
        // "Автогенерация", which stays off in this test. The click replaces whatever snippet the
        // last action left in the memo.
        const auto initClk = [w] {
            QTest::mouseClick(ui::find<QToolButton>(w, u"btn3"_qs), Qt::LeftButton);
            return memo(w);
        };
        // QVERIFY2 returns from the function it stands in, here the lambda. A failed check marks
        // the test as failed, but the steps after the call still run.
        const auto fixedBecause = [w](const char* name, const QString& why) {
            QVERIFY2(button(w, name)->isChecked() && !button(w, name)->isEnabled(), name);
            QVERIFY2(button(w, name)->toolTip().contains(why), qPrintable(button(w, name)->toolTip()));
        };

        // 24 MHz from the PLL, from the 8 MHz crystal.
        click(w, "rb25");
        pick(w, "cbb19", "умножить на 3");
        click(w, "rb27");
        QCOMPARE(text(w, "lbl41"), u"24MHz"_qs);
        fixedBecause("chk19", u"нужен: PLL тактирует SYSCLK"_qs);
        fixedBecause("chk17", u"нужен: HSE тактирует PLL"_qs);
        fixedBecause("chk18", u"нужен: без HSI флеш-память не стирается"_qs);
        // Unticking HSE is refused: the box takes no click, the project keeps its setting.
        const vornesk::project::ClockPageSettings before = open.window.project().clock;
        click(w, "chk17");
        QCOMPARE(open.window.project().clock, before);
        fixedBecause("chk17", u"нужен: HSE тактирует PLL"_qs);
        QString code = initClk();
        QCOMPARE(code, generated(w));
        QVERIFY(code.contains(u"RCC_CR_HSEON"_qs) && code.contains(u"RCC_CFGR_SW_PLL"_qs));
        QCOMPARE(text(w, "lbl41"), u"24MHz"_qs);

        // SYSCLK from HSI: HSE and the PLL are free, unticked, and not started.
        click(w, "rb26");
        QCOMPARE(text(w, "lbl41"), u"8MHz"_qs);
        for (const char* name : {"chk17", "chk19"}) {
            // Both boxes were shown ticked a moment ago only because the route needed them. Once
            // it does not, they fall back to the project's own settings, which were never switched
            // on.
            QVERIFY2(!button(w, name)->isChecked() && button(w, name)->isEnabled(), name);
            QVERIFY(button(w, name)->toolTip().contains(u"не нужен"_qs));
        }
        code = initClk();
        QCOMPARE(code, generated(w));
        QVERIFY(!code.contains(u"RCC_CR_HSEON"_qs) && !code.contains(u"RCC_CR_PLLON"_qs));
        // The generated signature differs with the route: plain HSI gives a void function, while
        // the step below, which starts HSE and the PLL, gives one that returns unsigned char.
        QVERIFY(code.contains(u"void InitClk()"_qs));

        // The PLL ticked runs beside HSI from the crystal, which it needs.
        click(w, "chk19");
        QVERIFY(open.window.project().clock.pllOn);
        fixedBecause("chk17", u"нужен: HSE тактирует PLL"_qs);
        code = initClk();
        QCOMPARE(code, generated(w));
        QVERIFY(code.contains(u"unsigned char InitClk()"_qs));
        QVERIFY(code.contains(u"RCC_CR_HSEON"_qs) && code.contains(u"RCC_CR_PLLON"_qs));
        // The PLL is started but not selected: the SW bits have to name HSI, so SYSCLK stays at 8
        // MHz while the PLL read-out shows 8 MHz x 3 = 24 MHz.
        QVERIFY(code.contains(u"RCC_CFGR_SW_HSI"_qs) && !code.contains(u"RCC_CFGR_SW_PLL"_qs));
        QCOMPARE(text(w, "lbl41"), u"8MHz"_qs);
        QCOMPARE(text(w, "lbl13"), u"24MHz"_qs);

        // The PLL from HSI/2 instead: HSE free again, and ticked, started.
        click(w, "rb24");
        // With HSI/2 as its source the running PLL no longer needs the crystal, so the HSE box
        // goes from fixed to free and shows the project's own setting, off. The next click turns
        // HSE on by choice, and the code has to start both.
        QVERIFY(!button(w, "chk17")->isChecked() && button(w, "chk17")->isEnabled());
        QVERIFY(!initClk().contains(u"RCC_CR_HSEON"_qs));
        click(w, "chk17");
        code = initClk();
        QCOMPARE(code, generated(w));
        QVERIFY(code.contains(u"RCC_CR_HSEON"_qs) && code.contains(u"RCC_CR_PLLON"_qs));
        QVERIFY(code.contains(u"NMI_Handler"_qs));
    }

    // A file that holds a box the route needs unticked: shown ticked and
    // fixed, and InitClk starts the oscillator, as it always did.
    void aNeededBoxUntickedInTheFileShowsTicked() {
        ui::OpenWindow open;
        vornesk::project::Project project;
        // Sets just the route, 8 MHz x 3 = 24 MHz, and leaves the enable settings at their
        // defaults. The page has to derive the ticks from the route and must not take them from
        // the stored values.
        project.clock.pllFromHse = true;
        project.clock.pllMul = 3;
        project.clock.sysClk = vornesk::clock::SysClkSource::Pll;
        open.window.setProject(project);
        const QWidget* w = &open.window;
        QVERIFY(button(w, "chk17")->isChecked() && !button(w, "chk17")->isEnabled());
        QVERIFY(button(w, "chk19")->isChecked() && !button(w, "chk19")->isEnabled());
        QTest::mouseClick(ui::find<QToolButton>(w, u"btn3"_qs), Qt::LeftButton);
        QVERIFY(memo(w).contains(u"RCC_CR_HSEON"_qs));
        QCOMPARE(text(w, "lbl41"), u"24MHz"_qs);
    }

    void toolButtonWritesTheFunction() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        // Leaves a snippet in the memo, so the comparison after the click also shows that the
        // button replaces it with the function while "Автогенерация" is off.
        pick(w, "cbb24", "делить на 6");
        QTest::mouseClick(ui::find<QToolButton>(w, QStringLiteral("btn3")), Qt::LeftButton);
        QCOMPARE(memo(w), generated(w));
        QCOMPARE(page(w)->clockModel().adcDivider, 6);
    }

    void snippetsWithoutAutoGeneration() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        pick(w, "cbb22", "делить на 4");
        // The snippet clears the field before it sets it, because |= can only add bits: 101 for a
        // division by 4, ORed into an earlier 111 for 16, would leave 111. The box pnl17 changes
        // to x2 as soon as the APB1 divider is not 1, and lbl48 shows 8 MHz / 4.
        QCOMPARE(memo(w), u"RCC->CFGR &= ~RCC_CFGR_PPRE1;      //Очистка битов предделителя APB1\n"
                          u"RCC->CFGR |=  RCC_CFGR_PPRE1_DIV4; //Предделитель APB1 равен 4"_qs);
        QCOMPARE(text(w, "lbl46"), u"PPRE1[2:0]=101"_qs);
        QCOMPARE(text(w, "pnl17"), u"x2"_qs);
        QCOMPARE(text(w, "lbl48"), u"2MHz"_qs);

        pick(w, "cbb21", "Делить на 10");
        QCOMPARE(memo(w), u"RCC->CFGR2 &= ~RCC_CFGR2_PREDIV1;      // Предочистка делителя HSE\n"
                          u"RCC->CFGR2 |=  RCC_CFGR2_PREDIV1_DIV10;// Делить частоту HSE на 10"_qs);
        QCOMPARE(text(w, "lbl38"), u"HSE/10"_qs);
        // PREDIV1 holds the divider less 1, so 10 becomes 1001. Behind it 8 MHz / 10 reads
        // "0.8MHz", without trailing zeros.
        QCOMPARE(text(w, "lbl16"), u"PREDIV1[3:0]=1001"_qs);
        QCOMPARE(text(w, "lbl43"), u"0.8MHz"_qs);

        pick(w, "cbb19", "умножить на 9");
        QCOMPARE(text(w, "lbl12"), u"PLLMUL[3:0]=0111"_qs);
        QCOMPARE(page(w)->clockModel().pllMul, 9);
        // The PLL snippet depends on more of the model than the picked item, so it is compared
        // with GenPllSetup and not with a fixed text.
        QCOMPARE(memo(w), joined(vornesk::clock::GenPllSetup(page(w)->clockModel())));

        click(w, "rb25");
        QCOMPARE(text(w, "lbl10"), u"PLLSRC=1"_qs);
        QCOMPARE(memo(w), u"RCC->CFGR  |= RCC_CFGR_PLLSRC; //Источником сигнала для PLL выбран HSE"_qs);
        click(w, "rb24");
        QCOMPARE(text(w, "lbl10"), u"PLLSRC=0"_qs);
        QCOMPARE(
            memo(w),
            u"RCC->CFGR  &= ~RCC_CFGR_PLLSRC;//Источником сигнала для PLL выбран HSI с делением на 2"_qs);

        // One box writes opposite lines on successive clicks. Nothing here needs the PLL, as
        // SYSCLK runs from HSI, so the box is free and can be ticked and cleared again.
        click(w, "chk19");
        QCOMPARE(memo(w), u" RCC->CR |= RCC_CR_PLLON;   // Включить генератор PLL"_qs);
        click(w, "chk19");
        QCOMPARE(memo(w), u" RCC->CR &= ~RCC_CR_PLLON;  // Выключить генератор PLL"_qs);

        // The HSE list has no snippet: the memo keeps the last one.
        pick(w, "cbb20", "16MHz");
        QCOMPARE(memo(w), u" RCC->CR &= ~RCC_CR_PLLON;  // Выключить генератор PLL"_qs);
    }

    // Each enable box shows the line for its own new state; the other
    // diagram's box plays no part.
    void enableSnippetsFollowTheClickedBox() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        click(w, "chk17");
        QCOMPARE(memo(w), u" RCC->CR |= RCC_CR_HSEON;   // Включить генератор HSE"_qs);
        // The other line's tree shows the project's one clock: HSE on.
        chooseF103(w);
        QVERIFY(ui::find<QAbstractButton>(w, u"chk22"_qs)->isChecked());
        // HSE was switched on through the other tree's box, so this first click on chk22 turns it
        // off. A handler that went by chk17, still ticked, would write the line for switching it
        // on.
        click(w, "chk22");
        QCOMPARE(memo(w), u" RCC->CR &= ~RCC_CR_HSEON;  // Выключить генератор HSE"_qs);
        click(w, "chk22");
        QCOMPARE(memo(w), u" RCC->CR |= RCC_CR_HSEON;   // Включить генератор HSE"_qs);
        // HSI drives SYSCLK: its box is fixed and takes no click.
        click(w, "chk20");
        // The memo still holds the line from the last chk22 click, which shows that the fixed box
        // wrote nothing.
        QCOMPARE(memo(w), u" RCC->CR |= RCC_CR_HSEON;   // Включить генератор HSE"_qs);
        QVERIFY(ui::find<QAbstractButton>(w, u"chk20"_qs)->isChecked());
    }

    // Each diagram's SW field follows its own switch: the STM32F103xx tree
    // must not show "10" while its HSI button is selected.
    void systemClockFieldFollowsItsOwnDiagram() {
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        click(w, "rb27");
        // The field follows the STM32 coding: 00 for HSI, 01 for HSE and 10 for the PLL. The PLL
        // source has not been touched, so the mode is PllFromHsi.
        QCOMPARE(text(w, "lbl20"), u"SW[1:0]=10"_qs);
        QCOMPARE(memo(w),
                 u"RCC->CFGR &= ~RCC_CFGR_SW;;   //Очистка битов выбора источника тактового сигнала\n"
                 u"RCC->CFGR |=  RCC_CFGR_SW_PLL;//Выбрать источником тактового сигнала PLL"_qs);
        QCOMPARE(page(w)->clockModel().clockMode, vornesk::clock::ClockMode::PllFromHsi);

        chooseF103(w);
        QCOMPARE(text(w, "lbl87"), u"SW[1:0]=10"_qs); // the project's one switch, on PLL
        click(w, "rb33");
        // lbl20 belongs to the F100 tree and keeps the 10 it had when the line was switched, while
        // lbl87 moves to 01. The project's clock has changed, as the mode check below shows, but
        // the hidden label waits for its own tree to be used.
        QCOMPARE(text(w, "lbl20"), u"SW[1:0]=10"_qs);
        QCOMPARE(text(w, "lbl87"), u"SW[1:0]=01"_qs);
        QCOMPARE(memo(w),
                 u"RCC->CFGR &= ~RCC_CFGR_SW;    //Очистка битов выбора источника тактового сигнала\n"
                 u"RCC->CFGR |=  RCC_CFGR_SW_HSE;//Выбрать источником тактового сигнала HSE"_qs);
        QCOMPARE(page(w)->clockModel().clockMode, vornesk::clock::ClockMode::Hse);
        click(w, "rb31");
        QCOMPARE(text(w, "lbl20"), u"SW[1:0]=10"_qs);
        QCOMPARE(text(w, "lbl87"), u"SW[1:0]=00"_qs);
    }

    // The prescaler handlers rewrite only the chosen device's label and box.
    void prescalerFieldsOfTheChosenDevice_data() {
        // A row names the line, the list and item to pick, the field label with its new text, the
        // same field on the other tree, and the timer box with its text. The box columns are empty
        // for the AHB and ADC rows, where no timer multiplier is checked.
        QTest::addColumn<bool>("f103");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<QString>("otherField");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("boxText");
        QTest::newRow("F100 AHB 256") << false << u"cbb26"_qs << u"Делить на 256"_qs << u"lbl23"_qs
                                      << u"HPRE[3:0]=1110"_qs << u"lbl92"_qs << QString() << QString();
        QTest::newRow("F103 AHB 256") << true << u"cbb30"_qs << u"Делить на 256"_qs << u"lbl92"_qs
                                      << u"HPRE[3:0]=1110"_qs << u"lbl23"_qs << QString() << QString();
        QTest::newRow("F100 APB2 16") << false << u"cbb23"_qs << u"делить на 16"_qs << u"lbl47"_qs
                                      << u"PPRE2[2:0]=111"_qs << u"lbl96"_qs << u"pnl20"_qs << u"x2"_qs;
        // Picks the divider that is already selected. The field text stays the same, but the box
        // changes from its start caption "x1 " to "x1", so the row still shows that the handler
        // ran.
        QTest::newRow("F103 APB1 1") << true << u"cbb31"_qs << u"делить на 1"_qs << u"lbl94"_qs
                                     << u"PPRE1[2:0]=000"_qs << u"lbl46"_qs << u"pnl36"_qs << u"x1"_qs;
        QTest::newRow("F103 APB2 8") << true << u"cbb32"_qs << u"делить на 8"_qs << u"lbl96"_qs
                                     << u"PPRE2[2:0]=110"_qs << u"lbl47"_qs << u"pnl39"_qs << u"x2"_qs;
        QTest::newRow("F103 ADC 6") << true << u"cbb33"_qs << u"делить на 6"_qs << u"lbl98"_qs
                                    << u"ADCPRE[1:0]=10"_qs << u"lbl50"_qs << QString() << QString();
    }

    void prescalerFieldsOfTheChosenDevice() {
        QFETCH(bool, f103);
        QFETCH(QString, list);
        QFETCH(QString, item);
        QFETCH(QString, field);
        QFETCH(QString, fieldText);
        QFETCH(QString, otherField);
        QFETCH(QString, box);
        QFETCH(QString, boxText);
        ui::OpenWindow open;
        const QWidget* w = &open.window;
        // Both trees exist: the user has looked at the other line once.
        chooseF103(w);
        if (!f103)
            pick(w, "cbb25", "STM32F100xx");
        // Read only after the line has been chosen, because switching lines recomputes a tree.
        // Taken earlier, a change made by the switch would be blamed on the prescaler handler.
        const QString otherBefore = ui::find<QLabel>(w, otherField)->text();
        ui::pick(ui::find<QComboBox>(w, list), item);
        QCOMPARE(ui::find<QLabel>(w, field)->text(), fieldText);
        QCOMPARE(ui::find<QLabel>(w, otherField)->text(), otherBefore);
        if (!box.isEmpty())
            QCOMPARE(ui::find<QLabel>(w, box)->text(), boxText);
        // Exactly one line break means two lines, so the memo holds this pick's snippet and
        // neither a whole function nor text left from earlier picks.
        QCOMPARE(memo(w).count(QLatin1Char('\n')), 1); // the clearing line and the item's line
    }
};

// The moc output is included after this line because a class with Q_OBJECT that is declared in a
// .cpp file needs its meta-object code in the same file. Qt Test finds the private slots through
// that code.
VORNESK_WINDOW_TEST_MAIN(ClockPageTest)
#include "tst_ClockPage.moc"
