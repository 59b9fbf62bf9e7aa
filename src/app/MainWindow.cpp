/*
 * Runs the main window: tabs built on first view, menus, status bar, and the new, open, save and
 * export commands around one ProjectModel. Edits go through the model, whose signals bring the
 * title, header marks and conflict counts up to date. Whether there is unsaved work is decided by
 * comparing the model's project with m_savedProject, the copy taken at the last load or save, and
 * maybeSave() stands before the steps that would drop it. Recent files, folders and the window's
 * place are written to QSettings once restoreSession() has been called.
 */
#include "MainWindow.h"

#include "About.h"
#include "FirmwareExportDialog.h"
#include "Pages.h"
#include "ProjectModel.h"
#include "project/Firmware.h"
#include "project/ProjectFile.h"
#include "project/ProjectLimits.h"
#include "project/ProjectTexts.h"
#include "widgets/PlainText.h"
#include "widgets/Widgets.h"

#include "widgets/CodeView.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <chrono>
#include <string>

using vornesk::project::Project;

namespace {

// The limit holds both when a path is added and when the stored list is read back.
constexpr int kRecentCount = 5;
const QString kTitle = QStringLiteral("STM32 Ворнеск");
const QString kFileFilter = QStringLiteral("Проекты Ворнеск (*.vornesk)");
// A file name is at most 255 bytes: the title shows it whole; the recent
// projects' menu, as wide as its longest entry, cuts it in the middle and
// keeps its end.
constexpr std::size_t kShownName = 255;
constexpr std::size_t kShownMenuName = 60;
constexpr std::size_t kShownToolTipPath = 4096;

// The window never waits for another writer's lock: its event loop would
// stand still meanwhile. A folder held by someone else is said at once.
const vornesk::files::WriteOptions kTryLockOnce{.lockWait = std::chrono::milliseconds(0)};

// Turns a Qt path into the bytes the file system uses, the form the loading and writing functions
// here are given.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The firmware folders of this many project files are kept.
constexpr int kFirmwareFolderCount = 50;
const QString kFirmwareFoldersKey = QStringLiteral("firmwareFolders");

// A message box is as narrow as its text: a title longer than that is cut by
// the desktop ("Несохранённые…ения"). A spacer across the bottom keeps the
// box as wide as its title needs, with room for the title bar's buttons.
void KeepTitleWhole(QMessageBox& box) {
    // Works through the message box's own grid layout; if the layout is of another kind, the box
    // simply keeps its width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The title is measured in the box's font, so a quarter is added for a wider title font, and
    // 160 pixels for the buttons. A title of 200 pixels asks for 200 * 5 / 4 + 160 = 410.
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 5 / 4 + 160;
    // Row rowCount() is the first one below the existing content, and the Minimum policy stops the
    // layout from shrinking the spacer below its width.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A question whose answer is to write or not: plain text, "Отмена" the
// default and the Escape key. True when the person chose to write.
bool AskToWrite(QMessageBox& box, const QString& write) {
    PreparePlainBox(box);
    QPushButton* writeButton = box.addButton(write, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    // Closing the box by Escape or its title bar then counts as a click on this button, so the
    // comparison below yields false.
    box.setEscapeButton(cancel);
    KeepTitleWhole(box);
    box.exec();
    return box.clickedButton() == writeButton;
}

// The title bar and borders a desktop draws around the window, which a
// window not yet shown cannot ask for; a generous guess keeps the title bar
// on the screen.
constexpr QSize kFrameAllowance(32, 72);
// Beyond this the pages' controls keep their size and the memos only get
// longer lines than any generated text has.
constexpr QSize kLargestOpening(1600, 1000);

// A remembered geometry worth keeping: on the free area of a screen, at
// least partly, and no larger than that area.
bool FitsAScreen(const QRect& geometry) {
    // A missing setting reads back as a null rectangle, which intersects nothing, so it fails here
    // as well. With no screens the answer is false.
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&geometry](const QScreen* screen) {
        const QRect available = screen->availableGeometry();
        return available.intersects(geometry) && geometry.width() <= available.width() &&
               geometry.height() <= available.height();
    });
}

} // namespace

