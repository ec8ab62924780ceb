// The template sprites and the switched-off screens.
//
// Every television is drawn around its screen: the screen face is the parallelogram on which the skew transfer
// lands the picture, computed with the transfer's own arithmetic, and the bezel, cabinet and stand are drawn around
// it. Faces in the plane of the screen are addressed like the screen (canvas column, row offset k); faces going back
// into the room are polygons in the game's isometric view. The light comes from the upper left, as in the game.
#include "Artwork.h"
#include "Catalogue.h"
#include "PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tellura::artwork {

namespace {

constexpr QRgb kYellow = qRgb(255, 255, 0);

// A catalogue resource path (":/assets/sprites/cheap.bmp") as a file under assets/ ("sprites/cheap.bmp").
QString assetFile(std::string_view resource) {
    return toQString(resource).remove(QStringLiteral(":/assets/"));
}

struct Shades {
    QRgb light;
    QRgb mid;
    QRgb dark;
};

/// Convex hull of a few points (monotone chain), for the rounded backs of the tube sets.
std::vector<QPointF> convexHull(std::vector<QPointF> points) {
    std::sort(points.begin(), points.end(),
              [](QPointF a, QPointF b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    auto cross = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    std::vector<QPointF> hull(2 * points.size());
    std::size_t k = 0;
    for (const QPointF& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

/// Puts the switched-off screen on the glass, pixel for pixel where the skew transfer puts a picture of that size.
/// Picture pixels for which `onGlass(X, Y)` is false are left to the bezel around them.
template <typename OnGlass>
void drawGlass(FrontFace& face, const QImage& screen, OnGlass onGlass) {
    for (int x = 0; x < screen.width(); ++x)
        for (int y = 0; y < screen.height(); ++y)
            if (onGlass(x, y))
                face.pixel(face.destinationX() + x, y, screen.pixel(x, y));
}

/// A box standing in the plane of the screen: columns [left, right] of the face (canvas columns), offsets
/// [top, bottom], going `depth` back. Draws its top and left faces; the front is drawn by the caller.
void drawBoxSides(FrontFace& face, int left, int right, int top, int bottom, double depth, QRgb topColour,
                  QRgb sideColour) {
    PixelCanvas& canvas = face.canvas();
    const double l = left;
    const double r = right + 1;
    canvas.fillPolygon({face.project(l, top), face.project(l, bottom + 1), face.project(l, bottom + 1, depth),
                        face.project(l, top, depth)},
                       sideColour);
    canvas.fillPolygon(
        {face.project(l, top), face.project(r, top), face.project(r, top, depth), face.project(l, top, depth)},
        topColour);
}

// ---------------------------------------------------------------------------------------------------------------
// Cheap: a small portable set with a tube back, its knobs to the right of the screen, on a round swivel stand.

void drawCheap(FrontFace& face, const QImage& screen) {
    PixelCanvas& canvas = face.canvas();
    const int x0 = face.destinationX(); // first screen column; the screen is 15 x 15

    const Shades plastic{qRgb(238, 228, 204), qRgb(214, 200, 170), qRgb(176, 160, 130)};
    const QRgb topColour = qRgb(248, 242, 226);
    const QRgb backColour = qRgb(150, 136, 110);
    const QRgb backTop = qRgb(200, 188, 160);
    const QRgb recess = qRgb(64, 58, 52);
    const QRgb knob = qRgb(110, 70, 44);
    const QRgb knobDark = qRgb(72, 44, 28);
    const QRgb knobLight = qRgb(196, 150, 110);
    const Shades metal{qRgb(196, 198, 204), qRgb(150, 152, 158), qRgb(92, 94, 100)};

    const int left = x0 - 2;
    const int right = x0 + 22;
    const int top = -3;
    const int bottom = 16;

    // Swivel foot: a round metal plate on the floor, its front showing under the set.
    const QPointF foot(x0 + 7.5, face.edgeY(x0 + 7.5, bottom) + 2.6);
    canvas.fillEllipse(foot + QPointF(0, 1), 8.6, 2.7, metal.dark);
    canvas.fillEllipse(foot, 8.6, 2.7, metal.mid);
    canvas.fillEllipse(foot + QPointF(-2, -0.6), 4.5, 1.2, metal.light);

    // Tube back: tapers from the front frame to a smaller back plate against the wall.
    std::vector<QPointF> back{face.project(left + 1, top + 1, 2),    face.project(right, top + 1, 2),
                              face.project(left + 1, bottom, 2),     face.project(right, bottom, 2),
                              face.project(left + 5, top + 4, 9),    face.project(right - 5, top + 4, 9),
                              face.project(left + 5, bottom - 4, 9), face.project(right - 5, bottom - 4, 9)};
    canvas.fillPolygon(convexHull(back), backColour);
    canvas.fillPolygon({face.project(left + 1, top + 1, 2), face.project(right, top + 1, 2),
                        face.project(right - 5, top + 4, 9), face.project(left + 5, top + 4, 9)},
                       backTop);

    // Front frame, two pixels deep, its edges catching the light from the upper left.
    drawBoxSides(face, left, right, top, bottom, 2, topColour, plastic.dark);
    face.fill(left, right, top, bottom, plastic.mid);
    face.span(left, top, bottom, plastic.light);
    for (int column = left; column <= right; ++column) {
        face.pixel(column, top, plastic.light);
        face.pixel(column, bottom, plastic.dark);
    }
    face.span(right, top + 1, bottom, plastic.dark);

    // Screen recess: in the shade of the frame above and left of the glass, its lower lip lit.
    face.fill(x0 - 1, x0 + 15, -1, 15, recess);
    face.fill(x0, x0 + 15, 15, 15, plastic.light);
    face.span(x0 + 15, 0, 15, plastic.light);
    drawGlass(face, screen, [](int x, int y) { return (x != 0 && x != 14) || (y != 0 && y != 14); });

    // Control panel: two round knobs and the speaker slots.
    const int panel = x0 + 17;
    for (int k : {2, 7}) {
        // Knobs are round on the screen, whatever the slant of the face they sit on.
        const int column = panel + 1;
        const int row = face.row(column, k);
        canvas.set(column, row - 1, knobLight);
        canvas.set(column - 1, row, knob);
        canvas.set(column, row, knob);
        canvas.set(column + 1, row, knobDark);
        canvas.set(column, row + 1, knobDark);
        canvas.set(column + 1, row + 1, plastic.dark);
    }
    for (int k = 11; k <= 14; k += 1 + (k % 2))
        for (int column = panel; column <= panel + 3; ++column)
            face.pixel(column, k, plastic.dark);
}

// ---------------------------------------------------------------------------------------------------------------
// Moderate: a large tube set in a wooden console cabinet, knobs to the right of the screen, a speaker below.

void drawModerate(FrontFace& face, const QImage& screen) {
    PixelCanvas& canvas = face.canvas();
    const int x0 = face.destinationX(); // the screen is 44 x 41
    const Shades wood{qRgb(178, 120, 74), qRgb(148, 94, 54), qRgb(104, 62, 32)};
    const QRgb topColour = qRgb(192, 136, 88);
    const QRgb topGrain = qRgb(178, 122, 76);
    const QRgb sideColour = qRgb(126, 78, 42);
    const QRgb sideGrain = qRgb(114, 70, 36);
    const QRgb frontGrain = qRgb(138, 86, 48);
    const QRgb leg = qRgb(70, 42, 22);
    const QRgb bezel = qRgb(44, 40, 38);
    const QRgb bezelLight = qRgb(96, 88, 80);
    const QRgb brass = qRgb(226, 194, 116);
    const QRgb brassMid = qRgb(186, 150, 72);
    const QRgb brassDark = qRgb(120, 90, 40);

    const int left = x0 - 3;
    const int right = x0 + 49;
    const int top = -2;
    const int bottom = 44; // the cabinet; its legs reach three rows lower
    const int legBottom = 47;
    const double depth = 8;

    // The back left leg shows under the side of the cabinet.
    canvas.fillPolygon({face.project(left, bottom, depth - 2.5), face.project(left, legBottom + 1, depth - 2.5),
                        face.project(left, legBottom + 1, depth - 0.5), face.project(left, bottom, depth - 0.5)},
                       leg);

    drawBoxSides(face, left, right, top, bottom, depth, topColour, sideColour);
    // Grain runs back into the room on the side, along the front on the top.
    for (int k = top + 7; k < bottom - 2; k += 9)
        canvas.fillPolygon({face.project(left, k), face.project(left, k + 1), face.project(left, k + 1, depth),
                            face.project(left, k, depth)},
                           sideGrain);
    for (double d : {2.5, 5.5})
        canvas.fillPolygon({face.project(left + 2, top, d), face.project(right - 3, top, d),
                            face.project(right - 3, top, d + 1), face.project(left + 2, top, d + 1)},
                           topGrain);

    face.fill(left, right, top, bottom, wood.mid);
    for (int k = top + 4; k < bottom - 4; k += 7)
        for (int column = x0 + 45; column <= right - 1; ++column)
            face.pixel(column, k + (column % 3 == 0 ? 1 : 0), frontGrain);
    face.span(left, top, bottom, wood.light);
    for (int column = left; column <= right; ++column) {
        face.pixel(column, top, wood.light);
        face.pixel(column, bottom, wood.dark);
    }
    face.span(right, top + 1, bottom, wood.dark);

    // Front legs.
    for (int column : {left, left + 1, left + 2, right - 2, right - 1, right})
        face.span(column, bottom + 1, legBottom, leg);

    // Black bezel around the glass, in shade at its top and left, lit on its lower lip.
    face.fill(x0 - 1, x0 + 44, -1, 41, bezel);
    for (int column = x0; column <= x0 + 44; ++column)
        face.pixel(column, 41, bezelLight);
    face.span(x0 + 44, 0, 41, bezelLight);
    drawGlass(face, screen, [](int x, int y) {
        const bool cornerX = x == 0 || x == 43;
        const bool cornerY = y == 0 || y == 40;
        return !(cornerX && cornerY);
    });
    face.pixel(x0 + 43, 40, bezelLight);

    // Two brass knobs, round on the screen, and the speaker slots under them.
    const int knobColumn = x0 + 47;
    for (int k : {3, 10}) {
        const int row = face.row(knobColumn, k);
        canvas.set(knobColumn - 1, row - 1, brass);
        canvas.set(knobColumn, row - 1, brassMid);
        canvas.set(knobColumn - 1, row, brassMid);
        canvas.set(knobColumn, row, brassMid);
        canvas.set(knobColumn + 1, row, brassDark);
        canvas.set(knobColumn, row + 1, brassDark);
        canvas.set(knobColumn + 1, row + 1, wood.dark);
    }
    for (int k = 17; k <= 37; k += 2)
        face.fill(x0 + 46, x0 + 48, k, k, wood.dark);
}

// ---------------------------------------------------------------------------------------------------------------
// Expensive: a wide flat set on two floor tiles. Thin frame, a brushed speaker bar along the bottom.

void drawExpensive(FrontFace& face, const QImage& screen) {
    PixelCanvas& canvas = face.canvas();
    const int x0 = face.destinationX(); // the screen is 95 x 65; the frame reaches 3 left and 5 right of it
    const QRgb rimLight = qRgb(178, 182, 192);
    const QRgb rimDark = qRgb(96, 100, 110);
    const QRgb frame = qRgb(40, 42, 48);
    const QRgb frameLight = qRgb(62, 64, 72);
    const QRgb bar = qRgb(176, 180, 190);
    const QRgb barShade = qRgb(138, 142, 152);
    const QRgb led = qRgb(60, 200, 255);

    const int left = x0 - 3;
    const int right = x0 + 99;
    for (int column = left; column <= right; ++column) {
        const int x = column - x0;
        // The top right corner is rounded off.
        const int top = x >= 98 ? 1 : 0;
        face.span(column, top, 67, frame);
        face.pixel(column, top, rimLight);
        // Speaker bar along the bottom, perforated.
        face.span(column, 65, 66, bar);
        if (x > 4 && x < 90 && x % 2 == 0)
            face.pixel(column, 66, barShade);
        face.pixel(column, 67, rimDark);
    }
    face.span(left, 1, 66, rimLight);
    face.span(left + 1, 1, 64, frameLight);
    face.span(right, 2, 66, rimDark);
    face.span(right - 1, 1, 1, rimLight);
    face.pixel(right, 1, rimDark);
    drawGlass(face, screen, [](int, int y) { return y >= 2; });
    // The glass sits a little behind the frame: a thin shadow under the top edge.
    for (int column = x0; column <= x0 + 94; ++column)
        face.pixel(column, 1, frameLight);
    // Touch buttons down the right edge of the frame.
    for (int k : {24, 29, 34})
        face.pixel(x0 + 97, k, rimDark);
    face.pixel(x0 + 92, 65, led);
    canvas.set(x0 + 93, face.row(x0 + 93, 65), led);
}

// ---------------------------------------------------------------------------------------------------------------
// Wall Mount: a slim black panel hung on the wall across two tiles; the glass runs almost to its edges.

void drawWallMount(FrontFace& face, const QImage& screen) {
    const int x0 = face.destinationX(); // the screen is 99 x 68; the panel fills it but for its first and last row
    const QRgb frame = qRgb(38, 38, 44);
    const QRgb frameLight = qRgb(112, 114, 124);
    const QRgb frameDark = qRgb(22, 22, 26);
    const QRgb logo = qRgb(176, 178, 186);
    face.fill(x0, x0 + 98, 1, 66, frame);
    for (int column = x0; column <= x0 + 98; ++column) {
        face.pixel(column, 1, frameLight);
        face.pixel(column, 66, frameDark);
    }
    face.span(x0, 1, 65, frameLight);
    face.span(x0 + 98, 2, 66, frameDark);
    drawGlass(face, screen, [](int x, int y) { return x >= 1 && x <= 97 && y >= 2 && y <= 65; });
    face.pixel(x0 + 48, 66, logo);
    face.pixel(x0 + 49, 66, logo);
}

} // namespace

const std::vector<SpriteGeometry>& spriteGeometries() {
    static const std::vector<SpriteGeometry> all = [] {
        std::vector<SpriteGeometry> geometries;
        // The base game and Superstar editors of a television share its tiles.
        for (const EditorConfig& editor : allEditorConfigs()) {
            for (const TileConfig& tile : editor.tiles) {
                const QString file = assetFile(tile.templateResource);
                if (std::none_of(geometries.begin(), geometries.end(),
                                 [&file](const SpriteGeometry& known) { return known.file == file; }))
                    geometries.push_back(
                        {file, editor.screenSize, tile.destinationX, tile.destinationY, tile.spriteBounds});
            }
        }
        return geometries;
    }();
    return all;
}

QImage defaultScreen(const QString& name) {
    const bool black = name == "wallmount";
    QSize size;
    for (const EditorConfig& editor : allEditorConfigs()) {
        if (assetFile(editor.screenImageResource) == QStringLiteral("screens/%1.bmp").arg(name))
            size = editor.screenSize;
    }
    if (size.isEmpty())
        throw std::invalid_argument("no such screen");

    const QRgb glass = black ? qRgb(0, 0, 0) : qRgb(100, 104, 104);
    const QRgb sheen = black ? qRgb(14, 14, 16) : qRgb(110, 114, 114);
    QImage image(size, QImage::Format_RGB32);
    image.fill(glass);
    // A faint reflection across the upper left of the glass.
    const double w = size.width();
    const double h = size.height();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double d = (x + 0.5) / w + (y + 0.5) / h;
            if (d > 0.28 && d < 0.52)
                image.setPixel(x, y, sheen);
        }
    }
    return image;
}

QImage templateSprite(const SpriteGeometry& geometry) {
    // A two-tile set is drawn whole on each of its sprites, placed by that tile's transfer destination, and the
    // tile's box cuts out its part: the two parts then meet at the seam exactly as the pasted picture does.
    PixelCanvas canvas(136, 384, kYellow);
    canvas.setClip(geometry.box);
    FrontFace face(canvas, geometry.destinationX, geometry.destinationY);
    const QString& file = geometry.file;
    if (file.contains("cheap")) {
        drawCheap(face, defaultScreen("cheap"));
    } else if (file.contains("moderate")) {
        drawModerate(face, defaultScreen("moderate"));
    } else if (file.contains("expensive")) {
        drawExpensive(face, defaultScreen("expensive"));
    } else if (file.contains("wallmount")) {
        drawWallMount(face, defaultScreen("wallmount"));
    } else {
        throw std::invalid_argument("no such sprite");
    }
    return canvas.image();
}

} // namespace tellura::artwork
