/*
 * Runs one screen editor window: it builds the controls from a layout, keeps a screen-image
 * surface and one canvas surface per tile, and copies them into their picture boxes through
 * refresh after every change. A picture reaches the screen-image box by Open Image, Ctrl+V or a
 * drop; Change Screen pastes it onto the canvases and keeps it in m_pasted, so that a later change
 * of sprite can repaint it. The radio options pick a save-table row. With an export folder
 * attached, m_found lists the files found for each row, the selected row's first file becomes each
 * tile's sprite, and Save TV writes into those files; otherwise it saves through a dialog.
 * m_options, m_found and m_saved share one index, the row's position in the save table.
 */
#include "ScreenEditor.h"

#include "Composer.h"
#include "Composition.h"
#include "EditorLayouts.h"
#include "ExportFolder.h"
#include "FormBuilder.h"
#include "Messages.h"
#include "NativeNames.h"
#include "PictureBox.h"
#include "PictureFiles.h"
#include "Preview.h"
#include "PreviewWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QUrl>

namespace tellura {

namespace {

// The first local file or folder among dropped or copied URLs, or among the lines of a text naming files.
QString firstLocalFile(const QMimeData& data) {
    // URLs are tried first, in order; the first local one is returned unchecked, so it may be a
    // folder.
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile())
                return localFileOf(url);
        }
    }
    if (data.hasText()) {
        // Only the first line of the text is tried. It may be a file URL or a plain path, and it
        // is accepted only when PictureSize gives a valid size for it.
        const QString line = data.text().section(QLatin1Char('\n'), 0, 0).trimmed();
        const QUrl url(line);
        const QString path = url.isLocalFile() ? localFileOf(url) : line;
        if (!path.isEmpty() && PictureSize(path).isValid())
            return path;
    }
    // An empty string means nothing usable; every caller tests isEmpty.
    return {};
}

const QString kSpriteTip = QStringLiteral(
    "The television's sprite.\n"
    "To paint on the sprite that The Sims Transmogrifier exported, right-click and choose \u201cUse Exported "
    "Sprite\u2026\u201d\n"
    "(a 136 \u00d7 384 bitmap), or drop that bitmap here. \u201cUse Built-in Sprite\u201d goes back to ours.");

const QString kExportFolderTip =
    QStringLiteral("The folder you exported the television to with The Sims Transmogrifier (you can also drop it on "
                   "this window).\nTellura! then finds every sprite of this television in it, shows it, and \u201cSave "
                   "TV\u201d saves straight into it, keeping each original under tellura-originals.");

// Where a found file is, as the notes say it: its folder relative to the export folder, or "top".
QString placeOf(const QString& root, const QString& path) {
    // For example, with root /x, a file /x/a/b.bmp gives "a", and a file directly in /x gives "."
    // and so "top".
    const QString folder = QDir(root).relativeFilePath(QFileInfo(path).absolutePath());
    return folder == QLatin1String(".") ? QStringLiteral("top") : QDir::toNativeSeparators(folder);
}

// `found` is the size actually read, so the message names both sizes.
QString wrongSpriteSize(const QString& path, QSize found) {
    return QStringLiteral("\u201c%1\u201d is %2 \u00d7 %3 pixels, but a television sprite exported by The Sims "
                          "Transmogrifier is %4 \u00d7 %5 pixels. The sprite was not changed.")
        .arg(QFileInfo(path).fileName())
        .arg(found.width())
        .arg(found.height())
        .arg(kSpriteSize.width())
        .arg(kSpriteSize.height());
}

} // namespace