// Gives the window most of the free area, centred. An area of 1920x1040 less the frame is
// 1888x968, and the upper limit cuts that to 1600x968; 1366x728 gives 1334x656.
QRect OpeningGeometry(const QRect& available) {
    // An area smaller than the frame allowance would give a negative size, hence the lower bound
    // of one pixel.
    const QSize size =
        (available.size() - kFrameAllowance).boundedTo(kLargestOpening).expandedTo(QSize(1, 1));
    QRect geometry(QPoint(0, 0), size.boundedTo(available.size()));
    geometry.moveCenter(available.center());
    return geometry;
}

// The order matters. The menus come before the first page, because buildPageAt() ends in
// showHeader(), which needs the header actions and the status label, and showCodeActions() needs
// the code actions.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), m_model(new ProjectModel(this)) {
    setObjectName(QStringLiteral("Form1"));
    setGeometry(142, 19, 861, 620);
    // The icon's pictures are read once the window is up: the window shows
    // that much sooner, and the desktop takes the icon a moment later.
    QTimer::singleShot(0, this, [this] { setWindowIcon(programIcon()); });

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(m_pages);
    for (const PageKind& kind : Pages())
        addPage(kind);

    buildMenus();
    m_pages->setCurrentIndex(kStartPage);
    // currentChanged is not connected yet, so the start page has to be built by a direct call.
    buildPageAt(kStartPage);
    showCodeActions();
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);
    connect(m_model, &ProjectModel::changed, this, &MainWindow::onProjectChanged);
    // A replaced project refreshes the header and the counts here; the title is left to
    // setProject(), which first has to update the saved copy.
    connect(m_model, &ProjectModel::replaced, this, &MainWindow::showHeader);
    connect(m_model, &ProjectModel::replaced, this, &MainWindow::showPinConflicts);
    showProjectName();
    // The status bar comes below the room the pages were drawn for.
    resize(width(), height() + statusBar()->sizeHint().height());
}

MainWindow::~MainWindow() {
    // The history empties itself when the model goes, after this window's
    // own part is gone: its signals must not reach the menu any more.
    m_model->history()->disconnect(this);
}

const Project& MainWindow::project() const {
    return m_model->project();
}

// Every tab but the start page holds a placeholder until it is first shown;
// then the page is built and takes the placeholder's place.
void MainWindow::addPage(const PageKind& kind) {
    auto* placeholder = new QWidget(m_pages);
    placeholder->setObjectName(QString::fromLatin1(kind.objectName));
    m_pages->addTab(placeholder, QString::fromUtf8(kind.caption));
    // The map keeps the address of the PageKind, so the elements of Pages() must stay alive until
    // the page is built.
    m_placeholders.insert(placeholder, &kind);
}

void MainWindow::buildPageAt(int index) {
    QWidget* placeholder = m_pages->widget(index);
    // take() removes the entry, so a second visit to the tab finds nothing and returns. An index
    // without a tab ends the same way.
    const PageKind* kind = m_placeholders.take(placeholder);
    if (!kind)
        return;
    QWidget* page = kind->make(*m_model, m_pages);
    {
        // Inserting and removing tabs moves the current index. Unblocked, currentChanged would
        // lead back into onPageChanged() in the middle of the swap.
        const QSignalBlocker quiet(m_pages);
        // Read before the insertion, which pushes a current placeholder to the next index.
        const bool wasCurrent = m_pages->currentIndex() == index;
        // For index 2 the page goes in at 2, the placeholder slides to 3 and is removed there, so
        // the other tabs keep their positions.
        m_pages->insertTab(index, page, m_pages->tabText(index));
        m_pages->removeTab(index + 1);
        if (wasCurrent)
            m_pages->setCurrentIndex(index);
    }
    // removeTab() takes the tab away but does not delete its widget.
    delete placeholder;
    // Its memos show the project's header.
    showHeader();
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("menuFile"));
    const auto add = [this, file](const char* name, const QString& text, QKeySequence keys, auto slot) {
        QAction* action = named(file->addAction(text), name);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("actNew", QStringLiteral("&Новый"), QKeySequence::New, &MainWindow::newProject);
    add("actOpen", QStringLiteral("&Открыть…"), QKeySequence::Open, &MainWindow::openProjectDialog);
    add("actSave", QStringLiteral("&Сохранить"), QKeySequence::Save, &MainWindow::save);
    add("actSaveAs", QStringLiteral("Сохранить &как…"), QKeySequence(QStringLiteral("Ctrl+Shift+S")),
        &MainWindow::saveAsDialog);
    add("actExport", QStringLiteral("&Экспорт кода…"), QKeySequence(), &MainWindow::exportCodeDialog);
    add("actExportFirmware", QStringLiteral("Экспорт &прошивки…"), QKeySequence(),
        &MainWindow::exportFirmwareDialog);
    file->addSeparator();
    m_recentMenu = named(file->addMenu(QStringLiteral("&Последние проекты")), "menuRecent");
    file->addSeparator();
    // Quitting goes through close(), so closeEvent() can still ask about unsaved changes and store
    // the session.
    add("actQuit", QStringLiteral("В&ыход"), QKeySequence(QStringLiteral("Ctrl+Q")), &MainWindow::close);
    // The list is empty at this point, so the submenu starts disabled; restoreSession() fills it
    // again from the settings.
    fillRecentMenu();
    buildEditMenu();
    buildCodeMenu();
    buildSettingsMenu();
    buildHelpMenu();
}

