// The frames of a view of a sprite, read from an export folder or a single bitmap, and the picture composed into them.

#include "FaceView.h"

#include "Catalogue.h"
#include "ExportDescription.h"
#include "ExportFolder.h"
#include "KeptOriginals.h"
#include "Preview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace tellura {

namespace {

QString quoted(const QString& text) {
    return QStringLiteral("\u201c%1\u201d").arg(text);
}

/// Reads `frame.base` from the file's kept original when there is one, else from the file; on failure says why in
/// `frame.problem`. Returns the file it read.
QString readBitmap(FaceFrame& frame) {
    // Cleared first, so that a failed read leaves `base` null and isRead() false, even where the
    // frame had pixels before.
    frame.base = QImage();
    // This may be the kept original rather than `frame.path`; it is the file whose header, pixels
    // and (in the caller) see-through colour are used.
    const QString readFrom = exportedTemplatePath(frame.originalsRoot, frame.path);
    try {
        // Refused from its header, before a bitmap that claims to be huge is decoded.
        const QSize size = PictureSize(readFrom);
        // Each axis is checked on its own against kLargestFaceFrame, so a 5000 × 10 bitmap is
        // refused as well as a square one.
        if (size.width() > kLargestFaceFrame || size.height() > kLargestFaceFrame) {
            throw PictureError(readFrom, QStringLiteral("Cannot use %1 as a sprite: it is %2 \u00d7 %3 pixels, far "
                                                        "larger than any sprite of The Sims.")
                                             .arg(quotedFileName(readFrom))
                                             .arg(size.width())
                                             .arg(size.height()));
        }
        // Converted to Format_RGB32 because paintFace leaves a sprite of any other format
        // untouched.
        frame.base = LoadPicture(readFrom).convertToFormat(QImage::Format_RGB32);
        frame.problem.clear();
    } catch (const PictureError& error) {
        frame.problem = error.message();
    }
    // Returned even on failure; callers check isRead() before using it.
    return readFrom;
}

/// The frames of one view of a sprite that an export description lists.
class DescribedSource final : public FaceSource {
public:
    DescribedSource(QString root, QString descriptionPath, DescribedSprite sprite, int rotation)
        : m_root(std::move(root))
        , m_descriptionPath(std::move(descriptionPath))
        , m_sprite(std::move(sprite))
        , m_rotation(rotation) {}

    // Only frames of this rotation that have a 'p' (colour) channel become frames of the view.
    std::vector<FaceFrame> read() const override {
        std::vector<const DescribedFrame*> listed;
        for (const DescribedFrame& described : m_sprite.frames) {
            if (described.rotation == m_rotation && described.channel('p'))
                listed.push_back(&described);
        }
        // A stable sort by zoom puts the large (0) frames first while keeping the description's
        // order within one zoom, as FaceSource::read promises.
        std::ranges::stable_sort(listed, {}, &DescribedFrame::zoom);

        std::vector<FaceFrame> frames;
        for (const DescribedFrame* described : listed) {
            const DescribedChannel& colours = *described->channel('p');
            // A file named twice (for two zooms, or twice for one) is one frame, written once, in its largest zoom.
            if (!colours.path.isEmpty() &&
                std::ranges::any_of(frames, [&](const FaceFrame& seen) { return seen.path == colours.path; }))
                continue;
            FaceFrame frame;
            frame.zoom = described->zoom;
            frame.path = colours.path;
            frame.name = colours.fileName;
            frame.originalsRoot = m_root;
            frame.seeThroughIndex = described->transparentPixel;
            // A missing file is never read: `base` stays null, so the frame counts as unread.
            if (frame.path.isEmpty()) {
                frame.problem =
                    QStringLiteral("The export description %1 names %2 as the %3 frame, but the export "
                                   "folder has no such file.")
                        .arg(quoted(QDir::toNativeSeparators(QDir(m_root).relativeFilePath(m_descriptionPath))),
                             quoted(colours.fileName), zoomWord(frame.zoom));
            } else {
                const QString readFrom = readBitmap(frame);
                // The see-through colour is looked up by index in the file actually read. On
                // failure the default yellow stays.
                if (frame.isRead())
                    frame.seeThrough = seeThroughColour(readFrom, frame.seeThroughIndex);
            }
            frames.push_back(std::move(frame));
        }
        return frames;
    }

private:
    QString m_root;
    QString m_descriptionPath;
    DescribedSprite m_sprite;
    int m_rotation;
};

/// A single sprite bitmap, as its large frame.
class SpriteFileSource final : public FaceSource {
public:
    explicit SpriteFileSource(QString path)
        : m_path(std::move(path)) {}

