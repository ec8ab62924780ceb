#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

namespace tellura {

/// The two sizes of window: nine windows have a 749 x 472 pixel client area, the two large Superstar editors
/// (SS_Form3, SS_Form6) 814 x 563.
enum class FormSize { Normal, Large };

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
    /// The program's icon, read once and shared by every window: reading the icon file decodes every image in it.
    static QIcon programIcon();
    /// The plain light-grey part of the pictured set's screen, in client coordinates: where the controls sit and
    /// where the separator lines end.
    static QRect screenArea(FormSize size);
    QRect screenArea() const { return screenArea(m_size); }

    /// Where a window of `frameSize` (its decoration included) goes on a screen whose free area is `available`:
    /// centred, and moved wholly inside that area; a window larger than the area keeps its top-left corner, and so
    /// its title bar, on it.
    static QPoint placeWithin(const QRect& available, const QSize& frameSize);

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
};

} // namespace tellura
