/*
 * Opens a top-level window over the editor that stacks a borderless picture box above a
 * word-wrapped caption. It resizes itself to fit each picture it is handed.
 */
#include "PreviewWindow.h"

#include "FormWindow.h"
#include "PictureBox.h"
#include "Preview.h"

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
    m_caption->setWordWrap(true);
    m_caption->setMargin(6);
    layout->addWidget(m_caption);
}

void PreviewWindow::setPicture(const QImage& picture) {
    m_box->setImage(picture);
    // The box is fixed to the picture's size and the caption to its width, so adjustSize fits the
    // window exactly, with the caption's wrapped height following from that width.
    m_box->setFixedSize(picture.size());
    m_caption->setFixedWidth(picture.width());
    adjustSize();
}

const QImage& PreviewWindow::picture() const {
    return m_box->image();
}

} // namespace tellura