    // The frame keeps zoom 0 and offset (0, 0). `originalsRoot` is worked out again on every read,
    // so an original kept since the last read is found.
    std::vector<FaceFrame> read() const override {
        FaceFrame frame;
        frame.path = m_path;
        frame.name = QFileInfo(m_path).fileName();
        frame.originalsRoot = keptOriginalsRoot(m_path);
        readBitmap(frame);
        return {frame};
    }

private:
    QString m_path;
};

/// Whether an export description lying directly in `folder` names the file `canonical` (a canonical path).
bool describedIn(const QString& folder, const QString& canonical) {
    // Only files lying directly in the folder are searched, hidden ones included, in name order.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
            continue;
        QFile file(entry.absoluteFilePath());
        // The first 4096 bytes are sniffed before the full parse, so unrelated XML files are
        // skipped cheaply.
        if (!file.open(QIODevice::ReadOnly) || !looksLikeExportDescription(file.read(4096)))
            continue;
        try {
            const ExportDescription description = readExportDescription(entry.absoluteFilePath(), folder);
            for (const DescribedSprite& sprite : description.sprites) {
                for (const DescribedFrame& frame : sprite.frames) {
                    for (const DescribedChannel& channel : frame.channels) {
                        // Paths are compared in canonical form, so links and `..` parts still
                        // match. Channels without a file are skipped.
                        if (!channel.path.isEmpty() && QFileInfo(channel.path).canonicalFilePath() == canonical)
                            return true;
                    }
                }
            }
        } catch (const PictureError&) {
            // A description that cannot be read says nothing about where the file belongs.
        }
    }
    return false;
}

} // namespace

// Frames and images are paired by index, up to the shorter span. Each replacement carries the
// frame's base as read along with its painted image.
void FaceSource::write(std::span<const FaceFrame> frames, std::span<const QImage> painted, BitmapDepth depth) const {
    std::vector<SpriteReplacement> replacements;
    for (std::size_t i = 0; i < frames.size() && i < painted.size(); ++i)
        replacements.push_back({frames[i].path, painted[i], frames[i].originalsRoot, frames[i].base});
    replaceSpritesKeepingOriginals(replacements, depth);
}

FaceView::FaceView(std::shared_ptr<const FaceSource> source)
    : m_source(std::move(source)) {
    // A null source gives a view with no frames, which problem() reports as lacking a large frame.
    if (m_source)
        m_frames = m_source->read();
}

FaceView FaceView::described(const QString& root, const ExportDescription& description, std::size_t sprite,
                             int rotation) {
    // The root is made absolute and cleaned before it is stored. `sprites.at` throws
    // std::out_of_range for an index past the description's sprites.
    return FaceView(std::make_shared<DescribedSource>(QDir::cleanPath(QFileInfo(root).absoluteFilePath()),
                                                      description.path, description.sprites.at(sprite), rotation));
}

