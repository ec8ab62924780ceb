#include "Forms.h"

#include "FormWindow.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace tellura::Forms {

namespace {

struct Registry {
    QHash<QString, Factory> factories;
    QHash<QString, QPointer<FormWindow>> loaded;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

void registerForm(const QString& name, Factory factory) {
    registry().factories.emplace(name, std::move(factory));
}

FormWindow* loaded(const QString& name) {
    return registry().loaded.value(name); // a destroyed window reads as nullptr through its QPointer
}

FormWindow* show(const QString& name) {
    if (FormWindow* window = loaded(name)) {
        if (window->isMinimized())
            window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    }
    const auto factory = registry().factories.constFind(name);
    Q_ASSERT_X(factory != registry().factories.cend(), "Forms::show", "no window of that name is registered");
    if (factory == registry().factories.cend())
        return nullptr;
    FormWindow* window = (*factory)();
    registry().loaded.insert(name, window);
    window->Load();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void endProgram() {
    // Leave the event loop at once: no window's close handling runs and nothing is asked. The windows are
    // destroyed when main() returns.
    for (const QPointer<FormWindow>& window : std::as_const(registry().loaded)) {
        if (window)
            window->hide();
    }
    QCoreApplication::exit(0);
}

} // namespace tellura::Forms