ScreenEditor::ScreenEditor(const EditorConfig& config, const FileDialogProvider& dialogs)
    : FormWindow(toQString(config.windowName), editorFormSize(config))
    , m_config(config)
    , m_screenImage(builtInPicture(config.screenImageResource)) {
    const std::vector<ControlSpec> layout = editorLayout(config);
    buildForm(this, layout);

    // The screen-image box is addressed in its own scale, covering the whole box whatever its pixel size.
    m_screenImage.setUserScale(m_screenImage.width() * kTwipsPerPixel, m_screenImage.height() * kTwipsPerPixel);
    // The box is looked up by the name the layout gave it and is used unchecked.
    m_screenBox = findChild<PictureBox*>(QStringLiteral("Picture2"));
    m_screenBox->setBackgroundColour(QColor(kScreenBoxBackground));
    m_screenBox->setAccessibleName(QStringLiteral("Screen picture"));
    m_screenBox->setAccessibleDescription(
        QStringLiteral("The picture for the television's screen, squeezed to the screen's size. \u201cOpen "
                       "Image\u201d chooses it and \u201cChange Screen\u201d pastes it onto the television."));

    for (const TileConfig& tileConfig : config.tiles) {
        // Left and Only tiles share m_leftCanvas, and only a Right tile uses m_rightCanvas. Each
        // Tile keeps pointers into m_config and to these member surfaces, with the built-in sprite
        // as its chosen sprite.
        PictureSurface& surface = tileConfig.side == TileSide::Right ? m_rightCanvas : m_leftCanvas;
        const QImage sprite = builtInPicture(tileConfig.templateResource);
        surface = PictureSurface(sprite);
        m_tiles.push_back({&tileConfig, &surface, findChild<PictureBox*>(toQString(canvasObjectName(tileConfig.side))),
                           nullptr, sprite});
    }
    // Each canvas gets its context menu, tooltip and keyboard focus.
    for (Tile& each : m_tiles)
        setUpCanvas(each);

    // Each row's note is the anonymous label showing its sprite note; rows never share one.
    QList<QLabel*> labels = findChildren<QLabel*>();
    for (const SaveTarget& row : config.saveTable) {
        QLabel* note = nullptr;
        // Blanking the matched entry in the list keeps two rows with the same note text from
        // sharing a label. A row with no matching label keeps a null note, which
        // updateExportFolderControls skips.
        for (QLabel*& label : labels) {
            if (label && label->objectName().isEmpty() && label->text() == toQString(row.spriteNote)) {
                note = std::exchange(label, nullptr);
                break;
            }
        }
        auto* option = findChild<QRadioButton*>(optionObjectName(row));
        // Switching options also fires toggled(false) on the option left; only the checked one
        // reloads the sprites.
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                showSelectedChannel();
        });
        m_options.push_back({&row, option, note});
    }
    // Both vectors are sized to the options at once, so indexing by row is valid before any folder
    // is attached.
    m_found.resize(m_options.size());
    m_saved.resize(m_options.size());

    const auto connectButton = [this](EditorCommand command, void (ScreenEditor::*handler)()) {
        connect(button(command), &QPushButton::clicked, this, handler);
    };
    connectButton(EditorCommand::OpenImage, &ScreenEditor::openImage);
    connectButton(EditorCommand::ChangeScreen, &ScreenEditor::pasteScreen);
    connectButton(EditorCommand::ClearScreen, &ScreenEditor::clearScreen);
    connectButton(EditorCommand::SaveTv, &ScreenEditor::saveTv);
    // OK and Cancel both just unload the window; neither saves anything.
    connectButton(EditorCommand::Ok, &FormWindow::Unload);
    connectButton(EditorCommand::Cancel, &FormWindow::Unload);
    connectButton(EditorCommand::Preview, &ScreenEditor::showPreview);
    connect(button(EditorCommand::ExportFolder), &QPushButton::clicked, this, [this] {
        // Once a folder is attached the button carries a menu instead (change or detach).
        if (m_exportFolder.isEmpty())
            chooseExportFolder();
    });
    button(EditorCommand::Preview)
        ->setToolTip(QStringLiteral("The television as the game will draw it, in the three zooms."));

    // With a window-wide shortcut, Ctrl+V works whichever control in this window has focus.
    auto* paste = new QAction(this);
    paste->setObjectName(QStringLiteral("Paste"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WindowShortcut);
    connect(paste, &QAction::triggered, this, &ScreenEditor::pasteFromClipboard);
    addAction(paste);
    setAcceptDrops(true);

    // Each dialog is made by the provider under its own name; the folder dialog is CommonDialog4.
    m_openDialog = dialogs(this, QStringLiteral("CommonDialog2"));
    m_saveDialog = dialogs(this, QStringLiteral("CommonDialog1"));
    m_spriteDialog = dialogs(this, QStringLiteral("CommonDialog3"));
    m_folderDialog = dialogs(this, QStringLiteral("CommonDialog4"));

    // The first call also stores the export-folder button's own caption, for use when a folder is
    // detached.
    updateExportFolderControls();
    refresh();
}