FaceView FaceView::spriteFile(const QString& path) {
    return FaceView(std::make_shared<SpriteFileSource>(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
}

const FaceFrame* FaceView::large() const {
    // A zoom-0 frame that failed to read is passed over, so a later one that was read can serve as
    // the large frame.
    const auto found = std::ranges::find_if(m_frames, [](const FaceFrame& f) { return f.zoom == 0 && f.isRead(); });
    return found == m_frames.end() ? nullptr : &*found;
}

QSize FaceView::largeSize() const {
    const FaceFrame* frame = large();
    return frame ? frame->base.size() : QSize();
}

// Frame problems are reported before a missing large frame, in frame order.
QString FaceView::problem() const {
    for (const FaceFrame& frame : m_frames) {
        if (!frame.problem.isEmpty())
            return frame.problem;
    }
    if (!large())
        return QStringLiteral("There is no large frame to put the picture on.");
    return {};
}

// A new view over the same source, so the frames are read from disk again.
FaceView FaceView::reread() const {
    return FaceView(m_source);
}

QImage FaceView::painted(const FaceFrame& frame, const Face& face, const PreparedPicture& picture,
                         const FramingChoice& framing) {
    // Painting happens on a copy, so `frame.base` stays as read and can be painted again with
    // another placement.
    QImage sprite = frame.base.copy();
    if (picture.isNull() || sprite.isNull())
        return sprite;
    // The face lies on the zoom's canvas; a cropped frame's pixels start further in.
    const Face onFrame =
        frame.offset.isNull() ? face : face.translated(-QPointF(frame.offset) * zoomFactor(frame.zoom));
    paintOnFace(sprite, frame.zoom, onFrame, picture, framing);
    return sprite;
}

QStringList FaceView::save(const Face& face, const PreparedPicture& picture, const FramingChoice& framing,
                           BitmapDepth depth) const {
    // Nothing is painted or written when there is any problem. The error names the first unread
    // frame's file, or no file when only the large frame is missing.
    if (const QString why = problem(); !why.isEmpty()) {
        const auto unread = std::ranges::find_if(m_frames, [](const FaceFrame& f) { return !f.isRead(); });
        throw PictureError(unread == m_frames.end() ? QString() : unread->path, why);
    }
    std::vector<QImage> painted;
    QStringList written;
    for (const FaceFrame& frame : m_frames) {
        // Images and paths follow `m_frames` order, so `painted[i]` matches `m_frames[i]` in
        // write().
        painted.push_back(FaceView::painted(frame, face, picture, framing));
        written << frame.path;
    }
    // `m_source` cannot be null here: a null source leaves no frames, so problem() has already
    // thrown.
    m_source->write(m_frames, painted, depth);
    return written;
}

std::array<bool, 4> viewsWithLargeFrame(const DescribedSprite& sprite) {
    std::array<bool, 4> has{};
    for (const DescribedFrame& frame : sprite.frames) {
        // Rotations outside 0 to 3 are ignored rather than indexed.
        if (frame.zoom == 0 && frame.channel('p') && frame.rotation >= 0 && frame.rotation < 4)
            has[std::size_t(frame.rotation)] = true;
    }
    return has;
}

QString keptOriginalsRoot(const QString& path) {
    const QFileInfo file(path);
    const QString absolute = QDir::cleanPath(file.absoluteFilePath());
    QStringList folders; // the file's own folder first, then each one above it
    // The climb stops when a folder's parent cleans to itself, at the filesystem root. For
    // example, /a/b/x.bmp gives /a/b, then /a, then /.
    for (QString folder = QDir::cleanPath(file.absolutePath());;) {
        folders << folder;
        const QString up = QDir::cleanPath(QFileInfo(folder).absolutePath());
        if (up == folder)
            break;
        folder = up;
    }
    // An original already kept anywhere above the file wins over a nearer folder that merely looks
    // like an export folder.
    for (const QString& folder : folders) {
        if (QFileInfo(originalCopyPath(folder, absolute)).isFile())
            return folder;
    }
    // The canonical path is empty when the file does not exist. The description search is then
    // skipped, since no path could match it.
    const QString canonical = file.canonicalFilePath();
    for (const QString& folder : folders) {
        if (QFileInfo(QDir(folder).filePath(QString::fromLatin1(kOriginalsFolder))).isDir() ||
            (!canonical.isEmpty() && describedIn(folder, canonical)))
            return folder;
    }
    // The list always holds at least the file's own folder, so front() is defined.
    return folders.front();
}

} // namespace tellura
