// Files from outside opened and written by the window: a hostile project file
// gives one short message box and changes nothing; an export into a folder
// that holds something unwritable writes nothing at all.

#include "app/ProjectRoundTrip.h"
#include "app/WindowTest.h"
#include "project/Firmware.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using vornesk::project::Project;

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QByteArray ValidProject() {
    QFile file(QStringLiteral(VORNESK_FIXTURES_DIR "/project/board.vornesk"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray Replaced(QByteArray text, const char* from, const QByteArray& to) {
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text.replace(at, qsizetype(qstrlen(from)), to);
    return text;
}

bool HasRawControl(const QString& text) {
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n')) || c.unicode() == 0x7F ||
            (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            return true;
    return false;
}

// What a message box showed: its text and how it was told to read it.
struct ShownBox {
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
};

// Runs `action`, which opens one modal message box, and closes the box.
ShownBox answerBox(const std::function<void()>& action) {
    ShownBox shown;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer.stop();
        shown.text = box->text();
        shown.format = box->textFormat();
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            shown.labelFormat = label->textFormat();
        box->close();
    });
    timer.start();
    action();
    return shown;
}

// How a hostile file is put on the disk.
enum class Kind { Bytes, Fifo, DevZeroLink, Folder };

} // namespace

class HostileFilesTest : public QObject {
    Q_OBJECT

private slots:
    void hostileProjectGivesOneShortMessage_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("saying");
        const QByteArray valid = ValidProject();
        QTest::newRow("deep nesting")
            << int(Kind::Bytes) << "{\"a\":" + QByteArray(50'000, '[') + QByteArray(50'000, ']') + ",\"b\":1}"
            << S("вложенность");
        QTest::newRow("duplicate key")
            << int(Kind::Bytes) << Replaced(valid, "\"pllMul\": 9,", "\"pllMul\": 9, \"pllMul\": 16,")
            << S("clock.pllMul");
        QTest::newRow("NUL and more")
            << int(Kind::Bytes) << valid + QByteArray(1, '\0') + "garbage" << S("нулевой байт");
        QTest::newRow("ESC in a key")
            << int(Kind::Bytes)
            << Replaced(valid, "\"lock\": false", "\"lock\": false, \"lo\\u001b]0;pwned\\u0007ck\": 1")
            << S("\\e]0;pwned");
        QTest::newRow("900 KB value")
            << int(Kind::Bytes) << Replaced(valid, "\"floating\"", '"' + QByteArray(900'000, 'x') + '"')
            << S("gpio.groups[0].inputConfig");
        QTest::newRow("FIFO") << int(Kind::Fifo) << QByteArray() << S("не обычный файл");
        QTest::newRow("link to /dev/zero") << int(Kind::DevZeroLink) << QByteArray() << S("не обычный файл");
        QTest::newRow("folder") << int(Kind::Folder) << QByteArray() << S("не обычный файл");
    }

    void hostileProjectGivesOneShortMessage() {
        QFETCH(int, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, saying);
        ui::OpenWindow open;
        const Project before = open.window.project();
        const QString title = open.window.windowTitle();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hostile.vornesk"));
        const QByteArray local = QFile::encodeName(path);
        switch (Kind(kind)) {
        case Kind::Bytes: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            break;
        }
        case Kind::Fifo:
            QCOMPARE(::mkfifo(local.constData(), 0644), 0);
            break;
        case Kind::DevZeroLink:
            QCOMPARE(::symlink("/dev/zero", local.constData()), 0);
            break;
        case Kind::Folder:
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("hostile.vornesk")));
            break;
        }
        QElapsedTimer clock;
        clock.start();
        bool opened = true;
        // A second box would block here: the helper answers only one.
        const QString message = ui::answerMessageBox([&] { opened = open.window.openProject(path); });
        QVERIFY(!opened);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(message.contains(saying), qPrintable(message));
        QVERIFY2(message.size() < 400, qPrintable(message.left(400)));
        QVERIFY2(!HasRawControl(message), qPrintable(message));
        QVERIFY(open.window.project() == before);
        QCOMPARE(open.window.windowTitle(), title);
    }

    // Each would be a live link, a heading, coloured text or a picture read
    // from /dev/zero until memory runs out if the box took it for HTML.
    void htmlInAProjectIsShownAsText_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("quoted");
        const QByteArray valid = ValidProject();
        const QString file = S("hostile.vornesk");
        QTest::newRow("picture key") << file
                                     << Replaced(valid, "\"lock\": false",
                                                 "\"lock\": false, \"<img src=/dev/zero>\": 1")
                                     << S("gpio.groups[0].<img src=/dev/zero>");
        QTest::newRow("font key") << file
                                  << Replaced(valid, "\"lock\": false",
                                              "\"lock\": false, \"<font color=red>\": 1")
                                  << S("<font color=red>");
        QTest::newRow("link value") << file
                                    << Replaced(valid, "\"floating\"", "\"<a href=\\\"x\\\">link</a>\"")
                                    << S("\"<a href=\"x\">link</a>\"");
        QTest::newRow("heading value")
            << file << Replaced(valid, "\"floating\"", "\"<h1>big</h1>\"") << S("\"<h1>big</h1>\"");
        QTest::newRow("bold file name")
            << S("<b>name.vornesk") << Replaced(valid, "\"floating\"", "\"<i>x</i>\"") << S("\"<i>x</i>\"");
    }

    void htmlInAProjectIsShownAsText() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, quoted);
        ui::OpenWindow open;
        const QString title = open.window.windowTitle();
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QElapsedTimer clock;
        clock.start();
        bool opened = true;
        const ShownBox box = answerBox([&] { opened = open.window.openProject(path); });
        QVERIFY(!opened);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.labelFormat, Qt::PlainText);
        QVERIFY2(box.text.contains(quoted), qPrintable(box.text));
        QCOMPARE(open.window.windowTitle(), title);
    }

    void exportIsAllOrNothing_data() {
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<bool>("fifo");
        QTest::newRow("a folder named dma.c") << S("dma.c") << false;
        QTest::newRow("a FIFO named clock.c") << S("clock.c") << true;
    }

    void exportIsAllOrNothing() {
        QFETCH(QString, inTheWay);
        QFETCH(bool, fifo);
        ui::OpenWindow open;
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("export"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("export")));
        const QByteArray blocker = QFile::encodeName(QDir(folder).filePath(inTheWay));
        if (fifo)
            QCOMPARE(::mkfifo(blocker.constData(), 0644), 0);
        else
            QCOMPARE(::mkdir(blocker.constData(), 0755), 0);
        bool exported = true;
        const QString message = ui::answerMessageBox([&] { exported = open.window.exportCode(folder); });
        QVERIFY(!exported);
        QVERIFY2(message.contains(S("не обычный файл")), qPrintable(message));
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
            QStringList{inTheWay});

        // With the way clear the whole set is written.
        QCOMPARE(fifo ? ::unlink(blocker.constData()) : ::rmdir(blocker.constData()), 0);
        QVERIFY(open.window.exportCode(folder));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(),
                 qsizetype(vornesk::project::CodeFileNames().size()));
    }
};

VORNESK_WINDOW_TEST_MAIN(HostileFilesTest)
#include "tst_HostileFiles.moc"
