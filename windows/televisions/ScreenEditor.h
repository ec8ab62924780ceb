#pragma once

#include "Catalogue.h"
#include "ChangeScreen.h"
#include "EditorLayouts.h"
#include "ExportFolder.h"
#include "FileDialogs.h"
#include "FormWindow.h"
#include "PictureSurface.h"

#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMimeData;
class QPushButton;
class QRadioButton;

namespace tellura {

class FramingButtons;
class PictureBox;
class PreviewWindow;

/// The screen editor: one window per television and edition (TS_Form3 … SS_Form6), configured by the catalogue's
/// EditorConfig. The user opens a picture into the screen-image box `Picture2`, pastes it sheared onto the left
/// canvas `Picture1` (and the right canvas `Picture3` on two-tile televisions), clears and repeats, and saves the
/// canvas of the selected channel and tile under the file name the object tool expects.
///
/// Beyond the buttons: a picture file dropped on the window opens as "Open Image" would; Ctrl+V pastes a picture
/// (or a picture file) from the clipboard into the screen-image box; and each canvas can take the sprite that the
/// object tool exported instead of the built-in one (context menu, or dropping a 136 x 384 bitmap on it).
///
/// The export folder: with the folder the object tool exported to attached ("Export Folder…", or a folder dropped
/// on the window), every file in its tree named as one of the save rows is found. The canvases show the found
/// sprite of the selected channel, "Save TV" writes into every found file of the selected row without a dialog, and
/// each file's original is kept once under `tellura-originals/`. "Preview…" shows the television as the game draws it.
class ScreenEditor : public FormWindow {
    Q_OBJECT
public:
    /// `dialogs` makes the open dialog `CommonDialog2`, the save dialog `CommonDialog1`, the sprite dialog
    /// `CommonDialog3` and the export-folder dialog `CommonDialog4`; tests give a scripted provider.
    explicit ScreenEditor(const EditorConfig& config, const FileDialogProvider& dialogs = defaultFileDialogProvider());
    ~ScreenEditor() override;

    /// Selects the first option of the save table.
    void Load() override;

    const EditorConfig& config() const { return m_config; }
    /// The left canvas `Picture1` (TileSide::Left or Only) or the right canvas `Picture3` (TileSide::Right; nullptr
    /// on one-tile televisions).
    const PictureSurface* canvas(TileSide side) const;
    /// The screen-image box `Picture2`.
    const PictureSurface& screenImage() const { return m_screenImage; }
    /// The push button of that role.
    QPushButton* button(EditorCommand command) const;

    /// "Open Image" (`Command1`).
    void openImage();
    /// "Change Screen" (`Command2`): pastes the screen image onto every tile's canvas, the left one first.
    void pasteScreen();
    /// "Clear Screen" (`Command6`): every canvas shows its sprite again; the screen-image box stays.
    void clearScreen();
    /// "Save TV" (`Command3`): with an export folder attached, saves the canvas of the selected row into every file
    /// found for it; otherwise under the name chosen in the save dialog.
    void saveTv();

    /// Decodes `path` and paints it into the screen-image box. A file that cannot be read leaves the box as it was
    /// and tells the user why; returns whether the picture was painted.
    bool openPicture(const QString& path);
    /// Ctrl+V: paints the clipboard's picture, or the picture file it names, into the screen-image box.
    bool pasteFromClipboard();
    /// Opens what was dropped at `position` (window coordinates): a folder becomes the export folder, a 136 x 384
    /// picture dropped on a canvas becomes that canvas's sprite, anything else opens into the screen-image box.
    bool dropFiles(const QMimeData& dropped, QPoint position);

    /// Makes the picture at `path` the sprite of that tile's canvas, so that "Change Screen", "Clear Screen" and
    /// "Save TV" work on it. Refused, with a message and nothing changed, unless it is 136 x 384 pixels.
    bool useExportedSprite(TileSide side, const QString& path);
    /// "Use Exported Sprite…" from a canvas's context menu: asks for the bitmap with the sprite dialog.
    void chooseExportedSprite(TileSide side);
    /// Returns that tile's canvas to the sprite built into the program.
    void useBuiltInSprite(TileSide side);

