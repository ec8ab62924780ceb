#include "Framing.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tellura {

namespace {

bool usable(QSizeF size) {
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

/// The zoom and focus as placement() uses them: a zoom below 1 (or not finite) is 1, a focus component outside 0 to
/// 1 is brought back into it (and one that is not finite is the middle).
double usableZoom(double zoom) {
    return std::isfinite(zoom) && zoom > 1 ? zoom : 1.0;
}

double usableFraction(double f) {
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.5;
}

/// The part of the picture of the target's shape, `zoom` times smaller than the largest, centred on `centre` (in
/// picture pixels) and kept inside the picture.
QRectF fillCut(QSizeF picture, QSizeF target, QPointF centre, double zoom) {
    double w = picture.width(), h = picture.height();
    // Compared by cross-multiplying, so that a target of the picture's own shape takes the whole picture exactly.
    if (picture.width() * target.height() > picture.height() * target.width())
        w = picture.height() * target.width() / target.height();
    else
        h = picture.width() * target.height() / target.width();
    w /= zoom;
    h /= zoom;
    const double x = std::clamp(centre.x() - w / 2, 0.0, picture.width() - w);
    const double y = std::clamp(centre.y() - h / 2, 0.0, picture.height() - h);
    return QRectF(x, y, w, h);
}

QPointF focusOf(const QRectF& cut, QSizeF picture) {
    return QPointF(cut.center().x() / picture.width(), cut.center().y() / picture.height());
}

} // namespace

Placement placement(QSizeF picture, QSizeF target, const FramingChoice& choice) {
    if (!usable(picture) || !usable(target))
        return Placement{QRectF(), QRectF(), target};
    const QRectF whole(QPointF(0, 0), picture), all(QPointF(0, 0), target);
    switch (choice.mode) {
    case Framing::Squeeze:
        break;
    case Framing::Fill: {
        const QPointF centre(usableFraction(choice.focus.x()) * picture.width(),
                             usableFraction(choice.focus.y()) * picture.height());
        return Placement{fillCut(picture, target, centre, usableZoom(choice.zoom)), all, target};
    }
    case Framing::Fit: {
        double w = target.width(), h = target.height();
        if (picture.width() * target.height() > picture.height() * target.width())
            h = target.width() * picture.height() / picture.width();
        else
            w = target.height() * picture.width() / picture.height();
        return Placement{whole, QRectF((target.width() - w) / 2, (target.height() - h) / 2, w, h), target};
    }
    }
    return Placement{whole, all, target};
}

Placement pixelPlacement(QSize picture, QSize box, const FramingChoice& choice) {
    Placement p = placement(QSizeF(picture), QSizeF(box), choice);
    if (choice.mode == Framing::Fit && !p.inner.isEmpty()) {
        const int w = std::clamp(int(std::lround(p.inner.width())), 1, box.width());
        const int h = std::clamp(int(std::lround(p.inner.height())), 1, box.height());
        p.inner = QRectF((box.width() - w) / 2, (box.height() - h) / 2, w, h);
    }
    return p;
}

QPointF focusAfterDrag(QSizeF picture, QSizeF target, const FramingChoice& choice, QPointF distance) {
    if (choice.mode != Framing::Fill || !usable(picture) || !usable(target) || !std::isfinite(distance.x()) ||
        !std::isfinite(distance.y()))
        return choice.focus;
    const QRectF cut = placement(picture, target, choice).cut;
    const QPointF moved = cut.center() + QPointF(distance.x() * cut.width() / target.width(),
                                                 distance.y() * cut.height() / target.height());
    return focusOf(fillCut(picture, target, moved, usableZoom(choice.zoom)), picture);
}

FramingChoice zoomedAround(QSizeF picture, QSizeF target, const FramingChoice& choice, double factor) {
    if (!usable(picture) || !usable(target) || !std::isfinite(factor) || factor <= 0)
        return choice;
    FramingChoice zoomed = choice;
    zoomed.zoom = std::clamp(usableZoom(choice.zoom) * factor, 1.0, kMaxFramingZoom);
    const QRectF cut = fillCut(picture, target,
                               QPointF(usableFraction(choice.focus.x()) * picture.width(),
                                       usableFraction(choice.focus.y()) * picture.height()),
                               usableZoom(choice.zoom));
    zoomed.focus = focusOf(fillCut(picture, target, cut.center(), zoomed.zoom), picture);
    return zoomed;
}

QString framingProblem(const FramingChoice& choice) {
    const auto fraction = [](double f) { return std::isfinite(f) && f >= 0 && f <= 1; };
    if (!fraction(choice.focus.x()) || !fraction(choice.focus.y()))
        return QStringLiteral("The focus must lie on the picture: both its numbers from 0 to 1, not %1,%2.")
            .arg(choice.focus.x())
            .arg(choice.focus.y());
    if (!std::isfinite(choice.zoom) || choice.zoom < 1)
        return QStringLiteral("The zoom must be a finite number of at least 1, not %1.").arg(choice.zoom);
    // The editors zoom no closer; a part smaller still would show less than a pixel of a photo. The number is said in
    // the digits that tell it from the limit.
    if (choice.zoom > kMaxFramingZoom)
        return QStringLiteral("The zoom must be at most %1, not %2.")
            .arg(kMaxFramingZoom)
            .arg(QString::number(choice.zoom, 'g', QLocale::FloatingPointShortest));
    return {};
}

QString framingName(Framing mode) {
    switch (mode) {
    case Framing::Squeeze:
        break;
    case Framing::Fill:
        return QStringLiteral("fill");
    case Framing::Fit:
        return QStringLiteral("fit");
    }
    return QStringLiteral("squeeze");
}

std::optional<Framing> framingFromName(QStringView name) {
    for (Framing mode : {Framing::Squeeze, Framing::Fill, Framing::Fit})
        if (name.compare(framingName(mode), Qt::CaseInsensitive) == 0)
            return mode;
    return std::nullopt;
}

} // namespace tellura
