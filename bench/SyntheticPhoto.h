#pragma once

// The benchmarks' stand-in for a photograph, made in code so that no picture file is shipped for them.

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace tellura::bench {

/// Soft gradients, `blobs` shapes with edges (radius `minRadius` plus up to `radiusRange`) and sensor-like grain:
/// thousands of colours and real entropy for a JPEG encoder, as a photograph has. The same seed gives the same picture.
inline QImage syntheticPhoto(QSize size, quint32 seed, int blobs, int minRadius, int radiusRange) {
    QImage photo(size, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(0.6, QColor(200, 210, 230));
    sky.setColorAt(1, QColor(60, 90, 40));
    painter.fillRect(photo.rect(), sky);
    QRandomGenerator random(seed);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < blobs; ++i) {
        const QColor colour(random.bounded(256), random.bounded(256), random.bounded(256));
        QRadialGradient blob(random.bounded(size.width()), random.bounded(size.height()),
                             minRadius + random.bounded(radiusRange));
        blob.setColorAt(0, colour);
        blob.setColorAt(1, colour.darker(250));
        painter.setBrush(blob);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(blob.center(), blob.radius(), blob.radius() * 0.7);
    }
    painter.end();
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int grain = int(random.bounded(17)) - 8;
            row[x] = qRgb(std::clamp(qRed(row[x]) + grain, 0, 255), std::clamp(qGreen(row[x]) + grain, 0, 255),
                          std::clamp(qBlue(row[x]) + grain, 0, 255));
        }
    }
    return photo;
}

} // namespace tellura::bench
