#include "MainWindow.h"

#include "About.h"
#include "pages/ClockPage.h"
#include "pages/DmaPage.h"
#include "pages/GpioPage.h"
#include "pages/ReferencePage.h"
#include "pages/RtcPage.h"
#include "pages/UsartPage.h"
#include "project/ProjectFile.h"
#include "project/ProjectTexts.h"
#include "widgets/Widgets.h"

#include "widgets/CodeView.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>

using vornesk::project::Project;

namespace {

constexpr int kRecentCount = 5;
const QString kTitle = QStringLiteral("STM32 Ворнеск");
const QString kFileFilter = QStringLiteral("Проекты Ворнеск (*.vornesk)");

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setGeometry(142, 19, 861, 620);
    setWindowIcon(programIcon());

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(m_pages);

    addPage(&MainWindow::buildGpioPage, QStringLiteral("TabSheet1"), QStringLiteral("Порты"));
    addPage(&MainWindow::buildClockPage, QStringLiteral("tsCLK"), QStringLiteral("Тактирование"));
    addPage(&MainWindow::buildUsartPage, QStringLiteral("ts6"), QStringLiteral("USART"));
    addPage(&MainWindow::buildDmaPage, QStringLiteral("ts8"), QStringLiteral("DMA1"));
    addPage(&MainWindow::buildRtcPage, QStringLiteral("ts3"), QStringLiteral("RTC"));
    addPage(&MainWindow::buildReferencePage, QStringLiteral("ts7"), QStringLiteral("Справка"));

    buildMenus();
    // The clock page is the start page, built at once.
    m_pages->setCurrentIndex(1);
    buildPageAt(1);
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);
    showProjectName();
    // The status bar comes below the room the pages were drawn for.
    resize(width(), height() + statusBar()->sizeHint().height());
}

MainWindow::~MainWindow() = default;

void MainWindow::addPage(QWidget* (MainWindow::*build)(), const QString& objectName, const QString& caption) {
    auto* placeholder = new QWidget(m_pages);
    placeholder->setObjectName(objectName);
    m_pages->addTab(placeholder, caption);
    m_pageBuilders.insert(placeholder, build);
}

void MainWindow::buildPageAt(int index) {
    QWidget* placeholder = m_pages->widget(index);
    const auto build = m_pageBuilders.take(placeholder);
    if (!build)
        return;
    QWidget* page = (this->*build)();
    {
        const QSignalBlocker quiet(m_pages);
        const bool wasCurrent = m_pages->currentIndex() == index;
        m_pages->insertTab(index, page, m_pages->tabText(index));
        m_pages->removeTab(index + 1);
        if (wasCurrent)
            m_pages->setCurrentIndex(index);
    }
    delete placeholder;
    // Its memos show the project's header.
    showHeader();
}

template <class Page, class Settings> void MainWindow::adopt(Page* page, const Settings& settings) {
    connect(page, &Page::settingsChanged, this, &MainWindow::onSettingsChanged);
    if (m_projectShown) {
        const QSignalBlocker quiet(page);
        page->setSettings(settings);
    }
}

QWidget* MainWindow::buildGpioPage() {
    m_gpioPage = new GpioPage(m_pages);
    adopt(m_gpioPage, m_project.gpio);
    return m_gpioPage;
}

QWidget* MainWindow::buildClockPage() {
    m_clockPage = new ClockPage(m_pages);
    adopt(m_clockPage, m_project.clock);
    return m_clockPage;
}

QWidget* MainWindow::buildUsartPage() {
    m_usartPage = new UsartPage(m_project, m_pages);
    adopt(m_usartPage, m_project.usart);
    return m_usartPage;
}

QWidget* MainWindow::buildDmaPage() {
    m_dmaPage = new DmaPage(m_pages);
    // The start state: the request list of channel 1 and its code.
    m_dmaPage->setUpDmaPage();
    adopt(m_dmaPage, m_project.dma);
    return m_dmaPage;
}

QWidget* MainWindow::buildRtcPage() {
    m_rtcPage = new RtcPage(m_pages);
    adopt(m_rtcPage, m_project.rtc);
    return m_rtcPage;
}