void MainWindow::buildEditMenu() {
    QMenu* edit = named(menuBar()->addMenu(QStringLiteral("&Правка")), "menuEdit");
    QUndoStack* history = m_model->history();
    m_undo = named(edit->addAction(QStringLiteral("&Отменить")), "actUndo");
    m_undo->setShortcut(QKeySequence::Undo);
    m_redo = named(edit->addAction(QStringLiteral("&Повторить")), "actRedo");
    m_redo->setShortcut(QKeySequence::Redo);
    // A number being typed is a change of its own before anything is undone.
    connect(m_undo, &QAction::triggered, this, [this, history] {
        m_model->finishTyping();
        history->undo();
    });
    connect(m_redo, &QAction::triggered, this, [this, history] {
        // If this pushes a new step, the undo stack drops the steps that could be redone, and the
        // redo below does nothing.
        m_model->finishTyping();
        history->redo();
    });
    // Names the next step in the menu: with the step text "прошивка" the entry reads "Отменить:
    // прошивка". An empty text falls back to the plain word.
    const auto showSteps = [this, history] {
        const QString undo = history->undoText();
        const QString redo = history->redoText();
        m_undo->setText(undo.isEmpty() ? QStringLiteral("&Отменить") : QStringLiteral("&Отменить: ") + undo);
        m_redo->setText(redo.isEmpty() ? QStringLiteral("&Повторить")
                                       : QStringLiteral("&Повторить: ") + redo);
        m_undo->setEnabled(history->canUndo());
        m_redo->setEnabled(history->canRedo());
    };
    connect(history, &QUndoStack::indexChanged, this, showSteps);
    connect(history, &QUndoStack::cleanChanged, this, showSteps);
    // No signal has come from the history yet, so the first texts and enabled states are set
    // directly.
    showSteps();
}

void MainWindow::buildHelpMenu() {
    QMenu* help = named(menuBar()->addMenu(QStringLiteral("&Справка")), "menuHelp");
    connect(named(help->addAction(QStringLiteral("&О программе…")), "actAbout"), &QAction::triggered, this,
            [this] { showAbout(this); });
    connect(named(help->addAction(QStringLiteral("О &Qt")), "actAboutQt"), &QAction::triggered, qApp,
            &QApplication::aboutQt);
}

