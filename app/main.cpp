// Tellura! puts a picture of your choice on the screen of a television of The Sims.

#include "Forms.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tellura!"));
    QApplication::setApplicationVersion(QStringLiteral(TELLURA_VERSION));

    // Qt's own options (-platform, -style, …) are taken out by QApplication; only --help and --version are ours.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Puts your own pictures on the televisions of The Sims."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/tellura.ico")));
    // Fusion honours the light-grey button colour of the windows on every platform.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    tellura::Forms::registerAllWindows();
    tellura::Forms::show(QStringLiteral("Form1"));
    return QApplication::exec();
}