QWidget* MainWindow::buildReferencePage() {
    m_referencePage = new ReferencePage(m_pages);
    m_referencePage->fillPinout100();
    return m_referencePage;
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
    file->addSeparator();
    m_recentMenu = named(file->addMenu(QStringLiteral("&Последние проекты")), "menuRecent");
    file->addSeparator();
    add("actQuit", QStringLiteral("В&ыход"), QKeySequence(QStringLiteral("Ctrl+Q")), &MainWindow::close);
    fillRecentMenu();
    buildCodeMenu();
    buildSettingsMenu();
    buildHelpMenu();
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
    };
    add("actCopyCode", QStringLiteral("&Копировать код страницы"),
        QKeySequence(QStringLiteral("Ctrl+Shift+C")), [this] {
            if (CodeView* memo = currentMemo(); memo && memo->holdsCode())
                memo->copyAll();
        });
    add("actSaveCode", QStringLiteral("Со&хранить код страницы…"),
        QKeySequence(QStringLiteral("Ctrl+Shift+E")), [this] {
            if (CodeView* memo = currentMemo(); memo && memo->holdsCode())
                memo->saveAs();
        });
    code->addSeparator();
    add("actNextPage", QStringLiteral("С&ледующая страница"), QKeySequence(QStringLiteral("Ctrl+PgDown")),
        [this] { m_pages->setCurrentIndex((m_pages->currentIndex() + 1) % m_pages->count()); });
    add("actPreviousPage", QStringLiteral("&Предыдущая страница"), QKeySequence(QStringLiteral("Ctrl+PgUp")),
        [this] {
            m_pages->setCurrentIndex((m_pages->currentIndex() + m_pages->count() - 1) % m_pages->count());
        });
}

CodeView* MainWindow::currentMemo() const {
    return m_pages->currentWidget()->findChild<CodeView*>();
}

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
        action->setData(static_cast<int>(choice.header));
        m_headers->addAction(action);
        connect(action, &QAction::triggered, this, [this, header = choice.header] { setHeader(header); });
    }
    m_headerStatus = named(new QLabel(this), "lblHeader");
    statusBar()->addPermanentWidget(m_headerStatus);
    showHeader();
}

void MainWindow::setHeader(vornesk::text::CmsisHeader header) {
    m_project.options.header = header;
    showHeader();
    showProjectName();
}

void MainWindow::showHeader() {
    const vornesk::text::CmsisHeader header = m_project.options.header;
    for (QAction* action : m_headers->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(header));
    m_headerStatus->setText(QStringLiteral("Заголовок CMSIS: ") +
                            toQString(vornesk::text::HeaderFileName(header)));
    for (CodeView* memo : findChildren<CodeView*>())
        memo->setHeader(header);
}

void MainWindow::onPageChanged(int index) {
    buildPageAt(index);
    const QString caption = m_pages->tabText(index);
    if (caption == QStringLiteral("USART"))
        m_usartPage->generate();
    if (caption == QStringLiteral("RTC"))
        m_rtcPage->generate();
}

Project MainWindow::projectShown() const {
    Project project = m_project;
    // A page not built yet still shows what the project holds.
    if (m_gpioPage)
        project.gpio = m_gpioPage->settings();
    if (m_clockPage)
        project.clock = m_clockPage->settings();
    if (m_usartPage)
        project.usart = m_usartPage->settings();
    if (m_dmaPage)
        project.dma = m_dmaPage->settings();
    if (m_rtcPage)
        project.rtc = m_rtcPage->settings();
    return project;
}

void MainWindow::onSettingsChanged() {
    m_project = projectShown();
    showProjectName();
}

void MainWindow::setProject(const Project& project) {
    m_project = project;
    m_projectShown = true;
    showHeader();
    // A page passes through other states while it is filled; the model
    // already holds where it ends.
    const QSignalBlocker blockGpio(m_gpioPage), blockClock(m_clockPage), blockUsart(m_usartPage),
        blockDma(m_dmaPage), blockRtc(m_rtcPage);
    // The clock first: the USART page reads its PCLK from the project.
    // Pages not built yet show it when they are.
    if (m_clockPage)
        m_clockPage->setSettings(project.clock);
    if (m_gpioPage)
        m_gpioPage->setSettings(project.gpio);
    if (m_usartPage)
        m_usartPage->setSettings(project.usart);
    if (m_dmaPage)
        m_dmaPage->setSettings(project.dma);
    if (m_rtcPage)
        m_rtcPage->setSettings(project.rtc);
    m_savedProject = project;
    showProjectName();
}

