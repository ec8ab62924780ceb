// Tellura! puts a picture of your choice on the screen of a television of The Sims.

#include "Forms.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>

#ifdef Q_OS_LINUX
#include <dlfcn.h>

#include <thread>
#endif

namespace {

#ifdef Q_OS_LINUX
/// On Linux, Qt finds fonts through fontconfig, whose start (reading its configuration files and font caches) is the
/// largest single cost of showing the first window, and it comes only when the first caption is measured. Starting
/// fontconfig on a second thread at once lets it run while Qt connects to the display. Qt's own libraries bring
/// fontconfig in; where this Qt does without it, there is nothing to start.
class FontconfigStart {
public:
    FontconfigStart() {
        if (const auto init = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit")))
            m_thread = std::thread(init);
    }
    /// Waits until fontconfig has started (so that Qt does not start it a second time alongside).
    void finish() {
        if (m_thread.joinable())
            m_thread.join();
    }
    ~FontconfigStart() { finish(); }

private:
    std::thread m_thread;
};
#else
struct FontconfigStart {
    void finish() {}
};
#endif

} // namespace

int main(int argc, char* argv[]) {
    FontconfigStart fonts;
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

    fonts.finish();
    tellura::Forms::registerAllWindows();
    tellura::Forms::show(QStringLiteral("Form1"));
    return QApplication::exec();
}
