// Tellura! puts a picture of your choice on the screen of a television of The Sims.

#include "Forms.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tellura!"));
    QApplication::setApplicationVersion(QStringLiteral(TELLURA_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/tellura.ico")));
    // Fusion honours the light-grey button colour of the windows on every platform.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    tellura::Forms::registerAllWindows();
    tellura::Forms::show(QStringLiteral("Form1"));
    return QApplication::exec();
}
