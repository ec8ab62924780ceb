#include "ScreenEditor.h"

#include "Composer.h"
#include "Composition.h"
#include "EditorLayouts.h"
#include "FormBuilder.h"
#include "Messages.h"
#include "PictureBox.h"
#include "PictureFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

namespace tellura {

namespace {

const QColor kScreenBoxBackground(224, 224, 224);

// The first local file among dropped or copied URLs, or among the lines of a text naming files.
QString firstLocalFile(const QMimeData& data) {
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile())
                return url.toLocalFile();
        }
    }
    if (data.hasText()) {
        const QString line = data.text().section(QLatin1Char('\n'), 0, 0).trimmed();
        const QUrl url(line);
        const QString path = url.isLocalFile() ? url.toLocalFile() : line;
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

const QString kSpriteTip = QStringLiteral(
    "The television's sprite.\n"
    "To paint on the sprite that The Sims Transmogrifier exported, right-click and choose \u201cUse Exported "
    "Sprite\u2026\u201d\n"
    "(a 136 \u00d7 384 bitmap), or drop that bitmap here. \u201cUse Built-in Sprite\u201d goes back to ours.");

} // namespace

ScreenEditor::ScreenEditor(const EditorConfig& config, const FileDialogProvider& dialogs)
    : FormWindow(toQString(config.windowName), editorFormSize(config))
    , m_config(config)
    , m_picture2(builtInPicture(config.screenImageResource)) {
    const std::vector<ControlSpec> layout = editorLayout(config);
    buildForm(this, layout);

    // The screen-image box is addressed in its own scale, covering the whole box whatever its pixel size.
    m_picture2.setUserScale(m_picture2.width() * kTwipsPerPixel, m_picture2.height() * kTwipsPerPixel);
    m_screenBox = findChild<PictureBox*>(QStringLiteral("Picture2"));
    m_screenBox->setBackgroundColour(kScreenBoxBackground);

    for (const TileConfig& tileConfig : config.tiles) {
        PictureSurface& surface = tileConfig.side == TileSide::Right ? m_picture3 : m_picture1;
        surface = PictureSurface(builtInPicture(tileConfig.templateResource));
        m_tiles.push_back(
            {&tileConfig, &surface, findChild<PictureBox*>(toQString(canvasObjectName(tileConfig.side)))});
    }
    for (Tile& each : m_tiles)
        setUpCanvas(each);

    for (const SaveTarget& row : config.saveTable)
        m_options.push_back({&row, findChild<QRadioButton*>(optionObjectName(row))});

    const auto connectButton = [this](const char* name, void (ScreenEditor::*handler)()) {
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this, handler);
    };
    connectButton("Command1", &ScreenEditor::openImage);
    connectButton("Command2", &ScreenEditor::changeScreen);
    connectButton("Command6", &ScreenEditor::clearScreen);
    connectButton("Command3", &ScreenEditor::saveTv);
    connectButton("Command4", &FormWindow::Unload); // "OK"
    connectButton("Command5", &FormWindow::Unload); // "Cancel"

    auto* paste = new QAction(this);
    paste->setObjectName(QStringLiteral("Paste"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WindowShortcut);
    connect(paste, &QAction::triggered, this, &ScreenEditor::pasteFromClipboard);
    addAction(paste);
    setAcceptDrops(true);

    m_openDialog = dialogs(this, QStringLiteral("CommonDialog2"));
    m_saveDialog = dialogs(this, QStringLiteral("CommonDialog1"));
    m_spriteDialog = dialogs(this, QStringLiteral("CommonDialog3"));

    refresh();
}

ScreenEditor::~ScreenEditor() = default;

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
}

void ScreenEditor::Load() {
    if (!m_options.empty())
        m_options.front().button->setChecked(true);
}

const PictureSurface* ScreenEditor::canvas(TileSide side) const {
    if (side == TileSide::Right)
        return m_config.isTwoTile() ? &m_picture3 : nullptr;
    return &m_picture1;
}

ScreenEditor::Tile* ScreenEditor::tile(TileSide side) {
    for (Tile& each : m_tiles) {
        if (each.config->side == side || (side != TileSide::Right && each.config->side != TileSide::Right))
            return &each;
    }
    return nullptr;
}

void ScreenEditor::refresh() {
    m_screenBox->setImage(m_picture2.Image());
    for (const Tile& each : m_tiles)
        each.box->setImage(each.surface->Image());
}

void ScreenEditor::openImage() {
    CommonDialog& dialog = *m_openDialog;
    dialog.path.clear();
    dialog.fileTypes = QStringLiteral("Image Files |*.bmp;*.gif;*.jpg;*.jpeg");
    if (dialog.ShowOpen())
        openPicture(dialog.path);
}

