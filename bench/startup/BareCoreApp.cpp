// The least a Qt program pays to start: a QCoreApplication, built and gone.
// bench/run sets `vornesk generate` against it, since the command line runs in
// the same executable as the window and so loads the same Qt libraries.

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return 0;
}