    /// Attaches the folder the object tool exported to and looks for this editor's files in its whole tree. A path
    /// that is not a folder is refused with a message; returns whether the folder was attached.
    bool attachExportFolder(const QString& folder);
    /// "Export Folder…": asks for the folder with the folder dialog.
    void chooseExportFolder();
    /// Forgets the export folder: the canvases show the built-in or chosen sprites again.
    void detachExportFolder();
    /// The attached export folder, or nullptr.
    const ExportFolder* exportFolder() const { return m_exportFolder ? &*m_exportFolder : nullptr; }

    /// "Preview…": the television as the game draws it, in a window of its own that follows the canvases.
    void showPreview();

    /// How the picture is framed in the screen-image box: "Squeeze" (the first choice), "Fill" or "Fit", and for
    /// Fill the part of the picture shown, which dragging in the box moves and the wheel and + and - zoom.
    const FramingChoice& framing() const { return m_framing; }
    /// Frames the picture as `mode` says (as its button does).
    void setFramingMode(Framing mode);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Tile {
        const TileConfig* config = nullptr;
        PictureSurface* surface = nullptr;
        PictureBox* box = nullptr;
        QAction* builtIn = nullptr; ///< "Use Built-in Sprite", enabled while the user's own sprite is in use
        QImage chosenSprite;        ///< the built-in sprite, or the one the user chose
    };
    struct Option {
        const SaveTarget* row;
        QRadioButton* button;
        QLabel* note; ///< the label showing the row's sprite note, or what the export folder holds for it
    };

    Tile* tile(TileSide side);
    void setUpCanvas(Tile& tile);
    /// Makes `picture` (decoded from `path`, or pasted when the path is empty) the screen's picture, framed afresh.
    void paintIntoScreenBox(const QImage& picture, const QString& path = {});
    /// The picture decoded anew when the framing needs more of its detail than it was decoded with (or less).
    void decodeForFraming();
    /// The screen-image box shows the picture framed as chosen, or the default screen image before any picture.
    void showFramedPicture();
    void moveCut(QPointF distance);
    void zoomCut(double factor);
    bool setSprite(Tile& tile, const QImage& picture, const QString& path);
    const Option* selectedOption() const;
    /// The sprite each canvas shows for the selected channel: the found file when a folder is attached and has one,
    /// the chosen sprite otherwise; what was pasted since "Clear Screen" is pasted on it again.
    void showSelectedChannel();
    /// The canvas of `side` at `zoom` drawn on `sprite`, with what was pasted since "Clear Screen".
    QImage composedOn(TileSide side, const QImage& sprite, int zoom = 0) const;
    /// The index of `row` in the save table.
    std::size_t rowIndex(const SaveTarget& row) const;
    /// The text the note of save row `row` shows.
    QString noteText(std::size_t row) const;
    /// The picture the preview window shows.
    QImage previewImage() const;
    bool saveIntoExportFolder(std::size_t row);
    void saveThroughDialog(const Option& option);
    void updateExportFolderControls();
    void refresh();

    const EditorConfig& m_config;
    PictureSurface m_leftCanvas;
    PictureSurface m_screenImage;
    PictureSurface m_rightCanvas;
    std::vector<Tile> m_tiles;
    PictureBox* m_screenBox = nullptr;
    std::vector<Option> m_options;
    /// The screen's picture as decoded (null before any), the file it came from (empty when pasted), the size it was
    /// decoded for, and the same made ready for the smaller zooms.
    QImage m_picture;
    QString m_picturePath;
    QSize m_decodedFor;
    PreparedPicture m_preparedPicture;
    FramingChoice m_framing;
    FramingButtons* m_framingButtons = nullptr;
    /// What the last "Change Screen" pasted, until "Clear Screen".
    std::optional<ScreenPaste> m_pasted;

    std::optional<ExportFolder> m_exportFolder;
    QPointer<PreviewWindow> m_preview;

    std::unique_ptr<CommonDialog> m_openDialog;   ///< `CommonDialog2`
    std::unique_ptr<CommonDialog> m_saveDialog;   ///< `CommonDialog1`
    std::unique_ptr<CommonDialog> m_spriteDialog; ///< `CommonDialog3`
    std::unique_ptr<CommonDialog> m_folderDialog; ///< `CommonDialog4`
};

/// A sprite note after "Save TV" wrote the row's files: `text` after "✓ saved: ", or after a plain "saved: " where
/// `font`, the note's font, has no check mark of its own (a stand-in face would draw some other mark).
QString savedNoteText(const QString& text, const QFont& font);

} // namespace tellura
