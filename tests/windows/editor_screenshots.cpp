// Draws the screenshots of the seven screen editors for the documentation: each editor as the program shows it, with
// a picture opened and pasted onto the television; then the Superstar Cheap editor working in an export folder
// (SS_Form4-export-folder.png), the preview window of the Wall Mount television (Preview.png), and the window that puts
// a picture on any object, with a painting's export open (FaceEditor.png, and its preview FaceEditor-Preview.png).
// Run it on a real display:
//   editor_screenshots <output folder>

#include "BuiltInPictures.h"
#include "Catalogue.h"
#include "FaceEditor.h"
#include "Forms.h"
#include "PictureFiles.h"
#include "ScreenEditor.h"
#include "TestExports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace tellura;

namespace {

// A sunset over the sea with the program's name: bright, with edges that show how the picture is squeezed and
// sheared.
QImage samplePicture() {
    QImage picture(640, 480, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(40, 30, 120));
    sky.setColorAt(1, QColor(250, 140, 60));
    painter.fillRect(0, 0, 640, 300, sky);
    painter.setBrush(QColor(255, 220, 90));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(320, 300), 110, 110);
    QLinearGradient sea(0, 300, 0, 480);
    sea.setColorAt(0, QColor(20, 90, 160));
    sea.setColorAt(1, QColor(10, 30, 70));
    painter.fillRect(0, 300, 640, 180, sea);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(110);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 20, 640, 160), Qt::AlignCenter, QStringLiteral("Tellura!"));
    return picture;
}

// A painting hanging on a wall that runs up to the right, as the object tool exports it, at `zoom` (0 large, 1 medium,
// 2 small): a wooden frame around a pale canvas, on the see-through yellow. The canvas is the face
// (28, 84), (108, 44), (28, 172) of the large frame.
QImage paintingSprite(int zoom) {
    const double scale = 1.0 / (1 << zoom);
    QImage sprite(QSize(136, 220) * scale, QImage::Format_RGB32);
    sprite.fill(qRgb(255, 255, 0));
    QPainter painter(&sprite);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    const auto side = [&painter](QPointF topLeft, double width, double height, QColor colour) {
        painter.setBrush(colour);
        painter.drawPolygon(QPolygonF{topLeft, topLeft + QPointF(width, -width / 2),
                                      topLeft + QPointF(width, height - width / 2), topLeft + QPointF(0, height)});
    };
    side(QPointF(16, 80), 100, 104, QColor(92, 54, 24));  // the frame's edge, towards the viewer
    side(QPointF(20, 80), 96, 100, QColor(150, 96, 44));  // the frame
    side(QPointF(28, 84), 80, 88, QColor(236, 230, 214)); // the canvas
    return sprite;
}

