#include "ReadAhead.h"

#include "FormSize.h"

#include <QtGlobal>

#include <future>
#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

namespace tellura {

namespace {

/// On Linux, Qt finds fonts through fontconfig, whose start (reading its configuration files and font caches) is the
/// largest single cost of the first window's captions. Qt's own libraries bring fontconfig in; where this Qt does
/// without it, there is nothing to start.
void startFontconfig() {
#ifdef Q_OS_LINUX
    if (const auto init = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit")))
        init();
#endif
}

struct Pending {
    FormSize size;
    std::future<QImage> background;
};

/// The background being read ahead, until a window takes it. Used by the main thread only, as is fontsStarted.
std::optional<Pending>& pending() {
    static std::optional<Pending> work;
    return work;
}

/// Set once fontconfig has started on the second thread; it stays set after the background is taken.
std::shared_future<void>& fontsStarted() {
    static std::shared_future<void> fonts;
    return fonts;
}

} // namespace

void ReadAhead::start(FormSize size) {
    pending().reset(); // a read-ahead not taken is dropped; the future of std::async waits for its thread to end
    // One thread, fonts first: the captions are measured before the window is painted. (With two, the main thread
    // would share the processor with both while it makes the window.)
    auto fonts = std::make_shared<std::promise<void>>();
    fontsStarted() = fonts->get_future().share();
    pending() = Pending{size, std::async(std::launch::async, [size, fonts] {
                            startFontconfig();
                            fonts->set_value();
                            return formBackground(size);
                        })};
}

void ReadAhead::fontsReady() {
    if (fontsStarted().valid())
        fontsStarted().wait();
}

QImage ReadAhead::background(FormSize size) {
    if (!pending() || pending()->size != size)
        return formBackground(size);
    std::future<QImage> picture = std::move(pending()->background);
    pending().reset();
    return picture.get(); // a missing picture's error comes out here, as it would above
}

} // namespace tellura
