// The program's identity in the window: its icon, and the "Справка" menu
// whose "О программе…" box names the version, the licence and the Qt it runs on.

#include "app/ProjectRoundTrip.h"

#include <QMenu>
#include <QMenuBar>

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    // Every size the window carries shows the chip: an
    // opaque body in the middle, nothing in the corner beside the pins.
    void windowCarriesTheProgramIcon() {
        ui::OpenWindow open;
        const QIcon icon = open.window.windowIcon();
        QVERIFY(!icon.isNull());
        for (const int side : {16, 24, 32, 48, 64}) {
            const QSize size(side, side);
            QVERIFY2(icon.availableSizes().contains(size), qPrintable(QString::number(side)));
            const QImage picture = icon.pixmap(size).toImage();
            QCOMPARE(picture.size(), size);
            QCOMPARE(qAlpha(picture.pixel(side / 2, side / 2)), 255);
            QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
        }
    }

    void helpMenuComesLastAndShowsTheProgramAndQt() {
        ui::OpenWindow open;
        QMenuBar* bar = open.window.menuBar();
        auto* help = ui::find<QMenu>(&open.window, QStringLiteral("menuHelp"));
        QCOMPARE(help->title(), QStringLiteral("&Справка"));
        QCOMPARE(bar->actions().constLast(), help->menuAction());
        const QStringList texts{QStringLiteral("&О программе…"), QStringLiteral("О &Qt")};
        QCOMPARE(help->actions().size(), texts.size());
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(help->actions().at(i)->text(), texts.at(i));

        // Opened as a person does: the menu's title, then the item.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help->menuAction()).center());
        QTRY_VERIFY(help->isVisible());
        QAction* about = open.window.findChild<QAction*>(QStringLiteral("actAbout"));
        QVERIFY(about);
        const QString text = ui::answerMessageBox(
            [&] { QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(about).center()); });
        QVERIFY2(text.contains(QStringLiteral("Ворнеск")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Версия " VORNESK_VERSION "<")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Лицензия: MIT")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())), qPrintable(text));
    }
};

VORNESK_WINDOW_TEST_MAIN(AboutTest)
#include "tst_About.moc"
