#include "MainWindow.h"
#include "project/CommandLine.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    // The command line needs no window and no display: it runs before Qt starts.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const std::optional<int> exitCode = vornesk::project::RunCommandLine(args, std::cout, std::cerr))
        return *exitCode;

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
