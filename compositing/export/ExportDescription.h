#pragma once

// The description the object tool writes beside the bitmaps of an exported object: an XML file that names, for every
// frame of every sprite, the bitmap of each of its channels. Read here strictly (a description that is not whole or
// not what the tool writes is refused) and safely (no file name may lead outside the export folder).

#include "PictureFiles.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <vector>

namespace tellura {

/// The largest description read: 16 MB. A frame with its three channels takes about 500 bytes, so this is room for
/// some 32,000 frames, many times the frames of the biggest object of the game, while a file of this size is still
/// read in about a second.
inline constexpr qint64 kMaxDescriptionBytes = qint64(16) * 1024 * 1024;

/// Qt's XML reader compares every attribute of an element with every other, so one element with a hundred thousand
/// attributes (a file of one megabyte) keeps it busy for minutes; it also slows down on elements nested very deep. The
/// object tool's elements have at most 22 attributes and nest 5 deep, so a description beyond these limits is refused
/// after one quick pass over its markup, before the reader sees it.
inline constexpr int kMaxElementAttributes = 64;
inline constexpr int kMaxElementDepth = 64;

/// The longest file name a channel may give, in characters. The object tool writes Windows paths of at most 260
/// characters, the whole path included; a longer name was not written by it.
inline constexpr int kMaxDescribedNameLength = 1024;

/// One bitmap of one frame.
struct DescribedChannel {
    /// 'p' (the colours), 'z' (depth) or 'a' (alpha).
    char type = 'p';
    /// The file name as the description writes it: relative to the description's folder, usually with '\'.
    QString fileName;
    /// The file on disk, absolute, under the export folder as the caller gave it (letter case as on disk); empty when
    /// no such file exists (or the name leads to a folder or to something that is not a file).
    QString path;
    /// The line of the description that names it.
    int line = 0;
};

/// One frame of a sprite: one zoom of one view.
struct DescribedFrame {
    /// The frame's index in its sprite; its position among the sprite's frames when the description gives none.
    int index = 0;
    /// 0 = large (136 × 384 for a television), 1 = medium, 2 = small.
    int zoom = 0;
    /// The view, 0 to 3.
    int rotation = 0;
    /// The frame's place and size on its bitmap as the description gives them (see describedFrameMismatch); 0 when it
    /// gives none.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    /// Whether the description gives the frame's width and height (x and y are 0 when it leaves them out).
    bool givesPlace = false;
    /// The frame's colours as the description gives them; 0 when it gives none.
    int paletteId = 0;
    /// The palette index that is see-through.
    int transparentPixel = 0;
    int line = 0;
    /// In the order of the description; at most one of each type.
    std::vector<DescribedChannel> channels;

    /// The channel of `type` ('p', 'z' or 'a'), or null when the frame has none.
    const DescribedChannel* channel(char type) const;
};

/// Why `frame`'s bitmap, of `bitmap` pixels (as its header gives it), does not fit the frame, as the end of a sentence
/// for the user ("it is 68 × 190 pixels, but …"); empty when it does. The frame's place, when the description gives
/// one, lies on the bitmap: the bitmap is the frame's size, or the rectangle at x, y of width × height lies within it.
/// A smaller zoom's bitmap, given the bitmap of the large frame of its view (`large`, invalid when unknown), is half
/// of it (medium) or a quarter (small), rounded either way: the game draws the zooms so, and a face laid on the
/// smaller frames is halved and quartered with them.
QString describedFrameMismatch(const DescribedFrame& frame, QSize bitmap, QSize large = QSize());

/// One sprite of the object, e.g. "News" or "left-action-screen".
struct DescribedSprite {
    QString name;
    /// The sprite's chunk id; 0 when the description gives none.
    int id = 0;
    /// 1 or 2 (the televisions' screens are 2); 0 when the description gives none.
    int type = 0;
    std::vector<DescribedFrame> frames;
    int line = 0;
};

/// An export description as read by readExportDescription.
struct ExportDescription {
    /// The XML file, absolute.
    QString path;
    /// The object's .iff file name as the description gives it (attribute "objectfilename"); may be empty.
    QString objectFileName;
    /// In the order of the description.
    std::vector<DescribedSprite> sprites;