ScreenEditor::~ScreenEditor() = default;

// The lookup is by object name on every call; it gives null when no such button exists.
QPushButton* ScreenEditor::button(EditorCommand command) const {
    return findChild<QPushButton*>(toQString(editorCommandName(command)));
}

void ScreenEditor::setUpCanvas(Tile& tile) {
    const TileSide side = tile.config->side;
    // The actions capture the tile's side rather than the Tile, and tile() finds the Tile again
    // when one is triggered.
    auto* exported = new QAction(QStringLiteral("Use Exported Sprite\u2026"), tile.box);
    exported->setObjectName(QStringLiteral("UseExportedSprite"));
    connect(exported, &QAction::triggered, this, [this, side] { chooseExportedSprite(side); });
    tile.builtIn = new QAction(QStringLiteral("Use Built-in Sprite"), tile.box);
    tile.builtIn->setObjectName(QStringLiteral("UseBuiltInSprite"));
    // "Use Built-in Sprite" stays disabled until the user has put in a sprite of their own.
    tile.builtIn->setEnabled(false);
    connect(tile.builtIn, &QAction::triggered, this, [this, side] { useBuiltInSprite(side); });
    tile.box->addAction(exported);
    tile.box->addAction(tile.builtIn);
    tile.box->setContextMenuPolicy(Qt::ActionsContextMenu);
    tile.box->setToolTip(kSpriteTip);
    // The canvas takes the keyboard too, so that its menu opens with the menu key or Shift+F10.
    tile.box->setFocusPolicy(Qt::StrongFocus);
    tile.box->setAccessibleName(side == TileSide::Left    ? QStringLiteral("Left side of the television")
                                : side == TileSide::Right ? QStringLiteral("Right side of the television")
                                                          : QStringLiteral("The television"));
    tile.box->setAccessibleDescription(kSpriteTip);
}

void ScreenEditor::Load() {
    // Checking the first option fires toggled, which loads the sprites for that channel.
    if (!m_options.empty())
        m_options.front().button->setChecked(true);
}

const PictureSurface* ScreenEditor::canvas(TileSide side) const {
    // Left and Only both give the left canvas; Right gives nullptr on a one-tile television.
    if (side == TileSide::Right)
        return m_config.isTwoTile() ? &m_rightCanvas : nullptr;
    return &m_leftCanvas;
}

ScreenEditor::Tile* ScreenEditor::tile(TileSide side) {
    for (Tile& each : m_tiles) {
        // A side matches itself, and any side other than Right matches any tile other than Right,
        // so a Left query finds an Only tile. The first match in m_tiles wins.
        if (each.config->side == side || (side != TileSide::Right && each.config->side != TileSide::Right))
            return &each;
    }
    return nullptr;
}

void ScreenEditor::refresh() {
    // Every box is refilled from its surface, and the preview is rebuilt only when it has been
    // opened.
    m_screenBox->setImage(m_screenImage.Image());
    for (const Tile& each : m_tiles)
        each.box->setImage(each.surface->Image());
    if (m_preview)
        m_preview->setPicture(previewImage());
}

// A PictureError becomes a message to the user and an empty result. `coverAtLeast` goes to
// LoadPicture unchanged; openPicture passes the screen size.
std::optional<QImage> ScreenEditor::loadOrTell(const QString& path, QSize coverAtLeast) {
    try {
        return LoadPicture(path, coverAtLeast);
    } catch (const PictureError& error) {
        tellUser(this, error.message());
        return std::nullopt;
    }
}

void ScreenEditor::openImage() {
    CommonDialog& dialog = *m_openDialog;
    // The path is cleared so that the dialog opens with no file name filled in.
    dialog.path.clear();
    // Every kind of picture that opens, as this build of the program reads them.
    dialog.fileTypes = QStringLiteral("Image Files |") + openablePicturePatterns().join(QLatin1Char(';'));
    if (dialog.ShowOpen())
        openPicture(dialog.path);
}

bool ScreenEditor::openPicture(const QString& path) {
    // A picture that cannot be read leaves the screen-image box untouched.
    const std::optional<QImage> picture = loadOrTell(path, m_config.screenSize);
    if (!picture)
        return false;
    paintIntoScreenBox(*picture);
    return true;
}

