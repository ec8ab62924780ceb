#include "PreviewWindow.h"

#include "FormWindow.h"
#include "PictureBox.h"
#include "Preview.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace tellura {

PreviewWindow::PreviewWindow(QWidget* editor)
    : QWidget(editor, Qt::Window) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Tellura! \u2013 Preview"));
    setWindowIcon(FormWindow::programIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_box = new PictureBox(false, this);
    m_box->setBackgroundColour(QColor::fromRgb(kPreviewFloor));
    layout->addWidget(m_box);
    m_caption = new QLabel(QStringLiteral("As the game draws it: the large, medium and small zooms. Yellow is "
                                          "see-through in the game, so what the picture spills onto it is not shown."),
                           this);
    m_caption->setObjectName(QStringLiteral("PreviewCaption"));
    m_caption->setWordWrap(true);
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_caption->setMargin(6);
    layout->addWidget(m_caption);
}

void PreviewWindow::setPicture(const QImage& picture) {
    m_box->setImage(picture);
    fitToPicture();
}

void PreviewWindow::setCaption(const QString& caption) {
    m_caption->setText(caption);
    fitToPicture();
}

const QImage& PreviewWindow::picture() const {
    return m_box->image();
}

void PreviewWindow::fitToPicture() {
    // The size is reckoned here rather than left to adjustSize(): a window's size hint does not follow the height a
    // word-wrapped label needs at a given width, and adjustSize() would also keep the window within two thirds of
    // the screen, cutting the caption off a tall preview on a small or scaled screen.
    const QSize picture = m_box->image().size();
    if (picture.isEmpty())
        return; // nothing to show yet: the editor hands over its picture before it shows the window
    m_box->setFixedSize(picture);
    // Width first: a label reckons its height for no less than its minimum width.
    m_caption->setFixedWidth(picture.width());
    const int captionHeight = m_caption->heightForWidth(picture.width());
    m_caption->setFixedHeight(captionHeight);
    setFixedSize(picture.width(), picture.height() + captionHeight);
}

void PreviewWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another font (the application's, or the same one at another screen's resolution) or style wraps the caption
    // anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitToPicture();
}

} // namespace tellura