void MainWindow::buildCodeMenu() {
    QMenu* code = named(menuBar()->addMenu(QStringLiteral("&Код")), "menuCode");
    const auto add = [this, code](const char* name, const QString& text, const QKeySequence& keys,
                                  auto slot) {
        QAction* action = named(code->addAction(text), name);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_copyCode = add("actCopyCode", QStringLiteral("&Копировать код страницы"),
                     QKeySequence(QStringLiteral("Ctrl+Shift+C")), [this] {
                         // A page can have a memo that holds no code at the moment; the shortcut
                         // then does nothing.
                         if (CodeView* memo = currentMemo(); memo && memo->holdsCode())
                             memo->copyAll();
                     });
    m_saveCode = add("actSaveCode", QStringLiteral("Со&хранить код страницы…"),
                     QKeySequence(QStringLiteral("Ctrl+Shift+E")), [this] {
                         if (CodeView* memo = currentMemo(); memo && memo->holdsCode())
                             memo->saveAs();
                     });
    code->addSeparator();
    add("actNextPage", QStringLiteral("С&ледующая страница"), QKeySequence(QStringLiteral("Ctrl+PgDown")),
        [this] { m_pages->setCurrentIndex((m_pages->currentIndex() + 1) % m_pages->count()); });
    add("actPreviousPage", QStringLiteral("&Предыдущая страница"), QKeySequence(QStringLiteral("Ctrl+PgUp")),
        [this] {
            // The count is added before the division because in C++ a negative left operand gives
            // a negative remainder. With six tabs, going back from 0 gives (0 + 6 - 1) % 6 = 5.
            m_pages->setCurrentIndex((m_pages->currentIndex() + m_pages->count() - 1) % m_pages->count());
        });
}

// Finds a code memo at any depth inside the current tab, or null when the page has none. A
// placeholder has none either, so the page must be built before this is asked. There must be a
// current tab.
CodeView* MainWindow::currentMemo() const {
    return m_pages->currentWidget()->findChild<CodeView*>();
}

// Besides the menu, this creates the three status bar labels. showPinConflicts() and showHeader()
// write to them, so each is called only after its labels exist.
void MainWindow::buildSettingsMenu() {
    QMenu* settings = named(menuBar()->addMenu(QStringLiteral("&Настройки")), "menuSettings");
    m_headers = new QActionGroup(this);
    m_headers->setExclusive(true);
    const struct {
        const char* name;
        const char* text;
        vornesk::text::CmsisHeader header;
    } choices[] = {
        {"actHeaderClassic", "stm32f10x.h — классический заголовок CMSIS",
         vornesk::text::CmsisHeader::Classic},
        {"actHeaderCurrent", "stm32f1xx.h — текущий заголовок (cmsis_device_f1)",
         vornesk::text::CmsisHeader::Current},
    };
    for (const auto& choice : choices) {
        QAction* action = named(settings->addAction(QString::fromUtf8(choice.text)), choice.name);
        action->setCheckable(true);
        // The enum value travels as an int in the action's data; showHeader() compares it with the
        // project's header to set the mark.
        action->setData(static_cast<int>(choice.header));
        m_headers->addAction(action);
        // Connected to triggered, which setChecked() does not emit, so showHeader() can move the
        // mark without writing to the project. The header is captured by value because the table
        // is local to this method.
        connect(action, &QAction::triggered, this, [this, header = choice.header] { setHeader(header); });
    }
    // A click on the count shows the pin map, where every conflict is marked.
    m_conflictStatus = named(new QLabel(this), "lblPinConflicts");
    m_conflictStatus->setTextFormat(Qt::RichText);
    // A label reports clicks on its links only with these flags; the second one makes the link
    // reachable by keyboard too.
    m_conflictStatus->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_conflictStatus->setToolTip(QStringLiteral("Показать карту выводов на странице «Справка»"));
    connect(m_conflictStatus, &QLabel::linkActivated, this, [this] { ShowPage(this, kPinMapPage); });
    statusBar()->addPermanentWidget(m_conflictStatus);
    // A click on the warnings' count shows the page of the first.
    m_warningStatus = named(new QLabel(this), "lblBoardWarnings");
    m_warningStatus->setTextFormat(Qt::RichText);
    m_warningStatus->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_warningStatus, &QLabel::linkActivated, this, [this] {
        // The list is read at the time of the click, and front() needs at least one element.
        if (!m_model->boardWarnings().empty())
            ShowPage(this, m_model->boardWarnings().front().page);
    });
    statusBar()->addPermanentWidget(m_warningStatus);
    showPinConflicts();
    m_headerStatus = named(new QLabel(this), "lblHeader");
    statusBar()->addPermanentWidget(m_headerStatus);
    showHeader();
}

void MainWindow::setHeader(vornesk::text::CmsisHeader header) {
    m_model->change(this, QStringLiteral("заголовок CMSIS"),
                    [header](Project& p) { p.options.header = header; });
    // Called directly as well, so the marks agree with the project whether or not the model
    // announces a change, for example when the current header is chosen again.
    showHeader();
}

void MainWindow::showHeader() {
    const vornesk::text::CmsisHeader header = project().options.header;
    for (QAction* action : m_headers->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(header));
    m_headerStatus->setText(QStringLiteral("Заголовок CMSIS: ") +
                            toQString(vornesk::text::HeaderFileName(header)));
    // Reaches the memos of pages already built. A page built later gets its header from the call
    // at the end of buildPageAt().
    for (CodeView* memo : findChildren<CodeView*>())
        memo->setHeader(header);
}

void MainWindow::onPageChanged(int index) {
    // Must come first: showCodeActions() looks for a memo in the current tab and would find none
    // in the placeholder, leaving both actions disabled.
    buildPageAt(index);
    showCodeActions();
}

