#pragma once

#include <QString>
#include <QWidget>

namespace tellura {

/// The two sizes of window: nine windows have a 749 x 472 pixel client area, the two large Superstar editors
/// (SS_Form3, SS_Form6) 814 x 563.
enum class FormSize { Normal, Large };

/// A bitmap built into the program (under ":/assets/"). Read as BMP by name: left to guess the format, Qt would load
/// every image plugin it has, and the libraries behind them, to ask each.
QImage builtInBitmap(const QString& resource);

/// The common frame of every window of the program: the title "Tellura!", a fixed size with a minimize box and no
/// maximize box, centred on the screen when first shown, light-grey background with the television background
/// picture drawn unscaled from the top-left corner, and the program's icon. The object name is the window's name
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPixmap m_background;
    bool m_centred = false;
};

} // namespace tellura