/// An export of `config`'s television as the object tool writes it with "All Zooms", into `folder`: a description, and
/// the front view of each of `channels` on every tile in every zoom, drawn as the built-in sprite.
void writeTelevisionExport(const QString& folder, const QString& object, const EditorConfig& config,
                           std::initializer_list<Channel> channels) {
    std::vector<testing::ExportSprite> sprites;
    for (const SaveTarget& row : config.saveTable) {
        if (std::find(channels.begin(), channels.end(), row.channel) == channels.end())
            continue;
        const QString name = toQString(row.defaultFileName).section(QStringLiteral("_large_"), 0, 0);
        const QImage large = builtInPicture(config.tile(row.tile)->templateResource);
        testing::ExportSprite sprite{name, {}};
        for (int zoom = 0; zoom < kZoomCount; ++zoom) {
            const QImage frame = large.scaled(spriteSizeAt(zoom), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                     .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
            sprite.frames.push_back(testing::exportFrame(
                zoom, 0, QStringLiteral("%1\\%1_%2_front_p.bmp").arg(name, zoomWord(zoom)), frame));
        }
        sprites.push_back(sprite);
    }
    testing::writeExport(folder, object, sprites);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(output);

    QTemporaryDir work;
    const QString picture = work.filePath(QStringLiteral("sunset.jpg"));
    samplePicture().save(picture, "JPEG", 92);

    Forms::registerAllWindows();
    int failures = 0;
    for (const EditorConfig& config : allEditorConfigs()) {
        const QString name = toQString(config.windowName);
        auto* editor = qobject_cast<ScreenEditor*>(Forms::show(name));
        if (!editor || !QTest::qWaitForWindowExposed(editor) || !editor->openPicture(picture)) {
            qWarning("could not show %s with the picture", qPrintable(name));
            ++failures;
            continue;
        }
        editor->pasteScreen();
        QTest::qWait(200);
        const QString file = QDir(output).filePath(name + QStringLiteral(".png"));
        if (!editor->grab().save(file)) {
            qWarning("could not save %s", qPrintable(file));
            ++failures;
        }
        editor->Unload();
        QTest::qWait(50);
    }

    // An export as the object tool writes it with "All Zooms": a description, and every zoom of three channels.
    if (auto* editor = qobject_cast<ScreenEditor*>(Forms::show(QStringLiteral("SS_Form4")))) {
        const QString folder = work.filePath(QStringLiteral("my-tv-export"));
        writeTelevisionExport(folder, QStringLiteral("MyTV"), editor->config(),
                              {Channel::Action, Channel::News, Channel::Sports});
        if (!QTest::qWaitForWindowExposed(editor)) {
            qWarning("the Cheap editor with the export folder was not shown");
            ++failures;
        }
        editor->attachExportFolder(folder);
        editor->findChild<QAbstractButton*>(QStringLiteral("OptNews"))->click();
        editor->openPicture(picture);
        editor->setFramingMode(Framing::Fill);
        editor->pasteScreen();
        editor->saveTv();
        QTest::qWait(200);
        if (!editor->grab().save(QDir(output).filePath(QStringLiteral("SS_Form4-export-folder.png")))) {
            qWarning("could not save the export-folder screenshot");
            ++failures;
        }
        editor->Unload();
        QTest::qWait(50);
    } else {
        qWarning("the Cheap editor could not be opened");
        ++failures;
    }

    // The Wall Mount's preview, with its News sprites exported in every zoom: each zoom as it will be written.
    if (auto* editor = qobject_cast<ScreenEditor*>(Forms::show(QStringLiteral("SS_Form6")))) {
        if (!QTest::qWaitForWindowExposed(editor)) {
            qWarning("the Wall Mount editor was not shown");
            ++failures;
        }
        const QString folder = work.filePath(QStringLiteral("wall-tv-export"));
        writeTelevisionExport(folder, QStringLiteral("MyWallTV"), editor->config(), {Channel::News});
        editor->attachExportFolder(folder);
        editor->findChild<QAbstractButton*>(QStringLiteral("OptNewsLeft"))->click();
        editor->openPicture(picture);
        editor->pasteScreen();
        editor->showPreview();
        QWidget* preview = editor->findChild<QWidget*>(QStringLiteral("PreviewWindow"));
        QTest::qWait(200);
        if (!preview || !preview->grab().save(QDir(output).filePath(QStringLiteral("Preview.png")))) {
            qWarning("could not save the preview screenshot");
            ++failures;
        }
        editor->Unload();
        QTest::qWait(50);
    } else {
        qWarning("the Wall Mount editor could not be opened");
        ++failures;
    }
    // The window for any object, with a painting's export open and the sunset on the painting's canvas, filled.
    {
        const QString folder = work.filePath(QStringLiteral("painting-export"));
        std::vector<testing::ExportFrame> frames;
        for (int zoom = 0; zoom < 3; ++zoom) {
            frames.push_back(testing::exportFrame(
                zoom, 0, QStringLiteral("painting\\Painting_%1_front_p.bmp").arg(zoomWord(zoom)),
                paintingSprite(zoom).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)));
        }
        testing::writeExport(folder, QStringLiteral("Painting"), {{QStringLiteral("painting"), frames, 128, 1}});
        auto* editor = qobject_cast<FaceEditor*>(Forms::show(FaceEditor::windowName()));
        if (!editor || !QTest::qWaitForWindowExposed(editor) || !editor->openExportFolder(folder) ||
            !editor->openPicture(picture)) {
            qWarning("the window for any object could not be shown with the painting");
            ++failures;
        } else {
            editor->setFace(Face{QPointF(28, 84), QPointF(108, 44), QPointF(28, 172)});
            editor->setFramingMode(Framing::Fill);
            editor->chooseHandle(FaceHandle::TopRight);
            QTest::qWait(300);
            if (!editor->grab().save(QDir(output).filePath(QStringLiteral("FaceEditor.png")))) {
                qWarning("could not save the screenshot of the window for any object");
                ++failures;
            }
            editor->showPreview();
            QWidget* preview = editor->findChild<QWidget*>(QStringLiteral("PreviewWindow"));
            QTest::qWait(200);
            if (!preview || !preview->grab().save(QDir(output).filePath(QStringLiteral("FaceEditor-Preview.png")))) {
                qWarning("could not save the preview of the painting");
                ++failures;
            }
            editor->Unload();
            QTest::qWait(50);
        }
    }
    return failures == 0 ? 0 : 1;
}
