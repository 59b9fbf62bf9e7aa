#include "app/WindowTest.h"

#include "widgets/CodeView.h"

#include <QClipboard>
#include <QTemporaryDir>

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensAsTheProgramStarts() {
        ui::OpenWindow open;
        MainWindow& w = open.window;
        QCOMPARE(w.objectName(), QStringLiteral("Form1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("STM32 Ворнеск"));
        QCOMPARE(w.size(), QSize(861, 620));

        auto* tabs = ui::find<QTabWidget>(&w, QStringLiteral("PageControl1"));
        const QStringList names{QStringLiteral("TabSheet1"), QStringLiteral("tsCLK"), QStringLiteral("ts6"),
                                QStringLiteral("ts8"),       QStringLiteral("ts3"),   QStringLiteral("ts7")};
        const QStringList captions{QStringLiteral("Порты"), QStringLiteral("Тактирование"), QStringLiteral("USART"),
                                   QStringLiteral("DMA1"),  QStringLiteral("RTC"),          QStringLiteral("Справка")};
        QCOMPARE(tabs->count(), 6);
        for (int i = 0; i < tabs->count(); ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), names[i]);
            QCOMPARE(tabs->tabText(i), captions[i]);
        }
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tsCLK"));
    }

    void memosAreEmptyUntilTheirPagesAreUsed() {
        ui::OpenWindow open;
        for (const char* memo : {"mmo1", "mmo4", "mmo7", "mmo8"})
            QVERIFY2(ui::memoText(&open.window, QString::fromLatin1(memo)).isEmpty(), memo);
    }

    void memoCopiesAndSavesItsWholeText() {
        ui::OpenWindow open;
        auto* memo = ui::find<CodeView>(&open.window, QStringLiteral("mmo1"));
        memo->setLines({"int a;   // первая", "", "  int b;  "});
        const QString text = QStringLiteral("int a;   // первая\n\n  int b;  ");
        QCOMPARE(memo->toPlainText(), text);

        ui::showPage(open.window, QStringLiteral("TabSheet1"));
        QTest::mouseClick(ui::find<QAbstractButton>(&open.window, QStringLiteral("mmo1Copy")), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), text);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("init.c"));
        QVERIFY(memo->saveTo(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), text + QLatin1Char('\n'));
        QCOMPARE(memo->toPlainText(), text);

        QString error;
        QVERIFY(!memo->saveTo(dir.filePath(QStringLiteral("missing/dir/init.c")), &error));
        QVERIFY(!error.isEmpty());
    }

    void memoUsesAFixedPitchFont() {
        ui::OpenWindow open;
        auto* memo = ui::find<CodeView>(&open.window, QStringLiteral("mmo4"));
        QVERIFY(QFontInfo(memo->font()).fixedPitch());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(!memo->isReadOnly());
    }
};

VORNESK_WINDOW_TEST_MAIN(MainWindowTest)
#include "tst_MainWindow.moc"