// "Справка" has no code: copying or saving it would do nothing.
void MainWindow::showCodeActions() {
    const bool code = currentMemo() != nullptr;
    m_copyCode->setEnabled(code);
    m_saveCode->setEnabled(code);
}

void MainWindow::onProjectChanged(const Project& before) {
    // Passing the header on touches every memo, so it is done only when the change concerned it,
    // undo and redo included.
    if (before.options.header != project().options.header)
        showHeader();
    showProjectName();
    showPinConflicts();
}

void MainWindow::showPinConflicts() {
    const auto count = static_cast<int>(m_model->pinConflicts().size());
    // A count of zero hides its label, so a project without conflicts or warnings shows neither.
    m_conflictStatus->setVisible(count > 0);
    m_conflictStatus->setText(
        RedLink(QStringLiteral("pins"), QStringLiteral("Конфликты выводов: %1").arg(count)));
    const auto warnings = static_cast<int>(m_model->boardWarnings().size());
    m_warningStatus->setVisible(warnings > 0);
    m_warningStatus->setText(
        RedLink(QStringLiteral("warnings"), QStringLiteral("Предупреждения: %1").arg(warnings)));
    // The tooltip gives the first warning, the same one whose page a click opens. The test keeps
    // front() away from an empty list.
    m_warningStatus->setToolTip(warnings > 0 ? toQString(m_model->boardWarnings().front().text) : QString());
}

// Makes the given project both the current and the saved one, so it starts out unmodified. Set
// m_projectPath before calling, since the title is built from it.
void MainWindow::setProject(const Project& project) {
    m_model->reset(project);
    m_savedProject = project;
    // Has to follow the assignment above: anything shown during reset() was still compared with
    // the previous saved copy.
    showProjectName();
}

void MainWindow::showProjectName() {
    // Compared by value, so undoing back to the saved state clears the mark without any save.
    const bool modified = project() != m_savedProject;
    // An untouched project without a file shows the bare program name. After the first edit the
    // title becomes "STM32 Ворнеск — Без имени" with the modified mark.
    if (m_projectPath.isEmpty() && !modified) {
        setWindowTitle(kTitle);
    } else {
        // Qt replaces "[*]" with its modified mark while the window is flagged as modified, and
        // with nothing otherwise.
        setWindowTitle(kTitle + QStringLiteral(" — ") +
                       TitleLiteral(ShownName(projectFileName(), kShownName)) + QStringLiteral("[*]"));
    }
    // Each change comes here; Qt works the title out anew even for the same mark.
    if (modified != isWindowModified())
        setWindowModified(modified);
}

// A failed load leaves the path, the project and the recent list as they were. Unsaved changes are
// not asked about here; the menu commands call maybeSave() first.
bool MainWindow::openProject(const QString& path) {
    const auto project = vornesk::project::LoadProject(LocalPath(path));
    if (!project) {
        WarnPlainly(this, QStringLiteral("Проект не открыт"), toQString(project.error()));
        return false;
    }
    m_projectPath = path;
    setProject(*project);
    rememberRecent(path);
    return true;
}

bool MainWindow::saveProjectAs(const QString& path) {
    if (const auto saved = vornesk::project::SaveProject(LocalPath(path), project(), kTryLockOnce.lockWait);
        !saved) {
        WarnPlainly(this, QStringLiteral("Проект не сохранён"), toQString(saved.error()));
        return false;
    }
    // The path and the saved copy change only after the file is written, so a failed save leaves
    // the project marked as modified and under its old name.
    m_projectPath = path;
    m_savedProject = project();
    showProjectName();
    rememberRecent(path);
    statusBar()->showMessage(QStringLiteral("Проект сохранён: ") + ShownPath(path), 5000);
    return true;
}

QString MainWindow::projectFileName() const {
    return m_projectPath.isEmpty() ? QStringLiteral("Без имени") : QFileInfo(m_projectPath).fileName();
}

