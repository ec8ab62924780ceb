/*
 * Runs a television screen editor window: it builds its controls from the editor's layout, frames
 * a chosen picture into the screen-image box, pastes it onto one or two tile canvases, and saves
 * the selected channel's sprite through a file dialog or into an attached export folder. The
 * picture, its framing and the last paste (m_pasted) are shared state: showSelectedChannel
 * rebuilds each canvas from its chosen or exported sprite and applies that paste again, so channel
 * switches, folder changes and folder saves at other zooms all carry the same screen. refresh
 * pushes the surfaces to their boxes and to any open preview, and updateExportFolderControls
 * redraws the folder button and the notes after each folder change or save. Load checks the first
 * channel, and that toggle runs the first showSelectedChannel.
 */
#include "ScreenEditor.h"

#include "BuiltInPictures.h"
#include "ChangeScreen.h"
#include "EditorLayouts.h"
#include "ExportFolder.h"
#include "FormBuilder.h"
#include "FramingButtons.h"
#include "Messages.h"
#include "PictureBox.h"
#include "PictureFiles.h"
#include "PictureInput.h"
#include "Preview.h"
#include "PreviewWindow.h"

#include <QAction>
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

namespace tellura {

namespace {

// Used both as the tooltip and as the accessible description of each tile canvas, so both tell the
// same thing.
const QString kSpriteTip = QStringLiteral(
    "The television's sprite.\n"
    "To paint on the sprite that The Sims Transmogrifier exported, right-click and choose \u201cUse Exported "
    "Sprite\u2026\u201d\n"
    "(a 136 \u00d7 384 bitmap), or drop that bitmap here. \u201cUse Built-in Sprite\u201d goes back to ours.");

// Shown on the export-folder button only while no folder is attached; once one is, the tooltip
// shows the folder's path instead.
const QString kExportFolderTip =
    QStringLiteral("The folder you exported the television to with The Sims Transmogrifier (you can also drop it on "
                   "this window).\nTellura! then finds every sprite of this television in it, shows it, and \u201cSave "
                   "TV\u201d saves straight into it, keeping each original under tellura-originals.");

// Names only the file, not its full path. Used both when LoadSprite refuses a file of the wrong
// size and when setSprite is handed an image of another size.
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

// The form must be built before any formControl lookup, because every control here is found by its
// object name from the layout.
ScreenEditor::ScreenEditor(const EditorConfig& config, const FileDialogProvider& dialogs)
    : FormWindow(toQString(config.windowName), editorFormSize(config))
    , m_config(config)
    , m_screenImage(builtInPicture(config.screenImageResource)) {
    const std::vector<ControlSpec> layout = editorLayout(config);
    buildForm(this, layout);

    // The screen-image box is addressed in its own scale, covering the whole box whatever its pixel size.
    m_screenImage.setUserScale(m_screenImage.width() * kTwipsPerPixel, m_screenImage.height() * kTwipsPerPixel);
    // Pan and zoom come from the box on any drag or wheel turn; moveCut and zoomCut ignore them
    // unless the framing is Fill and a picture is loaded.
    m_screenBox = formControl<PictureBox>(this, kScreenBoxName);
    m_screenBox->setBackgroundColour(QColor(kScreenBoxBackground));
    m_screenBox->setAccessibleName(QStringLiteral("Screen picture"));
    m_screenBox->setAccessibleDescription(
        QStringLiteral("The picture for the television's screen, framed to the screen's size. \u201cOpen "
                       "Image\u201d chooses it and \u201cChange Screen\u201d pastes it onto the television. When "
                       "the picture fills the screen, drag it or press the arrow keys to choose the part shown, and "
                       "turn the mouse wheel or press + and - to zoom."));
    connect(m_screenBox, &PictureBox::panned, this, &ScreenEditor::moveCut);
    connect(m_screenBox, &PictureBox::zoomed, this, &ScreenEditor::zoomCut);
    // modeChanged drives setFramingMode, which sets the buttons' mode back, so the three buttons
    // always match m_framing.mode.
    m_framingButtons = new FramingButtons(button(EditorCommand::FramingSqueeze), button(EditorCommand::FramingFill),
                                          button(EditorCommand::FramingFit), this);
    connect(m_framingButtons, &FramingButtons::modeChanged, this, &ScreenEditor::setFramingMode);

    // Each tile starts on its built-in template. A right tile paints on m_rightCanvas and any
    // other side on m_leftCanvas; the Tile keeps that surface, its box, a menu action filled in
    // later, and chosenSprite, the sprite to go back to when no exported one applies.
    for (const TileConfig& tileConfig : config.tiles) {
        PictureSurface& surface = tileConfig.side == TileSide::Right ? m_rightCanvas : m_leftCanvas;
        const QImage sprite = builtInPicture(tileConfig.templateResource);
        surface = PictureSurface(sprite);
        m_tiles.push_back(
            {&tileConfig, &surface, formControl<PictureBox>(this, canvasObjectName(tileConfig.side)), nullptr, sprite});
    }
    // Canvases are set up only once every tile is stored, so setUpCanvas writes its action pointer
    // into the element that stays in m_tiles.
    for (Tile& each : m_tiles)
        setUpCanvas(each);

    // One option and one note per save-table row, pushed in table order, so m_options[i] belongs
    // to row i; noteText and updateExportFolderControls index both by that.
    for (const SaveTarget& row : config.saveTable) {
        auto* option = formControl<QRadioButton>(this, keepCaption(optionObjectName(row)));
        // Switching channels also fires toggled(false) on the button turning off; reacting only to
        // the checked one shows the channel once per change.
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                showSelectedChannel();
        });
        m_options.push_back({&row, option, formControl<QLabel>(this, keepCaption(noteObjectName(row)))});
    }

