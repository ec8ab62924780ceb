#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace tellura {

class PictureBox;

/// The television as the game will draw it, in a window of its own beside an editor: the large, medium and small
/// zooms on a neutral floor. The editor hands it a new picture whenever a canvas changes.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* editor);

    void setPicture(const QImage& picture);
    const QImage& picture() const;

private:
    PictureBox* m_box = nullptr;
    QLabel* m_caption = nullptr;
};

} // namespace tellura
