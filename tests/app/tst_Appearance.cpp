// The window at every size and in a light and a dark palette: the diagrams
// scroll in a small window and stand centred in a large one, every text fits
// its place in the window's font and stands out from what it is drawn on.

#include "Pages.h"
#include "app/WindowTest.h"

#include "widgets/DiagramCanvas.h"

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTableWidget>

#include <cmath>

namespace {

// Every page of the window, from its table of pages.
const QStringList kPages = [] {
    QStringList names;
    for (const PageKind& page : Pages())
        names.append(QString::fromLatin1(page.objectName));
    return names;
}();

// The diagrams' scroll areas, and the page each sits on.
const QList<std::pair<QString, QString>> kDiagramScrolls{
    {QStringLiteral("tsCLK"), QStringLiteral("scrollClock")},
    {QStringLiteral("ts6"), QStringLiteral("scrollUsart")},
    {QStringLiteral("ts8"), QStringLiteral("scrollDma")},
    {QStringLiteral("ts3"), QStringLiteral("rtcScrollBox")},
    {QStringLiteral("tsTIM"), QStringLiteral("scrollTimer")},
};

// A dark palette as a desktop hands it to Fusion.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), disabled(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(75, 75, 75));
    p.setColor(QPalette::Midlight, QColor(64, 64, 64));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QPalette LightPalette() {
    return QApplication::style()->standardPalette();
}

// WCAG relative luminance and contrast ratio.
double Luminance(const QColor& colour) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a text looks like on the screen: the colour most of its area has
// (what it stands on) and, of its other pixels, the one that stands out most
// from that (the text's own colour).
struct Ink {
    QColor ground;
    QColor text;
    double contrast = 1.0;
};

Ink MeasureInk(const QImage& shot, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y)];
    Ink ink;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ink.ground = QColor::fromRgb(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double contrast = Contrast(ink.ground, QColor::fromRgb(it.key()));
        if (contrast > ink.contrast) {
            ink.contrast = contrast;
            ink.text = QColor::fromRgb(it.key());
        }
    }
    return ink;
}

// Where a widget draws its text, in the widget's coordinates; empty for a
// widget that shows no text.
QRect TextArea(const QWidget* widget) {
    QStyle* style = widget->style();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text().trimmed().isEmpty() ? QRect() : label->contentsRect();
    if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return check->text().isEmpty() ? QRect()
                                       : style->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    }
    if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        return radio->text().isEmpty()
                   ? QRect()
                   : style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().isEmpty() ? QRect() : button->rect().adjusted(3, 3, -3, -3);
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        return style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.textAlignment = group->alignment();
        return group->title().isEmpty()
                   ? QRect()
                   : style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return edit->toPlainText().isEmpty() ? QRect() : edit->viewport()->geometry();
    if (const auto* table = qobject_cast<const QTableWidget*>(widget))
        return table->viewport()->geometry();
    return QRect();
}

QString Describe(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const QString text = label ? label->text() : button ? button->text() : QString();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
}

// Every text on the page that is shown and usable, with how it stands out.
QStringList PoorContrasts(const MainWindow& window, const QWidget* page) {
    const QImage shot = const_cast<MainWindow&>(window).grab().toImage();
    QStringList poor;
    for (const QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->isWindow())
            continue;
        const QRect area = TextArea(widget);
        if (area.isEmpty())
            continue;
        const Ink ink = MeasureInk(shot, QRect(widget->mapTo(&window, area.topLeft()), area.size()));
        if (ink.contrast < 3.0)
            poor.append(QStringLiteral("%1 (%2 on %3: %4)")
                            .arg(Describe(widget), ink.text.name(), ink.ground.name())
                            .arg(ink.contrast, 0, 'f', 2));
    }
    return poor;
}

QWidget* ShowPage(MainWindow& window, const QString& name) {
    ui::showPage(window, name);
    QApplication::processEvents();
    return ui::find<QWidget>(&window, name);
}

void ResizeWindow(MainWindow& window, QSize size) {
    window.resize(size);
    QApplication::processEvents();
}

// The smallest window the program allows, or 800 x 600 where it allows less.
QSize SmallestWindow(const MainWindow& window) {
    return window.minimumSizeHint().expandedTo(QSize(800, 600));
}

