// The chooser thumbnails: each television drawn large in the game's isometric view, in the colours of its template
// sprite, on the light grey of the window's screen.
//
// Model coordinates: u runs along the front of the set (to the right), v goes back into the room and z goes up. The
// view maps them to (u - v, -(u + v) / 2 - z): the front goes up to the right at the floor's slope of 1/2, the depth
// up to the left. Each face is drawn in its own plane through a QTransform, so rounded screens, knobs and gradients
// are drawn flat and sheared into place.
#include "Artwork.h"
#include "Colour.h"
#include "SmoothCanvas.h"

#include <vector>

namespace tellura::artwork {

namespace {

QPointF project(double u, double v, double z) {
    return {u - v, -(u + v) / 2 - z};
}

/// Maps (u, z) of the plane v = `v` onto the view.
QTransform frontPlane(double v) {
    return QTransform(1, -0.5, 0, -1, -v, -v / 2);
}
/// Maps (u, v) of the plane z = `z` onto the view.
QTransform topPlane(double z) {
    return QTransform(1, -0.5, -1, -0.5, 0, -z);
}
/// Maps (v, z) of the plane u = `u` onto the view.
QTransform sidePlane(double u) {
    return QTransform(-1, -0.5, 0, -1, u, -u / 2);
}

QGradientStops stops(std::initializer_list<std::pair<double, QColor>> list) {
    QGradientStops out;
    for (const auto& [at, colour] : list)
        out.append({at, colour});
    return out;
}

class Drawing {
public:
    Drawing(SmoothCanvas& canvas, const QTransform& view)
        : m_canvas(canvas)
        , m_view(view) {}

