// The installer's picture: the icon's television standing in the landscape that its screen shows, under a tall sky,
// for the side of the installer's finish page.
#include "Artwork.h"
#include "SmoothCanvas.h"

#include <tuple>

namespace tellura::artwork {

namespace {

QGradientStops stops(std::initializer_list<std::pair<double, QColor>> list) {
    QGradientStops out;
    for (const auto& [at, colour] : list)
        out.append({at, colour});
    return out;
}

} // namespace

QImage installerPicture() {
    constexpr int kWidth = 164;
    constexpr int kHeight = 314;
    SmoothCanvas canvas(kWidth, kHeight, QColor(30, 80, 200));
    const QTransform none;
    const QRectF all(0, 0, kWidth, kHeight);

    // The sky, darkest at the top, and the sun with its glow.
    canvas.fill(roundedRect(all, 0), none,
                linearGradient({0, 0}, {0, 230}, stops({{0, QColor(24, 60, 170)}, {1, QColor(130, 186, 255)}})));
    canvas.fill(ellipse({124, 52}, 34, 34), none,
                radialGradient({124, 52}, 34, stops({{0, QColor(255, 255, 200, 130)}, {1, QColor(255, 255, 0, 0)}})));
    canvas.fill(ellipse({124, 52}, 19, 19), none,
                radialGradient({119, 47}, 21, stops({{0, QColor(255, 255, 170)}, {1, QColor(255, 210, 0)}})));
    for (auto [x, y, r] : {std::tuple{30.0, 96.0, 13.0}, {46.0, 89.0, 16.0}, {63.0, 97.0, 12.0}})
        canvas.fill(ellipse({x, y}, r, r * 0.8), none, QColor(255, 255, 255));

    // Two green hills, the near one carrying the television.
    QPainterPath farHill;
    farHill.moveTo(0, 232);
    farHill.cubicTo(50, 196, 110, 200, kWidth, 220);
    farHill.lineTo(kWidth, kHeight);
    farHill.lineTo(0, kHeight);
    farHill.closeSubpath();
    canvas.fill(farHill, none, QColor(70, 200, 70));
    QPainterPath nearHill;
    nearHill.moveTo(0, 262);
    nearHill.cubicTo(40, 244, 100, 238, kWidth, 250);
    nearHill.lineTo(kWidth, kHeight);
    nearHill.lineTo(0, kHeight);
    nearHill.closeSubpath();
    canvas.fill(nearHill, none,
                linearGradient({0, 238}, {0, kHeight}, stops({{0, QColor(40, 160, 50)}, {1, QColor(20, 110, 40)}})));

    // The television, 128 pixels wide, its feet on the near hill over a soft shadow.
    canvas.fill(ellipse({82, 259}, 58, 7), none, QColor(0, 40, 0, 90));
    drawIconTelevision(canvas, QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(18, 141));
    return canvas.image();
}

} // namespace tellura::artwork
