// Tellura! puts a picture of your choice on the screen of a television of The Sims.

#include "FormBuilder.h"
#include "FormWindow.h"
#include "Forms.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The names the program goes by, set here only: settings paths, window titles, --version and the desktop
    // entry that task bars match the windows to (which also gives them the installed icon).
    QApplication::setOrganizationName(QStringLiteral("Tellura"));
    QApplication::setOrganizationDomain(QStringLiteral("tellura-sims.github.io"));
    QApplication::setApplicationName(QStringLiteral("Tellura!"));
    QApplication::setApplicationVersion(QStringLiteral(TELLURA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(TELLURA_APP_ID));

    // Qt's own options (-platform, -style, …) are taken out by QApplication; only --help and --version are ours.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Puts your own pictures on the televisions of The Sims."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
    tellura::FormWindow::prepareFirstWindow(tellura::FormSize::Normal); // the main window's

    // Fusion honours the light-grey button colour of the windows on every platform.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // One sans-serif for every text, after the style (which brings back the platform's fonts for message boxes, tool
    // tips and menus). On Linux it names the families only, leaving fontconfig's start to the thread started above.
    tellura::useProgramFont();

    tellura::Forms::registerAllWindows();
    tellura::Forms::show(QStringLiteral("Form1"));
    return QApplication::exec();
}