void ScreenEditor::paintIntoScreenBox(const QImage& picture) {
    putPictureInScreenBox(m_screenImage, picture);
    refresh();
}

void ScreenEditor::pasteScreen() {
    // On a one-tile television, no right canvas is passed.
    changeScreen(m_config, m_screenImage, m_leftCanvas, m_config.isTwoTile() ? &m_rightCanvas : nullptr);
    // Each paste covers exactly the pixels of the one before, so the last one is all a fresh sprite needs.
    m_pasted = m_screenImage;
    refresh();
}

void ScreenEditor::clearScreen() {
    // Only the canvases are cleared; the screen-image box keeps its picture.
    for (Tile& each : m_tiles)
        each.surface->Cls();
    // With m_pasted cleared, a later change of sprite or channel shows the bare sprite.
    m_pasted.reset();
    refresh();
}

const ScreenEditor::Option* ScreenEditor::selectedOption() const {
    // This gives the first checked option, or null when none is checked, which saveTv treats as
    // nothing to save.
    for (const Option& option : m_options) {
        if (option.button->isChecked())
            return &option;
    }
    return nullptr;
}

QImage ScreenEditor::composedOn(TileSide side, const QImage& sprite) const {
    // The paste goes onto a separate surface built from `sprite`, so the canvases stay as they
    // are. A side with no tile config gives the sprite back unchanged.
    PictureSurface surface(sprite);
    const TileConfig* tileConfig = m_config.tile(side);
    if (m_pasted && tileConfig)
        pasteOntoTile(*tileConfig, *m_pasted, surface);
    return surface.Image();
}

void ScreenEditor::showSelectedChannel() {
    const Option* selected = selectedOption();
    for (Tile& each : m_tiles) {
        // Each tile starts from the sprite the user chose, or the built-in one.
        QImage sprite = each.chosenSprite;
        if (!m_exportFolder.isEmpty() && selected) {
            const SaveTarget* row = m_config.saveTarget(selected->row->channel, each.config->side);
            const QStringList none;
            // The row's position in saveTable is also its index in m_found, because m_options was
            // built in save-table order; a row at saveTable[2] reads m_found[2].
            const QStringList& files = row ? m_found[std::size_t(row - m_config.saveTable.data())] : none;
            if (!files.isEmpty()) {
                try {
                    // Only the first file found is shown. If it cannot be read, the user is told
                    // and the chosen sprite stays, with one message for each tile that fails.
                    sprite = loadExportedSprite(exportedTemplatePath(m_exportFolder, files.front()));
                } catch (const PictureError& error) {
                    tellUser(this, error.message());
                }
            }
        }
        each.surface->replaceBasePicture(sprite);
        // The last paste is put back on the new sprite, so the canvas keeps the screen that was
        // pasted before.
        if (m_pasted)
            pasteOntoTile(*each.config, *m_pasted, *each.surface);
    }
    refresh();
}

void ScreenEditor::saveTv() {
    const Option* selected = selectedOption();
    if (!selected)
        return;
    // The option's position in m_options is also its index in m_found and m_saved.
    const auto index = std::size_t(selected - m_options.data());
    // A row with nothing found goes to the save dialog, even when a folder is attached.
    if (!m_exportFolder.isEmpty() && !m_found[index].isEmpty()) {
        saveIntoExportFolder(index);
        return;
    }
    saveThroughDialog(*selected);
}

bool ScreenEditor::saveIntoExportFolder(std::size_t row) {
    const TileSide side = m_options[row].row->tile;
    std::vector<SpriteReplacement> replacements;
    try {
        // Every file is its own template: each gets the paste on its own pixels.
        for (const QString& path : m_found[row]) {
            const QImage spriteTemplate = loadExportedSprite(exportedTemplatePath(m_exportFolder, path));
            replacements.push_back({path, composedOn(side, spriteTemplate), m_exportFolder, spriteTemplate});
        }
        // All the files are replaced in one call, and each original is kept under
        // tellura-originals.
        replaceSpritesKeepingOriginals(replacements);
    } catch (const PictureError& error) {
        tellUser(this, error.message() + QStringLiteral(" Nothing was saved."));
        return false;
    }
    QStringList written;
    for (const SpriteReplacement& each : replacements)
        written << QDir::toNativeSeparators(QDir(m_exportFolder).relativeFilePath(each.path));
    // One file reads "Saved a\b.bmp in the export folder."; three read "Saved 3 files in the
    // export folder: …".
    m_lastReport =
        written.size() == 1
            ? QStringLiteral("Saved %1 in the export folder.").arg(written.front())
            : QStringLiteral("Saved %1 files in the export folder: %2.").arg(written.size()).arg(written.join(", "));
    // Marking the row makes its note show the saved prefix from now on.
    m_saved[row] = true;
    updateExportFolderControls();
    QPushButton* save = button(EditorCommand::SaveTv);
    // The report shows under the button for 6000 ms.
    QToolTip::showText(save->mapToGlobal(QPoint(0, save->height())), m_lastReport, save, {}, 6000);
    return true;
}

