#include "FramingButtons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

namespace tellura {

namespace {

struct FramingText {
    Framing mode;
    const char* name;
    const char* tip;
};

constexpr FramingText kTexts[] = {
    {Framing::Squeeze, "Squeeze", "Squeeze: the whole picture, squeezed to the screen's shape."},
    {Framing::Fill, "Fill",
     "Fill: the picture cut to the screen's shape. Drag in the screen picture to choose the part shown; the mouse "
     "wheel and the + and - keys zoom in and out."},
    {Framing::Fit, "Fit", "Fit: the whole picture with its shape kept, and black bands beside it."},
};

/// The picture of a framing at `side` pixels: a screen (a wide dark frame) and in it a sun, squeezed to the screen,
/// cut by it, or fitted between bands.
QPixmap framingPixmap(Framing mode, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double unit = side / 16.0;
    const QRectF screen(1.5 * unit, 3.5 * unit, 13 * unit, 9 * unit);
    painter.setPen(QPen(QColor(40, 40, 40), unit));
    painter.setBrush(QColor(70, 130, 200)); // the sky
    painter.drawRect(screen);
    painter.setClipRect(screen);
    painter.setPen(Qt::NoPen);
    const QColor sun(250, 200, 40);
    switch (mode) {
    case Framing::Squeeze: // a round sun stretched to the screen's width
        painter.setBrush(sun);
        painter.drawEllipse(screen.adjusted(unit, unit, -unit, -unit));
        break;
    case Framing::Fill: // the sun larger than the screen, cut at its edges
        painter.setBrush(sun);
        painter.drawEllipse(screen.center(), 7 * unit, 7 * unit);
        break;
    case Framing::Fit: // the round sun whole, black bands beside it
        painter.setBrush(Qt::black);
        painter.drawRect(QRectF(screen.left(), screen.top(), 2.5 * unit, screen.height()));
        painter.drawRect(QRectF(screen.right() - 2.5 * unit, screen.top(), 2.5 * unit, screen.height()));
        painter.setBrush(sun);
        painter.drawEllipse(screen.center(), 3.5 * unit, 3.5 * unit);
        break;
    }
    return pixmap;
}

} // namespace

QIcon framingIcon(Framing mode) {
    QIcon icon;
    for (const int side : {16, 32})
        icon.addPixmap(framingPixmap(mode, side));
    return icon;
}

FramingButtons::FramingButtons(QPushButton* squeeze, QPushButton* fill, QPushButton* fit, QObject* parent)
    : QObject(parent)
    , m_buttons{squeeze, fill, fit} {
    // The pictures where every button has room for one beside its caption (the three look alike), or has no caption.
    const bool room = std::ranges::all_of(m_buttons, [](const QPushButton* button) {
        return button->text().isEmpty() ||
               button->width() - button->fontMetrics().horizontalAdvance(button->text()) >= 16 + 20;
    });
    for (const FramingText& text : kTexts) {
        QPushButton* button = m_buttons[int(text.mode)];
        button->setCheckable(true);
        if (room) {
            button->setIcon(framingIcon(text.mode));
            button->setIconSize(QSize(16, 16).boundedTo(button->size() - QSize(6, 6)));
        }
        button->setToolTip(QString::fromUtf8(text.tip));
        button->setAccessibleName(QStringLiteral("Framing: ") + QString::fromUtf8(text.name));
        button->setAccessibleDescription(QString::fromUtf8(text.tip));
        connect(button, &QPushButton::clicked, this, [this, mode = text.mode] { setMode(mode); });
    }
    m_buttons[int(Framing::Squeeze)]->setChecked(true);
}

void FramingButtons::setMode(Framing mode) {
    // Like option buttons: the chosen one stays pressed, and pressing it again changes nothing.
    for (const FramingText& text : kTexts)
        m_buttons[int(text.mode)]->setChecked(text.mode == mode);
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}

} // namespace tellura
