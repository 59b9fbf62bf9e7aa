// Files from outside opened and written by the window: a hostile project file
// gives one short message box and changes nothing; an export into a folder
// that holds something unwritable writes nothing at all; a folder that
// someone else holds locked is refused at once.

#include "ProjectModel.h"
#include "app/ProjectRoundTrip.h"
#include "app/WindowTest.h"
#include "base/SafeFiles.h"
#include "project/Firmware.h"
#include "project/ProjectTexts.h"
#include "widgets/CodeView.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using vornesk::project::Project;

namespace {

// Goes through UTF-8 explicitly, so the Cyrillic literals below compare correctly with the text of
// a message box.
QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The fixtures folder is a string literal macro, joined to the rest of the path at compile time.
// The rows below are small edits of this one fixture.
QByteArray ValidProject() {
    QFile file(QStringLiteral(VORNESK_FIXTURES_DIR "/project/board.vornesk"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces only the first match and returns the text unchanged when there is none. The sought text
// therefore has to match the fixture's spacing exactly: a row looking for "pllMul": 9, would hand
// over the unaltered project if the fixture were written without that blank.
QByteArray Replaced(QByteArray text, const char* from, const QByteArray& to) {
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text.replace(at, qsizetype(qstrlen(from)), to);
    return text;
}

// A newline is the one control character let through. ESC (0x1B), tab (0x09), DEL (0x7F) and the
// C1 range 0x80 to 0x9F all count, while 0xA0, the no-break space, does not.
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
    qint64 afterAnswer = -1; // ms from the file dialog's last answer to the box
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

// Runs `action`, which asks for a file name in Qt's file dialog (answered
// with `path`) and then opens one modal message box, which is closed.
ShownBox answerFileDialogThenBox(const QString& path, const std::function<void()>& action) {
    ShownBox shown;
    QTimer timer;
    timer.setInterval(10);
    // Each is answered once: on a loaded machine the timer may come again
    // before the answer has been taken.
    QPointer<QFileDialog> answered;
    QPointer<QMessageBox> replaceAnswered;
    QElapsedTimer sinceAnswer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (answered == dialog)
                return;
            answered = dialog;
            dialog->selectFile(path);
            // selectFile() leaves the name line alone while it has the focus,
            // which on a loaded machine it may have by now: typed in as well.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->setFocus();
                name->setText(QFileInfo(path).fileName());
            }
            // Queued: the dialog asks whether to replace a file that is there,
            // and this timer answers that too.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            sinceAnswer.start();
        } else if (auto* replace = qobject_cast<QMessageBox*>(modal);
                   replace && qobject_cast<QFileDialog*>(replace->parentWidget())) {
            if (replaceAnswered == replace)
                return;
            replaceAnswered = replace;
            QMetaObject::invokeMethod(replace->button(QMessageBox::Yes), "click", Qt::QueuedConnection);
            sinceAnswer.start();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            timer.stop();
            shown = {box->text(), box->textFormat()};
            shown.afterAnswer = sinceAnswer.isValid() ? sinceAnswer.elapsed() : -1;
            box->close();
        }
    });
    timer.start();
    action();
    return shown;
}

// A shared lock on a folder, as a user who may only read it can hold one.
// flock() locks belong to an open file description: this descriptor's lock
// stands against the writer's own descriptor of the folder as another
// process's would.
struct SharedLock {
    int fd = -1;
    explicit SharedLock(const QString& folder)
        : fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    bool held() const { return fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0; }
    ~SharedLock() {
        if (fd >= 0)
            ::close(fd);
    }
};

// How a hostile file is put on the disk.
enum class Kind { Bytes, Fifo, DevZeroLink, Folder };

} // namespace

class HostileFilesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the kind of file, its bytes and a piece of text the message must contain. The
    // kind travels as an int and is cast back to Kind in the test.
    void hostileProjectGivesOneShortMessage_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("saying");
        const QByteArray valid = ValidProject();
        // The brackets balance, 50,000 each way, so depth is the only thing out of the ordinary
        // here.
        QTest::newRow("deep nesting")
            << int(Kind::Bytes) << "{\"a\":" + QByteArray(50'000, '[') + QByteArray(50'000, ']') + ",\"b\":1}"
            << S("вложенность");
        // The two values differ, 9 and 16, so taking either one silently would hide the conflict.
        // The message has to name the key by its full path.
        QTest::newRow("duplicate key")
            << int(Kind::Bytes) << Replaced(valid, "\"pllMul\": 9,", "\"pllMul\": 9, \"pllMul\": 16,")
            << S("clock.pllMul");
        // The NUL is added as a one-byte array because a C string literal would end at it and lose
        // what follows.
        QTest::newRow("NUL and more")
            << int(Kind::Bytes) << valid + QByteArray(1, '\0') + "garbage" << S("нулевой байт");
        // The file holds the escapes as plain ASCII; the real ESC and BEL appear only once the
        // JSON key is decoded. The message must show ESC as the visible characters \e.
        QTest::newRow("ESC in a key")
            << int(Kind::Bytes)
            << Replaced(valid, "\"lock\": false", "\"lock\": false, \"lo\\u001b]0;pwned\\u0007ck\": 1")
            << S("\\e]0;pwned");
        // The message must name the field, yet the 400-character limit in the test keeps it from
        // quoting the value whole.
        QTest::newRow("900 KB value")
            << int(Kind::Bytes) << Replaced(valid, "\"floating\"", '"' + QByteArray(900'000, 'x') + '"')
            << S("gpio.groups[0].inputConfig");
        // Content stays empty for the last three rows, as the test writes bytes only for
        // Kind::Bytes.
        QTest::newRow("FIFO") << int(Kind::Fifo) << QByteArray() << S("не обычный файл");
        QTest::newRow("link to /dev/zero") << int(Kind::DevZeroLink) << QByteArray() << S("не обычный файл");
        QTest::newRow("folder") << int(Kind::Folder) << QByteArray() << S("не обычный файл");
    }

    void hostileProjectGivesOneShortMessage() {
        QFETCH(int, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, saying);
        ui::OpenWindow open;
        // A copy taken before the attempt, to be compared with the window's project afterwards.
        const Project before = open.window.project();
        const QString title = open.window.windowTitle();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hostile.vornesk"));
        const QByteArray local = QFile::encodeName(path);
        switch (Kind(kind)) {
        // The braces matter: QFile is destroyed at the end of the block, which flushes and closes
        // it before the window reads the path.
        case Kind::Bytes: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            break;
        }
        // Nobody writes to this FIFO, so an ordinary blocking open for reading would wait forever.
        // The link to /dev/zero is the opposite case: reading it never reaches an end.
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
        // Starts as true so that the check below passes only if openProject really ran and
        // returned false.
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
        // Both names belong to the exported set, so each blocker stands exactly where a file has
        // to go.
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
        // QDir::System is needed for the FIFO to be listed at all, and Hidden would reveal a
        // leftover temporary file. Only the blocker may remain.
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
            QStringList{inTheWay});

        // With the way clear the whole set is written.
        QCOMPARE(fifo ? ::unlink(blocker.constData()) : ::rmdir(blocker.constData()), 0);
        // Called without the message box helper, since a successful export has nothing to be
        // answered.
        QVERIFY(open.window.exportCode(folder));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(),
                 qsizetype(vornesk::project::CodeFileNames().size()));
    }

    // A folder someone else holds locked: every write of the window tries
    // the lock once and says at once, in a plain box, that the folder is
    // taken; the window's event loop never waits for the holder, and
    // nothing changes.
    void aLockedFolderIsRefusedAtOnce_data() {
        QTest::addColumn<QString>("write");
        for (const char* write :
             {"Сохранить как…", "Сохранить", "Экспорт кода", "Экспорт прошивки", "Сохранить код страницы"})
            QTest::newRow(write) << S(write);
    }

    void aLockedFolderIsRefusedAtOnce() {
        QFETCH(QString, write);
        ui::OpenWindow open;
        QTemporaryDir dir;
        const QString folder = dir.filePath(S("общая папка"));
        const QString project = QDir(folder).filePath(S("проект.vornesk"));
        const QString tree = QDir(folder).filePath(S("fw"));
        QVERIFY(QDir().mkpath(folder));
        // What is there already: a project, code, a tree.
        QVERIFY(open.window.saveProjectAs(project));
        QVERIFY(open.window.exportCode(folder));
        QVERIFY(open.window.exportFirmware(tree));
        // A change that every file would take.
        open.window.model().change(&open.window, S("множитель"),
                                   [](Project& p) { p.clock.pllMul = p.clock.pllMul == 2 ? 3 : 2; });
        QVERIFY(open.window.isWindowModified());
        const auto snapshot = [&] {
            QStringList entries;
            QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                entries << path + QStringLiteral(": ") +
                               (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().toBase64())
                                                               : QString());
            }
            entries.sort();
            return entries;
        };
        const QStringList before = snapshot();

        SharedLock lock(write == S("Экспорт прошивки") ? tree + S("/generated") : folder);
        QVERIFY(lock.held());
        QElapsedTimer clock;
        clock.start();
        ShownBox box;
        if (write == S("Сохранить как…"))
            box = answerFileDialogThenBox(
                project, [&] { ui::find<QAction>(&open.window, QStringLiteral("actSaveAs"))->trigger(); });
        else if (write == S("Сохранить"))
            box = answerBox([&] { ui::find<QAction>(&open.window, QStringLiteral("actSave"))->trigger(); });
        else if (write == S("Экспорт кода"))
            box = answerBox([&] { QVERIFY(!open.window.exportCode(folder)); });
        else if (write == S("Экспорт прошивки"))
            box = answerBox([&] { QVERIFY(!open.window.exportFirmware(tree)); });
        else {
            ui::showPage(open.window, QStringLiteral("tsCLK"));
            auto* memo = ui::find<CodeView>(&open.window, QStringLiteral("mmo4"));
            box = answerFileDialogThenBox(QDir(folder).filePath(S("clock.c")),
                                          [&] { QVERIFY(!memo->saveAs()); });
        }
        // The file dialog takes its own time to open: what counts is from its
        // answer on. A write that waited for the lock would take the whole
        // wait; one that did not is well inside it even on a loaded machine.
        const qint64 took = box.afterAnswer >= 0 ? box.afterAnswer : clock.elapsed();
        QVERIFY2(took < vornesk::files::kLockWait.count() * 4 / 5,
                 qPrintable(QString::number(took) + S(" мс")));
        QVERIFY2(box.text.contains(S("занята другой записью")), qPrintable(box.text));
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(snapshot(), before);
        QVERIFY(open.window.isWindowModified());
    }
};

VORNESK_WINDOW_TEST_MAIN(HostileFilesTest)
#include "tst_HostileFiles.moc"
