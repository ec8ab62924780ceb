#pragma once

#include "FormSize.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace tellura {

/// The common frame of every window of the program: the title "Tellura!", a fixed size with a minimize box and no
/// maximize box, centred on the screen and wholly inside its free area when first shown, the first control in tab
/// order holding the focus, Return and Enter pressing the focused button, light-grey background with the television
/// background picture drawn unscaled from the top-left corner, and the program's icon. The object name is the window's
/// name
/// (`Form1`, `TS_Form2`, `SS_Form6`, …).
///
/// Lifecycle: windows are created, shown and unloaded through Forms (Forms.h), which keeps one instance per window
/// name. Closing a window with its close box unloads it: the window and all its state are destroyed.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    FormWindow(const QString& name, FormSize size, QWidget* parent = nullptr);

    /// Runs once, when the window has been created and before it is first shown.
    virtual void Load() {}

    /// Unloads the window: closes and destroys it with all its state.
    void Unload();

    static QSize clientSize(FormSize size);
    /// The television background of a window of `size` (formBackground).
    static QImage backgroundPicture(FormSize size) { return formBackground(size); }
    /// The program's icon, read once and made the application's, so that every window and dialog shows it. The first
    /// window asks for it only once it has been painted: the window is there sooner, and the icon follows at once.
    static QIcon programIcon();
    /// The plain light-grey part of the pictured set's screen, in client coordinates: where the controls sit and
    /// where the separator lines end.
    static QRect screenArea(FormSize size);
    QRect screenArea() const { return screenArea(m_size); }

    /// Where a window of `frameSize` (its decoration included) goes on a screen whose free area is `available`:
    /// centred, and moved wholly inside that area; a window larger than the area keeps its top-left corner, and so
    /// its title bar, on it.
    static QPoint placeWithin(const QRect& available, const QSize& frameSize);

    /// Runs `work` when the window is first shown: after it has been handed to the window system, so that the window
    /// manager frames and maps it meanwhile, and before it is first painted. For work that changes only how the
    /// controls are drawn, such as fitting their captions to their boxes. Runs it at once on a window already shown.
    void whenShown(std::function<void()> work);
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeOnScreen();

    FormSize m_size;
    QPixmap m_background;
    bool m_placed = false;
    bool m_framePlaced = false;
    bool m_iconAsked = false;
    bool m_backgroundTaken = false;
    bool m_focusPlaced = false;
    std::vector<std::function<void()>> m_whenShown;
};

} // namespace tellura