    /// Fills `rect` of the plane `plane`, corners rounded by `radius` (in the plane's units); a shader gets points
    /// in the plane's coordinates.
    void face(const QTransform& plane, const QRectF& rect, const Shader& shader, double radius = 0) {
        m_canvas.fill(roundedRect(rect, radius), plane * m_view, shader);
    }
    void face(const QTransform& plane, const QRectF& rect, QColor colour, double radius = 0) {
        m_canvas.fill(roundedRect(rect, radius), plane * m_view, colour);
    }
    void ellipse(const QTransform& plane, QPointF centre, double rx, double ry, const Shader& shader) {
        m_canvas.fill(artwork::ellipse(centre, rx, ry), plane * m_view, shader);
    }
    void ellipse(const QTransform& plane, QPointF centre, double rx, double ry, QColor colour) {
        m_canvas.fill(artwork::ellipse(centre, rx, ry), plane * m_view, colour);
    }
    void polygon(const std::vector<QPointF>& points, QColor colour) {
        m_canvas.fill(artwork::polygon(points), m_view, colour);
    }
    /// A box from (u0, v0, z0) to (u1, v0 + depth, z1): its left side, top and front, lit from the upper left.
    void box(double u0, double u1, double z0, double z1, double depth, QColor front, QColor top, QColor side,
             double v0 = 0) {
        face(sidePlane(u0), QRectF(v0, z0, depth, z1 - z0), side);
        face(topPlane(z1), QRectF(u0, v0, u1 - u0, depth), top);
        face(frontPlane(v0), QRectF(u0, z0, u1 - u0, z1 - z0), front);
    }

private:
    SmoothCanvas& m_canvas;
    QTransform m_view;
};

/// A soft shadow on the floor under a footprint.
void floorShadow(Drawing& d, double u0, double u1, double v0, double v1) {
    d.face(topPlane(0), QRectF(u0 - 4, v0 - 4, u1 - u0 + 8, v1 - v0 + 8),
           radialGradient(QPointF((u0 + u1) / 2, (v0 + v1) / 2), std::max(u1 - u0, v1 - v0) * 0.7,
                          stops({{0, QColor(0, 0, 0, 70)}, {1, QColor(0, 0, 0, 0)}})),
           6);
}

/// The switched-off glass: grey (or black) with a soft reflection across its upper left.
void glass(Drawing& d, const QRectF& rect, double radius, bool black) {
    const QColor base = black ? QColor(8, 8, 10) : QColor(100, 104, 104);
    // The face plane has z going up, so the visible top of the glass is the rect's bottom in plane units.
    d.face(frontPlane(0), rect,
           linearGradient(rect.bottomLeft(), rect.topRight(),
                          stops({{0, black ? QColor(40, 42, 48) : QColor(128, 132, 132)},
                                 {0.45, base.lighter(black ? 100 : 104)},
                                 {1, base.darker(112)}})),
           radius);
}

void knob(Drawing& d, QPointF centre, double radius, QColor colour) {
    d.ellipse(frontPlane(0), centre + QPointF(radius * 0.15, -radius * 0.15), radius, radius, colour.darker(200));
    d.ellipse(frontPlane(0), centre, radius, radius,
              radialGradient(centre + QPointF(-radius / 3, radius / 3), radius * 1.2,
                             stops({{0, colour.lighter(170)}, {1, colour.darker(120)}})));
}

struct Model {
    std::vector<QPointF> extent; ///< projected corners that bound the drawing
    void (*draw)(Drawing&);
};

void drawCheap(Drawing& d) {
    const QColor front(214, 200, 170), top(248, 242, 226), side(176, 160, 130);
    const QColor back(150, 136, 110), backTop(194, 180, 150);
    floorShadow(d, -2, 28, 0, 16);
    // Swivel foot and neck.
    d.ellipse(topPlane(0), QPointF(13, 8), 13, 8.5, QColor(84, 86, 92));
    d.ellipse(topPlane(1.5), QPointF(13, 8), 12.5, 8, QColor(160, 162, 168));
    d.box(10, 16, 1.5, 6, 4, QColor(110, 112, 118), QColor(150, 152, 158), QColor(90, 92, 98));
    // Tube back, narrowing towards the wall: its left side and top show.
    const std::vector<QPointF> tube{project(1, 3, 6),   project(25, 3, 25),  project(1, 3, 25),
                                    project(6, 17, 10), project(20, 17, 21), project(6, 17, 21)};
    d.polygon({tube[0], tube[2], tube[5], tube[3]}, back);
    d.polygon({tube[2], tube[1], tube[4], tube[5]}, backTop);
    // Front frame.
    d.box(0, 26, 5, 27, 3, front, top, side);
    d.face(frontPlane(0), QRectF(0.6, 5.6, 24.8, 20.8), QColor(230, 218, 192), 1.5);
    d.face(frontPlane(0), QRectF(1.4, 6.2, 24.2, 20.2), front, 1.5);
    // Screen in its dark lip.
    d.face(frontPlane(0), QRectF(1.8, 7.2, 15.6, 17.6), QColor(64, 58, 52), 2.5);
    glass(d, QRectF(2.6, 7.8, 14.2, 16.2), 2.2, false);
    // Knobs and speaker slots.
    knob(d, QPointF(21.5, 21.5), 1.9, QColor(110, 70, 44));
    knob(d, QPointF(21.5, 16.5), 1.9, QColor(110, 70, 44));
    for (int i = 0; i < 3; ++i)
        d.face(frontPlane(0), QRectF(19.5, 8.5 + i * 1.8, 4, 0.8), QColor(150, 134, 104));
}

void drawModerate(Drawing& d) {
    const QColor front(148, 94, 54), top(190, 134, 86), side(126, 78, 42);
    floorShadow(d, -2, 56, 0, 26);
    // Tapered legs at the four corners (the back right one is hidden).
    for (auto [u, v] : {std::pair{1.0, 20.0}, std::pair{1.0, 1.0}, std::pair{50.0, 1.0}})
        d.box(u, u + 3, 0, 6, 3, QColor(70, 42, 22), QColor(90, 56, 30), QColor(60, 36, 18), v);
    d.box(0, 54, 5, 52, 24, front, top, side);
    // Wood grain on the top and side.
    for (int i = 1; i < 6; ++i) {
        d.face(topPlane(52), QRectF(0, i * 4.0, 54, 0.35), QColor(176, 120, 74));
        d.face(sidePlane(0), QRectF(0, 5 + i * 8.0, 24, 0.4), QColor(112, 68, 36));
    }
    // Bezel and glass.
    d.face(frontPlane(0), QRectF(2.5, 11, 43.5, 39), QColor(44, 40, 38), 4);
    glass(d, QRectF(4, 12.4, 40.5, 36.2), 4, false);
    // Knobs, dial and speaker cloth.
    knob(d, QPointF(50, 45), 2.2, QColor(212, 176, 96));
    knob(d, QPointF(50, 38.5), 2.2, QColor(212, 176, 96));
    for (int i = 0; i < 7; ++i)
        d.face(frontPlane(0), QRectF(47.5, 13 + i * 2.6, 5, 1.1), QColor(108, 66, 36));
    d.face(frontPlane(0), QRectF(2.5, 6.2, 49, 3.8), QColor(82, 62, 46), 1);
    for (int i = 0; i < 24; ++i)
        d.face(frontPlane(0), QRectF(3 + i * 2.03, 6.2, 0.7, 3.8), QColor(62, 46, 34));
}

void drawExpensive(Drawing& d) {
    floorShadow(d, -2, 106, -2, 8);
    // A slim set standing on its speaker bar: thin frame, silver rim.
    d.box(0, 104, 0, 68, 4, QColor(46, 48, 54), QColor(120, 124, 134), QColor(70, 72, 80));
    d.face(frontPlane(0), QRectF(0, 0, 104, 68), QColor(150, 154, 164), 1.5);
    d.face(frontPlane(0), QRectF(0.7, 0.7, 102.6, 66.6), QColor(46, 48, 54), 1.2);
    d.face(frontPlane(0), QRectF(0.7, 0.7, 102.6, 3.6),
           linearGradient(QPointF(0, 4), QPointF(0, 0.7),
                          stops({{0, QColor(196, 200, 208)}, {1, QColor(132, 136, 146)}})));
    for (int i = 0; i < 40; ++i)
        d.face(frontPlane(0), QRectF(8 + i * 2.2, 1.9, 0.9, 1.2), QColor(112, 116, 126));
    d.ellipse(frontPlane(0), QPointF(97, 2.5), 0.9, 0.9, QColor(60, 200, 255));
    glass(d, QRectF(3, 5, 95.5, 62), 0.8, false);
}

void drawWallMount(Drawing& d) {
    // Hung on the wall: its shadow falls on the wall behind and below it.
    d.face(frontPlane(3), QRectF(3, -3, 100, 68), QColor(0, 0, 0, 40), 3);
    d.face(frontPlane(3), QRectF(2, -2, 100, 68), QColor(0, 0, 0, 40), 3);
    d.box(0, 100, 0, 68, 2.5, QColor(40, 40, 46), QColor(110, 112, 122), QColor(64, 64, 72));
    d.face(frontPlane(0), QRectF(0, 0, 100, 68), QColor(96, 98, 108), 1);
    d.face(frontPlane(0), QRectF(0.5, 0.5, 99, 67), QColor(40, 40, 46), 0.8);
    glass(d, QRectF(1.5, 1.5, 97, 65), 0.5, true);
    d.ellipse(frontPlane(0), QPointF(50, 0.9), 0.6, 0.4, QColor(168, 170, 178));
}

Model model(const QString& television) {
    auto corners = [](double u1, double v1, double z1) {
        std::vector<QPointF> points;
        for (double u : {0.0, u1})
            for (double v : {0.0, v1})
                for (double z : {0.0, z1})
                    points.push_back(project(u, v, z));
        return points;
    };
    if (television == "cheap")
        return {corners(26, 17, 27), drawCheap};
    if (television == "moderate")
        return {corners(54, 24, 52), drawModerate};
    if (television == "expensive")
        return {corners(104, 4, 68), drawExpensive};
    if (television == "wallmount")
        return {corners(103, 3, 68), drawWallMount};
    throw std::invalid_argument("no such television");
}

} // namespace

QImage thumbnail(const QString& television, int side) {
    const Model m = model(television);
    QRectF bounds;
    for (const QPointF& p : m.extent)
        bounds |= QRectF(p, QSizeF(0.001, 0.001));
    const double margin = side * 0.08;
    const double scale = std::min((side - 2 * margin) / bounds.width(), (side - 2 * margin) / bounds.height());
    QTransform view;
    view.translate(side / 2.0, side / 2.0);
    view.scale(scale, scale);
    view.translate(-bounds.center().x(), -bounds.center().y());

    SmoothCanvas canvas(side, side, QColor(kLightGrey));
    Drawing drawing(canvas, view);
    m.draw(drawing);
    const QImage image = canvas.image();
    return image;
}

} // namespace tellura::artwork