bool ScreenEditor::openPicture(const QString& path) {
    QImage picture;
    try {
        picture = LoadPicture(path, m_config.screenSize);
    } catch (const PictureError& error) {
        tellUser(this, error.message());
        return false;
    }
    paintIntoScreenBox(picture);
    return true;
}

void ScreenEditor::paintIntoScreenBox(const QImage& picture) {
    m_picture2.PaintPicture(picture, 0, 0, m_picture2.ScaleWidth(), m_picture2.ScaleHeight());
    refresh();
}

void ScreenEditor::changeScreen() {
    tellura::changeScreen(m_config, m_picture2, m_picture1, m_config.isTwoTile() ? &m_picture3 : nullptr);
    refresh();
}

void ScreenEditor::clearScreen() {
    for (Tile& each : m_tiles)
        each.surface->Cls();
    refresh();
}

void ScreenEditor::saveTv() {
    // A cancelled dialog ends the step silently; a save that fails says why, and the file that was there stays.
    for (const Option& option : m_options) {
        if (!option.button->isChecked())
            continue;
        CommonDialog& dialog = *m_saveDialog;
        dialog.path = toQString(option.row->defaultFileName);
        // The 8-bit bitmap the object tool writes comes first; some tools prefer 24 bits.
        dialog.fileTypes = QStringLiteral("BMP (*.bmp)|*.bmp|24-bit BMP (*.bmp)|*.bmp|");
        dialog.fileType = 1;
        dialog.defaultExtension = QStringLiteral("bmp");
        if (!dialog.ShowSave())
            return;
        try {
            const BitmapDepth depth = dialog.fileType == 2 ? BitmapDepth::Rgb24 : BitmapDepth::Indexed8;
            const PictureSurface* surface = canvas(option.row->tile);
            SavePicture(surface->Image(), dialog.path, depth, surface->basePicture());
        } catch (const PictureError& error) {
            tellUser(this, error.message());
        }
        return;
    }
}

bool ScreenEditor::pasteFromClipboard() {
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    if (!clipboard)
        return false;
    if (clipboard->hasImage()) {
        const QImage picture = qvariant_cast<QImage>(clipboard->imageData());
        if (!picture.isNull()) {
            paintIntoScreenBox(picture);
            return true;
        }
    }
    const QString path = firstLocalFile(*clipboard);
    if (path.isEmpty()) {
        QApplication::beep();
        return false;
    }
    return openPicture(path);
}

bool ScreenEditor::dropFiles(const QMimeData& dropped, QPoint position) {
    Tile* target = nullptr;
    for (QWidget* under = childAt(position); under && under != this; under = under->parentWidget()) {
        for (Tile& each : m_tiles) {
            if (each.box == under)
                target = &each;
        }
    }
    if (!target && dropped.hasImage()) {
        paintIntoScreenBox(qvariant_cast<QImage>(dropped.imageData()));
        return true;
    }
    const QString path = firstLocalFile(dropped);
    if (path.isEmpty())
        return false;
    if (!target)
        return openPicture(path);

    QImage picture;
    try {
        picture = LoadPicture(path);
    } catch (const PictureError& error) {
        tellUser(this, error.message());
        return false;
    }
    // A sprite is exactly the size of a canvas; any other picture dropped on a canvas is meant for its screen.
    if (picture.size() == kSpriteSize)
        return setSprite(*target, picture, path);
    paintIntoScreenBox(picture);
    return true;
}

void ScreenEditor::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* dragged = event->mimeData();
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
        picture = LoadPicture(path);
    } catch (const PictureError& error) {
        tellUser(this, error.message());
        return false;
    }
    return setSprite(*target, picture, path);
}

bool ScreenEditor::setSprite(Tile& target, const QImage& picture, const QString& path) {
    if (picture.size() != kSpriteSize) {
        tellUser(this, QStringLiteral("\u201c%1\u201d is %2 \u00d7 %3 pixels, but a television sprite exported by The "
                                      "Sims Transmogrifier is %4 \u00d7 %5 pixels. The sprite was not changed.")
                           .arg(QFileInfo(path).fileName())
                           .arg(picture.width())
                           .arg(picture.height())
                           .arg(kSpriteSize.width())
                           .arg(kSpriteSize.height()));
        return false;
    }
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
    target->surface->replaceBasePicture(builtInPicture(target->config->templateResource));
    target->builtIn->setEnabled(false);
    refresh();
}

} // namespace tellura