void ScreenEditor::saveThroughDialog(const Option& option) {
    // A cancelled dialog ends the step silently; a save that fails says why, and the file that was there stays.
    CommonDialog& dialog = *m_saveDialog;
    dialog.path = toQString(option.row->defaultFileName);
    // The 8-bit bitmap the object tool writes comes first; some tools prefer 24 bits.
    dialog.fileTypes = QStringLiteral("BMP (*.bmp)|*.bmp|24-bit BMP (*.bmp)|*.bmp|");
    // File type 1 is the first entry, the 8-bit bitmap; 2 is the 24-bit one.
    dialog.fileType = 1;
    dialog.defaultExtension = QStringLiteral("bmp");
    if (!dialog.ShowSave())
        return;
    const BitmapDepth depth = dialog.fileType == 2 ? BitmapDepth::Rgb24 : BitmapDepth::Indexed8;
    const PictureSurface* surface = canvas(option.row->tile);
    const QImage sprite = surface->Image();
    const QString path = dialog.path;
    try {
        // An exported sprite that is being replaced is kept, once, in tellura-originals beside it.
        bool exportedSprite = false;
        // An existing file that reads as an exported sprite is replaced with its original kept;
        // any other file is simply overwritten by SavePicture.
        if (QFileInfo(path).isFile()) {
            try {
                loadExportedSprite(path);
                exportedSprite = true;
            } catch (const PictureError&) {
            }
        }
        if (exportedSprite) {
            const SpriteReplacement replacement{path, sprite, QFileInfo(path).absolutePath(), surface->basePicture()};
            replaceSpritesKeepingOriginals(std::span(&replacement, 1), depth);
        } else {
            SavePicture(sprite, path, depth, surface->basePicture());
        }
    } catch (const PictureError& error) {
        tellUser(this, error.message());
    }
}

bool ScreenEditor::pasteFromClipboard() {
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    if (!clipboard)
        return false;
    // Image data comes first; a null image falls through to a file named on the clipboard.
    if (clipboard->hasImage()) {
        const QImage picture = qvariant_cast<QImage>(clipboard->imageData());
        if (!picture.isNull()) {
            paintIntoScreenBox(picture);
            return true;
        }
    }
    const QString path = firstLocalFile(*clipboard);
    // A folder cannot be pasted; it beeps, like an empty clipboard.
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        QApplication::beep();
        return false;
    }
    return openPicture(path);
}

bool ScreenEditor::dropFiles(const QMimeData& dropped, QPoint position) {
    Tile* target = nullptr;
    // This walks up from the widget under the point, so a drop on a child of a canvas box still
    // counts for that canvas.
    for (QWidget* under = childAt(position); under && under != this; under = under->parentWidget()) {
        for (Tile& each : m_tiles) {
            if (each.box == under)
                target = &each;
        }
    }
    // Image data dropped on a canvas is not used as image data; only a file named by the drop is
    // used there.
    if (!target && dropped.hasImage()) {
        paintIntoScreenBox(qvariant_cast<QImage>(dropped.imageData()));
        return true;
    }
    const QString path = firstLocalFile(dropped);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isDir())
        return attachExportFolder(path);
    // A sprite is exactly the size of a canvas; any other picture dropped on a canvas is meant for its screen, and
    // is decoded at the size the screen needs, as "Open Image" does.
    if (!target || PictureSize(path) != kSpriteSize)
        return openPicture(path);
    // For example, a 136 × 384 bitmap dropped on the right canvas becomes that canvas's sprite;
    // the same file dropped elsewhere opens into the screen-image box.
    return useExportedSprite(target->config->side, path);
}