// Works in two stages: first the bytes of each file are collected, then all are written in one
// call. A file that could not be generated ends the export before anything is written.
bool MainWindow::exportCode(const QString& folder) {
    std::vector<vornesk::files::FileToWrite> toWrite;
    for (const auto& file : vornesk::project::CodeFiles(project(), projectFileName().toStdString())) {
        if (!file.bytes) {
            WarnPlainly(this, QStringLiteral("Код не записан"),
                        toQString(file.name) + QStringLiteral(": ") + toQString(file.bytes.error()));
            return false;
        }
        toWrite.push_back(
            {.path = LocalPath(QDir(folder).filePath(toQString(file.name))), .bytes = *file.bytes});
    }
    // Every file or none: a refusal half-way leaves the folder as it was.
    if (const auto written = vornesk::files::WriteFiles(toWrite, kTryLockOnce); !written) {
        WarnPlainly(this, QStringLiteral("Код не записан"), toQString(written.error()));
        return false;
    }
    statusBar()->showMessage(QStringLiteral("Код записан в ") + ShownPath(folder), 5000);
    return true;
}

bool MainWindow::exportFirmware(const QString& folder) {
    const std::string name = projectFileName().toStdString();
    const std::string dir = LocalPath(folder);
    // The same refusal as `generate --firmware`, and "Записать поверх" is its --force.
    auto other = vornesk::project::OtherTree::Refuse;
    // Looks for a tree in the folder that belongs to another project. Without one, FirmwareFiles()
    // still gets Refuse; only the person's consent turns it into WriteOver.
    if (const auto owner = vornesk::project::OtherProjectsTree(name, dir)) {
        if (!confirmOtherProject(folder, *owner))
            return false;
        other = vornesk::project::OtherTree::WriteOver;
    }
    const auto files = vornesk::project::FirmwareFiles(project(), name, dir, other);
    if (!files) {
        WarnPlainly(this, QStringLiteral("Прошивка не записана"), toQString(files.error()));
        return false;
    }
    const auto written = vornesk::files::WriteFiles(*files, kTryLockOnce);
    if (!written) {
        WarnPlainly(this, QStringLiteral("Прошивка не записана"), toQString(written.error()));
        return false;
    }
    // Reached only after a successful write, so a refused or failed export does not change the
    // folder offered next time.
    rememberFirmwareFolder(folder);
    statusBar()->showMessage(QStringLiteral("Прошивка записана в ") + ShownPath(folder) +
                                 QStringLiteral(": cmake -B build --toolchain cmake/arm-none-eabi.cmake && "
                                                "cmake --build build"),
                             10000);
    return true;
}

// The path is cleared before setProject(), which would otherwise show the new project under the
// old file's name.
void MainWindow::newProject() {
    if (!maybeSave())
        return;
    m_projectPath.clear();
    setProject(Project{});
}

void MainWindow::openProjectDialog() {
    if (!maybeSave())
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Открыть проект"), lastFolder(), kFileFilter);
    if (path.isEmpty())
        return;
    // Kept even if the file then fails to load, so the next dialog opens in the same place.
    m_lastFolder = QFileInfo(path).absolutePath();
    openProject(path);
}

// False means that nothing was saved, also when the file dialog was cancelled. maybeSave() passes
// that on, and the pending close or open is dropped.
bool MainWindow::save() {
    if (m_projectPath.isEmpty())
        return saveAsDialog();
    return saveProjectAs(m_projectPath);
}

bool MainWindow::saveAsDialog() {
    const QString suggested = m_projectPath.isEmpty()
                                  ? QDir(lastFolder()).filePath(QStringLiteral("проект.vornesk"))
                                  : m_projectPath;
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить проект"), suggested, kFileFilter);
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QStringLiteral(".vornesk")))
        path += QStringLiteral(".vornesk");
    m_lastFolder = QFileInfo(path).absolutePath();
    return saveProjectAs(path);
}

void MainWindow::exportCodeDialog() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Папка для файлов кода"), lastFolder());
    if (folder.isEmpty())
        return;
    m_lastFolder = folder;
    exportCode(folder);
}

// Offers the folder of this project's last export if one is remembered, otherwise one named after
// the project file. A project never saved gets an empty string, and the dialog keeps its write
// button disabled until a folder is entered.
QString MainWindow::firmwareFolderOffered() const {
    if (m_projectPath.isEmpty())
        return {};
    const QFileInfo file(m_projectPath);
    for (const FirmwareFolder& kept : m_firmwareFolders)
        if (kept.project == file.absoluteFilePath())
            return kept.folder;
    // "board.vornesk" beside "board/"; a file without the suffix cannot hold its own tree.
    QString name = file.completeBaseName();
    // "v1.2.vornesk" gives "v1.2". A file named just "board" has a base name equal to its own and
    // gets "board-firmware"; ".vornesk" has an empty base name and gets ".vornesk-firmware".
    if (name.isEmpty() || name == file.fileName())
        name = file.fileName() + QStringLiteral("-firmware");
    return file.absoluteDir().filePath(name);
}

