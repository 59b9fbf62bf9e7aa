/*
 * Checks the page that sets up the RTC: its controls at start, the labels beside the clock path,
 * the drawing and the generated code in its memo. The tests open a fresh window, show the page,
 * click or pick, and then read back the labels and the memo, since both must follow from the same
 * clock choice. Whole texts are compared with stored fixtures, single settings by filtering the
 * memo's lines. The last test also goes through the model, its undo history and a file round trip.
 * Showing the page comes first in the tests, because that is what writes its text.
 */
#include "ProjectModel.h"
#include "app/ProjectRoundTrip.h"
#include "app/WindowTest.h"

#include "widgets/DiagramCanvas.h"

#include <QLabel>
#include <QSpinBox>
#include <QUndoStack>

namespace {

const QString kPage = QStringLiteral("ts3");

// Reads the text property by name, so one helper serves labels, buttons and other widgets alike. A
// widget without such a property gives an empty string, not an error.
QString text(const QWidget* root, const char* name) {
    return ui::find<QWidget>(root, QString::fromLatin1(name))->property("text").toString();
}

QRadioButton* radio(const QWidget* root, const char* name) {
    return ui::find<QRadioButton>(root, QString::fromLatin1(name));
}

QCheckBox* check(const QWidget* root, const char* name) {
    return ui::find<QCheckBox>(root, QString::fromLatin1(name));
}

QComboBox* hseList(const QWidget* root) {
    return ui::find<QComboBox>(root, QStringLiteral("cbb36"));
}

QString memo(const QWidget* root) {
    return ui::memoText(root, QStringLiteral("mmo8"));
}

// The three labels that follow the clock choice, as one text.
QString clockLabels(const QWidget* root) {
    // For the start state this gives "32768 /32768 512": the clock frequency, the divider that
    // brings it to 1 Hz, and the frequency divided by 64.
    return text(root, "lbl128") + QLatin1Char(' ') + text(root, "pnl76") + QLatin1Char(' ') +
           text(root, "lbl129");
}

// Keeps each line that contains the part, with its indentation and trailing comment, so comparing
// with a full line also checks the layout. The order is that of the memo.
QStringList memoLinesWith(const QWidget* root, const QString& part) {
    return memo(root).split(QLatin1Char('\n')).filter(part);
}

} // namespace

