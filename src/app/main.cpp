// The window. `vornesk` starts it for every invocation that is not a
// command-line one, with the same arguments: a project file to open, Qt's own options.

#include "Language.h"
#include "MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ворнеск"));
    // No display name: the desktop would add it to a title that names the program already.
    QApplication::setOrganizationName(QStringLiteral("Vornesk"));
    QApplication::setApplicationVersion(QStringLiteral(VORNESK_VERSION));
    // Wayland takes the window's icon and name from the desktop entry of this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VORNESK_APP_ID));
    UseRussian(app);
    MainWindow window;
    window.restoreSession();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        window.openProject(arguments.at(1));
    window.show();
    return QApplication::exec();
}
