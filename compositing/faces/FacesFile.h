#pragma once

// The faces a maker placed on the sprites of an export, kept in one small file at the top of the export folder, so
// that opening the export again brings them back.

#include "Face.h"
#include "Framing.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tellura {

/// The faces file's name, at the top of the export folder.
inline constexpr char kFacesFileName[] = "tellura-faces.json";

/// The largest faces file read: 4 MB. An entry takes about 200 bytes, so this is room for some 20,000 faces, far more
/// than all the sprites of an object have views; a larger file was not written by Tellura!.
inline constexpr qint64 kMaxFacesFileBytes = qint64(4) * 1024 * 1024;

/// Which face: the object (ExportDescription::objectName), its sprite's name, and the view (the description's "rot",
/// 0 to 3). Names are compared exactly.
struct FaceKey {
    QString object;
    QString sprite;
    int view = 0;

    friend bool operator==(const FaceKey&, const FaceKey&) = default;
};

/// A face as it is kept: its corners in large-zoom pixels and how the picture is framed on it.
struct KeptFace {
    Face face;
    FramingChoice framing;

    friend bool operator==(const KeptFace&, const KeptFace&) = default;
};

/// The faces file of an export folder, `tellura-faces.json`. It is JSON:
///
///     {
///       "version": 1,
///       "faces": [
///         {"object": "MyPainting", "sprite": "painting", "view": 0, "face": "40,150,96,122,40,206",
///          "framing": "fill", "focus": [0.5, 0.4], "zoom": 1.5}
///       ]
///     }
///
/// Each entry names its object, sprite and view, and gives the face in the text form of parseFace/formatFace
/// (top-left, top-right and bottom-left corners, in large-zoom pixels). "framing" ("squeeze", "fill" or "fit",
/// squeeze when left out), "focus" (two numbers from 0 to 1, the middle when left out) and "zoom" (at least 1, 1 when
/// left out) say how the picture is framed. Keys that Tellura! does not know are kept as they are, both at the top and
/// in each entry.
///
/// Reading never fails: an entry whose values cannot be used is passed over and said why (problems()), and kept as it
/// is in the file. A file that cannot be read as a whole (not JSON, no list of faces, too large, unreadable) is
/// reported and set aside under a new name, `tellura-faces.damaged-1.json` (the first number not yet taken), so that
/// its content is never lost; then the faces start afresh. A file that could not be set aside is never written over.
/// Links are never followed: a link named `tellura-faces.json` (whether or not it leads anywhere) is reported and
/// left as it is, and a name that anything has, a link to nothing included, is never taken for a damaged file.
class FacesFile {
public:
    /// A faces file of no folder: it keeps faces while it lives, and write() does nothing.
    FacesFile() = default;

    /// Reads the faces file of the export folder `folder`, if there is one (see the class's note on damaged files).
    static FacesFile read(const QString& folder);

    /// The file's path; empty for a faces file of no folder.
    const QString& path() const { return m_path; }
    /// What reading found wrong, each a sentence for the user naming the file: the whole file set aside, or an entry
    /// passed over and why. Empty when all was well.
    const QStringList& problems() const { return m_problems; }
    /// Where a damaged file was set aside; empty when none was.
    const QString& setAsidePath() const { return m_setAside; }

    /// The kept face of `key`, if there is one that can be used.
    std::optional<KeptFace> find(const FaceKey& key) const;
    /// Keeps `face` for `key`, in place of the one it had (its unknown keys stay). Marks the file changed.
    void set(const FaceKey& key, const KeptFace& face);
    /// Whether faces were set since the file was read or last written.
    bool isChanged() const { return m_changed; }

    /// Writes the file, whole or not at all (through a temporary file renamed over it), and marks it unchanged.
    /// Throws PictureError naming the file and the reason when it cannot be written, when it is a damaged file that
    /// could not be set aside, or when a link or something else that is not a file has its name.
    void write();

private:
    struct Entry {
        QJsonValue raw;               ///< as read, or as last set: written back with every key it has
        std::optional<FaceKey> key;   ///< none when the entry names no object, sprite and view
        std::optional<KeptFace> kept; ///< none when the entry could not be used
    };

    QString m_path;
    QJsonObject m_top; ///< the top object as read, without its "faces"
    std::vector<Entry> m_entries;
    QStringList m_problems;
    QString m_setAside;
    bool m_changed = false;
    bool m_keepOff = false; ///< a damaged file that stayed where it is: never written over
};

} // namespace tellura