class RtcPageTest : public QObject {
    Q_OBJECT

private slots:
    void controlsStartAsDesigned_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("checked"); // -1: not a button
        QTest::addColumn<QString>("hint");
        // The defaults describe the usual control: enabled, shown, not a button and without a
        // tooltip. A row spells out only what differs, and the object name doubles as the row tag.
        const auto row = [](const char* name, const QString& caption, bool enabled = true,
                            bool hidden = false, int checked = -1, const QString& hint = {}) {
            QTest::newRow(name) << QString::fromLatin1(name) << caption << enabled << hidden << checked
                                << hint;
        };
        // Captions are compared exactly, so the trailing spaces and line breaks in this table
        // matter.
        row("lbl125", QStringLiteral("Генератор с внешним \n"));
        row("lbl119", QStringLiteral("кварцем       32768 Hz   "));
        row("lbl118", QStringLiteral("Внутренний RC-генератор"));
        row("lbl117", QStringLiteral("40 kHz   "));
        row("lbl130", QStringLiteral("Генератор HSE OSC"));
        row("pnl80", QStringLiteral("/128"));
        row("rb53", {}, true, false, 1);
        row("rb54", {}, true, false, 0);
        row("rb55", {}, true, false, 0);
        // The numbers match the checked rb53: 32768 Hz divided by 32768 is 1 Hz, and 32768 / 64 is
        // the 512 expected in lbl129.
        row("lbl128", QStringLiteral("32768"));
        row("lbl134", QStringLiteral("Hz"));
        row("pnl76", QStringLiteral("/32768"));
        row("lbl126", QStringLiteral("RTC Prescaler"));
        row("lbl135", QStringLiteral("1 Hz"));
        row("pnl77", QStringLiteral("RTC_CNT"), true, false, -1, QStringLiteral("Счетный регистр"));
        row("pnl81", QStringLiteral(" RTC_ALR"), true, false, -1, QStringLiteral("Сигнальный регистр"));
        row("pnl82", QStringLiteral("="));
        row("chk37", QStringLiteral("RTC_Overflow"), true, false, 0);
        row("chk39", QStringLiteral("RTC_Alarm"), true, false, 0);
        row("chk40", QStringLiteral("RTC_Second"), true, false, 0);
        row("lbl131", QStringLiteral("Прерывания от RTC"));
        row("pnl85", QStringLiteral("/64"));
        row("lbl129", QStringLiteral("512"));
        row("lbl136", QStringLiteral("Hz"));
        row("lbl132", QStringLiteral("1 Hz"));
        row("rb56", {}, true, true, 0);
        // Can be checked at the same time as rb53 because the two sit in different panels, pnl79
        // and pnl72, and Qt makes radio buttons exclusive among siblings.
        row("rb57", {}, true, true, 1);
        row("rb58", {}, true, true, 0);
        row("lbl133", QStringLiteral("1 Hz"), true, true);
        // Disabled by a rule, each says why.
        row("chk38", QStringLiteral("TAMPER"), false, false, 0,
            QStringLiteral("Выход TAMPER программа не настраивает"));
        row("chk41", QStringLiteral("Калибровка"), false, false, 0,
            QStringLiteral("Калибровку RTC программа не настраивает"));
    }

    void controlsStartAsDesigned() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(bool, hidden);
        QFETCH(int, checked);
        QFETCH(QString, hint);
        ui::OpenWindow open;
        ui::showPage(open.window, kPage);
        auto* control = ui::find<QWidget>(&open.window, name);
        QCOMPARE(control->property("text").toString(), caption);
        QCOMPARE(control->isEnabled(), enabled);
        // isHidden() tells whether the control itself was hidden. isVisible() would also depend on
        // its parents and on whether the window is shown.
        QCOMPARE(control->isHidden(), hidden);
        // Rows with -1 are skipped, since a label has no checked property and would read as
        // unchecked.
        if (checked >= 0)
            QCOMPARE(control->property("checked").toBool(), checked == 1);
        QCOMPARE(control->toolTip(), hint);
    }

    void listsBoxesAndReadOutsStartAsDesigned() {
        ui::OpenWindow open;
        ui::showPage(open.window, kPage);

        // The project's one crystal, from the crystals of its device line.
        QComboBox* list = hseList(&open.window);
        // Must come before the loop: QCOMPARE leaves the test on a mismatch, so items[i] cannot
        // run past its six entries.
        QCOMPARE(list->count(), 6);
        const QStringList items{QStringLiteral("4MHz"),  QStringLiteral("8MHz"),  QStringLiteral("12MHz"),
                                QStringLiteral("16MHz"), QStringLiteral("20MHz"), QStringLiteral("24MHz")};
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->itemText(i), items[i]);
        // Index 1 is 8MHz, the crystal a new project starts with.
        QCOMPARE(list->currentIndex(), 1);
        QVERIFY(!list->isEditable());

        auto* value = ui::find<QSpinBox>(&open.window, QStringLiteral("se1"));
        QCOMPARE(value->minimum(), 0);
        QCOMPARE(value->maximum(), 127);
        QCOMPARE(value->value(), 0);
        QVERIFY(!value->isEnabled());

        // Longer numbers grow to the left, against their "Hz".
        for (const char* readOut : {"lbl128", "lbl129"})
            QVERIFY(ui::find<QLabel>(&open.window, QString::fromLatin1(readOut))->alignment() &
                    Qt::AlignRight);

        // Each group holds its controls, top to bottom.
        const struct {
            const char* parent;
            std::vector<const char*> children;
            // True when the children must also lie below one another in the listed order. It is
            // false for pnl86, where only the containment is checked.
            bool stacked;
        } groups[] = {
            {"pnl78", {"cbb36"}, true},
            {"pnl72", {"rb53", "rb54", "rb55"}, true},
            {"pnl83", {"chk37", "chk39", "chk40"}, true},
            {"pnl79", {"rb56", "rb57", "rb58"}, true},
            {"pnl84", {"chk38"}, true},
            {"pnl86", {"chk41", "se1"}, false},
        };
        for (const auto& group : groups) {
            auto* parent = ui::find<QWidget>(&open.window, QString::fromLatin1(group.parent));
            // Starts below zero so that a first child at y = 0 still counts as lower than the one
            // before.
            int lastTop = -1;
            for (const char* child : group.children) {
                // Searched from the panel and not from the window, so a control that moved to
                // another group is not found here.
                auto* widget = ui::find<QWidget>(parent, QString::fromLatin1(child));
                // geometry() is given in the coordinates of the widget's direct parent, and rect()
                // is the panel's own area, so the two compare directly only for direct children.
                QVERIFY2(parent->rect().contains(widget->geometry()), child);
                if (group.stacked) {
                    QVERIFY2(widget->y() > lastTop, child);
                    lastTop = widget->y();
                }
            }
        }
        QVERIFY(!ui::find<QWidget>(&open.window, QStringLiteral("pnl74"))->findChildren<QLabel*>().isEmpty());
        QVERIFY(!ui::find<QWidget>(&open.window, QStringLiteral("pnl73"))->findChildren<QLabel*>().isEmpty());
        QCOMPARE(ui::find<DiagramCanvas>(&open.window, QStringLiteral("rtcDiagram"))->fill(),
                 QColor(0xC0, 0xDC, 0xC0));
    }

    void showingThePageWritesTheStartText() {
        ui::OpenWindow open;
        ui::showPage(open.window, kPage);
        // Nothing has been clicked yet, so the text must come from showing the page alone.
        QCOMPARE(memo(&open.window), ui::fixtureAsMemo(QStringLiteral("rtc/default.txt")));
    }

    // For HSE the clock is the crystal divided by 128, for example 4000000 / 128 = 31250. The
    // third label is that frequency divided by 64 with the remainder dropped: 31250 / 64 = 488.28
    // shows as 488.
    void labelsAndTextFollowTheClockChoice_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("hseItem"); // -1: left as it is
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("sourceLine");
        QTest::addColumn<QStringList>("prescaler");
        QTest::addColumn<bool>("lseStart");
        const QString lse =
            QStringLiteral("    RCC->BDCR |=  RCC_BDCR_RTCSEL_LSE;     //внешний кварц 32768");
        const QString lsi =
            QStringLiteral("    RCC->BDCR |=  RCC_BDCR_RTCSEL_LSI;     //внутренний RC-генератор");
        const QString hse =
            QStringLiteral("    RCC->BDCR |=  RCC_BDCR_RTCSEL_HSE;     //HSE-генератор / 128");
        // The register takes the divider minus one, as the hardware counts down through zero:
        // 32768 gives 0x7FFF and 40000 gives 0x9C3F.
        const auto prll = [](const char* hex) {
            return QStringLiteral("    RTC->PRLL  =  0x") + QString::fromLatin1(hex) +
                   QStringLiteral(";                  //настроить входной делитель");
        };
        // PRLL holds 16 bits, so larger values spill into PRLH. For 12MHz the divider is 93750,
        // and 93749 is 0x16E35: 0x6E35 goes to PRLL and 1 to PRLH. Smaller dividers are expected
        // to have no PRLH line at all.
        const QString prlh = QStringLiteral("    RTC->PRLH  =  0x0001;                  //");
        QTest::newRow("LSE") << "rb53" << -1 << "32768 /32768 512" << lse << QStringList{prll("7FFF")}
                             << true;
        QTest::newRow("LSI") << "rb54" << -1 << "40000 /40000 625" << lsi << QStringList{prll("9C3F")}
                             << false;
        QTest::newRow("HSE 4MHz") << "rb55" << 0 << "31250 /31250 488" << hse << QStringList{prll("7A11")}
                                  << false;
        QTest::newRow("HSE 8MHz") << "rb55" << 1 << "62500 /62500 976" << hse << QStringList{prll("F423")}
                                  << false;
        QTest::newRow("HSE 12MHz") << "rb55" << 2 << "93750 /93750 1464" << hse
                                   << QStringList{prll("6E35"), prlh} << false;
        QTest::newRow("HSE 16MHz") << "rb55" << 3 << "125000 /125000 1953" << hse
                                   << QStringList{prll("E847"), prlh} << false;
    }

    void labelsAndTextFollowTheClockChoice() {
        QFETCH(QString, source);
        QFETCH(int, hseItem);
        QFETCH(QString, labels);
        QFETCH(QString, sourceLine);
        QFETCH(QStringList, prescaler);
        QFETCH(bool, lseStart);
        ui::OpenWindow open;
        ui::showPage(open.window, kPage);
        // Start from another source so that the click is a change.
        ui::click(radio(&open.window, source == QStringLiteral("rb54") ? "rb55" : "rb54"));
        ui::click(ui::find<QRadioButton>(&open.window, source));
        // Picked after the source, so the HSE rows also show that labels and code follow the list
        // while HSE is chosen.
        if (hseItem >= 0)
            ui::pick(hseList(&open.window), hseItem);

        QCOMPARE(clockLabels(&open.window), labels);
        // Comparing with a list of one line also proves that no second source is selected in the
        // same code.
        QCOMPARE(memoLinesWith(&open.window, QStringLiteral("RCC_BDCR_RTCSEL_")), QStringList{sourceLine});
        // The filter matches both PRLL and PRLH, so the list checks their order and catches a PRLH
        // line where the value fits in 16 bits.
        QCOMPARE(memoLinesWith(&open.window, QStringLiteral("RTC->PRL")), prescaler);
        // The line that starts the LSE oscillator belongs only to the code that uses it; for LSI
        // and HSE it must be absent.
        QCOMPARE(memoLinesWith(&open.window, QStringLiteral("RCC->BDCR |= RCC_BDCR_LSEON;")).size(),
                 lseStart ? 1 : 0);
    }

    void hseListChangesNothingWhileLseOrLsiIsChosen() {
        ui::OpenWindow open;
        ui::showPage(open.window, kPage);
        // LSI goes first because the window starts on LSE, so each click here is a real change.
        for (const char* source : {"rb54", "rb53"}) {
            ui::click(radio(&open.window, source));
            const QString labels = clockLabels(&open.window);
            const QString code = memo(&open.window);
            // The list starts on item 1 and the sequence ends on it, so every pick is a change, in
            // the second round too.
            for (int item : {0, 2, 3, 1}) {
                ui::pick(hseList(&open.window), item);
                QCOMPARE(clockLabels(&open.window), labels);
                QCOMPARE(memo(&open.window), code);
            }
        }
        // The frequency picked meanwhile counts as soon as HSE is chosen.
        ui::pick(hseList(&open.window), 3);
        ui::click(radio(&open.window, "rb55"));
        // Item 3 is 16MHz: 16000000 / 128 = 125000, and 125000 / 64 gives 1953 without the
        // remainder.
        QCOMPARE(clockLabels(&open.window), QStringLiteral("125000 /125000 1953"));
    }

    void interruptChoiceWritesEnablesNvicAndHandlerBranches() {
        ui::OpenWindow open;
        ui::showPage(open.window, kPage);
        ui::click(radio(&open.window, "rb55"));
        // Picked by its text here, while the other tests pick by index. This crystal also needs
        // the PRLH line, so the fixture covers the long form of the code.
        ui::pick(hseList(&open.window), QStringLiteral("12MHz"));
        for (const char* box : {"chk37", "chk39", "chk40"})
            ui::click(check(&open.window, box));
        QCOMPARE(memo(&open.window), ui::fixtureAsMemo(QStringLiteral("rtc/hse12_all_interrupts.txt")));

        // Only the overflow interrupt left.
        ui::click(check(&open.window, "chk40"));
        ui::click(check(&open.window, "chk39"));
        // The counts are exact: one line writes CRH, and the next check finds the overflow enable
        // in one line, so neither a leftover enable nor a doubled one gets through.
        QCOMPARE(memoLinesWith(&open.window, QStringLiteral("RTC->CRH")).size(), 1);
        QCOMPARE(memoLinesWith(&open.window, QStringLiteral("RTC_CRH_OWIE")).size(), 1);
        QCOMPARE(memoLinesWith(&open.window, QStringLiteral("NVIC_EnableIRQ (RTC_IRQn);")).size(), 1);
        // The handler must keep only the overflow branch; the branches for alarm and second go
        // with their boxes.
        QCOMPARE(memoLinesWith(&open.window, QStringLiteral("if(RTC->CRL & RTC_CRL_")),
                 QStringList{QStringLiteral("  if(RTC->CRL & RTC_CRL_OWF)")});

        // None: no enable line, no NVIC line, no handler.
        ui::click(check(&open.window, "chk37"));
        // With no interrupt chosen the register is not written at all, not even with zero.
        QVERIFY(memoLinesWith(&open.window, QStringLiteral("RTC->CRH")).isEmpty());
        QVERIFY(memoLinesWith(&open.window, QStringLiteral("NVIC_EnableIRQ")).isEmpty());
        QVERIFY(memoLinesWith(&open.window, QStringLiteral("RTC_IRQHandler (void)")).isEmpty());
    }

    void reenteringThePageGivesTheSameText() {
        ui::OpenWindow open;
        ui::showPage(open.window, kPage);
        ui::click(radio(&open.window, "rb55"));
        ui::pick(hseList(&open.window), 0);
        ui::click(check(&open.window, "chk39"));
        const QString code = memo(&open.window);
        QVERIFY(code.contains(QStringLiteral("RTC_CRH_ALRIE")));

        // Whatever the user typed into the memo is replaced on the next visit;
        // another page leaves it alone.
        auto* editor = ui::find<QPlainTextEdit>(&open.window, QStringLiteral("mmo8"));
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("junk"));
        const QString typed = memo(&open.window);
        // Proves that the key presses reached the memo. Without it the check after the return to
        // the page could pass with nothing to replace.
        QVERIFY(typed != code);
        ui::showPage(open.window, QStringLiteral("ts7"));
        QCOMPARE(memo(&open.window), typed);
        ui::showPage(open.window, kPage);
        QCOMPARE(memo(&open.window), code);
        // The labels must come back along with the code: 4MHz / 128 is 31250, and 31250 / 64 gives
        // 488.
        QCOMPARE(clockLabels(&open.window), QStringLiteral("31250 /31250 488"));
    }

    // For every clock choice, with the widest read-outs it brings, the parts of
    // the diagram lie side by side, no caption is cut and no read-out's text
    // runs into a wire.
    void diagramKeepsItsPartsApartForEveryClock() {
        ui::OpenWindow open;
        ui::showPage(open.window, kPage);
        const auto* diagram = ui::find<DiagramCanvas>(&open.window, QStringLiteral("rtcDiagram"));
        // Direct children only: a control inside a panel always overlaps that panel and would be
        // reported as a fault. Direct children also share the diagram's coordinates, so their
        // rectangles can be compared as they are.
        const QList<QWidget*> parts = diagram->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        const struct {
            const char* source;
            int hseItem;
        } choices[] = {{"rb54", -1}, {"rb53", -1}, {"rb55", 0}, {"rb55", 1}, {"rb55", 2}, {"rb55", 3}};
        for (const auto& choice : choices) {
            ui::click(radio(&open.window, choice.source));
            if (choice.hseItem >= 0)
                ui::pick(hseList(&open.window), choice.hseItem);
            // Problems are gathered for one clock choice and reported together, so a single run
            // shows everything that is wrong with that layout.
            QStringList problems;
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (!diagram->rect().contains(parts[i]->geometry()))
                    problems.append(parts[i]->objectName() + QStringLiteral(" leaves the diagram"));
                // Starts after i, so each pair is looked at once and no part is compared with
                // itself.
                for (qsizetype j = i + 1; j < parts.size(); ++j)
                    if (parts[i]->geometry().intersects(parts[j]->geometry()))
                        problems.append(parts[i]->objectName() + QStringLiteral(" overlaps ") +
                                        parts[j]->objectName());
            }
            for (const QLabel* label : diagram->findChildren<QLabel*>()) {
                // One pixel of difference is tolerated; beyond that the label is narrower than its
                // text needs.
                if (label->sizeHint().width() > label->width() + 1)
                    problems.append(label->objectName() + QStringLiteral(" is cut"));
            }
            for (const char* name : {"lbl128", "lbl129"}) {
                const auto* label = ui::find<QLabel>(diagram, QString::fromLatin1(name));
                // The label may be wider than its digits, so the area of the text itself is worked
                // out. Moving its right edge to the label's right edge mirrors the right alignment
                // of these read-outs; a change of that alignment must be followed here.
                QRect textRect = label->fontMetrics().boundingRect(label->text());
                textRect.moveRight(label->geometry().right());
                textRect.moveTop(label->y());
                // A pixel of air on either side, so the digits do not touch a wire.
                textRect.adjust(-1, 0, 1, 0);
                for (const QLine& wire : diagram->wires())
                    if (textRect.intersects(QRect(wire.p1(), wire.p2()).normalized()))
                        problems.append(label->text() + QStringLiteral(" touches a wire"));
            }
            QVERIFY2(problems.isEmpty(), qPrintable(QString::fromLatin1(choice.source) + QStringLiteral(" ") +
                                                    problems.join(QStringLiteral("; "))));
        }
    }

    void tamperAndCalibrationCannotBeSwitchedOn() {
        ui::OpenWindow open;
        ui::showPage(open.window, kPage);
        // Both boxes are disabled, so the clicks must have no effect: the boxes stay unticked, se1
        // stays disabled and the memo keeps the start text.
        ui::click(check(&open.window, "chk38"));
        ui::click(check(&open.window, "chk41"));
        QVERIFY(!check(&open.window, "chk38")->isChecked());
        QVERIFY(!check(&open.window, "chk41")->isChecked());
        QVERIFY(!ui::find<QSpinBox>(&open.window, QStringLiteral("se1"))->isEnabled());
        for (const char* hidden : {"rb56", "rb57", "rb58", "lbl133"})
            QVERIFY2(ui::find<QWidget>(&open.window, QString::fromLatin1(hidden))->isHidden(), hidden);
        QCOMPARE(memo(&open.window), ui::fixtureAsMemo(QStringLiteral("rtc/default.txt")));
    }

    // The one RTC is used or not by its box: unticked, the project has none,
    // the drawing is greyed and the memo says why it is empty; ticked again, it starts as a new project's;
    // each is a step, and undo brings back the RTC as it was.
    void usedBoxSwitchesTheRtcOnAndOff() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ui::showPage(w, kPage);
        // Leaves the default clock, so that the later checks can tell a restored RTC from one that
        // starts afresh.
        ui::click(radio(&w, "rb55")); // HSE/128
        const QString hseCode = memo(&w);
        QCheckBox* used = check(&w, "chkRtcUsed");
        QVERIFY(used->isChecked() && used->isEnabled());

        ui::click(used);
        QVERIFY(w.project().rtcs.empty());
        QCOMPARE(w.model().history()->undoText(), QString::fromUtf8("RTC используется"));
        QCOMPARE(memo(&w), QString::fromUtf8("RTC не используется: отметьте «RTC используется»"));
        // Only the drawing's container is disabled. The box itself must stay usable, as the next
        // check shows, or the RTC could not be switched on again.
        QVERIFY(!ui::find<QWidget>(&w, QStringLiteral("rtcScrollBox"))->isEnabled());
        QVERIFY(used->isEnabled());

        ui::click(used);
        // The vector holds one value-initialised element, so the RTC that comes back has default
        // settings, not the HSE choice made before.
        QCOMPARE(w.project().rtcs, std::vector<vornesk::project::RtcPageSettings>(1));
        QVERIFY(radio(&w, "rb53")->isChecked());
        QVERIFY(ui::find<QWidget>(&w, QStringLiteral("rtcScrollBox"))->isEnabled());

        // Two steps are taken back: the first undo removes the fresh RTC, the second restores the
        // one that was switched off, with its HSE clock. The click on rb55 is an earlier step and
        // stays in force.
        w.model().history()->undo();
        w.model().history()->undo();
        QVERIFY(used->isChecked());
        QVERIFY(radio(&w, "rb55")->isChecked());
        QCOMPARE(memo(&w), hseCode);

        // Saved and reopened off (the round trip starts a new history).
        ui::click(used);
        // An empty list of RTCs has to survive the file as well, and must not come back as one
        // default RTC.
        const QString trip = ui::checkRoundTrip(w);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));
    }
};

VORNESK_WINDOW_TEST_MAIN(RtcPageTest)
#include "tst_RtcPage.moc"
