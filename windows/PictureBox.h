#pragma once

#include "Colour.h"

#include <QFrame>
#include <QImage>

namespace tellura {

/// Shows a picture unscaled from its top-left corner, inside an optional sunken 2-pixel border, on a background
/// colour that shows only where the picture does not cover the box. A box that takes the keyboard focus shows a focus
/// frame while it has it, and opens its context menu on Shift+F10 as well as on the menu key.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(bool border, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    void setBackgroundColour(const QColor& colour);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QColor m_background{kLightGrey};
};

} // namespace tellura
