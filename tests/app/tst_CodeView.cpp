// The code memos: coloured C on screen in any palette, plain text wherever
// the code leaves the memo.

#include "app/WindowTest.h"
#include "project/ProjectTexts.h"
#include "widgets/CHighlighter.h"
#include "widgets/CodeView.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The colour the memo draws the character at `position` in, as its
// highlighter set it; invalid where it left the text's own colour.
QColor drawnColour(const CodeView* memo, int position) {
    // QSyntaxHighlighter keeps its colours in the layout of each block, not in the document's own
    // character formats, so a cursor's charFormat() would not show them.
    const QTextBlock block = memo->document()->findBlock(position);
    // Ranges count from the start of their block. With a block at 30 and a range of start 2 and
    // length 3, document positions 32 to 34 are coloured, and 35 already falls outside.
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (position - block.position() >= range.start &&
            position - block.position() < range.start + range.length)
            return range.format.foreground().color();
    return {};
}

// Stops at the first block that has a format range. A true result says that some line is coloured,
// not that all of them are.
bool anyColoured(const CodeView* memo) {
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        if (!block.layout()->formats().isEmpty())
            return true;
    return false;
}

// WCAG contrast ratio, worked out here apart from the program's own.
double contrast(const QColor& a, const QColor& b) {
    // Undoes the sRGB curve of each channel before weighing them. The weights add up to 1, so
    // black gives 0 and white gives 1.
    const auto luminance = [](const QColor& c) {
        const auto lin = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger luminance on top makes the order of the arguments irrelevant, and 0.05
    // keeps the divisor above zero. White and black give 1.05 / 0.05 = 21, two equal colours give
    // 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Starts from the application's palette, so roles not named here keep their usual colours.
// setColor() without a group sets the active, inactive and disabled groups alike, so the memo
// reads the same colour with or without focus.
QPalette paletteOf(const QColor& base, const QColor& text) {
    QPalette palette = QApplication::palette();
    for (auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
        palette.setColor(role, base);
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(role, text);
    return palette;
}

// The DMA1 page writes its code when it is first opened; its memo is the one these tests read.
struct DmaMemo {
    // The window lives in this struct and `memo` points into it, so the pointer must not be used
    // after the struct is gone.
    ui::OpenWindow open;
    CodeView* memo = nullptr;
    DmaMemo() {
        ui::showPage(open.window, QStringLiteral("ts8"));
        memo = ui::find<CodeView>(&open.window, QStringLiteral("mmo5"));
    }
};

// What is wrong with the clipboard, if it does not hold exactly `text` as plain text alone.
QString clipboardFault(const QString& text) {
    // An empty result means no fault. The list of formats is compared as a whole, so text/html
    // next to the right plain text is a fault too.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || data->formats() != QStringList{QStringLiteral("text/plain")})
        return QStringLiteral("the clipboard holds %1").arg(data ? data->formats().join(u' ') : QString());
    if (data->text() != text)
        return QStringLiteral("the clipboard holds another text:\n%1").arg(data->text());
    return {};
}

} // namespace

// Each test builds its own window or memo, so none relies on what another left behind. The
// clipboard is shared by them all, and the copy test clears it before use.
class CodeViewTest : public QObject {
    Q_OBJECT

private slots:
    void everyMemoColoursItsCode() {
        ui::OpenWindow open;
        // Where `writeCode` is null the page writes its code when it is shown. The first two pages
        // need a click on the named control before there is anything to colour.
        const struct {
            const char* page;
            const char* memo;
            const char* writeCode;
        } memos[] = {{"TabSheet1", "mmo1", "chk16"},
                     {"tsCLK", "mmo4", "btn3"},
                     {"ts6", "mmo7", nullptr},
                     {"ts8", "mmo5", nullptr},
                     {"ts3", "mmo8", nullptr}};
        for (const auto& m : memos) {
            ui::showPage(open.window, QString::fromLatin1(m.page));
            if (m.writeCode)
                ui::click(ui::find<QAbstractButton>(&open.window, QString::fromLatin1(m.writeCode)));
            QVERIFY2(anyColoured(ui::find<CodeView>(&open.window, QString::fromLatin1(m.memo))), m.memo);
        }
    }

    // Whichever way the code is copied, only plain text reaches the clipboard.
    void copiedCodeIsPlainText_data() {
        QTest::addColumn<QString>("way");
        // The way serves both as the row's name and as its value, so a failure report names the
        // way that broke.
        for (const char* way : {"button", "Ctrl+C", "first line", "context menu"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    void copiedCodeIsPlainText() {
        QFETCH(QString, way);
        DmaMemo d;
        // Without colours in the memo a plain copy would prove nothing, so this is settled first.
        QVERIFY(anyColoured(d.memo));
        const QString all = d.memo->toPlainText();
        // Three of the ways copy the whole text; only the first-line branch narrows this down.
        QString expected = all;
        // The rows before this one may have left the same text on the clipboard. Once it is
        // cleared, a copy that does nothing fails instead of passing on old contents.
        QApplication::clipboard()->clear();
        d.memo->setFocus();
        if (way == QStringLiteral("button")) {
            QTest::mouseClick(ui::find<QToolButton>(&d.open.window, QStringLiteral("mmo5Copy")),
                              Qt::LeftButton);
        } else if (way == QStringLiteral("Ctrl+C")) {
            QTest::keyClick(d.memo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(d.memo, Qt::Key_C, Qt::ControlModifier);
        } else if (way == QStringLiteral("first line")) {
            // The first line and its line break, selected from the keyboard.
            QTest::keyClick(d.memo, Qt::Key_Home, Qt::ControlModifier);
            // The selection runs from the start of the first line to the start of the second, so
            // it takes in the line break between them.
            QTest::keyClick(d.memo, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(d.memo, Qt::Key_C, Qt::ControlModifier);
            // section() leaves out the separator, so the line break is put back. It must arrive as
            // a plain '\n', not as the paragraph separator QTextCursor::selectedText() uses.
            expected = all.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n');
        } else {
            // The menu the memo opens on a right click.
            QTest::keyClick(d.memo, Qt::Key_A, Qt::ControlModifier);
            // The caller owns the menu Qt returns here, hence the unique_ptr. It is made after
            // Ctrl+A because its copy action is enabled by the selection at that moment.
            std::unique_ptr<QMenu> menu(d.memo->createStandardContextMenu());
            auto* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"));
            QVERIFY(copy && copy->isEnabled());
            copy->trigger();
        }
        const QString fault = clipboardFault(expected);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void savedFileHoldsThePlainLines() {
        DmaMemo d;
        QVERIFY(anyColoured(d.memo));
        const auto texts = vornesk::project::GenerateProject(d.open.window.project());
        QVERIFY(texts.dmaChannels.front().ok());
        // Every line ends in '\n', the last one included, so the saved file has to end with a line
        // break although the memo's text has none of its own there.
        QByteArray expected;
        for (const auto& file : vornesk::project::ProjectFiles(d.open.window.project()))
            if (file.name == "dma.c")
                for (const auto& line : file.lines.value())
                    expected += QByteArray::fromStdString(line) + '\n';
        // If no file were named dma.c, `expected` would stay empty and an empty saved file would
        // match it. This rules that out.
        QVERIFY(expected.contains("DMA1_Channel4"));

        // The directory is deleted with this object. `saved` is declared later and so destroyed
        // first, which closes the file before its directory goes.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dma.c"));
        QVERIFY(d.memo->saveTo(path));
        QFile saved(path);
        // Opened without QIODevice::Text, so no line ends are translated and a "\r\n" in the file
        // would show up as a difference.
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), expected);
    }

    // Each colour reads on the memo's background, in a light palette and a
    // dark one, and the colours follow the palette when it changes.
    void coloursReadOnTheBaseOfAnyPalette_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << paletteOf(QColor(0xF0, 0xF0, 0xF0), Qt::black);
        QTest::newRow("dark") << paletteOf(QColor(0x35, 0x35, 0x38), QColor(0xDC, 0xDC, 0xDC));
        QTest::newRow("white on black") << paletteOf(Qt::black, Qt::white);
    }

    void coloursReadOnTheBaseOfAnyPalette() {
        QFETCH(QPalette, palette);
        DmaMemo d;
        // The lines go in before the palette changes, so the colours checked below must have been
        // worked out again for text already in the memo.
        d.memo->setLines({"void f(void)", "{", "  RCC->CR |= 0x10U;  //включить", "}"});
        d.memo->setPalette(palette);
        const QString line = d.memo->document()->findBlockByNumber(2).text();
        // Pins the columns used below: "RCC" starts at 2, "0x10U" at 13 and the comment at 21. If
        // the line is edited, this fails before a sample reads the wrong character.
        QCOMPARE(line.mid(21, 2), QStringLiteral("//"));
        const int at = d.memo->document()->findBlockByNumber(2).position();
        const struct {
            const char* what;
            // Counted within the third line. The value -1 stands for document position 0, the
            // `void` of the first line, as the third line has no keyword.
            int column;
        } samples[] = {{"keyword", -1}, {"CMSIS name", 2}, {"number", 13}, {"comment", 22}};
        QList<QColor> seen;
        for (const auto& sample : samples) {
            const int position = sample.column < 0 ? 0 : at + sample.column;
            const QColor colour = drawnColour(d.memo, position);
            QVERIFY2(colour.isValid(), sample.what);
            QVERIFY2(colour != palette.color(QPalette::Text), sample.what);
            // 4.5 is the WCAG AA minimum for text of normal size. The background is read from the
            // memo itself, so it is the one the colours are drawn on.
            QVERIFY2(contrast(colour, d.memo->palette().color(QPalette::Base)) >= 4.5, sample.what);
            QVERIFY2(!seen.contains(colour), sample.what);
            seen.append(colour);
        }
    }

    // A new text replaces only the lines that differ, in as many places as
    // they are: the memo then holds exactly the new text, every new line
    // coloured, and the reader's place in a long text stays where it was.
    void replacedLinesGiveExactlyTheNewText() {
        using Lines = std::vector<std::string>;
        const auto numbered = [](int count, const std::string& tail = {}) {
            Lines lines;
            for (int i = 0; i < count; ++i)
                lines.push_back("  x" + std::to_string(i) + " = 0x" + std::to_string(i) + "U;  //строка" +
                                tail);
            return lines;
        };
        // The two characters beyond the basic plane share their first UTF-16 unit, D83D, and
        // differ only in the second, DE00 against DE01. A comparison by single units that cut
        // between the two would leave half a character behind.
        const struct {
            const char* name;
            Lines before;
            Lines after;
        } cases[] = {
            {"one line", {"a = 1;", "b = 2;", "c = 3;"}, {"a = 1;", "b = 5;", "c = 3;"}},
            {"lines added after the last", {"a = 1;", "b = 2;"}, {"a = 1;", "b = 2;", "c = 3;", "d = 4;"}},
            {"an empty line added after the last", {"a = 1;"}, {"a = 1;", ""}},
            {"the last lines removed", {"a = 1;", "b = 2;", "c = 3;"}, {"a = 1;"}},
            {"the last line emptied", {"a = 1;", "b = 2;"}, {"a = 1;", ""}},
            {"a line added at the top", {"b = 2;", "c = 3;"}, {"//начало", "b = 2;", "c = 3;"}},
            {"three places at once",
             {"{", "a = 1;", "b = 2;", "}", "", "void f(void)", "{", "}"},
             {"{", "a = 1;  //новое", "b = 2;", "NVIC_EnableIRQ(DMA1_Channel4_IRQn);", "}", "",
              "void f(void)", "{", "  x = 1;", "}", "void g(void)", "{", "}"}},
            {"a character beyond the basic plane",
             {"a = 1;  //\xF0\x9F\x98\x80 x", "b = 2;"},
             {"a = 1;  //\xF0\x9F\x98\x81 x", "b = 2;"}},
            {"nothing in common", {"a = 1;", "b = 2;"}, {"c = 3;"}},
        };
        for (const auto& c : cases) {
            // A new memo for each case, so the first setLines() fills an empty text and the second
            // one does the replacing under test.
            CodeView memo(QStringLiteral("memo"));
            memo.setLines(c.before);
            memo.setLines(c.after);
            QStringList expected;
            for (const std::string& line : c.after)
                expected.append(QString::fromStdString(line));
            QCOMPARE(memo.toPlainText(), expected.join(u'\n'));
            // Checks untouched lines as well as new ones: the first slash of each comment must
            // have the highlighter's own comment colour.
            for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
                if (block.text().contains(QStringLiteral("//")))
                    QVERIFY2(
                        drawnColour(&memo, block.position() + static_cast<int>(block.text().indexOf(u'/'))) ==
                            memo.findChild<CHighlighter*>()->colour(CToken::Comment),
                        c.name);
        }

        CodeView memo(QStringLiteral("memo"));
        // Small enough that 120 lines do not fit. The memo must also be on screen and laid out
        // before its scroll bar has a range that lets it be set to 50.
        memo.resize(400, 200);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.setLines(numbered(120));
        memo.verticalScrollBar()->setValue(50);
        Lines changed = numbered(120);
        // One edit near the top that keeps the line count, and three lines added at the very end.
        // Replacing everything between the two would touch the lines being read.
        changed[3] += " + 1";
        changed.insert(changed.end(), {"void h(void)", "{", "}"});
        memo.setLines(changed);
        QCOMPARE(memo.verticalScrollBar()->value(), 50);
        // Now every line differs and the three extra ones go. A count of exactly 120 shows that no
        // line was missed or put in twice.
        memo.setLines(numbered(120, "!"));
        QCOMPARE(memo.toPlainText().count(QStringLiteral("строка!")), 120);
    }

    // A message in the memo is not C: it is shown uncoloured, and the code
    // that replaces it is coloured again.
    void messagesAreNotColoured() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts6"));
        auto* memo = ui::find<CodeView>(&open.window, QStringLiteral("mmo7"));
        QVERIFY(anyColoured(memo));
        auto* baud = ui::find<QComboBox>(&open.window, QStringLiteral("cbb34"));
        ui::typeInto(baud, QStringLiteral("0"));
        QVERIFY(!memo->holdsCode());
        // An empty memo would also count as uncoloured, so the message has to be there for the
        // next check to mean anything.
        QVERIFY(!memo->toPlainText().isEmpty());
        QVERIFY(!anyColoured(memo));
        ui::typeInto(baud, QStringLiteral("9600"));
        QVERIFY(memo->holdsCode());
        QVERIFY(anyColoured(memo));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class, for the meta-object to be built.
VORNESK_WINDOW_TEST_MAIN(CodeViewTest)
#include "tst_CodeView.moc"
