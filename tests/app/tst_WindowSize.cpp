// Where and how large the window opens, and that it comes back where the user
// left it. The offscreen platform is given two screens side by side: a
// 1366 x 768 laptop (the primary one) and a 1920 x 1080 monitor right of it.

#include "app/WindowTest.h"

#include <QCloseEvent>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// The pages were drawn for this much room, the status bar aside.
constexpr QSize kDesignSize(861, 620);

QRect Laptop() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Whether some screen's free area holds the whole window.
bool OnOneScreen(const QRect& geometry) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(geometry))
            return true;
    return false;
}

// The window as the program starts it: the user's settings first.
struct StartedWindow {
    MainWindow window;
    StartedWindow() {
        window.restoreSession();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not exposed");
    }
};

// Closes a started window as the user does, which keeps its geometry.
void CloseAsUser(MainWindow& window) {
    QVERIFY(window.close());
}

} // namespace

class WindowSizeTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }

    // A table of screens' free areas: the window takes the room there is,
    // as much as the pages were drawn for where the screen has it, never
    // more than the screen, centred, and no larger than the pages can use.
    void openingGeometryFitsEachScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<int>("leastWidth");
        QTest::addColumn<int>("leastHeight");
        QTest::newRow("1366 x 768, no panel") << QRect(0, 0, 1366, 768) << 1300 << 690;
        QTest::newRow("1366 x 768, a 28 px panel on top") << QRect(0, 28, 1366, 740) << 1300 << 660;
        QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080) << 1600 << 1000;
        QTest::newRow("3840 x 2160") << QRect(0, 0, 3840, 2160) << 1600 << 1000;
        QTest::newRow("1280 x 1024") << QRect(0, 0, 1280, 1024) << 1240 << 950;
        QTest::newRow("a second screen right of the first") << QRect(1366, 0, 1920, 1080) << 1600 << 1000;
        QTest::newRow("1024 x 600 netbook: less than the design") << QRect(0, 0, 1024, 600) << 980 << 520;
        QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << 760 << 520;
    }
    void openingGeometryFitsEachScreen() {
        QFETCH(QRect, available);
        QFETCH(int, leastWidth);
        QFETCH(int, leastHeight);
        const QRect opening = OpeningGeometry(available);
        QVERIFY2(available.contains(opening), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(opening.x())
                                                             .arg(opening.y())
                                                             .arg(opening.width())
                                                             .arg(opening.height())));
        QVERIFY(opening.width() >= leastWidth);
        QVERIFY(opening.height() >= leastHeight);
        QVERIFY(opening.width() <= 1600 && opening.height() <= 1000);
        if (available.width() > kDesignSize.width() + 40 && available.height() > kDesignSize.height() + 80)
            QVERIFY(opening.width() >= kDesignSize.width() && opening.height() >= kDesignSize.height());
        // Centred: the room left and right, above and below, differs by a pixel at most.
        QVERIFY(std::abs((opening.left() - available.left()) - (available.right() - opening.right())) <= 1);
        QVERIFY(std::abs((opening.top() - available.top()) - (available.bottom() - opening.bottom())) <= 1);
        // Room above for a title bar the desktop adds.
        QVERIFY(opening.top() - available.top() >= 30);
    }

    // On a 1366 x 768 screen at 10 pt the USART page shows its controls and
    // a dozen lines of its code under them.
    void usartMemoShowsTwelveLinesOnALaptop() {
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSizeF(10);
        QApplication::setFont(font);
        {
            StartedWindow started;
            MainWindow& w = started.window;
            QVERIFY(Laptop().contains(w.frameGeometry()));
            QVERIFY(w.width() > 1300);
            ui::showPage(w, QStringLiteral("ts6"));
            QApplication::processEvents();
            const auto* memo = ui::find<QPlainTextEdit>(&w, QStringLiteral("mmo7"));
            const int lines = memo->viewport()->height() / memo->fontMetrics().lineSpacing();
            qInfo("USART memo: %d lines at 10 pt in a %dx%d window", lines, w.width(), w.height());
            QVERIFY2(lines >= 12, qPrintable(QString::number(lines)));
        }
        QApplication::setFont(before);
    }

    // Closed, the window keeps its place and size for the next start.
    void comesBackWhereItWasLeft() {
        const QRect left(120, 90, 1000, 640);
        const QRect onMonitor(1500, 100, 1200, 800);
        for (const QRect& place : {left, onMonitor}) {
            {
                StartedWindow first;
                first.window.setGeometry(place);
                QApplication::processEvents();
                CloseAsUser(first.window);
            }
            StartedWindow next;
            QCOMPARE(next.window.geometry(), place);
        }
    }

    // A place remembered on a screen that is gone, or a size larger than any
    // screen, is not used: the window opens as on a first start.
    void aPlaceNoScreenHasIsNotUsed() {
        const QRect offEveryScreen(5000, 3000, 900, 620);
        const QRect tooLarge(0, 0, 1366 + 1920 + 100, 1200);
        for (const QRect& place : {offEveryScreen, tooLarge}) {
            {
                MainWindow first;
                first.restoreSession();
                first.setGeometry(place);
                QVERIFY(first.close());
            }
            StartedWindow next;
            QVERIFY(OnOneScreen(next.window.geometry()));
            QCOMPARE(next.window.geometry(), OpeningGeometry(Laptop()));
        }
        // Settings that are no geometry at all are passed over the same way.
        QSettings().setValue(QStringLiteral("window/geometry"), QByteArray("not a geometry"));
        StartedWindow next;
        QCOMPARE(next.window.geometry(), OpeningGeometry(Laptop()));
    }
};

int main(int argc, char* argv[]) {
    // A settings folder of the test's own, and the two screens.
    QTemporaryDir config;
    if (!config.isValid())
        qFatal("no temporary folder");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VORNESK_FIXTURES_DIR "/window/two-screens.json");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ворнеск"));
    QApplication::setOrganizationName(QStringLiteral("Vornesk"));
    UseRussian(app);
    WindowSizeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowSize.moc"