void MainWindow::showProjectName() {
    const bool modified = m_project != m_savedProject;
    if (m_projectPath.isEmpty() && !modified) {
        setWindowTitle(kTitle);
    } else {
        const QString name =
            m_projectPath.isEmpty() ? QStringLiteral("Без имени") : QFileInfo(m_projectPath).fileName();
        setWindowTitle(kTitle + QStringLiteral(" — ") + name + QStringLiteral("[*]"));
    }
    setWindowModified(modified);
}

bool MainWindow::openProject(const QString& path) {
    const auto project = vornesk::project::LoadProject(LocalPath(path));
    if (!project) {
        QMessageBox::warning(this, QStringLiteral("Проект не открыт"), toQString(project.error()));
        return false;
    }
    m_projectPath = path;
    setProject(*project);
    rememberRecent(path);
    return true;
}

bool MainWindow::saveProjectAs(const QString& path) {
    if (const auto saved = vornesk::project::SaveProject(LocalPath(path), m_project); !saved) {
        QMessageBox::warning(this, QStringLiteral("Проект не сохранён"), toQString(saved.error()));
        return false;
    }
    m_projectPath = path;
    m_savedProject = m_project;
    showProjectName();
    rememberRecent(path);
    statusBar()->showMessage(QStringLiteral("Проект сохранён: ") + path, 5000);
    return true;
}

bool MainWindow::exportCode(const QString& folder) {
    const QString projectName =
        m_projectPath.isEmpty() ? QStringLiteral("Без имени") : QFileInfo(m_projectPath).fileName();
    std::vector<vornesk::files::FileToWrite> toWrite;
    for (const auto& file : vornesk::project::ProjectFiles(vornesk::project::GenerateProject(m_project))) {
        if (!file.lines) {
            QMessageBox::warning(this, QStringLiteral("Код не записан"),
                                 toQString(file.name) + QStringLiteral(": ") + toQString(file.lines.error()));
            return false;
        }
        toWrite.push_back({.path = LocalPath(QDir(folder).filePath(toQString(file.name))),
                           .bytes = vornesk::project::FileBytes(projectName.toStdString(), *file.lines)});
    }
    // All seven files or none: a refusal half-way leaves the folder as it was.
    if (const auto written = vornesk::files::WriteFiles(toWrite); !written) {
        QMessageBox::warning(this, QStringLiteral("Код не записан"), toQString(written.error()));
        return false;
    }
    statusBar()->showMessage(QStringLiteral("Код записан в ") + folder, 5000);
    return true;
}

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
    m_lastFolder = QFileInfo(path).absolutePath();
    openProject(path);
}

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

bool MainWindow::maybeSave() {
    if (m_project == m_savedProject)
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Несохранённые изменения"),
                    QStringLiteral("Проект изменён. Сохранить изменения?"), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("askSave"));
    QPushButton* saveButton = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(saveButton);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == cancel)
        return false;
    if (box.clickedButton() == saveButton)
        return save();
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    if (m_keepsSession) {
        QSettings settings;
        settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
        settings.setValue(QStringLiteral("lastFolder"), m_lastFolder);
        settings.setValue(QStringLiteral("recentProjects"), m_recent);
    }
    event->accept();
}

void MainWindow::restoreSession() {
    m_keepsSession = true;
    QSettings settings;
    restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray());
    m_lastFolder = settings.value(QStringLiteral("lastFolder")).toString();
    m_recent = settings.value(QStringLiteral("recentProjects")).toStringList().mid(0, kRecentCount);
    fillRecentMenu();
}

void MainWindow::rememberRecent(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_recent.removeAll(absolute);
    m_recent.prepend(absolute);
    m_recent = m_recent.mid(0, kRecentCount);
    m_lastFolder = QFileInfo(absolute).absolutePath();
    if (m_keepsSession)
        QSettings().setValue(QStringLiteral("recentProjects"), m_recent);
    fillRecentMenu();
}

void MainWindow::fillRecentMenu() {
    m_recentMenu->clear();
    for (int i = 0; i < m_recent.size(); ++i) {
        const QString path = m_recent.at(i);
        QAction* action =
            m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        action->setToolTip(path);
        connect(action, &QAction::triggered, this, [this, path] {
            if (maybeSave())
                openProject(path);
        });
    }
    m_recentMenu->setEnabled(!m_recent.isEmpty());
}

QString MainWindow::lastFolder() const {
    return m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
}
