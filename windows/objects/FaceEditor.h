#pragma once

#include "ExportDescription.h"
#include "Face.h"
#include "FaceSampler.h"
#include "FaceView.h"
#include "FacesFile.h"
#include "FileDialogs.h"
#include "FormWindow.h"
#include "Framing.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QMimeData;
class QPainter;
class QPushButton;
class QScrollArea;
class QTimer;

namespace tellura {

class FaceCanvas;
class FramingButtons;
class PictureBox;
class PreviewWindow;

/// The window that puts a picture on any flat face of any exported object, "Pictures on Any Object": a painting, a
/// poster, a sign, a rug, a television the catalogue does not know. Both television choosers open it.
///
/// The maker opens the folder the object tool exported the object to (its descriptions list the sprites; a sprite and
/// one of its views, the description's "rot", are picked) or a single exported sprite, and a picture. The view's large
/// frame is shown, zoomed 2, 3 or 4 times, with the face drawn over it and the picture laid into it as it will be
/// saved. The face's three corner handles and its move handle are dragged with the mouse, keeping the slant chosen
/// (wall rising, wall falling, television, floor, or free); the arrow keys move the chosen handle a pixel (ten with
/// Shift), and six number fields hold the corners exactly. The framing buttons choose squeeze, fill or fit, and for
/// fill the picture box beside shows the part of the picture on the face, dragged and zoomed as in the screen editors.
///
/// "Save" composes every zoom of the view, each on its own exported pixels (the kept original when Tellura! wrote the
/// file before), and replaces the files all or nothing, each original kept once under `tellura-originals/`. A single
/// sprite is saved through the save dialog. "Preview…" shows the frames as the game draws them. The faces are kept
/// per object, sprite and view in the export folder's `tellura-faces.json` (FacesFile), with their framing.
///
/// A resizable window with layouts, not a fixed form: the object name is windowName(), for Forms.
class FaceEditor : public FormWindow {
    Q_OBJECT
public:
    /// "FaceEditor".
    static QString windowName();

    /// `dialogs` makes the open dialog `CommonDialog2` (pictures), the save dialog `CommonDialog1`, the sprite dialog
    /// `CommonDialog3` and the export-folder dialog `CommonDialog4`; tests give a scripted provider.
    explicit FaceEditor(const FileDialogProvider& dialogs = defaultFileDialogProvider());
    ~FaceEditor() override;

    // ---- What is open

    /// Opens the folder the object tool exported to: lists every sprite its descriptions name, picks the first, and
    /// brings back the faces kept in it. A folder that is not one, holds no description, or whose description is
    /// refused (DescriptionError) is said why, and what was open stays.
    bool openExportFolder(const QString& folder);
    /// "Export Folder…": asks for the folder.
    void chooseExportFolder();
    /// Opens a single exported sprite (a bitmap): its frame alone is painted, as the large zoom, and Save goes
    /// through the save dialog. A sprite of an export folder is painted on its original wherever Tellura! kept it,
    /// and saved over itself it keeps that original (keptOriginalsRoot). A file that cannot be read is said why, and
    /// what was open stays.
    bool openSprite(const QString& path);
    /// "Sprite…": asks for the bitmap.
    void chooseSprite();
    /// The open export folder, absolute; empty when a single sprite or nothing is open.
    const QString& exportFolder() const { return m_root; }

    /// The sprites listed, as the list shows them ("object – sprite"); a single sprite's file name.
    QStringList spriteNames() const;
    /// The chosen sprite's place in the list; -1 when none.
    int currentSprite() const { return m_sprite; }
    /// Chooses the sprite at `index` of the list, and its first view (that has a large frame).
    bool selectSprite(int index);
    /// Which views (the description's "rot", 0 to 3) of the chosen sprite have a large frame.
    std::array<bool, 4> views() const;
    /// The chosen view; -1 when none.
    int currentView() const { return m_view; }
    /// Chooses view `rotation` of the chosen sprite; false when it has no large frame.
    bool selectView(int rotation);
    /// The files of the chosen view, the large first (each zoom in the description's order); empty paths are files the
    /// description names that the folder lacks.
    QStringList framePaths() const;

    // ---- The picture

    /// "Open Image": asks for the picture.
    void openImage();
    /// Decodes `path` and lays it on the face. A file that cannot be read is said why; returns whether it was.
    bool openPicture(const QString& path);
    /// Lays `picture` (pasted or dropped as a picture) on the face.
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !m_picture.isNull(); }
    /// Ctrl+V: the clipboard's picture, or the picture file it names.
    bool pasteFromClipboard();
    /// What was dropped at `position` (window coordinates): a folder opens as the export folder; an 8-bit bitmap (as
    /// the object tool exports) dropped anywhere but on the picture box opens as the sprite (chosen in the list when
    /// the open export folder describes it); any other picture is laid on the face.
    bool dropFiles(const QMimeData& dropped, QPoint position);

    // ---- The face

    const Face& face() const { return m_face; }
    /// Makes `face` the face, corners exactly as given; the slant shown becomes the one it has (slantOf).
    void setFace(const Face& face);
    Slant slant() const { return m_slant; }
    /// Chooses the slant that dragging keeps, and reshapes the face to it (withSlant).
    void setSlant(Slant slant);
    /// The handle the arrow keys move (the last one clicked); the move handle at first.
    FaceHandle chosenHandle() const { return m_handle; }
    void chooseHandle(FaceHandle handle);
    /// Moves the chosen handle by `step` sprite pixels as the arrow keys do: under a slant that lets the corner slide
    /// only along a line, it slides so that it goes one whole step in the key's direction (a wall's top-right corner
    /// taken a pixel to the right also goes half a pixel up), or stays when it cannot go that way.
    void stepHandle(QPointF step);

