/*
 * Drives a real main window and its code memo through Qt Test, checking what a person would see:
 * titles, menus, dialogs, generated code, fonts and scrolling. Each test builds its own window or
 * memo, so no widget state passes from one to the next, while the clipboard and HOME belong to the
 * whole process. A slot ending in _data fills the table from which the slot of the same name
 * fetches one row per run. Where a call blocks in a modal dialog, a timer armed beforehand
 * inspects the dialog and closes it.
 */
#include "app/WindowTest.h"

#include <QStatusBar>

#include "ProjectModel.h"
#include "project/ProjectSubjects.h"
#include "widgets/CodeView.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

namespace {

// A menu entry as the menu draws it: "&&" is one "&", a single "&" only
// underlines the next letter, and a tab would start the shortcut column.
QString AsDrawn(const QString& text) {
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skipping the ampersand and then taking the next character unread handles both cases: "&1
        // R&&D" becomes "1 R&D". An ampersand at the very end has nothing to underline and is
        // kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        drawn += text[i];
    }
    return drawn;
}

// A tool tip as it shows: rich text read as Qt reads it, else as it is.
QString AsShown(const QString& tip) {
    // A path holding "<b>" can pass for rich text, and Qt would then swallow the tag. Parsing such
    // a tip as HTML gives back only what stays visible.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace

// A failed QCOMPARE or QVERIFY returns from the function it stands in. Inside a lambda it leaves
// only the lambda, and the test goes on after it.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensAsTheProgramStarts() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        QCOMPARE(w.objectName(), QStringLiteral("Form1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("STM32 Ворнеск"));
        // 861 x 620, and below that the status bar that names the CMSIS header:
        // the pages keep all the room they were drawn for.
        QCOMPARE(w.size(), QSize(861, 620 + w.statusBar()->height()));

        auto* tabs = ui::find<QTabWidget>(&w, QStringLiteral("PageControl1"));
        // Every page of the subjects' table, in its order: a page whose class
        // src/app/Pages.cpp lacks is missing here.
        const std::vector<vornesk::project::WindowPage> pages = vornesk::project::WindowPages();
        // Comparing the counts first keeps the index into pages within range below, since a
        // mismatch ends the test here.
        QCOMPARE(tabs->count(), static_cast<int>(pages.size()));
        for (int i = 0; i < tabs->count(); ++i) {
            const auto& page = pages[static_cast<std::size_t>(i)];
            // The length goes along with the pointer, so the conversion does not rely on a
            // terminating zero.
            QCOMPARE(
                tabs->widget(i)->objectName(),
                QString::fromUtf8(page.objectName.data(), static_cast<qsizetype>(page.objectName.size())));
            QCOMPARE(tabs->tabText(i),
                     QString::fromUtf8(page.caption.data(), static_cast<qsizetype>(page.caption.size())));
        }
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tsCLK"));
    }

    // "Справка" holds no code: the code menu's copy and save are greyed there.
    // Qt reads "[*]" in a title as the modified mark and "&" in a menu as a
    // mnemonic; a file name shows as the characters it has, control
    // characters as escapes, and the mark still follows a change.
    void oddProjectNamesShowAsTheyAre_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inTitle");
        QTest::addColumn<QString>("inMenu");
        // Title and menu expect the same text in these rows; only the long name below differs
        // between the two.
        const auto row = [](const char* tag, const QString& name, const QString& shown) {
            QTest::newRow(tag) << name << shown << shown;
        };
        row("placeholder", QStringLiteral("a[*]b.vornesk"), QStringLiteral("a[*]b.vornesk"));
        // Qt shows a doubled "[*][*]" as one literal "[*]", so this name comes out short unless
        // both of its placeholders are escaped.
        row("two placeholders", QStringLiteral("[*][*].vornesk"), QStringLiteral("[*][*].vornesk"));
        row("placeholder last", QStringLiteral("a.vornesk[*]"), QStringLiteral("a.vornesk[*]"));
        row("half placeholders", QStringLiteral("[*][.vornesk*]"), QStringLiteral("[*][.vornesk*]"));
        row("ampersand", QStringLiteral("R&D.vornesk"), QStringLiteral("R&D.vornesk"));
        row("two ampersands", QStringLiteral("R&&D&.vornesk"), QStringLiteral("R&&D&.vornesk"));
        // A name put into a pattern before a later arg() call would have its own %1 or %2 filled
        // in.
        row("arguments", QStringLiteral("%1 %2.vornesk"), QStringLiteral("%1 %2.vornesk"));
        row("tab", QStringLiteral("a\tb.vornesk"), QStringLiteral("a\\tb.vornesk"));
        row("new line", QStringLiteral("a\nb.vornesk"), QStringLiteral("a\\nb.vornesk"));
        row("Cyrillic", QStringLiteral("Плата №2.vornesk"), QStringLiteral("Плата №2.vornesk"));
        row("bold", QStringLiteral("<b>name.vornesk"), QStringLiteral("<b>name.vornesk"));
        const QString longName = QString(200, QLatin1Char('x')) + QStringLiteral(".vornesk");
        // The title keeps all 208 characters. The menu shortens the middle to 60: 20 from the
        // start, the ellipsis, and the last 39, which keep the extension readable.
        QTest::newRow("long") << longName << longName
                              << QString(20, QLatin1Char('x')) + QStringLiteral("…") +
                                     QString(31, QLatin1Char('x')) + QStringLiteral(".vornesk");
    }

    void oddProjectNamesShowAsTheyAre() {
        QFETCH(QString, name);
        QFETCH(QString, inTitle);
        QFETCH(QString, inMenu);
        ui::OpenWindow open;
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // Every row opens the same project contents, so only the file name can make a difference.
        QVERIFY(QFile::copy(QStringLiteral(VORNESK_FIXTURES_DIR "/project/board.vornesk"), path));
        QVERIFY(open.window.openProject(path));

        const QString title = QStringLiteral("STM32 Ворнеск — ") + inTitle;
        // windowTitle() would return the text with its "[*]" still in it. The window handle holds
        // the title after Qt has resolved the placeholder and its escapes.
        QCOMPARE(open.window.windowHandle()->title(), title);
        // Picks whichever header the fixture does not use, so the call below is a real change and
        // the title must gain its mark.
        const auto other = open.window.project().options.header == vornesk::text::CmsisHeader::Classic
                               ? vornesk::text::CmsisHeader::Current
                               : vornesk::text::CmsisHeader::Classic;
        open.window.setHeader(other);
        QCOMPARE(open.window.windowHandle()->title(), title + QStringLiteral("*"));

        auto* recent = ui::find<QMenu>(&open.window, QStringLiteral("menuRecent"));
        QVERIFY(!recent->actions().isEmpty());
        const QAction* entry = recent->actions().first();
        // The number in front is the entry's place in the list; the project just opened is
        // expected first.
        QCOMPARE(AsDrawn(entry->text()), QStringLiteral("1 ") + inMenu);
        QVERIFY2(!entry->text().contains(QLatin1Char('\t')), qPrintable(entry->text()));
        // The digit must carry the mnemonic. If the ampersand of "R&D.vornesk" went in bare and
        // the digit had none, this would give Alt+D.
        QCOMPARE(QKeySequence::mnemonic(entry->text()), QKeySequence(Qt::ALT | Qt::Key_1));
        // The tip is compared with inTitle, not inMenu: it carries the full path, so a name
        // shortened in the entry can still be read whole.
        QCOMPARE(AsShown(entry->toolTip()), QDir(dir.path()).filePath(inTitle));
    }

    void codeMenuActsOnlyWhereThereIsCode() {
        ui::OpenWindow open;
        auto* copy = open.window.findChild<QAction*>(QStringLiteral("actCopyCode"));
        auto* save = open.window.findChild<QAction*>(QStringLiteral("actSaveCode"));
        QVERIFY(copy && save);
        // tsCLK comes again after ts7, to see the actions enabled once more when a page without
        // code is left.
        for (const char* page : {"TabSheet1", "tsCLK", "ts6", "ts8", "ts3", "ts7", "tsCLK"}) {
            ui::showPage(open.window, QString::fromLatin1(page));
            const bool code = QLatin1String(page) != QLatin1String("ts7");
            QVERIFY2(copy->isEnabled() == code && save->isEnabled() == code, page);
        }
    }

    // The question before closing a changed project is wide enough for its
    // whole title.
    void unsavedChangesQuestionShowsItsWholeTitle() {
        ui::OpenWindow open;
        auto project = open.window.project();
        project.clock.pllMul = 3;
        open.window.setProject(vornesk::project::Project{});
        // The edit goes through the model on top of a fresh project, so that closing the window
        // finds an unsaved change to ask about.
        open.window.model().change(&open.window, QStringLiteral("тест"),
                                   [&project](auto& p) { p = project; });
        // Both stay 0 if the lambda gives up early, and then the comparison at the end fails too:
        // 0 is not greater than 100.
        int boxWidth = 0;
        int titleWidth = 0;
        // close() does not return while the question is open. The timer has to be armed first, and
        // fires inside the event loop the box runs.
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->objectName(), QStringLiteral("askSave"));
            boxWidth = box->width();
            // The title is measured in the box's own font, not in the one the window system draws
            // title bars with.
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            // Rejecting the box ends its event loop and lets close() return.
            box->reject();
        });
        open.window.close();
        QVERIFY2(boxWidth > titleWidth + 100,
                 qPrintable(QStringLiteral("%1 %2").arg(boxWidth).arg(titleWidth)));
    }

    // Qt's own file dialog speaks Russian too: its buttons, tips, column
    // headers and the type of a folder (a word Qt's translation lacks).
    void fileDialogHasNoEnglishWords() {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Проекты")));
        // Home becomes a temporary directory with one known folder, whose type can be looked up
        // below. The variable holds for the whole process, so the old value is put back once the
        // dialog has closed.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        ui::OpenWindow open;
        QStringList english;
        QString folderType;
        QTimer::singleShot(50, [&] {
            // The widgets can be searched only in Qt's own dialog; a native one has no child
            // labels or buttons to read.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* model = dialog->findChild<QFileSystemModel*>();
            QVERIFY(model);
            // QFileSystemModel reads directories in a background thread, so the folder may turn up
            // late. The macro keeps the event loop running until it does or the time runs out.
            QTRY_VERIFY(model->index(home.path() + QStringLiteral("/Проекты")).isValid());
            // Column 2 of QFileSystemModel is the file type.
            folderType =
                model->index(home.path() + QStringLiteral("/Проекты")).siblingAtColumn(2).data().toString();
            QStringList texts;
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                texts << label->text();
            // Tool buttons often show only an icon, so their words are found in the tool tip.
            for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                texts << button->text() << button->toolTip();
            for (const QHeaderView* header : dialog->findChildren<QHeaderView*>())
                for (int column = 0; column < header->count(); ++column)
                    texts << header->model()->headerData(column, header->orientation()).toString();
            // Two Latin letters in a row count as a word: "Open" is caught, while a single letter
            // such as the one in "C:" passes.
            const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
            for (const QString& text : texts)
                if (text.contains(word))
                    english << text;
            dialog->reject();
        });
        // trigger() blocks until the lambda above rejects the dialog.
        ui::find<QAction>(&open.window, QStringLiteral("actOpen"))->trigger();
        qputenv("HOME", oldHome);
        // An early exit from the lambda leaves this string empty and fails here, so an empty list
        // of English words cannot pass by itself.
        QCOMPARE(folderType, QStringLiteral("Папка"));
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(" | "))));
    }

    void memosAreEmptyUntilTheirPagesAreUsed() {
        ui::OpenWindow open;
        // Showing these pages must not generate anything yet, unlike ts8, whose memo holds code as
        // soon as it is opened.
        for (const auto& [page, memo] : {std::pair{"TabSheet1", "mmo1"}, std::pair{"tsCLK", "mmo4"}}) {
            ui::showPage(open.window, QString::fromLatin1(page));
            QVERIFY2(ui::memoText(&open.window, QString::fromLatin1(memo)).isEmpty(), memo);
        }
    }

    // Only the start page is built with the window; each other page is built
    // when it is first opened, in the state it would have had from the start.
    void pagesAreBuiltWhenFirstOpened() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("cbb25"))); // the clock page's device list
        // Controls of pages not opened yet: findChild() returns null for them, which is the answer
        // wanted here.
        for (const char* control : {"pgc1", "mmo7", "mmo5", "mmo8", "sg"})
            QVERIFY2(!w.findChild<QWidget*>(QString::fromLatin1(control)), control);

        ui::showPage(w, QStringLiteral("ts8"));
        // A page built late must show the same code as the fixture, with nothing changed by hand
        // first.
        QCOMPARE(ui::memoText(&w, QStringLiteral("mmo5")),
                 ui::fixtureAsMemo(QStringLiteral("dma/usart1_tx_channel4_start.txt")));
        auto* tabs = ui::find<QTabWidget>(&w, QStringLiteral("PageControl1"));
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("ts8"));
        // The tab named ts8 exists from the start, before its controls do. Building the page must
        // leave one widget of that name, not two.
        QCOMPARE(w.findChildren<QWidget*>(QStringLiteral("ts8")).size(), 1);
    }

    void memoCopiesAndSavesItsWholeText() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("TabSheet1"));
        auto* memo = ui::find<CodeView>(&open.window, QStringLiteral("mmo1"));
        // Inner runs of spaces, a blank line, leading and trailing spaces and Cyrillic are all
        // easily lost on the way to the clipboard or the file.
        memo->setLines({"int a;   // первая", "", "  int b;  "});
        const QString text = QStringLiteral("int a;   // первая\n\n  int b;  ");
        QCOMPARE(memo->toPlainText(), text);

        QTest::mouseClick(ui::find<QAbstractButton>(&open.window, QStringLiteral("mmo1Copy")),
                          Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), text);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("init.c"));
        QVERIFY(memo->saveTo(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file ends with a newline that neither the memo nor the clipboard has.
        QCOMPARE(QString::fromUtf8(saved.readAll()), text + QLatin1Char('\n'));
        QCOMPARE(memo->toPlainText(), text);

        QString error;
        // The directory does not exist, so saving must return false and fill the message. The
        // pointer is optional, as the successful call above shows.
        QVERIFY(!memo->saveTo(dir.filePath(QStringLiteral("missing/dir/init.c")), &error));
        QVERIFY(!error.isEmpty());
    }

    // The memo replaces only the span that changed; whatever the change, it
    // must end holding exactly the new text, with no undo step to bring the
    // old one back.
    void memoHoldsExactlyEachNewText_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
        const QString grin = QString::fromUtf8("\xF0\x9F\x98\x81");  // same high surrogate
        QTest::newRow("first text") << QString() << QStringLiteral("a\nб\nc");
        QTest::newRow("line added at the end") << QStringLiteral("a\nb") << QStringLiteral("a\nb\nc");
        QTest::newRow("last line removed") << QStringLiteral("a\nb\nc") << QStringLiteral("a\nb");
        QTest::newRow("middle line removed") << QStringLiteral("a\nb\nc") << QStringLiteral("a\nc");
        QTest::newRow("line added in the middle") << QStringLiteral("a\nc") << QStringLiteral("a\nb\nc");
        QTest::newRow("word changed")
            << QStringLiteral("x = 1; // да\ny") << QStringLiteral("x = 2; // нет\ny");
        // Compared from both ends, the texts share 3 characters at the front and 3 at the back,
        // more than the 4 the old text has. The two matches must not be allowed to overlap.
        QTest::newRow("blank line doubled") << QStringLiteral("a\n\nb") << QStringLiteral("a\n\n\nb");
        QTest::newRow("same text") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
        QTest::newRow("emptied") << QStringLiteral("a\nb") << QString();
        QTest::newRow("all new") << QStringLiteral("abc") << QStringLiteral("xyz");
        // In UTF-16 the two differ only in the low surrogate, DE00 against DE01. A span starting
        // at the first differing unit would cut the pair in half.
        QTest::newRow("surrogate pair kept whole") << (u'x' + smile + u'y') << (u'x' + grin + u'y');
    }

    void memoHoldsExactlyEachNewText() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        CodeView memo(QStringLiteral("mmoTest"));
        memo.setCode(before);
        QCOMPARE(memo.toPlainText(), before);
        memo.setCode(after);
        QCOMPARE(memo.toPlainText(), after);
        QVERIFY(!memo.document()->isUndoAvailable());
    }

    void memoUndoesTheUsersTypingOnRegeneration() {
        CodeView memo(QStringLiteral("mmoTest"));
        memo.show();
        const QString code = QStringLiteral("void f(void)\n{\n}");
        memo.setCode(code);
        memo.setFocus();
        memo.moveCursor(QTextCursor::End);
        QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier); // a line separator inside a block
        ui::typeKeys(&memo, QStringLiteral("// мой"));
        // Makes sure the keys reached the memo; otherwise the rest would pass without testing
        // anything.
        QVERIFY(memo.toPlainText() != code);
        // The same code is set a second time, so comparing it with the last text set would find no
        // change and leave the typing in place.
        memo.setCode(code);
        QCOMPARE(memo.toPlainText(), code);
        // toPlainText() gives a newline for a line separator and for a block break alike. Only the
        // block count tells them apart: three lines of code, three blocks.
        QCOMPARE(memo.document()->blockCount(), 3);
    }

    // A regenerated text that changes a line or two stays where the reader
    // had scrolled to; a new text altogether is shown from its top.
    void memoKeepsTheReadersPlaceOnASmallChange() {
        ui::OpenWindow open;
        auto* memo = ui::find<CodeView>(&open.window, QStringLiteral("mmo4"));
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines.append(QStringLiteral("  RCC->CR = %1;   //строка").arg(i));
        memo->setCode(lines.join(u'\n'));
        QScrollBar* scroll = memo->verticalScrollBar();
        // Without a range to scroll, the position would be 0 throughout and the checks below would
        // prove nothing.
        QVERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum() / 2);
        const int place = scroll->value();

        lines[150] = QStringLiteral("  RCC->CR = 0;   //изменено");
        memo->setCode(lines.join(u'\n'));
        QCOMPARE(scroll->value(), place);

        // The scroll value is kept, not the line: with one line added at the top, the reader sees
        // the text moved down by one.
        memo->setCode(QStringLiteral("новый текст\n") + lines.join(u'\n'));
        QCOMPARE(scroll->value(), place);
        memo->setCode(QStringLiteral("другой"));
        QCOMPARE(scroll->value(), 0);
    }

    // Boxes drawn narrower than their items open a list that shows every
    // item whole.
    void narrowListsOpenWideEnoughForTheirItems_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("subPage"); // of pgc1 on the ports page; -1: none
        QTest::addColumn<QString>("list");
        QTest::newRow("PLL multiplier") << QStringLiteral("tsCLK") << -1 << QStringLiteral("cbb26");
        QTest::newRow("APB2 prescaler") << QStringLiteral("tsCLK") << -1 << QStringLiteral("cbb23");
        QTest::newRow("port output box") << QStringLiteral("TabSheet1") << 1 << QStringLiteral("cbb1");
    }

    void narrowListsOpenWideEnoughForTheirItems() {
        QFETCH(QString, page);
        QFETCH(int, subPage);
        QFETCH(QString, list);
        ui::OpenWindow open;
        ui::showPage(open.window, page);
        // pgc1 exists only once the ports page has been built, so the page is shown before its tab
        // is looked up.
        if (subPage >= 0)
            ui::showTab(ui::find<QTabWidget>(&open.window, QStringLiteral("pgc1")), subPage);
        auto* combo = ui::find<QComboBox>(&open.window, list);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* view = combo->view();
        QVERIFY(view->isVisible());
        for (int row = 0; row < combo->count(); ++row) {
            const int needed = view->fontMetrics().horizontalAdvance(combo->itemText(row));
            QVERIFY2(view->visualRect(combo->model()->index(row, 0)).width() >= needed,
                     qPrintable(combo->itemText(row)));
        }
        // The box itself must be the narrower one, or the row would not test any widening.
        QVERIFY(view->width() > combo->width());
        QTest::keyClick(view, Qt::Key_Escape);
    }

    // Code stands in a fixed-pitch font, and so does what a person types
    // into a memo that is still empty.
    void memoUsesAFixedPitchFont() {
        ui::OpenWindow open;
        auto* memo = ui::find<CodeView>(&open.window, QStringLiteral("mmo4"));
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(!memo->isReadOnly());
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("x"));
        // QFont tells what was asked for; QFontInfo tells about the font actually found, which may
        // be a substitute.
        QVERIFY(QFontInfo(memo->font()).fixedPitch());

        ui::showPage(open.window, QStringLiteral("ts6"));
        auto* usart = ui::find<CodeView>(&open.window, QStringLiteral("mmo7"));
        QVERIFY(!usart->toPlainText().isEmpty());
        QVERIFY(QFontInfo(usart->font()).fixedPitch());
    }
};

// The class is defined in a .cpp file, so its moc code is included below it; Qt Test finds the
// test slots through that.
VORNESK_WINDOW_TEST_MAIN(MainWindowTest)
#include "tst_MainWindow.moc"
