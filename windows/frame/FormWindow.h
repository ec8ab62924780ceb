#pragma once

#include "FormSize.h"

#include <QIcon>
#include <QMargins>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QStyle;

namespace tellura {

/// The common frame of every window of the program: the title "Tellura!", a fixed size with a minimize box and no
/// maximize box, centred on the screen and wholly inside its free area when first shown, the first control in tab
/// order holding the focus, Return and Enter pressing the focused button, light-grey background with the television
/// background picture drawn from the top-left corner, and the program's icon. The object name is the window's
/// name (`Form1`, `TS_Form2`, `SS_Form6`, …).
///
/// A window opens on the screen of the program's active window (else the one under the mouse pointer). Where it does
/// not fit the free area of that screen with its frame, it is drawn at the largest scale that fits (scale()):
/// buildForm draws its controls and fonts at that scale, and the background picture is drawn at it too. The scale is
/// settled once, when the window is created; a window moved to another screen keeps it.
///
/// Lifecycle: windows are created, shown and unloaded through Forms (Forms.h), which keeps one instance per window
/// name. Closing a window with its close box unloads it: the window and all its state are destroyed.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    FormWindow(const QString& name, FormSize size, QWidget* parent = nullptr);
    ~FormWindow() override;

    /// Runs once, when the window has been created and before it is first shown.
    virtual void Load() {}

    /// Unloads the window: closes and destroys it with all its state.
    void Unload();

    /// The client area of a window of `size` as it was designed, at scale 1.
    static QSize clientSize(FormSize size);
    /// How large the window is drawn against its design: 1 where it fits its screen's free area, else the largest
    /// scale below 1 at which it does (never below kSmallestScale).
    double scale() const { return m_scale; }
    /// The style its controls are drawn with at scale(): the application's, with option circles, check boxes, scroll
    /// bars and button margins at that scale. Null at scale 1, where the controls keep the application's style.
    QStyle* controlStyle() const { return m_controlStyle.get(); }
    /// The smallest scale a window is drawn at; a screen too small even for that shows the window's title bar and
    /// top-left corner, as for a window that is not drawn smaller.
    static constexpr double kSmallestScale = 0.5;
    /// The scale at which a window whose client area is `client` fits `available` with the frame `frame` around it.
    static double fittingScale(const QRect& available, const QSize& client, const QMargins& frame);
    /// The television background of a window of `size` (formBackground).
    static QImage backgroundPicture(FormSize size) { return formBackground(size); }
    /// The program's icon, read once and made the application's, so that every window and dialog shows it. The first
    /// window asks for it only once it has been painted: the window is there sooner, and the icon follows at once.
    static QIcon programIcon();
    /// The plain light-grey part of the pictured set's screen, in client coordinates of the design: where the
    /// controls sit and where the separator lines end.
    static QRect screenArea(FormSize size);
    /// The same in this window, at its scale.
    QRect screenArea() const;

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
    /// A window that lays its controls out itself and that the user may resize: its size, its controls and its fonts
    /// are its own, and it is drawn at scale 1.
    explicit FormWindow(const QString& name, QWidget* parent = nullptr);

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// The frame the window system will draw around this window.
    QMargins expectedFrame();
    void placeOnScreen();

    FormSize m_size;
    double m_scale = 1;
    std::unique_ptr<QStyle> m_controlStyle;
    QPixmap m_background;
    bool m_placed = false;
    bool m_framePlaced = false;
    bool m_iconAsked = false;
    bool m_backgroundTaken = false;
    bool m_focusPlaced = false;
    std::vector<std::function<void()>> m_whenShown;
};

} // namespace tellura
