#pragma once

#include "project/Firmware.h"
#include "project/Project.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QString>

#include <string>

class CodeView;
class ProjectModel;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTabWidget;
struct PageKind;

// Where the window opens when it remembers no place of its own, on a screen
// whose free area (without the desktop's panels) is `available`: as large as
// that area less room for the window's frame, up to a size past which the
// pages only gain blank space, and centred in it. Never larger than the area.
QRect OpeningGeometry(const QRect& available);

// The one window: a tab per page and its menus. The project model holds
// every setting: a control changes it, every page shows it, opening a project
// file replaces it, saving writes it, "Правка" steps back and forth through
// its changes.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    const vornesk::project::Project& project() const;
    ProjectModel& model() const { return *m_model; }
    // Shows the project on every page and regenerates each page once; the
    // undo history starts anew.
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
    // Writes the firmware tree of the project's firmware section into
    // `folder`. A tree there that another project wrote is written over only
    // when the user says so.
    bool exportFirmware(const QString& folder);
    // The folder "Экспорт прошивки…" offers: where this project file's tree
    // last went, else a folder named after the project beside its file; none
    // for a project never saved. Never another project's folder.
    QString firmwareFolderOffered() const;
    // Every memo shows its code with the register names of this header.
    void setHeader(vornesk::text::CmsisHeader header);

    // Geometry, the last folder, the recent projects and each project's
    // firmware folder from the user's settings, kept there from now on. The
    // program calls it; tests need not. A window with no remembered geometry,
    // or one that lies off every screen or is larger than its screen, opens
    // at OpeningGeometry.
    void restoreSession();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Every tab but the start page holds a placeholder until it is first
    // shown; then the page is built and takes the placeholder's place.
    void addPage(const PageKind& kind);
    void buildPageAt(int index);

    void buildMenus();
    // "Правка": undo and redo, named after the change they take back or make again.
    void buildEditMenu();
    void buildSettingsMenu();
    void buildCodeMenu();
    // "Справка": the program's version and licence, and Qt's own box.
    void buildHelpMenu();
    // The code memo of the page shown; none on "Справка".
    CodeView* currentMemo() const;
    void showCodeActions();
    // The header choice on the memos, the menu and the status bar.
    void showHeader();
    void showPinConflicts();
    void onPageChanged(int index);
    void onProjectChanged(const vornesk::project::Project& before);
    void showProjectName();

    // The "Файл" menu's actions.
    void newProject();
    void openProjectDialog();
    bool save();
    bool saveAsDialog();
    void exportCodeDialog();
    void exportFirmwareDialog();
    // Asks whether to go on when the clock breaks a limit of the chip; true
    // when it breaks none or the user goes on.
    bool confirmLimits();
    // Asks whether to write over the tree in `folder`, which `owner` wrote
    // for another project; true when the user goes on.
    bool confirmOtherProject(const QString& folder, const vornesk::project::TreeOwner& owner);
    void rememberFirmwareFolder(const QString& folder);
    void saveFirmwareFolders() const;
    QString projectFileName() const;
    // Asks what to do with unsaved changes; false when the user cancels.
    bool maybeSave();

    void rememberRecent(const QString& path);
    void fillRecentMenu();
    QString lastFolder() const;

    ProjectModel* m_model = nullptr;
    QTabWidget* m_pages = nullptr;
    QMenu* m_recentMenu = nullptr;
    QActionGroup* m_headers = nullptr;
    QLabel* m_headerStatus = nullptr;
    QLabel* m_conflictStatus = nullptr; // how many pin conflicts the project has
    QLabel* m_warningStatus = nullptr;  // and how many warnings of its board
    QAction* m_copyCode = nullptr;
    QAction* m_saveCode = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    // The page each placeholder tab stands for.
    QHash<QWidget*, const PageKind*> m_placeholders;

    // The project as last opened or saved: the window is modified while they differ.
    vornesk::project::Project m_savedProject;
    QString m_projectPath;
    QStringList m_recent;
    QString m_lastFolder;
    // Where each project file's firmware tree last went, the latest first.
    struct FirmwareFolder {
        QString project; // the project file's absolute path
        QString folder;
    };
    QList<FirmwareFolder> m_firmwareFolders;
    bool m_keepsSession = false;
};
