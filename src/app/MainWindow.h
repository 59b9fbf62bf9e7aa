#pragma once

#include "project/Project.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

class CodeView;
class QActionGroup;
class QLabel;
class QMenu;
class QTabWidget;
class GpioPage;
class ClockPage;
class UsartPage;
class DmaPage;
class RtcPage;
class ReferencePage;

// The one window: a tab per subject and its menus. It owns the project
// (the settings of every page as values): a change of a control updates it,
// opening a project file shows it on every page, saving writes it.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    const vornesk::project::Project& project() const { return m_project; }
    // The settings every page's controls show now.
    vornesk::project::Project projectShown() const;
    // Shows the project on every page and regenerates each page once.
    void setProject(const vornesk::project::Project& project);
    // The project file shown, empty while the project has never been saved.
    const QString& projectPath() const { return m_projectPath; }

    // Reads a project file and shows it; a bad file changes nothing and says
    // why in a message box. The caller has asked about unsaved changes.
    bool openProject(const QString& path);
    // Writes the project to `path` (atomically); says why in a message box
    // when it cannot.
    bool saveProjectAs(const QString& path);
    // Writes every generated file into the folder, as `vornesk generate` does.
    bool exportCode(const QString& folder);
    // Every memo shows its code with the register names of this header.
    void setHeader(vornesk::text::CmsisHeader header);

    // Geometry, the last folder and the recent projects from the user's
    // settings, kept there from now on. The program calls it; tests need not.
    void restoreSession();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Every tab but the start page holds a placeholder until it is first
    // shown; then the page is built and takes the placeholder's place.
    void addPage(QWidget* (MainWindow::*build)(), const QString& objectName, const QString& caption);
    void buildPageAt(int index);
    QWidget* buildGpioPage();
    QWidget* buildClockPage();
    QWidget* buildUsartPage();
    QWidget* buildDmaPage();
    QWidget* buildRtcPage();
    QWidget* buildReferencePage();
    // A new page reports its changes and, once a project has been shown,
    // shows that project's settings.
    template <class Page, class Settings> void adopt(Page* page, const Settings& settings);

    void buildMenus();
    void buildSettingsMenu();
    void buildCodeMenu();
    // "Справка": the program's version and licence, and Qt's own box.
    void buildHelpMenu();
    // The code memo of the page shown; none on "Справка".
    CodeView* currentMemo() const;
    // The header choice on the memos, the menu and the status bar.
    void showHeader();
    void onPageChanged(int index);
    void onSettingsChanged();
    void showProjectName();

    // The "Файл" menu's actions.
    void newProject();
    void openProjectDialog();
    bool save();
    bool saveAsDialog();
    void exportCodeDialog();
    // Asks what to do with unsaved changes; false when the user cancels.
    bool maybeSave();

    void rememberRecent(const QString& path);
    void fillRecentMenu();
    QString lastFolder() const;

    QTabWidget* m_pages = nullptr;
    GpioPage* m_gpioPage = nullptr;
    ClockPage* m_clockPage = nullptr;
    UsartPage* m_usartPage = nullptr;
    DmaPage* m_dmaPage = nullptr;
    RtcPage* m_rtcPage = nullptr;
    ReferencePage* m_referencePage = nullptr;
    QMenu* m_recentMenu = nullptr;
    QActionGroup* m_headers = nullptr;
    QLabel* m_headerStatus = nullptr;
    // The builder of each placeholder tab.
    QHash<QWidget*, QWidget* (MainWindow::*)()> m_pageBuilders;
    // Set once a project has been shown: pages built later show it too.
    bool m_projectShown = false;

    vornesk::project::Project m_project;
    // The project as last opened or saved: the window is modified while they differ.
    vornesk::project::Project m_savedProject;
    QString m_projectPath;
    QStringList m_recent;
    QString m_lastFolder;
    bool m_keepsSession = false;
};