void ScreenEditor::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* dragged = event->mimeData();
    // A drag carrying neither an image nor a local file is refused, so it cannot be dropped.
    if (dragged && (dragged->hasImage() || !firstLocalFile(*dragged).isEmpty()))
        event->acceptProposedAction();
}

void ScreenEditor::dropEvent(QDropEvent* event) {
    if (event->mimeData() && dropFiles(*event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
}

bool ScreenEditor::useExportedSprite(TileSide side, const QString& path) {
    Tile* target = tile(side);
    if (!target)
        return false;
    QImage picture;
    try {
        // A size mismatch reported by LoadSprite gets the message that names both sizes; any other
        // read error is passed on as it stands.
        picture = LoadSprite(path, kSpriteSize);
    } catch (const SpriteSizeError& error) {
        tellUser(this, wrongSpriteSize(path, error.found()));
        return false;
    } catch (const PictureError& error) {
        tellUser(this, error.message());
        return false;
    }
    return setSprite(*target, picture, path);
}

bool ScreenEditor::setSprite(Tile& target, const QImage& picture, const QString& path) {
    // The size is checked again here, so a sprite of another size never reaches a canvas.
    if (picture.size() != kSpriteSize) {
        tellUser(this, wrongSpriteSize(path, picture.size()));
        return false;
    }
    // chosenSprite is what showSelectedChannel falls back to when no export-folder file replaces
    // it.
    target.chosenSprite = picture;
    target.surface->replaceBasePicture(picture);
    target.builtIn->setEnabled(true);
    refresh();
    return true;
}

void ScreenEditor::chooseExportedSprite(TileSide side) {
    CommonDialog& dialog = *m_spriteDialog;
    dialog.path.clear();
    dialog.fileTypes = QStringLiteral("Exported sprite (*.bmp)|*.bmp|");
    if (dialog.ShowOpen())
        useExportedSprite(side, dialog.path);
}

void ScreenEditor::useBuiltInSprite(TileSide side) {
    Tile* target = tile(side);
    if (!target)
        return;
    // The sprite is read again from the tile's built-in resource, and the menu entry is disabled
    // once more.
    target->chosenSprite = builtInPicture(target->config->templateResource);
    target->surface->replaceBasePicture(target->chosenSprite);
    target->builtIn->setEnabled(false);
    refresh();
}

bool ScreenEditor::attachExportFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir()) {
        // A path that is not a folder leaves the current folder, if any, attached.
        tellUser(this, QStringLiteral("Cannot use \u201c%1\u201d as the export folder: it is not a folder.")
                           .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    // The path is kept absolute and cleaned, and the notes and reports give paths relative to it.
    m_exportFolder = QDir::cleanPath(info.absoluteFilePath());
    std::vector<QString> names;
    // Files are searched for by each row's default file name, in option order, so m_found lines up
    // with m_options.
    for (const Option& option : m_options)
        names.push_back(toQString(option.row->defaultFileName));
    m_found = findExportedFiles(m_exportFolder, names);
    m_saved.assign(m_options.size(), false);
    updateExportFolderControls();
    // The sprites found for the selected channel are loaded straight away.
    showSelectedChannel();
    return true;
}

void ScreenEditor::chooseExportFolder() {
    CommonDialog& dialog = *m_folderDialog;
    // The dialog starts at the attached folder, or with no path when none is attached.
    dialog.path = m_exportFolder;
    dialog.fileTypes.clear();
    if (dialog.ShowFolder())
        attachExportFolder(dialog.path);
}

void ScreenEditor::detachExportFolder() {
    // With the folder gone, showSelectedChannel puts each tile back on its chosen sprite.
    m_exportFolder.clear();
    m_found.assign(m_options.size(), {});
    m_saved.assign(m_options.size(), false);
    updateExportFolderControls();
    showSelectedChannel();
}

QStringList ScreenEditor::foundFiles(std::size_t row) const {
    // A row out of range gives an empty list.
    return row < m_found.size() ? m_found[row] : QStringList();
}

QString ScreenEditor::noteText(std::size_t row) const {
    if (row >= m_options.size())
        return {};
    const Option& option = m_options[row];
    // Without a folder the note is the catalogue's text; with one it lists where the files were
    // found, for example "2 files (top, a)" or "none found".
    if (m_exportFolder.isEmpty())
        return toQString(option.row->spriteNote);
    const QStringList& files = m_found[row];
    QString text;
    if (files.isEmpty()) {
        text = QStringLiteral("none found");
    } else {
        QStringList places;
        for (const QString& path : files)
            places << placeOf(m_exportFolder, path);
        text = files.size() == 1 ? QStringLiteral("1 file (%1)").arg(places.front())
                                 : QStringLiteral("%1 files (%2)").arg(files.size()).arg(places.join(", "));
    }
    if (!m_saved[row])
        return text;
    // The font is the note label's when there is one, so the check-mark test matches what is
    // drawn.
    return savedNoteText(text, option.note ? option.note->font() : formFont(FontStyle::Dialog));
}

QString savedNoteText(const QString& text, const QFont& font) {
    // A font that has no glyph for the check mark gets the plain prefix instead.
    return (fontHasGlyph(font, U'\u2713') ? QStringLiteral("\u2713 saved: ") : QStringLiteral("saved: ")) + text;
}

void ScreenEditor::updateExportFolderControls() {
    QPushButton* folderButton = button(EditorCommand::ExportFolder);
    const bool attached = !m_exportFolder.isEmpty();
    // The caption is stored on the first call only, before any folder name replaces it, so that
    // detaching can restore it.
    if (!folderButton->property("detachedCaption").isValid())
        folderButton->setProperty("detachedCaption", folderButton->text());

    if (attached) {
        // A folder with no last path component, such as a drive root, shows its whole path.
        const QString name = QFileInfo(m_exportFolder).fileName().isEmpty() ? QDir::toNativeSeparators(m_exportFolder)
                                                                            : QFileInfo(m_exportFolder).fileName();
        const QFontMetrics metrics(folderButton->font());
        // The name is elided in the middle to the button's width less 8 pixels.
        folderButton->setText(metrics.elidedText(name, Qt::ElideMiddle, folderButton->width() - 8));
        folderButton->setToolTip(QStringLiteral("Export folder: %1").arg(QDir::toNativeSeparators(m_exportFolder)));
        auto* menu = new QMenu(folderButton);
        menu->setObjectName(QStringLiteral("ExportFolderMenu"));
        QAction* shown = menu->addAction(QDir::toNativeSeparators(m_exportFolder));
        shown->setEnabled(false);
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Change Export Folder\u2026")), &QAction::triggered, this,
                &ScreenEditor::chooseExportFolder);
        connect(menu->addAction(QStringLiteral("Detach Export Folder")), &QAction::triggered, this,
                &ScreenEditor::detachExportFolder);
        // The old menu is deleted later, because this can run from one of that menu's own actions
        // (Change or Detach).
        if (QMenu* old = folderButton->menu())
            old->deleteLater();
        folderButton->setMenu(menu);
    } else {
        folderButton->setText(folderButton->property("detachedCaption").toString());
        folderButton->setToolTip(kExportFolderTip);
        if (QMenu* old = folderButton->menu()) {
            folderButton->setMenu(nullptr);
            old->deleteLater();
        }
    }

    // Notes without a label are skipped.
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        QLabel* note = m_options[i].note;
        if (!note)
            continue;
        const QString text = noteText(i);
        // With a folder, a note is elided at the right to its label's width, and its tooltip gives
        // the catalogue note, the status and every path found; without one, the tooltip is
        // cleared.
        note->setText(attached ? QFontMetrics(note->font()).elidedText(text, Qt::ElideRight, note->width()) : text);
        QString tip = toQString(m_options[i].row->spriteNote).trimmed();
        if (attached) {
            tip += QLatin1Char('\n') + text;
            for (const QString& path : m_found[i])
                tip += QLatin1Char('\n') + QDir::toNativeSeparators(path);
        }
        note->setToolTip(attached ? tip : QString());
    }
}

void ScreenEditor::showPreview() {
    // The preview is made once and kept; refresh then updates it after each change.
    if (!m_preview)
        m_preview = new PreviewWindow(this);
    m_preview->setPicture(previewImage());
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

QImage ScreenEditor::previewImage() const {
    std::vector<TileSprite> tiles;
    for (const Tile& each : m_tiles)
        tiles.push_back({each.config->side, each.surface->Image(), each.surface->basePicture()});
    return previewPicture(m_config, tiles);
}

} // namespace tellura
