// The window. `vornesk` starts it for every invocation that is not a
// command-line one, with the same arguments: a project file to open, Qt's own options.

#include "MainWindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ворнеск"));
    // No display name: the desktop would add it to a title that names the program already.
    QApplication::setOrganizationName(QStringLiteral("Vornesk"));
    QApplication::setApplicationVersion(QStringLiteral(VORNESK_VERSION));
    // Wayland takes the window's icon and name from the desktop entry of this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VORNESK_APP_ID));
    // Qt's own dialogs and menus (the file dialog, the memo's context menu) in Russian.
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);
    MainWindow window;
    window.restoreSession();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        window.openProject(arguments.at(1));
    window.show();
    return QApplication::exec();
}