    const FramingChoice& framing() const { return m_framing; }
    /// Frames the picture as `mode` says (as its button does).
    void setFramingMode(Framing mode);

    /// How many screen pixels show one sprite pixel: 2, 3 or 4.
    int frameZoom() const { return m_frameZoom; }
    void setFrameZoom(int zoom);
    /// The large frame as it is shown and will be saved: the picture on the face of the exported frame.
    const QImage& shownFrame() const { return m_shown; }

    // ---- Saving and the preview

    /// "Save": writes every zoom of the view into the export folder, or the single sprite through the save dialog.
    /// Returns whether anything was written; a failure is said why, and then no file is changed.
    bool save();
    /// "Preview…": the frames as the game draws them, in a window that follows every change.
    void showPreview();
    /// What the preview shows.
    QImage previewImage() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// A sprite of the list: the description and the sprite in it.
    struct Listed {
        std::size_t description;
        std::size_t sprite;
    };

    void buildWindow();
    /// The key the faces file keeps the chosen view's face under; none without an export folder.
    std::optional<FaceKey> faceKey() const;
    /// Puts the face and its framing into the faces file and writes it, when the maker changed them; a failure is said
    /// once for a folder when `tell`.
    void keepFace(bool tell = true);
    /// Shows the frames in m_viewFrames, starting with the view's kept face, or a new one.
    void loadView();
    /// The frames of `rotation` of the chosen sprite as the description lists them, the large first, each read from
    /// the disk (or why it cannot be).
    FaceView describedView(int rotation) const;
    void applyFace(const Face& face);
    void setCorner(FaceHandle corner, QPointF point);
    void dragHandle(FaceHandle handle, const Face& from, QPointF point);
    /// The picture decoded anew when the face's frame or the framing needs another size of it.
    void decodeForFraming();
    void preparePicture();
    void moveCut(QPointF distance);
    void zoomCut(double factor);
    /// The part of the picture box the face's shape takes, in its pixels.
    QSizeF cutShape() const;
    /// Composes the shown frame, the picture box and the preview anew; `faceMoved` also restarts keeping the face.
    void refresh(bool faceMoved = true);
    /// Shows the picture as framed on a face of `shape` (scaled to the picture box) in the picture box.
    void showCut(QSizeF shape);
    /// Paints the picture as framed on the face into `flat`, the face's shape in the picture box.
    void paintCut(QPainter& painter, const QRectF& flat) const;
    void showFaceNumbers();
    void showSlant();
    void updateControls();
    bool saveIntoExportFolder();
    bool saveThroughDialog();
    void report(const QString& text);

    // Controls
    FaceCanvas* m_canvas = nullptr;
    QScrollArea* m_canvasArea = nullptr;
    QComboBox* m_zoomChoice = nullptr;
    QLabel* m_frameNote = nullptr;
    QListWidget* m_spriteList = nullptr;
    QButtonGroup* m_viewButtons = nullptr;
    QLabel* m_pictureName = nullptr;
    PictureBox* m_cutBox = nullptr;
    FramingButtons* m_framingButtons = nullptr;
    QComboBox* m_slantChoice = nullptr;
    std::array<QDoubleSpinBox*, 6> m_corners{};
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_previewButton = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_keepTimer = nullptr;
    QPointer<PreviewWindow> m_preview;

    /// What the picture box shows: it is drawn again only when one of these changes.
    struct CutShown {
        QSizeF shape;
        FramingChoice framing;
        qint64 picture = 0;
        friend bool operator==(const CutShown&, const CutShown&) = default;
    };
    CutShown m_cutShown;

    // What is open
    QString m_root;       ///< the export folder
    QString m_singlePath; ///< the single sprite
    std::vector<ExportDescription> m_descriptions;
    std::vector<Listed> m_listed;
    int m_sprite = -1;
    int m_view = -1;
    FaceView m_viewFrames;
    QImage m_shown;
    FacesFile m_faces;
    bool m_facesFailed = false; ///< keeping the faces failed once and was said; not said again for this folder
    bool m_touched = false;     ///< the maker changed the face or its framing since the view was opened or kept
    /// For each view whose face was kept (its FaceKey as cutKey() writes it), the picture its cut was chosen for:
    /// a kept cut comes back only with that picture.
    QHash<QString, int> m_cutPicture;

    // The face
    Face m_face;
    Slant m_slant = Slant::WallRising;
    FaceHandle m_handle = FaceHandle::Move;
    FramingChoice m_framing;
    int m_frameZoom = 2;

    // The picture: as decoded, the file it came from (empty when pasted), the size it was decoded for, prepared; and
    // which picture it is, counting every picture laid on the face (0 before the first).
    QImage m_picture;
    QString m_picturePath;
    QSize m_decodedFor;
    PreparedPicture m_prepared;
    int m_pictureSerial = 0;

    std::unique_ptr<CommonDialog> m_openDialog;   ///< `CommonDialog2`
    std::unique_ptr<CommonDialog> m_saveDialog;   ///< `CommonDialog1`
    std::unique_ptr<CommonDialog> m_spriteDialog; ///< `CommonDialog3`
    std::unique_ptr<CommonDialog> m_folderDialog; ///< `CommonDialog4`
};

} // namespace tellura
