#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace tellura {

class PictureBox;

/// The television as the game will draw it, in a window of its own beside an editor: the large, medium and small
/// zooms on a neutral floor, with a caption below that says what the picture shows. The editor hands it a new picture
/// whenever a canvas changes. The window is exactly as wide as the picture and as tall as the picture and its whole
/// caption, wrapped to that width in the caption's font.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* editor);

    void setPicture(const QImage& picture);
    const QImage& picture() const;
    /// Says what the picture shows, in place of the televisions' caption.
    void setCaption(const QString& caption);

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitToPicture();

    PictureBox* m_box = nullptr;
    QLabel* m_caption = nullptr;
};

} // namespace tellura
