/*
 * Checks how the main window keeps, saves, opens and exports a project. The tests open a fresh
 * window, work its controls by object name and compare what should then agree: the Project held by
 * the window, the code in the memos, and the title with its modified mark. Files are written to
 * temporary directories that go away with the test. Slots ending in _data fill a table, and the
 * slot of the same name runs once for each row, reading it with QFETCH. Dialogs are modal, so the
 * action that raises one is passed as a lambda to ui::answerMessageBox, which hands back the text
 * shown.
 */
#include "app/ProjectRoundTrip.h"
#include "project/Firmware.h"
#include "project/ProjectFile.h"
#include "project/ProjectSamples.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>

using vornesk::project::Project;

// QtTest keeps table cells as QVariant, so Project must be a known metatype before
// addColumn<Project> and QFETCH can carry it.
Q_DECLARE_METATYPE(Project)

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A file that cannot be opened reads as an empty array, the same as an empty file, so a comparison
// shows the difference only when the other side has content.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ProjectTest : public QObject {
    Q_OBJECT

private slots:
    void fileMenuOffersTheProjectCommands() {
        ui::OpenWindow open;
        const struct {
            const char* name;
            const char* text;
            const char* keys;
        } actions[] = {{"actNew", "&Новый", "Ctrl+N"},      {"actOpen", "&Открыть…", "Ctrl+O"},
                       {"actSave", "&Сохранить", "Ctrl+S"}, {"actSaveAs", "Сохранить &как…", "Ctrl+Shift+S"},
                       {"actExport", "&Экспорт кода…", ""}, {"actQuit", "В&ыход", "Ctrl+Q"}};
        auto* menu = ui::find<QMenu>(&open.window, QStringLiteral("menuFile"));
        QCOMPARE(menu->title(), S("&Файл"));
        for (const auto& a : actions) {
            auto* action = open.window.findChild<QAction*>(QString::fromLatin1(a.name));
            QVERIFY2(action, a.name);
            QCOMPARE(action->text(), S(a.text));
            // An empty string makes an empty QKeySequence, so the actExport row asserts that this
            // command has no shortcut.
            QCOMPARE(action->shortcut(), QKeySequence(QString::fromLatin1(a.keys)));
        }
        QVERIFY(!ui::find<QMenu>(&open.window, QStringLiteral("menuRecent"))->isEnabled());
    }

    // The controls as the window starts are the default project: a pick of
    // the item already shown hands every page's settings to the model.
    void startStateIsTheDefaultProject() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts6"));
        ui::pick(ui::find<QComboBox>(&open.window, QStringLiteral("cbbUsartNumb")), 0);
        QVERIFY(open.window.project() == Project{});
        QCOMPARE(open.window.windowTitle(), S("STM32 Ворнеск"));
        // The pick above ran the whole path from controls to model, yet the window must stay
        // unmodified because the resulting project equals the default one.
        QVERIFY(!open.window.isWindowModified());
    }

    void controlsChangeTheProjectAndMarkTheWindowModified() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts6"));
        ui::typeInto(ui::find<QComboBox>(&open.window, QStringLiteral("cbb34")), QStringLiteral("115200"));
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("chk26")));
        ui::showPage(open.window, QStringLiteral("tsCLK"));
        ui::pick(ui::find<QComboBox>(&open.window, QStringLiteral("cbb25")), 1);
        // Item 7 of this list stands for the multiplier 9, as the check on pllMul below shows; the
        // index is not the factor itself.
        ui::pick(ui::find<QComboBox>(&open.window, QStringLiteral("cbb27")), 7);
        ui::showPage(open.window, QStringLiteral("ts3"));
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("rb54")));

        const Project& project = open.window.project();
        QCOMPARE(project.usarts.front().baudRate, std::string("115200"));
        QVERIFY(project.usarts.front().rxneInterrupt);
        QVERIFY(project.clock.deviceIsF103());
        QCOMPARE(project.clock.pllMul, 9);
        QVERIFY(project.rtcs.front().source == vornesk::rtc::RtcSource::Lsi);
        QVERIFY(open.window.isWindowModified());
        // windowTitle() returns the raw text with Qt's [*] placeholder. Qt draws an asterisk there
        // only while isWindowModified() is true, so the string is the same before and after a save
        // apart from the name.
        QCOMPARE(open.window.windowTitle(), S("STM32 Ворнеск — Без имени[*]"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("board.vornesk"));
        QVERIFY(open.window.saveProjectAs(path));
        QVERIFY(!open.window.isWindowModified());
        QCOMPARE(open.window.windowTitle(), S("STM32 Ворнеск — board.vornesk[*]"));
        // Moves the RTC clock away from the saved LSI choice. The flag has to follow the
        // difference from the saved state, so a flag that is merely set on every edit would fail
        // at the last check.
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("rb53")));
        QVERIFY(open.window.isWindowModified());
        // Putting it back as it was saved is no change at all.
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("rb54")));
        QVERIFY(!open.window.isWindowModified());
    }

    void savedProjectReopensWithTheSameCode_data() {
        QTest::addColumn<Project>("project");
        // The sample's name becomes the row tag, so a failure names the sample. Each row holds its
        // own copy of the project.
        for (const auto& [name, project] : vornesk::testing::SampleProjects())
            QTest::newRow(name.c_str()) << project;
    }

    void savedProjectReopensWithTheSameCode() {
        QFETCH(Project, project);
        ui::OpenWindow open;
        open.window.setProject(project);
        // Checked before the file is involved: a setting lost between setProject and the window's
        // state shows up here and is not mistaken for a fault in saving or loading.
        QVERIFY(open.window.project() == project);
        // checkRoundTrip reports by text: an empty string means success, anything else is the
        // fault, which QVERIFY2 prints.
        const QString fault = ui::checkRoundTrip(open.window);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The code a person sets up by clicking survives the file too.
    void clickedSettingsSurviveTheFile() {
        // Starts from clicks, unlike the sample test above which starts from setProject, so the
        // settings take the path through the controls before they reach the file.
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("TabSheet1"));
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("rb3")));
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("chk5")));
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("rbPinModeOut50")));
        ui::showPage(open.window, QStringLiteral("ts8"));
        ui::pick(ui::find<QComboBox>(&open.window, QStringLiteral("cbb35")), 5);
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("chk35")));
        ui::typeInto(ui::find<QComboBox>(&open.window, QStringLiteral("cbb39")), QStringLiteral("100"));
        const QString fault = ui::checkRoundTrip(open.window);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Each row pairs the bytes of a bad file with a piece of text the error message must contain.
    // Most rows spoil one spot of a valid project, so only that spot can be the reason for the
    // refusal.
    void badFileChangesNothingAndSaysWhy_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("saying");
        const QByteArray good = QByteArray::fromStdString(
            vornesk::project::ProjectToJson(vornesk::testing::F103At72MHz()).value());
        QTest::newRow("not JSON") << QByteArray("hello") << S("строка 1");
        // The first 200 bytes end before the JSON is closed, so the parser must fail rather than
        // accept half a project.
        QTest::newRow("cut short") << good.left(200) << S("JSON");
        // The replacements search for the exact spelling the writer uses, spacing included. If
        // that changed, nothing would be replaced, the file would stay valid and the row would
        // fail because it opens.
        const QByteArray current = "\"version\": " + QByteArray::number(vornesk::project::kProjectVersion);
        const QByteArray newer = "\"version\": " + QByteArray::number(vornesk::project::kProjectVersion + 1);
        // Built from kProjectVersion + 1, so the row still means a newer file after the constant
        // is raised. QByteArray(good) is a copy because replace works in place, and the later rows
        // need good as it was.
        QTest::newRow("a newer version")
            << QByteArray(good).replace(current, newer) << S("более новой версией");
        // Every matching group gets the extra key; the message is expected to name the first, at
        // index 0, with its full path.
        QTest::newRow("unknown key") << QByteArray(good).replace("\"lock\": false",
                                                                 "\"lock\": false, \"locked\": 1")
                                     << S("gpio.groups[0].locked");
        QTest::newRow("out of range")
            << QByteArray(good).replace("\"pllMul\": 9", "\"pllMul\": 1") << S("clock.pllMul");
        // 1024 * 1024 + 1 is 1048577 bytes, one over the limit. Spaces alone are no JSON either,
        // so the expected text proves that the size was the reason given.
        QTest::newRow("too large") << QByteArray(1024 * 1024 + 1, ' ') << S("1 МиБ");
    }

    void badFileChangesNothingAndSaysWhy() {
        QFETCH(QByteArray, content);
        QFETCH(QString, saying);
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts6"));
        // Leaves the default state first: a failed open that reset the window to a new project
        // would otherwise pass unnoticed.
        ui::typeInto(ui::find<QComboBox>(&open.window, QStringLiteral("cbb34")), QStringLiteral("19200"));
        // Held by value, since a reference to the window's project would change along with it and
        // the later comparison would prove nothing.
        const Project before = open.window.project();
        const QString memo = ui::memoText(&open.window, QStringLiteral("mmo7"));
        const QString title = open.window.windowTitle();

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.vornesk"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes, so openProject reads the whole content.
        file.close();
        // Starts as true so that the check below passes only if openProject really ran and
        // returned false.
        bool opened = true;
        const QString message = ui::answerMessageBox([&] { opened = open.window.openProject(path); });
        QVERIFY(!opened);
        QVERIFY2(message.contains(path) && message.contains(saying), qPrintable(message));
        QVERIFY(open.window.project() == before);
        QCOMPARE(ui::memoText(&open.window, QStringLiteral("mmo7")), memo);
        QCOMPARE(open.window.windowTitle(), title);
        // A refused file must also stay on disk byte for byte as it was.
        QCOMPARE(ReadAll(path), content);
    }

    void unsavedChangesAreAskedAboutBeforeTheyAreLost() {
        ui::OpenWindow open;
        ui::showPage(open.window, QStringLiteral("ts3"));
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("chk40")));
        auto* newAction = open.window.findChild<QAction*>(QStringLiteral("actNew"));

        // Отмена keeps everything; Не сохранять starts over.
        QCOMPARE(ui::answerMessageBox([&] { newAction->trigger(); }, S("Отмена")),
                 S("Проект изменён. Сохранить изменения?"));
        QVERIFY(open.window.project().rtcs.front().secondInterrupt);
        QVERIFY(open.window.isVisible());
        // Closing asks the same question as a new project, and a cancelled answer must keep the
        // window open.
        ui::answerMessageBox([&] { open.window.close(); }, S("Отмена"));
        QVERIFY(open.window.isVisible());
        ui::answerMessageBox([&] { newAction->trigger(); }, S("Не сохранять"));
        QVERIFY(open.window.project() == Project{});
        QVERIFY(!open.window.isWindowModified());
        // The RTC memo must lose its handler with the setting, without the page being visited
        // again.
        QVERIFY(
            !ui::memoText(&open.window, QStringLiteral("mmo8")).contains(QStringLiteral("RTC_IRQHandler")));
    }

    void headerChoiceRenamesEveryMemoAndIsKeptInTheProject() {
        ui::OpenWindow open;
        auto* classic = open.window.findChild<QAction*>(QStringLiteral("actHeaderClassic"));
        auto* current = open.window.findChild<QAction*>(QStringLiteral("actHeaderCurrent"));
        QVERIFY(classic && current);
        QVERIFY(classic->text().startsWith(QStringLiteral("stm32f10x.h")));
        QVERIFY(current->text().startsWith(QStringLiteral("stm32f1xx.h")));
        QVERIFY(classic->isChecked() && !current->isChecked());
        auto* status = ui::find<QLabel>(&open.window, QStringLiteral("lblHeader"));
        QVERIFY(status->text().endsWith(QStringLiteral("stm32f10x.h")));

        current->trigger();
        QVERIFY(current->isChecked() && !classic->isChecked());
        QVERIFY(status->text().endsWith(QStringLiteral("stm32f1xx.h")));
        // The DMA1 page, opened after the choice, shows its first code with the new names.
        ui::showPage(open.window, QStringLiteral("ts8"));
        const QString dmaCurrent = ui::memoText(&open.window, QStringLiteral("mmo5"));
        QVERIFY(!dmaCurrent.contains(QStringLiteral("DMA_CCR4_")));
        // The current header has one set of CCR bit names for all channels, while the classic one
        // numbers them by channel: DMA_CCR_EN here against DMA_CCR4_EN after the switch back
        // below.
        QVERIFY(dmaCurrent.contains(QStringLiteral("DMA1_Channel4->CCR  |=  DMA_CCR_EN;")));
        QVERIFY(open.window.project().options.header == vornesk::text::CmsisHeader::Current);
        QVERIFY(open.window.isWindowModified());

        // Code written after the choice has the names too: a 72 MHz InitClk.
        ui::showPage(open.window, QStringLiteral("tsCLK"));
        ui::pick(ui::find<QComboBox>(&open.window, QStringLiteral("cbb25")), 1);
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("rb30")));
        ui::pick(ui::find<QComboBox>(&open.window, QStringLiteral("cbb27")), 7);
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("rb32")));
        ui::click(ui::find<QAbstractButton>(&open.window, QStringLiteral("btn3")));
        // Both headers mean two wait states but name them differently: the classic
        // FLASH_ACR_LATENCY_2 is the value 2, while in the current header LATENCY_1 is bit 1,
        // which is again 2. A plain copy of the name would set another latency.
        QVERIFY(ui::memoText(&open.window, QStringLiteral("mmo4"))
                    .contains(QStringLiteral("FLASH_ACR_LATENCY_1;")));
        const QString fault = ui::checkRoundTrip(open.window);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // The two memos checked next belong to different pages, so the switch has to rewrite code
        // that is not in view as well.
        classic->trigger();
        QVERIFY(ui::memoText(&open.window, QStringLiteral("mmo5")).contains(QStringLiteral("DMA_CCR4_EN;")));
        QVERIFY(ui::memoText(&open.window, QStringLiteral("mmo4"))
                    .contains(QStringLiteral("FLASH_ACR_LATENCY_2;")));
    }

    void exportWritesWhatTheCommandLineWrites() {
        ui::OpenWindow open;
        open.window.setProject(vornesk::testing::F103At72MHz());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("board.vornesk"));
        // generatedTexts works from a project file, so the project is saved before both outputs
        // are made from it.
        QVERIFY(open.window.saveProjectAs(path));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("export")));
        QVERIFY(open.window.exportCode(dir.filePath(QStringLiteral("export"))));
        const QMap<QString, QString> exported =
            ui::generatedTexts(path, dir.filePath(QStringLiteral("cli"))).texts;
        for (const QString& name : QDir(dir.filePath(QStringLiteral("export"))).entryList(QDir::Files))
            QCOMPARE(ReadAll(dir.filePath(QStringLiteral("export/") + name)),
                     ReadAll(dir.filePath(QStringLiteral("cli/") + name)));
        // The map must hold one text for each name in CodeFileNames. The cast is needed because
        // QCOMPARE wants both sides to be of the same type.
        QCOMPARE(exported.size(), qsizetype(vornesk::project::CodeFileNames().size()));
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output is included below, after the class it
// refers to.
VORNESK_WINDOW_TEST_MAIN(ProjectTest)
#include "tst_Project.moc"
