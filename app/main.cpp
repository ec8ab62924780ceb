// Tellura! puts a picture of your choice on the screen of a television of The Sims.

#include "FormWindow.h"
#include "Forms.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>

#include <thread>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

namespace {

/// On Linux, Qt finds fonts through fontconfig, whose start (reading its configuration files and font caches) is the
/// largest single cost of showing the first window. Qt's own libraries bring fontconfig in; where this Qt does without
/// it, there is nothing to start.
void startFontconfig() {
#ifdef Q_OS_LINUX
    if (const auto init = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit")))
        init();
#endif
}

/// What the first window needs that does not need Qt's connection to the display, done on a second thread while Qt
/// makes that connection: starting fontconfig, and reading the window's background picture.
class FirstWindowAhead {
public:
    FirstWindowAhead()
        : m_thread([background = tellura::FormWindow::readBackgroundAhead(tellura::FormSize::Normal)]() mutable {
            startFontconfig();
            background();
        }) {}
    /// Waits for the work to be done (so that Qt does not start fontconfig a second time alongside).
    void finish() {
        if (m_thread.joinable())
            m_thread.join();
    }
    ~FirstWindowAhead() { finish(); }

private:
    std::thread m_thread;
};

} // namespace

int main(int argc, char* argv[]) {
    FirstWindowAhead ahead;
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

    // Fusion honours the light-grey button colour of the windows on every platform.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    ahead.finish();
    tellura::Forms::registerAllWindows();
    tellura::Forms::show(QStringLiteral("Form1"));
    return QApplication::exec();
}
