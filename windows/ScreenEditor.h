#pragma once

#include "Catalogue.h"
#include "FileDialogs.h"
#include "FormWindow.h"
#include "PictureSurface.h"

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMimeData;
class QRadioButton;

namespace tellura {

class PictureBox;

/// The screen editor: one window per television and edition (TS_Form3 … SS_Form6), configured by the catalogue's
/// EditorConfig. The user opens a picture into the screen-image box `Picture2`, pastes it sheared onto the template
/// canvas `Picture1` (and `Picture3` on two-tile televisions), clears and repeats, and saves the canvas of the
/// selected channel and tile under the file name the object tool expects.
///
/// Beyond the buttons: a picture file dropped on the window opens as "Open Image" would; Ctrl+V pastes a picture
/// (or a picture file) from the clipboard into the screen-image box; and each template canvas can take the sprite
/// that the object tool exported instead of the built-in one (context menu, or dropping a 136 x 384 bitmap on it).
class ScreenEditor : public FormWindow {
    Q_OBJECT
public:
    /// `dialogs` makes the open dialog `CommonDialog2`, the save dialog `CommonDialog1` and the sprite dialog
    /// `CommonDialog3`; tests give a scripted provider.
    explicit ScreenEditor(const EditorConfig& config, const FileDialogProvider& dialogs = defaultFileDialogProvider());
    ~ScreenEditor() override;

    /// Selects the first option of the save table.
    void Load() override;

    const EditorConfig& config() const { return m_config; }
    /// `Picture1` (TileSide::Left or Only) or `Picture3` (TileSide::Right; nullptr on one-tile televisions).
    const PictureSurface* canvas(TileSide side) const;
    /// `Picture2`.
    const PictureSurface& screenImage() const { return m_picture2; }

    /// "Open Image" (`Command1`).
    void openImage();
    /// "Change Screen" (`Command2`): pastes the screen image onto every tile's canvas, the left one first.
    void changeScreen();
    /// "Clear Screen" (`Command6`): every canvas shows its sprite again; the screen-image box stays.
    void clearScreen();
    /// "Save TV" (`Command3`): saves the canvas of the selected row under the name chosen in the save dialog.
    void saveTv();

    /// Decodes `path` and paints it into the screen-image box. A file that cannot be read leaves the box as it was
    /// and tells the user why; returns whether the picture was painted.
    bool openPicture(const QString& path);
    /// Ctrl+V: paints the clipboard's picture, or the picture file it names, into the screen-image box.
    bool pasteFromClipboard();
    /// Opens what was dropped at `position` (window coordinates): a 136 x 384 picture dropped on a template canvas
    /// becomes that canvas's sprite, anything else opens into the screen-image box.
    bool dropFiles(const QMimeData& dropped, QPoint position);

    /// Makes the picture at `path` the sprite of that tile's canvas, so that "Change Screen", "Clear Screen" and
    /// "Save TV" work on it. Refused, with a message and nothing changed, unless it is 136 x 384 pixels.
    bool useExportedSprite(TileSide side, const QString& path);
    /// "Use Exported Sprite…" from a canvas's context menu: asks for the bitmap with the sprite dialog.
    void chooseExportedSprite(TileSide side);
    /// Returns that tile's canvas to the sprite built into the program.
    void useBuiltInSprite(TileSide side);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Tile {
        const TileConfig* config = nullptr;
        PictureSurface* surface = nullptr;
        PictureBox* box = nullptr;
        QAction* builtIn = nullptr; ///< "Use Built-in Sprite", enabled while the user's own sprite is in use
    };
    struct Option {
        const SaveTarget* row;
        QRadioButton* button;
    };

    Tile* tile(TileSide side);
    void setUpCanvas(Tile& tile);
    void paintIntoScreenBox(const QImage& picture);
    bool setSprite(Tile& tile, const QImage& picture, const QString& path);
    void refresh();

    const EditorConfig& m_config;
    PictureSurface m_picture1;
    PictureSurface m_picture2;
    PictureSurface m_picture3;
    std::vector<Tile> m_tiles;
    PictureBox* m_screenBox = nullptr;
    std::vector<Option> m_options;
    std::unique_ptr<CommonDialog> m_openDialog;   ///< `CommonDialog2`
    std::unique_ptr<CommonDialog> m_saveDialog;   ///< `CommonDialog1`
    std::unique_ptr<CommonDialog> m_spriteDialog; ///< `CommonDialog3`
};

} // namespace tellura
