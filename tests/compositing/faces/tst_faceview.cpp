// The frames of one view of a sprite: which files a described view reads and how, where each file's original is kept,
// and a picture composed into a frame that lies further in on its canvas.

#include "TestExports.h"

#include "ExportDescription.h"
#include "FaceView.h"
#include "KeptOriginals.h"
#include "PictureFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tellura;
using namespace tellura::testing;

namespace {

QImage rgb32(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_RGB32);
}

QImage uniform(QSize size, QRgb colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

/// A source of frames that are given, not read: a frame cut from a larger canvas, as the game's own files keep them.
class GivenFrames final : public FaceSource {
public:
    explicit GivenFrames(std::vector<FaceFrame> frames)
        : m_frames(std::move(frames)) {}
    std::vector<FaceFrame> read() const override { return m_frames; }

private:
    std::vector<FaceFrame> m_frames;
};

} // namespace

class TestFaceView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void describedViewReadsEachFileOnce_data();
    void describedViewReadsEachFileOnce();
    void framesAreReadFromTheKeptOriginals();
    void originalsAreKeptWhereTheExportKeepsThem_data();
    void originalsAreKeptWhereTheExportKeepsThem();
    void aCroppedFrameIsPaintedWhereItLiesOnItsCanvas();

private:
    /// Reads view `rotation` of the first sprite of the description at `xml`, in the export folder `root`.
    static FaceView view(const QString& root, const QString& xml, int rotation);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFaceView::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

FaceView TestFaceView::view(const QString& root, const QString& xml, int rotation) {
    const ExportDescription description = readExportDescription(xml, root);
    return FaceView::described(root, description, 0, rotation);
}

void TestFaceView::describedViewReadsEachFileOnce_data() {
    QTest::addColumn<std::vector<ExportFrame>>("described");
    QTest::addColumn<QStringList>("read"); // the frames read, large first: "zoom:file", a file "-" when missing
    QTest::addColumn<QString>("problem");  // a part of problem(); empty when the view can be saved

    const auto frame = [](int zoom, int rotation, const char* name, QImage bitmap = QImage()) {
        return exportFrame(zoom, rotation, QString::fromLatin1(name), bitmap);
    };
    QTest::newRow("every zoom, the large first")
        << std::vector<ExportFrame>{frame(2, 0, "s\\small.bmp"), frame(0, 0, "s\\large.bmp"),
                                    frame(1, 0, "s\\medium.bmp"), frame(0, 1, "s\\other-view.bmp")}
        << QStringList{"0:s/large.bmp", "1:s/medium.bmp", "2:s/small.bmp"} << QString();
    // The file named for the medium zoom first and for the large one after is the large frame.
    QTest::newRow("a file named twice is one frame")
        << std::vector<ExportFrame>{frame(1, 0, "s\\one.bmp", ownSpriteAtZoom(0)), frame(0, 0, "s\\one.bmp"),
                                    frame(1, 0, "s\\medium.bmp"), frame(1, 0, "s\\medium.bmp")}
        << QStringList{"0:s/one.bmp", "1:s/medium.bmp"} << QString();
    QTest::newRow("a file the folder lacks")
        << std::vector<ExportFrame>{frame(0, 0, "s\\large.bmp"), {1, 0, {{'p', "s\\gone.bmp"}}}}
        << QStringList{"0:s/large.bmp", "1:-"} << "names \u201cs\\gone.bmp\u201d as the medium frame";
    QTest::newRow("a bitmap far larger than any sprite")
        << std::vector<ExportFrame>{frame(0, 0, "s\\huge.bmp", ownSprite(QSize(kLargestFaceFrame + 1, 8)))}
        << QStringList{"0:s/huge.bmp"} << "far larger than any sprite";
    QTest::newRow("no large frame") << std::vector<ExportFrame>{frame(1, 0, "s\\medium.bmp")}
                                    << QStringList{"1:s/medium.bmp"} << "no large frame";
}

void TestFaceView::describedViewReadsEachFileOnce() {
    QFETCH(std::vector<ExportFrame>, described);
    QFETCH(QStringList, read);
    QFETCH(QString, problem);
    const QString root = m_dir->path();
    const QString xml = writeExport(root, QStringLiteral("Sign"), {{QStringLiteral("sign"), described}});
    QVERIFY(!xml.isEmpty());

    const FaceView opened = view(root, xml, 0);
    QStringList frames;
    for (const FaceFrame& frame : opened.frames()) {
        frames << QStringLiteral("%1:%2")
                      .arg(frame.zoom)
                      .arg(frame.path.isEmpty() ? QStringLiteral("-") : QDir(root).relativeFilePath(frame.path));
        QCOMPARE(frame.originalsRoot, QDir::cleanPath(root));
        if (frame.isRead())
            QCOMPARE(frame.base.format(), QImage::Format_RGB32);
    }
    QCOMPARE(frames, read);
    QVERIFY2(problem.isEmpty() ? opened.problem().isEmpty() : opened.problem().contains(problem),
             qPrintable(opened.problem()));
    if (problem.isEmpty()) {
        QCOMPARE(opened.large()->base, rgb32(ownSpriteAtZoom(0)));
        QCOMPARE(opened.largeSize(), kSpriteSize);
    }
}

