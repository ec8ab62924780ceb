#pragma once

// Small helpers for the tests of the main window, the choosers and the instructions.

#include "FormBuilder.h"
#include "FormWindow.h"
#include "Forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

namespace tellura::testing {

/// The control called `name`; for the anonymous labels (empty name) the label showing `caption`.
inline QWidget* findControl(const QWidget* window, const QString& name, const QString& caption) {
    if (!name.isEmpty())
        return window->findChild<QWidget*>(name);
    const auto labels = window->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->objectName().isEmpty() && label->text() == caption)
            return label;
    }
    return nullptr;
}

/// The text a control shows: a label's or a button's caption; empty for other controls.
inline QString captionOf(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return {};
}

/// How many windows called `name` are open: the registry must never make a second one.
inline int openWindows(const QString& name) {
    int count = 0;
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window->objectName() == name && window->isVisible())
            ++count;
    }
    return count;
}

/// The names of the open windows of the program.
inline QStringList openWindowNames() {
    QStringList names;
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (qobject_cast<const FormWindow*>(window) && window->isVisible())
            names << window->objectName();
    }
    names.sort();
    return names;
}

/// Unloads every window and waits until all are destroyed, so that each test starts with none.
inline bool unloadAllWindows() {
    QList<QPointer<FormWindow>> windows;
    const auto topLevels = QApplication::topLevelWidgets();
    for (QWidget* widget : topLevels) {
        if (auto* window = qobject_cast<FormWindow*>(widget))
            windows << window;
    }
    for (const QPointer<FormWindow>& window : std::as_const(windows)) {
        if (window)
            window->Unload();
    }
    return QTest::qWaitFor([&] {
        return std::all_of(windows.cbegin(), windows.cend(), [](const auto& window) { return window.isNull(); });
    });
}

/// Clicks the button or option called `name` on `window`.
inline bool clickButton(const QWidget* window, const QString& name) {
    auto* button = window->findChild<QAbstractButton*>(name);
    if (!button)
        return false;
    // An option button is clicked on its circle, at its left end, as most users do.
    const bool option = qobject_cast<QRadioButton*>(button) != nullptr;
    QTest::mouseClick(button, Qt::LeftButton, {}, option ? QPoint(8, button->height() / 2) : QPoint());
    return true;
}

} // namespace tellura::testing