    /// The object's name: objectFileName without its folder and ".iff", or the XML file's name without its last
    /// suffix when the description names no object file.
    QString objectName() const;
};

/// Raised for a description that cannot be used. Its message names the XML file (and the line when there is one) and
/// the reason, e.g. "Cannot use the export description “MyTV.xml”, line 12: the file name “..\..\Windows\x.bmp” leads
/// outside the export folder." path() is the XML file.
class DescriptionError : public PictureError {
public:
    DescriptionError(const QString& xmlPath, const QString& message, int line = 0);
    /// The line of the description at fault; 0 when the fault is not on one line (e.g. the file is too large).
    int line() const { return m_line; }

private:
    int m_line;
};

/// Reads the description at `xmlPath`, which lies somewhere in the tree of the export folder `root`.
///
/// Every channel's file name is taken relative to the XML's folder, with '\' or '/' between folders, and is found
/// without regard to letter case: each folder and file name is matched against the entries on disk, the one of exactly
/// the same case winning when several differ only in case (several others are ambiguous and refused). A name that
/// finds no file leaves the channel's path empty.
///
/// The description is decoded whole before anything else looks at it: UTF-8 as the object tool writes it, or UTF-16
/// or UTF-32 as a text editor may save it again, told by its byte order mark (which is believed over its declaration).
///
/// Throws DescriptionError, before any file is used, for a description that is larger than kMaxDescriptionBytes, whose
/// text is not UTF-8 (or not the UTF-16 or UTF-32 its byte order mark says), that declares another encoding, is not
/// well-formed XML, has a document type declaration (no entity is ever expanded), has markup far beyond the object
/// tool's (an element with more than kMaxElementAttributes attributes, or elements nested deeper than
/// kMaxElementDepth), is not the object tool's, lacks a sprite's name, a frame's zoom (0 to 2) or view (0 to 3), a
/// channel's type or file name, has a frame with two channels of one type, gives an integer attribute that is not an
/// integer, or gives a file name that is empty, absolute, on a drive or another computer, holds a control character,
/// leads outside `root` (through ".." or a link), into a loop of links or into the originals Tellura! keeps there,
/// names a Windows device (isWindowsDeviceName), could mean several files that differ only in letter case, or is
/// longer than kMaxDescribedNameLength. What this program does not use (object definitions, slots, draw groups, any
/// other element or attribute) is passed over.
ExportDescription readExportDescription(const QString& xmlPath, const QString& root);

/// The descriptions in the tree of an export folder, as scanExportDescriptions finds them.
struct ExportDescriptions {
    /// The descriptions to use, one for each object, sorted by path.
    std::vector<ExportDescription> descriptions;
    /// Descriptions of an object that a description nearer the top of the folder describes too (a backup copy of an
    /// export, say), sorted by path. They are left alone.
    std::vector<ExportDescription> copies;
    /// The files that look like descriptions (looksLikeExportDescription) but cannot be used, each with its message,
    /// sorted by path.
    std::vector<DescriptionError> damaged;
};

/// Every description in the tree under `root`: each ".xml" file (any letter case) that looks like one
/// (looksLikeExportDescription, on the file's whole content up to kMaxDescriptionBytes) is read with
/// readExportDescription; another program's XML file is passed over. Folders named tellura-originals and links to
/// folders are not searched.
///
/// Descriptions of the same object (ExportDescription::objectName, compared without regard to letter case) are one
/// object: the one nearest the top of the folder (the fewest folders down; of those, the first by path) is used, the
/// others are copies. A description that cannot be used is damaged: it is listed with its message, which names it by
/// its path inside the folder, and the others are still read.
ExportDescriptions scanExportDescriptions(const QString& root);

/// Every description that scanExportDescriptions reads under `root`, copies included, sorted by path. Throws the first
/// damaged description's DescriptionError when there is one.
std::vector<ExportDescription> findExportDescriptions(const QString& root);

/// True when `start`, the first bytes of a file (up to the whole of it), is XML whose root element is the object
/// tool's "objectsexportedfromthesims": decoded as readExportDescription decodes it (UTF-8, or UTF-16 or UTF-32 with a
/// byte order mark; bytes that are not UTF-8 do not hide the root), and found past the declaration, comments,
/// processing instructions and a document type of that name, however long they are. A file cut before the root
/// element's whole name is not one; a file cut after it is (and readExportDescription refuses it).
bool looksLikeExportDescription(const QByteArray& start);

} // namespace tellura
