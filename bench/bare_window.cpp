// The yardstick for the program's start: a bare Qt Widgets window of the main window's size and nothing else.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(749, 472);
    window.show();
    return QApplication::exec();
}