// The absolute project path is the key, so an unsaved project has nothing to be remembered under.
void MainWindow::rememberFirmwareFolder(const QString& folder) {
    if (m_projectPath.isEmpty())
        return;
    const QString projectFile = QFileInfo(m_projectPath).absoluteFilePath();
    // The old entry goes before the new one is put in front. Each project thus appears once, the
    // newest first, and the cut below drops the oldest.
    m_firmwareFolders.removeIf([&](const FirmwareFolder& kept) { return kept.project == projectFile; });
    m_firmwareFolders.prepend({projectFile, QDir::cleanPath(QFileInfo(folder).absoluteFilePath())});
    m_firmwareFolders = m_firmwareFolders.mid(0, kFirmwareFolderCount);
    if (m_keepsSession)
        saveFirmwareFolders();
}

void MainWindow::saveFirmwareFolders() const {
    QSettings settings;
    // Clears the old array first, since a shorter list would leave the surplus entries of a longer
    // one in the settings.
    settings.remove(kFirmwareFoldersKey);
    settings.beginWriteArray(kFirmwareFoldersKey, static_cast<int>(m_firmwareFolders.size()));
    for (int i = 0; i < m_firmwareFolders.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("project"), m_firmwareFolders.at(i).project);
        settings.setValue(QStringLiteral("folder"), m_firmwareFolders.at(i).folder);
    }
    settings.endArray();
}

// Asks before another tree is overwritten, naming the owner by project or by the file it was read
// from. Nothing has been written at this point, so a refusal leaves the folder untouched.
bool MainWindow::confirmOtherProject(const QString& folder, const vornesk::project::TreeOwner& owner) {
    const QString shown = toQString(vornesk::text::Shown(owner.name, 80));
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("Прошивка другого проекта"),
        (owner.vornesk
             ? QStringLiteral("В папке %1 лежит прошивка другого проекта: %2.").arg(ShownPath(folder), shown)
             : QStringLiteral("В папке %1 файл %2 записан не из этого проекта: «%3».")
                   .arg(ShownPath(folder), toQString(owner.file), shown)) +
            QStringLiteral("\n\nЗаписать прошивку этого проекта поверх неё? generated/ будет "
                           "переписан, а файлы той прошивки, которых в этой нет, удалены."),
        QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("askOtherProject"));
    return AskToWrite(box, QStringLiteral("Записать поверх"));
}

void MainWindow::exportFirmwareDialog() {
    FirmwareExportDialog dialog(project(), firmwareFolderOffered(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString folder = dialog.folder();
    // The device and the pages are the project's: the next export, and
    // `vornesk generate --firmware`, take them from the file.
    if (const auto firmware = dialog.firmware(); firmware != project().firmware)
        m_model->change(this, QStringLiteral("прошивка"),
                        [firmware](vornesk::project::Project& p) { p.firmware = firmware; });
    // Asked after the choice has gone into the project: declining here stops the write but keeps
    // the chosen device and pages.
    if (!confirmLimits())
        return;
    exportFirmware(folder);
}

// Gathers clock limit breaches, pin conflicts and board warnings into one list. With nothing to
// report it returns true without showing a box; otherwise the person decides, with cancel as the
// default.
bool MainWindow::confirmLimits() {
    QStringList lines;
    for (const std::string& breach : vornesk::project::ClockLimitBreaches(project()))
        lines.append(QStringLiteral("• ") + toQString(breach));
    for (const vornesk::project::PinConflict& conflict : m_model->pinConflicts())
        lines.append(QStringLiteral("• ") + toQString(conflict.text));
    for (const vornesk::project::BoardWarning& warning : m_model->boardWarnings())
        lines.append(QStringLiteral("• ") + toQString(warning.text));
    if (lines.isEmpty())
        return true;
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Проект с ошибками"),
        QStringLiteral("Тактирование или выводы проекта выходят за пределы микросхемы:\n\n") +
            lines.join(u'\n') +
            QStringLiteral("\n\nПрошивка с такими настройками может не работать. Всё равно записать?"),
        QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("askLimits"));
    return AskToWrite(box, QStringLiteral("Записать"));
}

// True means the caller may go on and replace or close the project: nothing had changed, the
// changes were saved, or the person gave them up.
bool MainWindow::maybeSave() {
    if (project() == m_savedProject)
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Несохранённые изменения"),
                    QStringLiteral("Проект изменён. Сохранить изменения?"), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("askSave"));
    PreparePlainBox(box);
    KeepTitleWhole(box);
    QPushButton* saveButton = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(saveButton);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == cancel)
        return false;
    // The result of the save is the answer, so a failed or cancelled save counts as a cancel and
    // the changes are not lost.
    if (box.clickedButton() == saveButton)
        return save();
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!maybeSave()) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    // Off until restoreSession() has been called; a window made without it leaves the settings
    // alone.
    if (m_keepsSession) {
        QSettings settings;
        settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
        // Qt's restoreGeometry moves a place off every screen into a corner
        // of one; the place as it was tells whether it is worth restoring.
        settings.setValue(QStringLiteral("window/place"), normalGeometry());
        settings.setValue(QStringLiteral("lastFolder"), m_lastFolder);
        settings.setValue(QStringLiteral("recentProjects"), m_recent);
        saveFirmwareFolders();
    }
    event->accept();
}