    // Ok and Cancel both just unload the window here; neither of them saves.
    const auto connectButton = [this](EditorCommand command, void (ScreenEditor::*handler)()) {
        connect(button(command), &QPushButton::clicked, this, handler);
    };
    connectButton(EditorCommand::OpenImage, &ScreenEditor::openImage);
    connectButton(EditorCommand::ChangeScreen, &ScreenEditor::pasteScreen);
    connectButton(EditorCommand::ClearScreen, &ScreenEditor::clearScreen);
    connectButton(EditorCommand::SaveTv, &ScreenEditor::saveTv);
    connectButton(EditorCommand::Ok, &FormWindow::Unload);
    connectButton(EditorCommand::Cancel, &FormWindow::Unload);
    connectButton(EditorCommand::Preview, &ScreenEditor::showPreview);
    connect(button(EditorCommand::ExportFolder), &QPushButton::clicked, this, [this] {
        // Once a folder is attached the button carries a menu instead (change or detach).
        if (!m_exportFolder)
            chooseExportFolder();
    });
    button(EditorCommand::Preview)
        ->setToolTip(QStringLiteral("The television as the game will draw it, in the three zooms."));

    // A window shortcut lets the platform's paste keys reach pasteFromClipboard wherever the focus
    // is inside this window.
    auto* paste = new QAction(this);
    paste->setObjectName(QStringLiteral("Paste"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WindowShortcut);
    connect(paste, &QAction::triggered, this, &ScreenEditor::pasteFromClipboard);
    addAction(paste);
    setAcceptDrops(true);

    // Four separate dialogs, for pictures, saving, exported sprites and folders, so each keeps its
    // own path and file types between uses.
    m_openDialog = dialogs(this, QStringLiteral("CommonDialog2"));
    m_saveDialog = dialogs(this, QStringLiteral("CommonDialog1"));
    m_spriteDialog = dialogs(this, QStringLiteral("CommonDialog3"));
    m_folderDialog = dialogs(this, QStringLiteral("CommonDialog4"));

    // Runs before anything changes the folder button's text, so the caption from the layout is
    // stored as the detached caption.
    updateExportFolderControls();
    refresh();
}

ScreenEditor::~ScreenEditor() = default;

// Found by the same name the layout tables give the button, through editorCommandName.
QPushButton* ScreenEditor::button(EditorCommand command) const {
    return formControl<QPushButton>(this, editorCommandName(command));
}

// The menu handlers capture the side, not the Tile, and find the tile again through tile(side).
// "Use Built-in Sprite" starts disabled because each canvas starts on its built-in template.
void ScreenEditor::setUpCanvas(Tile& tile) {
    const TileSide side = tile.config->side;
    auto* exported = new QAction(QStringLiteral("Use Exported Sprite\u2026"), tile.box);
    exported->setObjectName(QStringLiteral("UseExportedSprite"));
    connect(exported, &QAction::triggered, this, [this, side] { chooseExportedSprite(side); });
    tile.builtIn = new QAction(QStringLiteral("Use Built-in Sprite"), tile.box);
    tile.builtIn->setObjectName(QStringLiteral("UseBuiltInSprite"));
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

// Checking the first option emits toggled, which shows that channel's sprites; an editor with an
// empty save table selects nothing.
void ScreenEditor::Load() {
    if (!m_options.empty())
        m_options.front().button->setChecked(true);
}

// Right gives a canvas only on two-tile editors and nullptr otherwise; every other side gives the
// left canvas, which is also the only canvas of a one-tile editor.
const PictureSurface* ScreenEditor::canvas(TileSide side) const {
    if (side == TileSide::Right)
        return m_config.isTwoTile() ? &m_rightCanvas : nullptr;
    return &m_leftCanvas;
}

// A Left request on a one-tile editor matches its only tile, and so does any non-Right side on any
// editor whose left tile comes first; a Right request on a one-tile editor finds nothing.
ScreenEditor::Tile* ScreenEditor::tile(TileSide side) {
    for (Tile& each : m_tiles) {
        if (each.config->side == side || (side != TileSide::Right && each.config->side != TileSide::Right))
            return &each;
    }
    return nullptr;
}

// The preview is updated only once showPreview has created it.
void ScreenEditor::refresh() {
    m_screenBox->setImage(m_screenImage.Image());
    for (const Tile& each : m_tiles)
        each.box->setImage(each.surface->Image());
    if (m_preview)
        m_preview->setPicture(previewImage());
}

void ScreenEditor::openImage() {
    const QString path = askForPicture(*m_openDialog);
    if (!path.isEmpty())
        openPicture(path);
}

// Decodes at the screen's size; when loading yields nothing, the current picture and framing stay
// unchanged and false is returned.
bool ScreenEditor::openPicture(const QString& path) {
    // A new picture starts with its whole cut, so it is decoded for the box itself.
    const std::optional<QImage> picture = loadPictureOrTell(this, path, m_config.screenSize);
    if (!picture)
        return false;
    paintIntoScreenBox(*picture, path);
    return true;
}

// A null image, such as dropped image data that does not convert, is ignored. With an empty path
// (clipboard or dropped image data) the picture is never decoded again. The focus goes back to the
// centre and the zoom to 1, but the framing mode is kept.
void ScreenEditor::paintIntoScreenBox(const QImage& picture, const QString& path) {
    if (picture.isNull())
        return;
    m_picture = picture;
    m_picturePath = path;
    m_decodedFor = m_config.screenSize;
    m_preparedPicture = PreparedPicture(picture);
    m_framing.focus = QPointF(0.5, 0.5);
    m_framing.zoom = 1;
    showFramedPicture();
}

// Only pictures opened from a file are decoded again, and only when the framing needs a size other
// than the one already held; PreparedPicture is rebuilt to match the new pixels.
void ScreenEditor::decodeForFraming() {
    const QSize wanted = decodeSizeFor(m_config.screenSize, m_framing);
    if (m_picturePath.isEmpty() || wanted == m_decodedFor)
        return;
    // A picture that cannot be read again (moved away meanwhile) stays as it was decoded.
    const std::optional<QImage> picture = loadPictureOrTell(this, m_picturePath, wanted);
    if (!picture)
        return;
    m_picture = *picture;
    m_decodedFor = wanted;
    m_preparedPicture = PreparedPicture(m_picture);
}

// The screen image is cleared first so no part of an earlier, larger cut stays around a smaller
// one. Panning is offered only in Fill mode with a picture.
void ScreenEditor::showFramedPicture() {
    m_screenImage.Cls();
    if (!m_picture.isNull())
        frameIntoScreenBox(m_screenImage, m_picture, m_framing);
    m_screenBox->setPannable(m_framing.mode == Framing::Fill && !m_picture.isNull());
    m_screenBox->setImage(m_screenImage.Image());
}

// The buttons are set before the early return, so a click on the mode already active still leaves
// them showing it.
void ScreenEditor::setFramingMode(Framing mode) {
    m_framingButtons->setMode(mode);
    if (m_framing.mode == mode)
        return;
    m_framing.mode = mode;
    decodeForFraming();
    showFramedPicture();
}

// A drag of 10 units to the right moves the focus as a 10-unit move to the left would.
void ScreenEditor::moveCut(QPointF distance) {
    if (m_framing.mode != Framing::Fill || m_picture.isNull())
        return;
    // The picture follows the mouse: dragging it to the right shows what lies further left.
    m_framing.focus = focusAfterDrag(m_picture.size(), m_config.screenSize, m_framing, -distance);
    showFramedPicture();
}

// Zooming in can need more pixels than were decoded, so the picture may be decoded again before it
// is drawn.
void ScreenEditor::zoomCut(double factor) {
    if (m_framing.mode != Framing::Fill || m_picture.isNull())
        return;
    m_framing = zoomedAround(m_picture.size(), m_config.screenSize, m_framing, factor);
    decodeForFraming();
    showFramedPicture();
}

// The right canvas takes part only on two-tile editors. Storing the pasted screen, picture and
// framing lets showSelectedChannel, composedOn and the preview apply the same paste to other
// sprites and zooms.
void ScreenEditor::pasteScreen() {
    changeScreen(m_config, m_screenImage, m_leftCanvas, m_config.isTwoTile() ? &m_rightCanvas : nullptr);
    // Each paste covers exactly the pixels of the one before, so the last one is all a fresh sprite needs.
    m_pasted.emplace(m_screenImage, m_picture.isNull() ? PreparedPicture() : m_preparedPicture, m_framing);
    refresh();
}

// Only the tile canvases are cleared; the screen picture stays. Dropping m_pasted keeps later
// channel switches and folder saves from bringing the paste back.
void ScreenEditor::clearScreen() {
    for (Tile& each : m_tiles)
        each.surface->Cls();
    m_pasted.reset();
    refresh();
}

// nullptr when no option is checked, such as before Load or with an empty save table.
const ScreenEditor::Option* ScreenEditor::selectedOption() const {
    for (const Option& option : m_options) {
        if (option.button->isChecked())
            return &option;
    }
    return nullptr;
}

// Works on a copy of the given sprite, so the canvases are untouched; a side this editor has no
// tile for returns the sprite unchanged.
QImage ScreenEditor::composedOn(TileSide side, const QImage& sprite, int zoom) const {
    PictureSurface surface(sprite);
    const TileConfig* tileConfig = m_config.tile(side);
    if (m_pasted && tileConfig)
        m_pasted->onto(*tileConfig, surface, zoom);
    return surface.Image();
}

// Each tile starts from its chosen sprite; with a folder attached and a matching row, the row's
// first exported file replaces it. A file that cannot be read is reported and the chosen sprite is
// used. The last paste is then applied again at zoom 0.
void ScreenEditor::showSelectedChannel() {
    const Option* selected = selectedOption();
    for (Tile& each : m_tiles) {
        QImage sprite = each.chosenSprite;
        const SaveTarget* row = selected ? m_config.saveTarget(selected->row->channel, each.config->side) : nullptr;
        if (m_exportFolder && row) {
            const std::vector<ExportedFile>& files = m_exportFolder->files(rowIndex(*row));
            if (!files.empty()) {
                try {
                    sprite = m_exportFolder->exportedSprite(files.front());
                } catch (const PictureError& error) {
                    tellUser(this, error.message());
                }
            }
        }
        each.surface->replaceBasePicture(sprite);
        if (m_pasted)
            m_pasted->onto(*each.config, *each.surface, 0);
    }
    refresh();
}

// Holds only for a row that is an element of m_config.saveTable.
std::size_t ScreenEditor::rowIndex(const SaveTarget& row) const {
    return std::size_t(&row - m_config.saveTable.data());
}

// Nothing happens without a selected channel. The folder is used only when it has files for the
// row or a refusal to report; otherwise the save goes through the dialog.
void ScreenEditor::saveTv() {
    const Option* selected = selectedOption();
    if (!selected)
        return;
    const std::size_t row = rowIndex(*selected->row);
    // A row the folder refuses goes there too, to say why.
    if (m_exportFolder && (!m_exportFolder->files(row).empty() || !m_exportFolder->refusal(row).isEmpty())) {
        saveIntoExportFolder(row);
        return;
    }
    saveThroughDialog(*selected);
}

// Every exported file of the row is composed with the last paste at the file's own zoom. On
// failure the user is told nothing was saved; on success the notes are redrawn to show the saved
// state and the report shows under the button for 6000 ms.
bool ScreenEditor::saveIntoExportFolder(std::size_t row) {
    const TileSide side = m_config.saveTable[row].tile;
    QString report;
    try {
        report = m_exportFolder->save(row, [&](const ExportedFile& file, const QImage& exported) {
            return composedOn(side, exported, file.zoom);
        });
    } catch (const PictureError& error) {
        tellUser(this, error.message() + QStringLiteral(" Nothing was saved."));
        return false;
    }
    updateExportFolderControls();
    QPushButton* save = button(EditorCommand::SaveTv);
    QToolTip::showText(save->mapToGlobal(QPoint(0, save->height())), report, save, {}, 6000);
    return true;
}

void ScreenEditor::saveThroughDialog(const Option& option) {
    // A cancelled dialog ends the step silently; a save that fails says why, and the file that was there stays.
    CommonDialog& dialog = *m_saveDialog;
    dialog.path = toQString(option.row->defaultFileName);
    // The 8-bit bitmap the object tool writes comes first; some tools prefer 24 bits.
    dialog.fileTypes = QStringLiteral("BMP (*.bmp)|*.bmp|24-bit BMP (*.bmp)|*.bmp|");
    // fileType counts from 1 in the list above: 1 is the 8-bit entry, 2 the 24-bit one, as the
    // depth choice below reads it.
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
        if (isExportedSprite(path)) {
            // A one-element batch: the file, the new sprite, the folder the file sits in, and the
            // canvas's base picture.
            const SpriteReplacement replacement{path, sprite, QFileInfo(path).absolutePath(), surface->basePicture()};
            replaceSpritesKeepingOriginals(std::span(&replacement, 1), depth);
        } else {
            SavePicture(sprite, path, depth, surface->basePicture());
        }
    } catch (const PictureError& error) {
        tellUser(this, error.message());
    }
}

// A pasted file is opened from its path so it can be decoded again for framing; pasted image data
// is painted as it is.
bool ScreenEditor::pasteFromClipboard() {
    const std::optional<PastedPicture> pasted = pastedPicture();
    if (!pasted)
        return false;
    if (pasted->path.isEmpty()) {
        paintIntoScreenBox(pasted->picture);
        return true;
    }
    return openPicture(pasted->path);
}

// The widget under the drop point and its parents are walked up to the window, so a drop on a
// child of a canvas still finds that canvas.
bool ScreenEditor::dropFiles(const QMimeData& dropped, QPoint position) {
    Tile* target = nullptr;
    for (QWidget* under = childAt(position); under && under != this; under = under->parentWidget()) {
        for (Tile& each : m_tiles) {
            if (each.box == under)
                target = &each;
        }
    }
    // Image data dropped anywhere but on a canvas becomes the screen picture; on a canvas it falls
    // through to the file check.
    if (!target && dropped.hasImage()) {
        paintIntoScreenBox(qvariant_cast<QImage>(dropped.imageData()));
        return true;
    }
    const QString path = firstLocalFile(dropped);
    if (path.isEmpty())
        return false;
    // A dropped folder is attached as the export folder, wherever it lands.
    if (QFileInfo(path).isDir())
        return attachExportFolder(path);
    // A sprite is exactly the size of a canvas; any other picture dropped on a canvas is meant for its screen, and
    // is decoded at the size the screen needs, as "Open Image" does.
    if (!target || PictureSize(path) != kSpriteSize)
        return openPicture(path);
    // Only a sprite-sized file dropped on a canvas replaces that canvas's sprite.
    return useExportedSprite(target->config->side, path);
}

// Accepting here is what lets dropEvent be called at all.
void ScreenEditor::dragEnterEvent(QDragEnterEvent* event) {
    if (offersPictureOrFile(event->mimeData()))
        event->acceptProposedAction();
}

// The drop is accepted only when dropFiles used it.
void ScreenEditor::dropEvent(QDropEvent* event) {
    if (event->mimeData() && dropFiles(*event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
}

// A sprite of the wrong size is reported with both sizes; any other load failure with the error's
// own message. Either way the canvas keeps its sprite.
bool ScreenEditor::useExportedSprite(TileSide side, const QString& path) {
    Tile* target = tile(side);
    if (!target)
        return false;
    QImage picture;
    try {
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

// The size check also guards callers that hand over an image not loaded through LoadSprite. The
// chosen sprite becomes the base so channel switches keep it, and "Use Built-in Sprite" is
// enabled.
bool ScreenEditor::setSprite(Tile& target, const QImage& picture, const QString& path) {
    if (picture.size() != kSpriteSize) {
        tellUser(this, wrongSpriteSize(path, picture.size()));
        return false;
    }
    target.chosenSprite = picture;
    target.surface->replaceBasePicture(picture);
    target.builtIn->setEnabled(true);
    refresh();
    return true;
}

// The path is cleared so the dialog does not offer a previous sprite's file.
void ScreenEditor::chooseExportedSprite(TileSide side) {
    CommonDialog& dialog = *m_spriteDialog;
    dialog.path.clear();
    dialog.fileTypes = QStringLiteral("Exported sprite (*.bmp)|*.bmp|");
    if (dialog.ShowOpen())
        useExportedSprite(side, dialog.path);
}

// Goes back to the template and disables the action again until another exported sprite is chosen.
void ScreenEditor::useBuiltInSprite(TileSide side) {
    Tile* target = tile(side);
    if (!target)
        return;
    target->chosenSprite = builtInPicture(target->config->templateResource);
    target->surface->replaceBasePicture(target->chosenSprite);
    target->builtIn->setEnabled(false);
    refresh();
}

// The default file names are passed in save-table order, so the folder's row i is the table's row
// i. The selected channel is shown again so the canvases take the folder's sprites.
bool ScreenEditor::attachExportFolder(const QString& folder) {
    std::vector<QString> names;
    for (const SaveTarget& row : m_config.saveTable)
        names.push_back(toQString(row.defaultFileName));
    try {
        // A folder that cannot be attached leaves the attached one as it was.
        m_exportFolder = ExportFolder(folder, std::move(names));
    } catch (const PictureError& error) {
        tellUser(this, error.message());
        return false;
    }
    updateExportFolderControls();
    showSelectedChannel();
    // Descriptions that cannot be used are passed over; the user hears which.
    if (!m_exportFolder->problems().isEmpty())
        tellUser(this, m_exportFolder->problems().join(QStringLiteral("\n\n")) +
                           QStringLiteral("\n\nThe folder is attached without them."));
    return true;
}

// The dialog starts at the attached folder when there is one.
void ScreenEditor::chooseExportFolder() {
    CommonDialog& dialog = *m_folderDialog;
    dialog.path = m_exportFolder ? m_exportFolder->root() : QString();
    dialog.fileTypes.clear();
    if (dialog.ShowFolder())
        attachExportFolder(dialog.path);
}

// Without the folder each canvas goes back to its chosen sprite, and the notes to the table's own
// notes.
void ScreenEditor::detachExportFolder() {
    m_exportFolder.reset();
    updateExportFolderControls();
    showSelectedChannel();
}

// The check mark is used only when the note's font can draw it; a row without a label falls back
// to the dialog font.
QString ScreenEditor::noteText(std::size_t row) const {
    if (!m_exportFolder)
        return toQString(m_config.saveTable[row].spriteNote);
    const QString text = m_exportFolder->note(row);
    if (!m_exportFolder->isSaved(row))
        return text;
    const QLabel* note = m_options[row].note;
    return savedNoteText(text, note ? note->font() : formFont(FontStyle::Dialog));
}

QString savedNoteText(const QString& text, const QFont& font) {
    return (fontHasGlyph(font, U'\u2713') ? QStringLiteral("\u2713 saved: ") : QStringLiteral("saved: ")) + text;
}

void ScreenEditor::updateExportFolderControls() {
    QPushButton* folderButton = button(EditorCommand::ExportFolder);
    const bool attached = m_exportFolder.has_value();
    // The first call keeps the layout's caption in a dynamic property, so detaching can restore it
    // after the folder name has replaced it.
    if (!folderButton->property("detachedCaption").isValid())
        folderButton->setProperty("detachedCaption", folderButton->text());

    if (attached) {
        const QString root = QDir::toNativeSeparators(m_exportFolder->root());
        // A root with no last component, such as a drive root, shows its whole native path
        // instead.
        const QString name = QFileInfo(m_exportFolder->root()).fileName().isEmpty()
                                 ? root
                                 : QFileInfo(m_exportFolder->root()).fileName();
        const QFontMetrics metrics(folderButton->font());
        // Elided in the middle so both ends of the folder name stay visible, in the button's width
        // less 8 pixels.
        folderButton->setText(metrics.elidedText(name, Qt::ElideMiddle, folderButton->width() - 8));
        folderButton->setToolTip(QStringLiteral("Export folder: %1").arg(root));
        // The menu is built again on every call; the old one is deleted later because this can run
        // from an action of that very menu.
        auto* menu = new QMenu(folderButton);
        menu->setObjectName(QStringLiteral("ExportFolderMenu"));
        QAction* shown = menu->addAction(root);
        shown->setEnabled(false);
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Change Export Folder\u2026")), &QAction::triggered, this,
                &ScreenEditor::chooseExportFolder);
        connect(menu->addAction(QStringLiteral("Detach Export Folder")), &QAction::triggered, this,
                &ScreenEditor::detachExportFolder);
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

    // Notes are elided to their label's width only while a folder is attached; the tooltip then
    // holds the sprite note, the full text and any details.
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        QLabel* note = m_options[i].note;
        if (!note)
            continue;
        const QString text = noteText(i);
        note->setText(attached ? QFontMetrics(note->font()).elidedText(text, Qt::ElideRight, note->width()) : text);
        const QString details = attached ? m_exportFolder->details(i) : QString();
        note->setToolTip(attached ? toQString(m_options[i].row->spriteNote).trimmed() + QLatin1Char('\n') + text +
                                        (details.isEmpty() ? QString() : QLatin1Char('\n') + details)
                                  : QString());
    }
}

// The preview window is created on first use and kept, so later refreshes update it.
void ScreenEditor::showPreview() {
    if (!m_preview)
        m_preview = new PreviewWindow(this);
    m_preview->setPicture(previewImage());
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

QImage ScreenEditor::previewImage() const {
    const Option* selected = selectedOption();
    std::vector<TileSprite> tiles;
    for (const Tile& each : m_tiles) {
        TileSprite tile(each.config->side, each.surface->Image(), each.surface->basePicture());
        // The smaller zooms as they will be written, where the export folder has them for the selected channel.
        const SaveTarget* row = selected ? m_config.saveTarget(selected->row->channel, each.config->side) : nullptr;
        // Zoom 1 fills slot 0 of the smaller images, and so on up to the last zoom below
        // kZoomCount; the first readable file of each zoom is used and the rest are skipped.
        for (int zoom = 1; m_exportFolder && row && zoom < kZoomCount; ++zoom) {
            for (const ExportedFile& file : m_exportFolder->files(rowIndex(*row), zoom)) {
                try {
                    const QImage exported = m_exportFolder->exportedSprite(file);
                    tile.smallerDrawn[std::size_t(zoom - 1)] = composedOn(each.config->side, exported, zoom);
                    tile.smallerBase[std::size_t(zoom - 1)] = exported;
                    break;
                } catch (const PictureError&) {
                    // A frame that cannot be read shows as the large one reduced; saving says what is wrong.
                }
            }
        }
        tiles.push_back(std::move(tile));
    }
    return previewPicture(m_config, tiles);
}

} // namespace tellura