void ChooseDevice(MainWindow& window, int index) {
    ui::pick(ui::find<QComboBox>(&window, QStringLiteral("cbb25")), index);
    QApplication::processEvents();
}

} // namespace

class AppearanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void cleanup() {
        QApplication::setPalette(LightPalette());
        QApplication::setFont(m_startFont);
    }

    // In the smallest window a diagram is larger than its page: its scroll
    // area brings every part of it into view, and stays inside the window.
    void smallestWindowScrollsEveryPartOfADiagramIntoView_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("scroll");
        QTest::addColumn<int>("device");
        for (const auto& [page, scroll] : kDiagramScrolls)
            QTest::newRow(qPrintable(scroll)) << page << scroll << 0;
        QTest::newRow("scrollClock STM32F103xx")
            << QStringLiteral("tsCLK") << QStringLiteral("scrollClock") << 1;
    }
    void smallestWindowScrollsEveryPartOfADiagramIntoView() {
        QFETCH(QString, page);
        QFETCH(QString, scroll);
        QFETCH(int, device);
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ResizeWindow(w, SmallestWindow(w));
        ShowPage(w, page);
        if (device != 0)
            ChooseDevice(w, device);
        auto* area = ui::find<QScrollArea>(&w, scroll);
        QVERIFY(w.rect().contains(QRect(area->mapTo(&w, QPoint(0, 0)), area->size())));
        if (scroll == QStringLiteral("scrollClock")) // wider than the window: the test must scroll
            QVERIFY(area->horizontalScrollBar()->isVisible());

        QStringList unreachable;
        for (QWidget* part : area->widget()->findChildren<QWidget*>()) {
            if (!part->isVisible() || TextArea(part).isEmpty())
                continue;
            area->ensureWidgetVisible(part, 0, 0);
            const QRect shown(part->mapTo(area->viewport(), QPoint(0, 0)), part->size());
            if (!area->viewport()->rect().contains(shown))
                unreachable.append(Describe(part));
        }
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QStringLiteral("; "))));
    }

    // The pinout grid narrows with the window and scrolls itself: its scroll
    // bars stay in the window.
    void smallestWindowKeepsThePinoutGridsScrollBarsInside() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ResizeWindow(w, SmallestWindow(w));
        ShowPage(w, QStringLiteral("ts7"));
        auto* grid = ui::find<QTableWidget>(&w, QStringLiteral("sg"));
        for (const QScrollBar* bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()}) {
            QVERIFY(bar->isVisible());
            QVERIFY(w.rect().contains(QRect(bar->mapTo(&w, QPoint(0, 0)), bar->size())));
        }
        // Scrolled to its far corner, the last row shows whole.
        QTableWidgetItem* corner = grid->item(grid->rowCount() - 1, grid->columnCount() - 1);
        grid->scrollToItem(corner);
        const QRect shown = grid->visualItemRect(corner);
        QVERIFY(grid->viewport()->rect().contains(QRect(shown.left(), shown.top(), 1, shown.height())));
    }

    // In a large window each diagram stands centred, with nothing to scroll;
    // the green of a diagram ends with its drawing.
    void largeWindowCentresEveryDiagram_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("scroll");
        for (const auto& [page, scroll] : kDiagramScrolls)
            QTest::newRow(qPrintable(scroll)) << page << scroll;
    }
    void largeWindowCentresEveryDiagram() {
        QFETCH(QString, page);
        QFETCH(QString, scroll);
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ResizeWindow(w, QSize(1920, 1080));
        ShowPage(w, page);
        auto* area = ui::find<QScrollArea>(&w, scroll);
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(!area->verticalScrollBar()->isVisible());
        const QRect drawing = area->widget()->geometry();
        const int left = drawing.left();
        const int right = area->viewport()->width() - drawing.right() - 1;
        QVERIFY2(left > 100 && std::abs(left - right) <= 1,
                 qPrintable(QStringLiteral("%1 px left, %2 px right").arg(left).arg(right)));

        const QImage shot = w.grab().toImage();
        const QPoint beside = area->viewport()->mapTo(&w, QPoint(left / 2, drawing.center().y()));
        QVERIFY(shot.pixelColor(beside) != QColor(0xC0, 0xDC, 0xC0));
    }

    // Every label, button, list and group title reads at a contrast of at
    // least 3:1 against what it is drawn on, in the light palette, in a dark
    // one the desktop gives at start, and in a dark one chosen while the
    // window is open; a read-out over its limit among them.
    void everyTextStandsOutFromWhatItIsDrawnOn_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("changedWhileOpen");
        QTest::newRow("light") << LightPalette() << false;
        QTest::newRow("dark") << DarkPalette() << false;
        QTest::newRow("dark chosen while open") << DarkPalette() << true;
    }
    void everyTextStandsOutFromWhatItIsDrawnOn() {
        QFETCH(QPalette, palette);
        QFETCH(bool, changedWhileOpen);
        if (!changedWhileOpen)
            QApplication::setPalette(palette);
        ui::OpenWindow open;
        MainWindow& w = open.window;
        if (changedWhileOpen)
            QApplication::setPalette(palette);
        ResizeWindow(w, QSize(1920, 1080));

        QStringList poor;
        const auto check = [&](const QString& pageName, const QString& state) {
            const QWidget* page = ShowPage(w, pageName);
            for (const QString& problem : PoorContrasts(w, page))
                poor.append(pageName + state + QStringLiteral(": ") + problem);
        };
        for (const QString& name : kPages)
            check(name, QString());
        // PLL x16 from HSI/2 as SYSCLK: 64 MHz, red on the STM32F100xx.
        ShowPage(w, QStringLiteral("tsCLK"));
        ui::pick(ui::find<QComboBox>(&w, QStringLiteral("cbb19")), 14);
        ui::click(ui::find<QAbstractButton>(&w, QStringLiteral("rb27")));
        QCOMPARE(ui::find<QLabel>(&w, QStringLiteral("lbl41"))->palette().color(QPalette::WindowText),
                 QColor(Qt::red));
        check(QStringLiteral("tsCLK"), QStringLiteral(" SYSCLK over its limit"));
        ChooseDevice(w, 1);
        check(QStringLiteral("tsCLK"), QStringLiteral(" STM32F103xx"));
        QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QLatin1Char('\n'))));
    }

    // A larger window font grows the diagrams until every text has its room
    // again, with no caption touching its box; a smaller one leaves them at
    // their drawn size.
    void diagramsGrowWithTheWindowFont_data() {
        QTest::addColumn<qreal>("pointSize");
        QTest::addColumn<bool>("grows");
        QTest::newRow("as the desktop gives it") << 0.0 << false;
        QTest::newRow("small") << 7.0 << false;
        QTest::newRow("large") << 14.0 << true;
    }
    void diagramsGrowWithTheWindowFont() {
        QFETCH(qreal, pointSize);
        QFETCH(bool, grows);
        if (pointSize > 0) {
            QFont font = m_startFont;
            font.setPointSizeF(pointSize);
            QApplication::setFont(font);
        }
        ui::OpenWindow open;
        for (const QString& name : kPages)
            ShowPage(open.window, name);
        ShowPage(open.window, QStringLiteral("tsCLK"));
        ui::pick(ui::find<QComboBox>(&open.window, QStringLiteral("cbb25")), 1); // builds the other tree
        const QList<DiagramCanvas*> diagrams = open.window.findChildren<DiagramCanvas*>();
        QCOMPARE(diagrams.size(), 6); // two clock trees, USART, the DMA controller, RTC, the timer
        for (const DiagramCanvas* diagram : diagrams) {
            const QString name = diagram->objectName() + QLatin1Char(' ') +
                                 QString::fromLatin1(diagram->metaObject()->className());
            QVERIFY2(
                diagram->crampedTexts().isEmpty(),
                qPrintable(name + QStringLiteral(": ") + diagram->crampedTexts().join(QStringLiteral("; "))));
            for (const QWidget* part : diagram->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                QVERIFY2(diagram->rect().contains(part->geometry()), qPrintable(name + part->objectName()));
            const QSize scaled = (QSizeF(diagram->designSize()) * diagram->scale()).toSize();
            QVERIFY(std::abs(diagram->width() - scaled.width()) <= 1);
            QVERIFY(std::abs(diagram->height() - scaled.height()) <= 1);
            // Captions, read-outs and controls in the window's own text size.
            const qreal textSize = QFontInfo(QApplication::font()).pointSizeF();
            for (const QWidget* part : diagram->findChildren<QWidget*>()) {
                if (!TextArea(part).isEmpty() || qobject_cast<const QComboBox*>(part))
                    QVERIFY2(std::abs(QFontInfo(part->font()).pointSizeF() - textSize) < 0.5,
                             qPrintable(name + QStringLiteral(": ") + Describe(part)));
            }
        }
        // The desktop's own font may be any size.
        if (pointSize > 0) {
            const auto* clock = ui::find<DiagramCanvas>(&open.window, QStringLiteral("pnl1"));
            QCOMPARE(clock->scale() > 1.0, grows);
        }
    }

    // The clock tree grows as much as the window's text does and no more: a
    // 1366 x 768 window shows either line's tree whole at the usual desktop
    // sizes, with lines of the memo under it. Each size's figures go to the
    // log and its picture to the screenshots.
    void clockTreeGrowsWithTheTextAndFitsA1366x768Window_data() {
        QTest::addColumn<qreal>("pointSize");
        QTest::addColumn<int>("device");
        QTest::addColumn<bool>("mustFit");
        QTest::addColumn<int>("leastMemoLines");
        struct Size {
            qreal points;
            bool mustFit;
            int leastMemoLines;
        };
        // At 14 pt the tree may need the scroll bars: the figures are only shown.
        const Size sizes[] = {{9, true, 10}, {10, true, 10}, {11, true, 6}, {14, false, 0}};
        for (const int device : {0, 1})
            for (const Size& size : sizes)
                QTest::addRow("%s %g pt", device ? "STM32F103xx" : "STM32F100xx", size.points)
                    << size.points << device << size.mustFit << size.leastMemoLines;
    }
    void clockTreeGrowsWithTheTextAndFitsA1366x768Window() {
        QFETCH(qreal, pointSize);
        QFETCH(int, device);
        QFETCH(bool, mustFit);
        QFETCH(int, leastMemoLines);
        QFont font = m_startFont;
        font.setPointSizeF(pointSize);
        QApplication::setFont(font);
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ResizeWindow(w, QSize(1366, 768));
        ShowPage(w, QStringLiteral("tsCLK"));
        if (device != 0)
            ChooseDevice(w, device);
        const auto* area = ui::find<QScrollArea>(&w, QStringLiteral("scrollClock"));
        const auto* diagram = qobject_cast<const DiagramCanvas*>(
            device != 0 ? ui::find<QWidget>(&w, QStringLiteral("pnl1"))
                        : area->widget()->findChild<DiagramCanvas*>(QString(), Qt::FindDirectChildrenOnly));
        QVERIFY(diagram);
        const auto* memo = ui::find<QPlainTextEdit>(&w, QStringLiteral("mmo4"));
        const bool scrolls =
            area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible();
        const int memoLines = memo->viewport()->height() / memo->fontMetrics().lineSpacing();
        qInfo("%s %g pt: tree %dx%d px, %s, %d memo lines", device ? "STM32F103xx" : "STM32F100xx", pointSize,
              diagram->width(), diagram->height(), scrolls ? "scrolls" : "no scrolling", memoLines);
        const QDir folder(QStringLiteral(VORNESK_SCREENSHOT_DIR));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        QVERIFY(w.grab().save(
            folder.filePath(QStringLiteral("tsCLK-1366x768-%1-%2pt.png")
                                .arg(device ? QStringLiteral("STM32F103xx") : QStringLiteral("STM32F100xx"))
                                .arg(pointSize))));

        // No larger than the text: the growth of a line of the tree's text
        // in height and in width bounds the growth of the drawing.
        QFont design = font;
        design.setPointSizeF(9);
        const QString line = QStringLiteral("Генератор с внешним резонатором");
        const QFontMetrics now(font), before(design);
        const qreal textGrowth =
            std::max({1.0, qreal(now.lineSpacing()) / before.lineSpacing(),
                      qreal(now.horizontalAdvance(line)) / before.horizontalAdvance(line)});
        const QSizeF growth(qreal(diagram->width()) / diagram->designSize().width(),
                            qreal(diagram->height()) / diagram->designSize().height());
        QVERIFY2(growth.width() <= textGrowth * 1.06 && growth.height() <= textGrowth * 1.06,
                 qPrintable(QStringLiteral("the tree grew %1 x %2 for text %3 larger")
                                .arg(growth.width())
                                .arg(growth.height())
                                .arg(textGrowth)));
        if (pointSize == 9)
            QCOMPARE(diagram->size(), diagram->designSize());
        // And no smaller: every text keeps its room.
        QVERIFY2(diagram->crampedTexts().isEmpty(),
                 qPrintable(diagram->crampedTexts().join(QStringLiteral("; "))));
        if (mustFit)
            QVERIFY(!scrolls);
        QVERIFY2(memoLines >= leastMemoLines, qPrintable(QString::number(memoLines)));
    }

    // Pictures of every page, light and dark, small, as opened and large,
    // for a person to look at: build/…/tests/screenshots. The diagrams keep
    // their own green in either palette.
    void screenshotsOfEveryPage_data() {
        QTest::addColumn<QString>("paletteName");
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << QStringLiteral("light") << LightPalette();
        QTest::newRow("dark") << QStringLiteral("dark") << DarkPalette();
    }
    void screenshotsOfEveryPage() {
        QFETCH(QString, paletteName);
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);
        const QDir folder(QStringLiteral(VORNESK_SCREENSHOT_DIR));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        ui::OpenWindow open;
        MainWindow& w = open.window;
        const QSize opened = w.size();
        for (const QSize size : {SmallestWindow(w), opened, QSize(1920, 1080)}) {
            ResizeWindow(w, size);
            const QString stem = QStringLiteral("%1-%2x%3-").arg(paletteName).arg(w.width()).arg(w.height());
            for (const QString& name : kPages) {
                ShowPage(w, name);
                QVERIFY(w.grab().save(folder.filePath(stem + name + QStringLiteral(".png"))));
            }
            ShowPage(w, QStringLiteral("tsCLK"));
            ChooseDevice(w, 1);
            const QImage f103 = w.grab().toImage();
            QVERIFY(f103.save(folder.filePath(stem + QStringLiteral("tsCLK-STM32F103xx.png"))));
            const QWidget* diagram = ui::find<QWidget>(&w, QStringLiteral("pnl1"));
            QCOMPARE(f103.pixelColor(diagram->mapTo(&w, QPoint(2, 2))), QColor(0xC0, 0xDC, 0xC0));
            ChooseDevice(w, 0);
        }
    }

    // The README's picture: the clock page of an STM32F103 at 72 MHz from an
    // 8 MHz crystal, USB at 48 MHz, with its InitClk. It goes to the
    // screenshots, and to the path in VORNESK_README_PICTURE when that is set
    // (the readme-picture target sets docs/window.png).
    void pictureOfTheWindowForTheReadme() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        ResizeWindow(w, QSize(1000, 680));
        ShowPage(w, QStringLiteral("tsCLK"));
        ChooseDevice(w, 1);
        for (const char* name : {"chk22", "rb30", "chk21", "rb32"})
            ui::click(ui::find<QAbstractButton>(&w, QString::fromLatin1(name)));
        const auto pick = [&w](const char* name, const char* item) {
            ui::pick(ui::find<QComboBox>(&w, QString::fromLatin1(name)), QString::fromUtf8(item));
        };
        pick("cbb27", "умножить на 9");
        pick("cbb31", "делить на 2");
        pick("cbb33", "делить на 6");
        pick("cbb29", "Делить на 1.5");
        ui::click(ui::find<QAbstractButton>(&w, QStringLiteral("btn3")));
        QApplication::processEvents();
        QCOMPARE(ui::find<QLabel>(&w, QStringLiteral("lbl75"))->text(), QStringLiteral("72MHz"));
        QCOMPARE(ui::find<QLabel>(&w, QStringLiteral("lbl99"))->text(), QStringLiteral("48MHz"));

        const QImage shot = w.grab().toImage();
        const QDir folder(QStringLiteral(VORNESK_SCREENSHOT_DIR));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        QVERIFY(shot.save(folder.filePath(QStringLiteral("window.png"))));
        const QString readme = qEnvironmentVariable("VORNESK_README_PICTURE");
        if (!readme.isEmpty()) {
            // No alpha channel and the strongest compression keep the file small.
            QVERIFY2(shot.convertToFormat(QImage::Format_RGB888).save(readme, "PNG", 0), qPrintable(readme));
        }
    }

private:
    const QFont m_startFont = QApplication::font();
};

VORNESK_WINDOW_TEST_MAIN(AppearanceTest)
#include "tst_Appearance.moc"