// Brings back the window's place, the last folder, the recent files and the firmware folders. Call
// it to switch session keeping on: from then on changes and closing write to the settings.
void MainWindow::restoreSession() {
    m_keepsSession = true;
    QSettings settings;
    const QByteArray geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
    const QRect place = settings.value(QStringLiteral("window/place")).toRect();
    // The order of the tests counts: the stored place is checked before restoreGeometry() can move
    // it, and the result is checked again afterwards. If any test fails, the window gets an
    // opening geometry computed for its screen.
    if (geometry.isEmpty() || !FitsAScreen(place) || !restoreGeometry(geometry) ||
        !FitsAScreen(normalGeometry())) {
        const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
        if (on)
            setGeometry(OpeningGeometry(on->availableGeometry()));
    }
    m_lastFolder = settings.value(QStringLiteral("lastFolder")).toString();
    m_recent = settings.value(QStringLiteral("recentProjects")).toStringList().mid(0, kRecentCount);
    m_firmwareFolders.clear();
    // Limits what is read, since the stored array may be longer than the number kept.
    const int kept = std::min(settings.beginReadArray(kFirmwareFoldersKey), kFirmwareFolderCount);
    for (int i = 0; i < kept; ++i) {
        settings.setArrayIndex(i);
        const QString projectFile = settings.value(QStringLiteral("project")).toString();
        const QString folder = settings.value(QStringLiteral("folder")).toString();
        // An entry missing its project or its folder is of no use and is skipped.
        if (!projectFile.isEmpty() && !folder.isEmpty())
            m_firmwareFolders.append({projectFile, folder});
    }
    settings.endArray();
    fillRecentMenu();
}

void MainWindow::rememberRecent(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Removing first moves a known path to the front instead of listing it twice: with a, b, c in
    // the list, opening c gives c, a, b.
    m_recent.removeAll(absolute);
    m_recent.prepend(absolute);
    m_recent = m_recent.mid(0, kRecentCount);
    m_lastFolder = QFileInfo(absolute).absolutePath();
    // Written at once rather than at closing, so the list does not depend on an orderly exit.
    if (m_keepsSession)
        QSettings().setValue(QStringLiteral("recentProjects"), m_recent);
    fillRecentMenu();
}

void MainWindow::fillRecentMenu() {
    m_recentMenu->clear();
    for (int i = 0; i < m_recent.size(); ++i) {
        const QString path = m_recent.at(i);
        // The number is a mnemonic, so the first entry answers to the key 1. Both values go in
        // through one arg() call: a file name containing "%1" or "%2" is then not substituted
        // again.
        QAction* action = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(
            QString::number(i + 1), MenuLiteral(ShownPath(QFileInfo(path).fileName(), kShownMenuName))));
        action->setToolTip(PlainToolTip(ShownPath(path, kShownToolTipPath)));
        // The path is captured by value, because opening the file reorders m_recent and an index
        // into it would point to another entry.
        connect(action, &QAction::triggered, this, [this, path] {
            if (maybeSave())
                openProject(path);
        });
    }
    m_recentMenu->setEnabled(!m_recent.isEmpty());
}

QString MainWindow::lastFolder() const {
    // The home folder stands in until a folder has been chosen or restored.
    return m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
}