// Painting again starts from the sprites as they were exported, never from what Tellura! wrote; a view read again sees
// what is on the disk now.
void TestFaceView::framesAreReadFromTheKeptOriginals() {
    const QString root = m_dir->path();
    const QString xml = writeExport(
        root, QStringLiteral("Sign"),
        {{QStringLiteral("sign"),
          {exportFrame(0, 0, QStringLiteral("s\\large.bmp")), exportFrame(1, 0, QStringLiteral("s\\medium.bmp"))}}});
    QVERIFY(!xml.isEmpty());
    FaceView opened = view(root, xml, 0);
    const Face face{QPointF(20, 200), QPointF(100, 160), QPointF(20, 260)};
    const PreparedPicture picture(uniform(QSize(40, 30), qRgb(200, 20, 20)));

    const QStringList written = opened.save(face, picture, FramingChoice());
    QCOMPARE(written, QStringList({QDir(root).filePath(QStringLiteral("s/large.bmp")),
                                   QDir(root).filePath(QStringLiteral("s/medium.bmp"))}));
    for (int zoom = 0; zoom < 2; ++zoom) {
        const QImage painted = rgb32(LoadPicture(written[zoom]));
        QCOMPARE(painted, FaceView::painted(opened.frames()[std::size_t(zoom)], face, picture, FramingChoice()));
        QVERIFY(painted != rgb32(ownSpriteAtZoom(zoom)));
    }

    opened = opened.reread();
    for (int zoom = 0; zoom < 2; ++zoom)
        QCOMPARE(opened.frames()[std::size_t(zoom)].base, rgb32(ownSpriteAtZoom(zoom)));
}

void TestFaceView::originalsAreKeptWhereTheExportKeepsThem_data() {
    QTest::addColumn<QStringList>("layout"); // files made under the temporary folder; "X.xml" describes s/sign.bmp
    QTest::addColumn<QString>("sprite");
    QTest::addColumn<QString>("root"); // keptOriginalsRoot, relative to the temporary folder

    QTest::newRow("a sprite of no export") << QStringList{"s/sign.bmp"} << "s/sign.bmp"
                                           << "s";
    QTest::newRow("a described sprite, no original kept yet")
        << QStringList{"top/Sign.xml", "top/s/sign.bmp"} << "top/s/sign.bmp"
        << "top";
    QTest::newRow("a described sprite whose original the export keeps")
        << QStringList{"top/Sign.xml", "top/s/sign.bmp", "top/tellura-originals/s/sign.bmp"} << "top/s/sign.bmp"
        << "top";
    // Its original was kept beside it by a save through the dialog: the file itself is what Tellura! painted.
    QTest::newRow("a described sprite whose original is kept beside it")
        << QStringList{"top/Sign.xml", "top/s/sign.bmp", "top/s/tellura-originals/sign.bmp"} << "top/s/sign.bmp"
        << "top/s";
    QTest::newRow("an export without a description that kept originals")
        << QStringList{"top/s/sign.bmp", "top/tellura-originals/other.bmp"} << "top/s/sign.bmp"
        << "top";
    QTest::newRow("a description of other files")
        << QStringList{"top/Sign.xml", "top/s/sign.bmp", "top/s/stray.bmp"} << "top/s/stray.bmp"
        << "top/s";
}

void TestFaceView::originalsAreKeptWhereTheExportKeepsThem() {
    QFETCH(QStringList, layout);
    QFETCH(QString, sprite);
    QFETCH(QString, root);
    const QDir top(m_dir->path());
    for (const QString& file : layout) {
        if (file.endsWith(QLatin1String(".xml"))) {
            const QString folder = top.filePath(QFileInfo(file).path());
            QVERIFY(!writeExport(folder, QStringLiteral("Sign"),
                                 {{QStringLiteral("sign"), {exportFrame(0, 0, QStringLiteral("s\\sign.bmp"))}}})
                         .isEmpty());
        } else if (!QFileInfo::exists(top.filePath(file))) {
            QVERIFY(writeTestFile(top.filePath(file), rle8Bitmap(ownSprite())));
        }
    }
    QCOMPARE(keptOriginalsRoot(top.filePath(sprite)), QDir::cleanPath(top.filePath(root)));
}

// The game's own files keep each frame cropped to what it draws, placed at an offset on its zoom's canvas: the face,
// given on the canvas, lands on the frame's pixels exactly where it lands on the whole canvas.
void TestFaceView::aCroppedFrameIsPaintedWhereItLiesOnItsCanvas() {
    const QImage canvas = rgb32(ownSpriteAtZoom(1));
    const QRect cropped(10, 70, 40, 60);
    FaceFrame whole;
    whole.zoom = 1;
    whole.base = canvas;
    FaceFrame part = whole;
    part.base = canvas.copy(cropped);
    part.offset = cropped.topLeft();
    const FaceView given(std::make_shared<GivenFrames>(std::vector<FaceFrame>{part}));
    QCOMPARE(given.frames().size(), std::size_t(1));

    const Face face{QPointF(30, 160), QPointF(90, 130), QPointF(30, 230)};
    const PreparedPicture picture(uniform(QSize(30, 30), qRgb(20, 200, 20)));
    const QImage painted = FaceView::painted(part, face, picture, FramingChoice());
    QCOMPARE(painted, FaceView::painted(whole, face, picture, FramingChoice()).copy(cropped));
    QVERIFY(painted != part.base);
}

QTEST_GUILESS_MAIN(TestFaceView)
#include "tst_faceview.moc"
