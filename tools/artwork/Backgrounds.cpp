// The window backgrounds: a dark television set seen from the front, its light-grey screen holding every control of
// the windows, and a remote control lying at the right edge.
#include "Artwork.h"
#include "Colour.h"
#include "SmoothCanvas.h"

namespace tellura::artwork {

namespace {

QGradientStops stops(std::initializer_list<std::pair<double, QColor>> list) {
    QGradientStops out;
    for (const auto& [at, colour] : list)
        out.append({at, colour});
    return out;
}

class Painter {
public:
    explicit Painter(SmoothCanvas& canvas)
        : m_canvas(canvas) {}
    void fill(const QPainterPath& path, QColor colour) { m_canvas.fill(path, QTransform(), colour); }
    void fill(const QPainterPath& path, const Shader& shader) { m_canvas.fill(path, QTransform(), shader); }

    /// A rounded key with a drop shadow, lit from above.
    void button(const QRectF& rect, const QColor& colour, double radius) {
        fill(roundedRect(rect.translated(0, 1.5), radius), QColor(10, 10, 12));
        fill(roundedRect(rect, radius), linearGradient(rect.topLeft(), rect.bottomLeft(),
                                                       stops({{0, colour.lighter(135)}, {1, colour.darker(115)}})));
    }

private:
    SmoothCanvas& m_canvas;
};

/// A remote control standing up along the right edge of the set, buttons facing the user.
void drawRemote(Painter& p, const QRectF& body) {
    // Shadow on the set behind it.
    p.fill(roundedRect(body.translated(5, 6), 14), QColor(0, 0, 0, 110));
    p.fill(roundedRect(body, 14),
           linearGradient(body.topLeft(), body.topRight(),
                          stops({{0, QColor(92, 96, 106)}, {0.18, QColor(70, 73, 82)}, {1, QColor(44, 46, 52)}})));
    QPainterPath rim = roundedRect(body.adjusted(0.4, 0.4, -0.4, -0.4), 13.6);
    rim.addPath(roundedRect(body.adjusted(1.6, 1.6, -1.6, -1.6), 12.4));
    p.fill(rim, QColor(130, 134, 146));

    const double cx = body.center().x();
    double y = body.top() + 18;
    // Infrared window and power button.
    p.fill(roundedRect(QRectF(cx - 12, body.top() + 6, 24, 5), 2.5), QColor(24, 24, 28));
    p.fill(ellipse(QPointF(cx + 10, y + 9.5), 9, 9), QColor(20, 8, 8));
    p.fill(ellipse(QPointF(cx + 10, y + 8), 8, 8),
           radialGradient(QPointF(cx + 8, y + 6), 10, stops({{0, QColor(255, 110, 96)}, {1, QColor(178, 28, 24)}})));
    y += 30;

    // Number pad.
    const double key = 13;
    const double gap = 6;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            p.button(QRectF(cx - 1.5 * key - gap + col * (key + gap), y + row * (key + gap - 2), key, 10),
                     QColor(150, 154, 164), 3);
    y += 4 * (key + gap - 2) + 10;

    // Direction pad with its OK button.
    const QPointF pad(cx, y + 26);
    p.fill(ellipse(pad + QPointF(0, 1.5), 25, 25), QColor(16, 16, 18));
    p.fill(ellipse(pad, 24, 24),
           radialGradient(pad - QPointF(8, 8), 34, stops({{0, QColor(120, 124, 136)}, {1, QColor(62, 64, 72)}})));
    p.fill(ellipse(pad, 12, 12), QColor(36, 38, 44));
    p.fill(ellipse(pad, 10, 10),
           radialGradient(pad - QPointF(3, 3), 12, stops({{0, QColor(120, 190, 240)}, {1, QColor(40, 110, 180)}})));
    for (int i = 0; i < 4; ++i) {
        QTransform turn;
        turn.translate(pad.x(), pad.y());
        turn.rotate(90.0 * i);
        p.fill(turn.map(polygon({QPointF(0, -21), QPointF(-3.5, -16.5), QPointF(3.5, -16.5)})), QColor(210, 214, 222));
    }
    y += 62;

    // Volume and channel rockers.
    for (double x : {cx - 19.0, cx + 5.0}) {
        p.button(QRectF(x, y, 14, 40), QColor(96, 100, 112), 7);
        p.fill(roundedRect(QRectF(x + 4, y + 8, 6, 2), 0), QColor(210, 214, 222));
        p.fill(roundedRect(QRectF(x + 6, y + 6, 2, 6), 0), QColor(210, 214, 222));
        p.fill(roundedRect(QRectF(x + 4, y + 30, 6, 2), 0), QColor(210, 214, 222));
    }
    y += 54;

    // Four colour keys.
    const QColor keys[] = {QColor(206, 52, 44), QColor(60, 170, 70), QColor(226, 196, 50), QColor(52, 110, 200)};
    for (int i = 0; i < 4; ++i)
        p.button(QRectF(cx - 22 + i * 11.5, y, 9, 7), keys[i], 2);
}

} // namespace

QImage background(bool large) {
    const QSize size = large ? QSize(815, 565) : QSize(750, 475);
    // The screen holds the controls of every window drawn on this background with room to spare; the set's frame
    // is narrow at the top, where the controls come closest.
    const QRect screen = large ? QRect(QPoint(50, 14), QPoint(699, 523)) : QRect(QPoint(50, 14), QPoint(635, 431));
    const double radius = 12;

    SmoothCanvas canvas(size.width(), size.height(), Qt::black);
    Painter p(canvas);

    // The set: dark plastic, lit from above, a bright edge along its top.
    const QRectF all(0, 0, size.width(), size.height());
    p.fill(roundedRect(all, 0),
           linearGradient(QPointF(0, 0), QPointF(0, size.height()),
                          stops({{0, QColor(60, 62, 70)}, {0.08, QColor(44, 46, 52)}, {1, QColor(24, 25, 29)}})));
    p.fill(roundedRect(QRectF(0, 0, size.width(), 2), 0), QColor(98, 102, 114));

    // The bezel around the screen: the frame's edge catches the light at its top and left, the bevel going down
    // into the opening is in shade there and lit at the bottom and right.
    const QRectF opening = QRectF(screen).adjusted(-6, -6, 7, 7);
    p.fill(roundedRect(opening.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 7.5),
           linearGradient(opening.topLeft(), opening.bottomRight(),
                          stops({{0, QColor(120, 124, 136)}, {0.5, QColor(58, 60, 68)}, {1, QColor(30, 31, 36)}})));
    p.fill(roundedRect(opening, radius + 6),
           linearGradient(opening.topLeft(), opening.bottomRight(),
                          stops({{0, QColor(8, 8, 10)}, {0.6, QColor(22, 23, 26)}, {1, QColor(70, 74, 84)}})));

    // The screen itself: plain light grey wherever a control can sit, with a faint shade along its top and left
    // edges where the bezel overhangs it.
    const QRectF glass = QRectF(screen).adjusted(0, 0, 1, 1);
    const QPainterPath glassPath = roundedRect(glass, radius);
    p.fill(glassPath, QColor(kLightGrey));
    p.fill(glassPath, [glass](QPointF at) {
        const double fromTop = at.y() - glass.top();
        const double fromLeft = at.x() - glass.left();
        const double shade =
            std::max(fromTop < 4 ? 70 * (1 - fromTop / 4) : 0.0, fromLeft < 4 ? 60 * (1 - fromLeft / 4) : 0.0);
        return QColor(0, 0, 0, int(shade));
    });

    // Power light and speaker slots in the frame under the screen.
    const double below = screen.bottom() + 1 + (size.height() - screen.bottom() - 1) / 2.0;
    p.fill(ellipse(QPointF(screen.right() - 16, below), 3.5, 3.5), QColor(10, 40, 14));
    p.fill(ellipse(QPointF(screen.right() - 16, below - 0.5), 2.5, 2.5), QColor(80, 230, 100));
    for (int i = 0; i < 14; ++i)
        p.fill(roundedRect(QRectF(screen.left() + 20 + i * 9, below - 5, 4, 10), 2), QColor(12, 12, 14));

    // The remote control, in the frame to the right of the screen.
    const double stripLeft = screen.right() + 8;
    const double stripWidth = size.width() - stripLeft;
    const double width = 58;
    const double height = 300;
    drawRemote(p, QRectF(stripLeft + (stripWidth - width) / 2 - 4, (size.height() - height) / 2 - 6, width, height));
    return canvas.image();
}

} // namespace tellura::artwork
