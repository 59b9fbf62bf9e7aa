#include "MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ворнеск"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ворнеск"));
    MainWindow window;
    window.show();
    return QApplication::exec();
}
