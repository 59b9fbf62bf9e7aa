// The window. `vornesk` starts it for every invocation that is not a
// command-line one, with the same arguments: a project file to open, Qt's own options.

#include "MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ворнеск"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ворнеск"));
    QApplication::setOrganizationName(QStringLiteral("Vornesk"));
    MainWindow window;
    window.restoreSession();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        window.openProject(arguments.at(1));
    window.show();
    return QApplication::exec();
}
