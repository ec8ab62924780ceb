// Tellura! puts a picture of your choice on the screen of a television of The Sims.

#include "FormBuilder.h"
#include "FormWindow.h"
#include "Forms.h"
#include "ReadAhead.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>

namespace {

/// The program's own options: --help (and --help-all, which lists Qt's options too) and --version.
void addOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Puts your own pictures on the televisions of The Sims."));
    parser.addHelpOption();
    parser.addVersionOption();
}

/// Answers --help and --version, and ends the program, before any window system is asked for: they work in a
/// terminal with no display. Qt's own options (-platform, -style, -reverse, …) are still among the arguments here:
/// each word with one dash is taken as one name, so that none of them reads as -h or -v, and those the program does
/// not know are left for QApplication and the parser after it.
void answerWithoutDisplay(int& argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    addOptions(parser);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.parse(arguments);
    const bool version = parser.isSet(QStringLiteral("version"));
    if (!version && !parser.isSet(QStringLiteral("help")))
        return;
    // Only so that the help's usage line names the program as it was started; it connects to nothing.
    const QCoreApplication core(argc, argv);
    if (version)
        parser.showVersion(); // both end the program
    parser.showHelp();
}

} // namespace

int main(int argc, char* argv[]) {
    // The names the program goes by, set here only: settings paths, window titles, --version and the desktop
    // entry that task bars match the windows to (which also gives them the installed icon).
    QApplication::setOrganizationName(QStringLiteral("Tellura"));
    QApplication::setOrganizationDomain(QStringLiteral("tellura-sims.github.io"));
    QApplication::setApplicationName(QStringLiteral("Tellura!"));
    QApplication::setApplicationVersion(QStringLiteral(TELLURA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(TELLURA_APP_ID));
    answerWithoutDisplay(argc, argv);

    QApplication app(argc, argv);
    // Qt's own options (-platform, -style, …) are taken out by QApplication; the parser refuses any other it does not
    // know, and answers --help-all, which lists Qt's options too.
    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app);

    // From here until the main window is first shown, nothing may use a font (ReadAhead.h).
    tellura::ReadAhead::start(tellura::FormSize::Normal); // for the main window
    // Fusion honours the light-grey button colour of the windows on every platform.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // One sans-serif for every text, after the style (which brings back the platform's fonts for message boxes, tool
    // tips and menus). On Linux it names the families only, leaving fontconfig's start to the thread started above.
    tellura::useProgramFont();

    tellura::Forms::registerAllWindows();
    tellura::Forms::show(QStringLiteral("Form1"));
    return QApplication::exec();
}
