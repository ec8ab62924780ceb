// Pictures on any object: a face placed on any exported sprite, with the picture laid into it in every zoom.

#include "FaceEditor.h"

#include "Catalogue.h"
#include "ChangeScreen.h"
#include "Colour.h"
#include "ExportFolder.h"
#include "FaceCanvas.h"
#include "FormBuilder.h"
#include "FramingButtons.h"
#include "Messages.h"
#include "NativeNames.h"
#include "PictureBox.h"
#include "PictureFiles.h"
#include "PictureInput.h"
#include "Preview.h"
#include "PreviewWindow.h"
#include "Resample.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace tellura {

namespace {

/// The picture box's inner size: the face's shape is fitted into it.
constexpr QSize kCutBox(240, 150);
/// How long after the last change the face is written into the faces file.
constexpr int kKeepDelayMs = 1000;

// Wraps text in curly double quotes, the form the messages use for file and folder names.
QString quoted(const QString& text) {
    return QStringLiteral("\u201c%1\u201d").arg(text);
}

// Shows a path with the platform's separators inside those quotes.
QString quotedPath(const QString& path) {
    return quoted(QDir::toNativeSeparators(path));
}

/// A view's key as one string, for m_cutPicture.
QString cutKey(const FaceKey& key) {
    // Two arg steps because the view is a number: %1 and %2 take the names, then the lowest
    // remaining marker, %3, takes the view. So object Lamp, sprite on and view 2 give those three
    // lines joined by newlines.
    return QStringLiteral("%1\n%2\n%3").arg(key.object, key.sprite).arg(key.view);
}

/// Whether the file is a bitmap of 8 bits or fewer a pixel, as the object tool exports sprites (a photo almost never
/// is one), read from its header.
bool isIndexedBitmap(const QString& path) {
    // An empty path from OpenablePath, like a file that will not open, counts as not a sprite
    // bitmap.
    const OpenablePath openable(path);
    QFile file(openable.path());
    if (openable.path().isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(30);
    // Thirty bytes reach the bit count of both header forms; a shorter file, or one that does not
    // start with the BM signature, is not taken as a bitmap.
    if (head.size() < 30 || !head.startsWith("BM"))
        return false;
    const auto bytes = reinterpret_cast<const uchar*>(head.constData());
    const quint32 infoSize = qFromLittleEndian<quint32>(bytes + 14);
    // The bit count follows the 14-byte file header and the info header's size, width, height and
    // planes. With a 12-byte core header, whose width and height are 16-bit, it sits at byte 24;
    // with the larger headers, whose width and height are 32-bit, at byte 28.
    const quint16 bits = qFromLittleEndian<quint16>(bytes + (infoSize == 12 ? 24 : 28));
    return bits >= 1 && bits <= 8;
}

struct SlantText {
    Slant slant;
    const char* name;
    const char* tip;
};

// The order here is the order of the slant menu; each item carries its Slant as an int, which
// showSlant finds again with findData.
constexpr SlantText kSlants[] = {
    {Slant::WallRising, "Wall, rising to the right",
     "A face on a wall that runs up to the right: upright sides, the top edge one row up for every two columns."},
    {Slant::WallFalling, "Wall, falling to the right",
     "A face on a wall that runs down to the right: upright sides, the top edge one row down for every two columns."},
    {Slant::Television, "Television screen (27\u00b0)",
     "A television's screen: upright sides, the top edge rising at the 27\u00b0 of the game's televisions."},
    {Slant::Floor, "Floor",
     "A face on the floor, such as a rug: a diamond whose edges run one row for every two "
     "columns."},
    {Slant::Free, "Free", "Any four-sided face with parallel sides: each corner goes where you drag it."},
};

// Named in the order corner * 2 + axis, the same order as showFaceNumbers' values, so field i
// always shows value i.
const char* const kCornerNames[] = {"TopLeftX", "TopLeftY", "TopRightX", "TopRightY", "BottomLeftX", "BottomLeftY"};

} // namespace

// ---- The window ----

QString FaceEditor::windowName() {
    return QStringLiteral("FaceEditor");
}

FaceEditor::FaceEditor(const FileDialogProvider& dialogs)
    : FormWindow(windowName()) {
    setWindowTitle(QStringLiteral("Tellura! \u2013 Pictures on Any Object"));
    // Unlike the forms, this window takes the size the maker gives it: the frame zoomed in needs room.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // Small enough for a 1366 × 768 screen at 200 %: 683 × 344 beside the task bar.
    setMinimumSize(QSize(480, 280));
    // The maximum is lifted so that the window can be maximized and dragged to any size.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFont(formFont(FontStyle::Dialog));
    buildWindow();
    connect(m_canvas, &FaceCanvas::handleTaken, this, &FaceEditor::chooseHandle);
    connect(m_canvas, &FaceCanvas::handleDragged, this, &FaceEditor::dragHandle);
    connect(m_canvas, &FaceCanvas::stepAsked, this, &FaceEditor::stepHandle);

    // Each dialog comes from the provider once and is then reused; every use sets its path and
    // file types again before showing it.
    m_openDialog = dialogs(this, QStringLiteral("CommonDialog2"));
    m_saveDialog = dialogs(this, QStringLiteral("CommonDialog1"));
    m_spriteDialog = dialogs(this, QStringLiteral("CommonDialog3"));
    m_folderDialog = dialogs(this, QStringLiteral("CommonDialog4"));

    // As large as a 1024 × 768 screen allows, with room for the title bar and a task bar.
    QSize size(1000, 700);
    // Bounded by the screen's available area less room around the window: a 1024 × 728 area gives
    // 1008 × 680, so 1000 × 680, and never less than the minimum size.
    if (const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(where->availableGeometry().size() - QSize(16, 48));
    resize(size.expandedTo(minimumSize()));

    // With nothing open, the view buttons, Save and Preview start disabled. refresh(false) shows
    // the canvas hint without counting it as a change.
    updateControls();
    refresh(false);
}

// keepFace still finds m_keepTimer and the controls here, since Qt deletes child objects only
// after this body has run.
FaceEditor::~FaceEditor() {
    // A window closed by ending the program keeps the face too, without a word.
    keepFace(false);
}

void FaceEditor::buildWindow() {
    // The frame and the column of controls side by side, and under them the row that saves.
    auto* root = new QVBoxLayout(this);
    auto* sideBySide = new QHBoxLayout;
    root->addLayout(sideBySide, 1);

    // The frame, zoomed, in a scroll area.
    auto* left = new QVBoxLayout;
    auto* above = new QHBoxLayout;
    m_frameNote = new QLabel(this);
    m_frameNote->setObjectName(QStringLiteral("FrameNote"));
    m_frameNote->setTextFormat(Qt::PlainText);
    m_frameNote->setMinimumWidth(80);
    // An ignored width lets a long sprite name be cut off rather than widen the window.
    m_frameNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_zoomChoice = new QComboBox(this);
    m_zoomChoice->setObjectName(QStringLiteral("FrameZoom"));
    // Each zoom item's data is its number, which setFrameZoom finds again with findData.
    for (const int zoom : {2, 3, 4})
        m_zoomChoice->addItem(QStringLiteral("%1\u00d7").arg(zoom), zoom);
    m_zoomChoice->setToolTip(QStringLiteral("How large the frame is shown: each pixel of the sprite as 2 \u00d7 2, "
                                            "3 \u00d7 3 or 4 \u00d7 4 pixels of the screen."));
    m_zoomChoice->setAccessibleName(QStringLiteral("Zoom"));
    auto* zoomLabel = new QLabel(QStringLiteral("&Zoom:"), this);
    zoomLabel->setBuddy(m_zoomChoice);
    above->addWidget(m_frameNote, 1);
    above->addWidget(zoomLabel);
    above->addWidget(m_zoomChoice);
    left->addLayout(above);
    m_canvas = new FaceCanvas(this);
    m_canvasArea = new QScrollArea(this);
    m_canvasArea->setObjectName(QStringLiteral("FrameArea"));
    m_canvasArea->setWidget(m_canvas);
    m_canvasArea->setAlignment(Qt::AlignCenter);
    // Where the canvas does not fill the scroll area, the preview's floor colour shows around it.
    QPalette floor = m_canvasArea->palette();
    floor.setColor(QPalette::Window, QColor::fromRgb(kPreviewFloor));
    m_canvasArea->setPalette(floor);
    m_canvasArea->setBackgroundRole(QPalette::Window);
    left->addWidget(m_canvasArea, 1);
    sideBySide->addLayout(left, 1);

    // Everything else in a column beside it, which scrolls on a small screen.
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    auto* objectGroup = new QGroupBox(QStringLiteral("Object"), panel);
    auto* objectLayout = new QVBoxLayout(objectGroup);
    auto* openRow = new QHBoxLayout;
    auto* folderButton = new QPushButton(QStringLiteral("Export &Folder\u2026"), objectGroup);
    folderButton->setObjectName(QStringLiteral("OpenExportFolder"));
    folderButton->setToolTip(QStringLiteral(
        "The folder you exported the object to with The Sims Transmogrifier (you can also drop it on this window).\n"
        "Its export description lists the object's sprites; every zoom of the view you pick is saved."));
    auto* spriteButton = new QPushButton(QStringLiteral("&Sprite\u2026"), objectGroup);
    spriteButton->setObjectName(QStringLiteral("OpenSprite"));
    spriteButton->setToolTip(QStringLiteral("One sprite bitmap exported by The Sims Transmogrifier, painted on its own "
                                            "and saved through the save dialog (you can also drop it here)."));
    openRow->addWidget(folderButton);
    openRow->addWidget(spriteButton);
    objectLayout->addLayout(openRow);
    m_spriteList = new QListWidget(objectGroup);
    m_spriteList->setObjectName(QStringLiteral("Sprites"));
    m_spriteList->setAccessibleName(QStringLiteral("Sprites"));
    m_spriteList->setToolTip(QStringLiteral("The sprites of the export: the object, then the sprite's name."));
    m_spriteList->setMinimumHeight(84);
    m_spriteList->setMaximumHeight(120);
    objectLayout->addWidget(m_spriteList);
    auto* viewRow = new QHBoxLayout;
    auto* viewLabel = new QLabel(QStringLiteral("View:"), objectGroup);
    viewRow->addWidget(viewLabel);
    m_viewButtons = new QButtonGroup(this);
    m_viewButtons->setExclusive(true);
    // Button ids are the rotations 0 to 3, so idClicked hands selectView the rotation itself.
    for (int rotation = 0; rotation < 4; ++rotation) {
        auto* view = new QPushButton(QString::number(rotation), objectGroup);
        view->setObjectName(QStringLiteral("View%1").arg(rotation));
        view->setCheckable(true);
        view->setFixedWidth(34);
        view->setAccessibleName(QStringLiteral("View %1").arg(rotation));
        view->setToolTip(QStringLiteral("The sprite's frames of view %1 (\u201crot\u201d %1 in the export "
                                        "description); a view the sprite does not have cannot be chosen.")
                             .arg(rotation));
        m_viewButtons->addButton(view, rotation);
        viewRow->addWidget(view);
    }
    viewRow->addStretch();
    objectLayout->addLayout(viewRow);
    column->addWidget(objectGroup);

    auto* pictureGroup = new QGroupBox(QStringLiteral("Picture"), panel);
    auto* pictureLayout = new QVBoxLayout(pictureGroup);
    auto* pictureRow = new QHBoxLayout;
    auto* openImage = new QPushButton(QStringLiteral("Open &Image\u2026"), pictureGroup);
    openImage->setObjectName(QStringLiteral("OpenImage"));
    openImage->setToolTip(QStringLiteral("The picture to put on the face. You can also drop a picture on this "
                                         "window, or paste one with Ctrl+V."));
    m_pictureName = new QLabel(QStringLiteral("No picture yet"), pictureGroup);
    m_pictureName->setObjectName(QStringLiteral("PictureName"));
    m_pictureName->setTextFormat(Qt::PlainText);
    m_pictureName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pictureRow->addWidget(openImage);
    pictureRow->addWidget(m_pictureName, 1);
    pictureLayout->addLayout(pictureRow);
    m_cutBox = new PictureBox(true, pictureGroup);
    m_cutBox->setObjectName(QStringLiteral("CutBox"));
    m_cutBox->setFocusPolicy(Qt::StrongFocus); // its arrow keys, + and - choose the part of the picture shown
    m_cutBox->setFixedSize(kCutBox + QSize(4, 4));
    m_cutBox->setAccessibleName(QStringLiteral("The picture on the face"));
    m_cutBox->setAccessibleDescription(
        QStringLiteral("The picture as it lies on the face, in the face's shape. When the picture fills the face, "
                       "drag it or press the arrow keys to choose the part shown, and turn the mouse wheel or press "
                       "+ and - to zoom."));
    pictureLayout->addWidget(m_cutBox, 0, Qt::AlignHCenter);
    auto* framingRow = new QHBoxLayout;
    std::array<QPushButton*, 3> framing{};
    const char* const framingNames[] = {"FramingSqueeze", "FramingFill", "FramingFit"};
    const char* const framingCaptions[] = {"Squeeze", "Fill", "Fit"};
    for (std::size_t i = 0; i < framing.size(); ++i) {
        framing[i] = new QPushButton(QString::fromLatin1(framingCaptions[i]), pictureGroup);
        framing[i]->setObjectName(QString::fromLatin1(framingNames[i]));
        // Wide enough for the framing's small picture beside its caption (FramingButtons looks).
        framing[i]->setFixedSize(std::max(framing[i]->sizeHint().width() + 24, 78), framing[i]->sizeHint().height());
        framingRow->addWidget(framing[i]);
    }
    m_framingButtons = new FramingButtons(framing[0], framing[1], framing[2], this);
    framing[0]->setToolTip(QStringLiteral("Squeeze: the whole picture, squeezed to the face's shape."));
    framing[1]->setToolTip(QStringLiteral("Fill: the picture cut to the face's shape. Drag in the picture box to "
                                          "choose the part shown; the mouse wheel and the + and - keys zoom."));
    framing[2]->setToolTip(QStringLiteral("Fit: the whole picture with its shape kept, and black bands beside it."));
    for (QPushButton* button : framing)
        button->setAccessibleDescription(button->toolTip());
    pictureLayout->addLayout(framingRow);
    column->addWidget(pictureGroup);

    auto* faceGroup = new QGroupBox(QStringLiteral("Face"), panel);
    auto* faceLayout = new QGridLayout(faceGroup);
    m_slantChoice = new QComboBox(faceGroup);
    m_slantChoice->setObjectName(QStringLiteral("Slant"));
    m_slantChoice->setAccessibleName(QStringLiteral("Slant"));
    for (const SlantText& text : kSlants) {
        m_slantChoice->addItem(QString::fromUtf8(text.name), int(text.slant));
        m_slantChoice->setItemData(m_slantChoice->count() - 1, QString::fromUtf8(text.tip), Qt::ToolTipRole);
    }
    m_slantChoice->setToolTip(QStringLiteral("How the face lies, as the game draws flat things; dragging a corner "
                                             "keeps it."));
    auto* slantLabel = new QLabel(QStringLiteral("Sl&ant:"), faceGroup);
    slantLabel->setBuddy(m_slantChoice);
    faceLayout->addWidget(slantLabel, 0, 0);
    faceLayout->addWidget(m_slantChoice, 0, 1, 1, 2);
    faceLayout->addWidget(new QLabel(QStringLiteral("x"), faceGroup), 1, 1, Qt::AlignHCenter);
    faceLayout->addWidget(new QLabel(QStringLiteral("y"), faceGroup), 1, 2, Qt::AlignHCenter);
    const char* const cornerCaptions[] = {"Top left:", "Top right:", "Bottom left:"};
    for (int corner = 0; corner < 3; ++corner) {
        faceLayout->addWidget(new QLabel(QString::fromLatin1(cornerCaptions[corner]), faceGroup), corner + 2, 0);
        for (int axis = 0; axis < 2; ++axis) {
            auto* number = new QDoubleSpinBox(faceGroup);
            const int index = corner * 2 + axis;
            number->setObjectName(QString::fromLatin1(kCornerNames[index]));
            number->setDecimals(2);
            // Negative values are allowed, so a corner may be typed above or to the left of the
            // frame's top-left corner.
            number->setRange(-kLargestFaceFrame, 2 * kLargestFaceFrame);
            number->setSingleStep(1);
            // Without keyboard tracking, the value changes only when typing is finished or a step
            // is taken, so a half-typed number never reshapes the face.
            number->setKeyboardTracking(false);
            number->setAccessibleName(
                QStringLiteral("%1 %2").arg(QString::fromLatin1(cornerCaptions[corner]).chopped(1),
                                            axis == 0 ? QStringLiteral("x") : QStringLiteral("y")));
            number->setToolTip(QStringLiteral("The corner's place in pixels of the large frame, from its top-left "
                                              "corner; fractions of a pixel are kept."));
            m_corners[std::size_t(index)] = number;
            faceLayout->addWidget(number, corner + 2, axis + 1);
            // The other coordinate comes from the current face, so changing the top right's x
            // keeps its y; setCorner then accepts or refuses the whole point.
            connect(number, &QDoubleSpinBox::valueChanged, this, [this, corner, axis](double value) {
                const FaceHandle handle = corner == 0   ? FaceHandle::TopLeft
                                          : corner == 1 ? FaceHandle::TopRight
                                                        : FaceHandle::BottomLeft;
                QPointF point = handlePoint(m_face, handle);
                (axis == 0 ? point.rx() : point.ry()) = value;
                setCorner(handle, point);
            });
        }
    }
    column->addWidget(faceGroup);

    column->addStretch(1);

    auto* panelArea = new QScrollArea(this);
    panelArea->setObjectName(QStringLiteral("ControlsArea"));
    panelArea->setWidget(panel);
    panelArea->setWidgetResizable(true);
    panelArea->setFrameShape(QFrame::NoFrame);
    panelArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As wide as the controls ask, with room for its scroll bar; the frame takes the rest of the window.
    panelArea->setFixedWidth(panel->sizeHint().width() + panelArea->verticalScrollBar()->sizeHint().width());
    sideBySide->addWidget(panelArea);

    // Preview, Save and the line that says what was saved stay in sight however small the window: they never scroll.
    auto* saveRow = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for three lines, which a report of every zoom saved takes at the narrowest; the window does not jump when
    // one is said.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_status->setFixedHeight(3 * m_status->fontMetrics().lineSpacing());
    m_previewButton = new QPushButton(QStringLiteral("&Preview\u2026"), this);
    m_previewButton->setObjectName(QStringLiteral("Preview"));
    m_previewButton->setToolTip(QStringLiteral("The frames as the game will draw them, in the three zooms."));
    m_saveButton = new QPushButton(QStringLiteral("Sa&ve"), this);
    m_saveButton->setObjectName(QStringLiteral("Save"));
    for (QPushButton* button : {m_previewButton, m_saveButton})
        button->setMinimumWidth(std::max(button->sizeHint().width(), 110));
    saveRow->addWidget(m_status, 1);
    saveRow->addWidget(m_previewButton, 0, Qt::AlignTop);
    saveRow->addWidget(m_saveButton, 0, Qt::AlignTop);
    root->addLayout(saveRow);

    connect(folderButton, &QPushButton::clicked, this, &FaceEditor::chooseExportFolder);
    connect(spriteButton, &QPushButton::clicked, this, &FaceEditor::chooseSprite);
    connect(openImage, &QPushButton::clicked, this, &FaceEditor::openImage);
    connect(m_previewButton, &QPushButton::clicked, this, &FaceEditor::showPreview);
    connect(m_saveButton, &QPushButton::clicked, this, &FaceEditor::save);
    // The guard keeps a click on the sprite already shown from reloading it; selectSprite sets the
    // row with signals blocked, so it never comes back here.
    connect(m_spriteList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row != m_sprite)
            selectSprite(row);
    });
    connect(m_viewButtons, &QButtonGroup::idClicked, this, [this](int rotation) {
        if (rotation != m_view)
            selectView(rotation);
    });
    // activated is emitted only on the maker's choice, not on setCurrentIndex, so showing a zoom
    // or slant from code does not feed back into these handlers.
    connect(m_zoomChoice, &QComboBox::activated, this,
            [this](int index) { setFrameZoom(m_zoomChoice->itemData(index).toInt()); });
    connect(m_slantChoice, &QComboBox::activated, this,
            [this](int index) { setSlant(Slant(m_slantChoice->itemData(index).toInt())); });
    connect(m_framingButtons, &FramingButtons::modeChanged, this, &FaceEditor::setFramingMode);
    connect(m_cutBox, &PictureBox::panned, this, &FaceEditor::moveCut);
    connect(m_cutBox, &PictureBox::zoomed, this, &FaceEditor::zoomCut);

    auto* paste = new QAction(this);
    paste->setObjectName(QStringLiteral("Paste"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WindowShortcut);
    connect(paste, &QAction::triggered, this, &FaceEditor::pasteFromClipboard);
    addAction(paste);
    setAcceptDrops(true);

    m_keepTimer = new QTimer(this);
    m_keepTimer->setSingleShot(true);
    m_keepTimer->setInterval(kKeepDelayMs);
    // The timer is single-shot and restarted by each refresh that moves the face. The faces file
    // is therefore written one second after the last of a run of changes, not at every drag step.
    connect(m_keepTimer, &QTimer::timeout, this, [this] { keepFace(); });
}

void FaceEditor::paintEvent(QPaintEvent*) {
    // The plain light grey of the program's windows: this window has no pictured set around its controls.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(kLightGrey));
}

// ---- Opening ----

bool FaceEditor::openExportFolder(const QString& folder) {
    const QFileInfo info(folder);
    // An empty path is refused with the same message as a path that is not a folder.
    if (folder.isEmpty() || !info.isDir()) {
        tellUser(this,
                 QStringLiteral("Cannot open %1 as an export folder: it is not a folder.").arg(quotedPath(folder)));
        return false;
    }
    // Cleaned and absolute, so the same folder opened again compares equal to m_root and keeps the
    // cuts chosen for its pictures.
    const QString root = QDir::cleanPath(info.absoluteFilePath());
    std::vector<ExportDescription> found;
    try {
        found = findExportDescriptions(root);
    } catch (const PictureError& error) {
        tellUser(this, error.message());
        return false;
    }
    std::vector<Listed> listed;
    // Every sprite of every description becomes one list row, held as a pair of indexes. A folder
    // whose descriptions list no sprite is refused like one with no description at all.
    for (std::size_t d = 0; d < found.size(); ++d) {
        for (std::size_t s = 0; s < found[d].sprites.size(); ++s)
            listed.push_back({d, s});
    }
    if (found.empty() || listed.empty()) {
        tellUser(this, QStringLiteral("Cannot open %1 as an export folder: %2 Export the object again with The Sims "
                                      "Transmogrifier, or open one exported sprite with \u201cSprite\u2026\u201d.")
                           .arg(quotedPath(root), found.empty() ? QStringLiteral("it holds no export description, the "
                                                                                 "XML file that the object tool writes "
                                                                                 "beside the bitmaps.")
                                                                : QStringLiteral("its export description lists no "
                                                                                 "sprite.")));
        return false;
    }

    // The face of the view still open is kept first, while faceKey still reads the old folder,
    // sprite and view; all three are replaced below.
    keepFace();
    if (root != m_root)
        m_cutPicture.clear();
    m_root = root;
    m_singlePath.clear();
    m_descriptions = std::move(found);
    m_listed = std::move(listed);
    // The faces kept for this folder; m_facesFailed starts afresh, so a write that fails in this
    // folder is told once more.
    m_faces = FacesFile::read(m_root);
    m_facesFailed = false;
    {
        const QSignalBlocker quiet(m_spriteList);
        m_spriteList->clear();
        for (const Listed& each : m_listed) {
            const ExportDescription& description = m_descriptions[each.description];
            auto* item = new QListWidgetItem(
                QStringLiteral("%1 \u2013 %2").arg(description.objectName(), description.sprites[each.sprite].name),
                m_spriteList);
            item->setToolTip(QDir::toNativeSeparators(QDir(m_root).relativeFilePath(description.path)));
        }
    }
    m_sprite = -1;
    // The first sprite that has a view to show.
    int first = 0;
    // views() reads m_sprite, so each row is tried in turn by setting it. When no row has a large
    // frame, row 0 is chosen and its note says it has none.
    for (int i = 0; i < int(m_listed.size()); ++i) {
        m_sprite = i;
        if (std::ranges::any_of(views(), [](bool has) { return has; })) {
            first = i;
            break;
        }
    }
    // So that faceKey names no view of the new folder while selectSprite runs keepFace.
    m_sprite = -1;
    selectSprite(first);
    // Problems met reading the faces file are told after the folder is shown, all in one message.
    if (!m_faces.problems().isEmpty())
        tellUser(this, m_faces.problems().join(QStringLiteral("\n\n")));
    return true;
}

void FaceEditor::chooseExportFolder() {
    CommonDialog& dialog = *m_folderDialog;
    // The folder dialog starts at the export folder open now, if there is one.
    dialog.path = m_root;
    dialog.fileTypes.clear();
    if (dialog.ShowFolder())
        openExportFolder(dialog.path);
}

bool FaceEditor::openSprite(const QString& path) {
    // Painting again starts from the sprite as it was exported, wherever Tellura! kept it.
    FaceView opened = FaceView::spriteFile(path);
    if (const QString why = opened.problem(); !why.isEmpty()) {
        tellUser(this, why);
        return false;
    }
    // Reached only when the sprite opened without a problem. This path is what the list shows and
    // where the save dialog starts.
    const QString full = opened.frames().front().path;

    // The old view's face is kept before the folder goes. With m_root empty, faceKey gives nothing
    // from here on, so a single sprite's face never goes into a faces file.
    keepFace();
    m_root.clear();
    m_descriptions.clear();
    m_listed.clear();
    m_faces = FacesFile();
    m_singlePath = full;
    {
        const QSignalBlocker quiet(m_spriteList);
        m_spriteList->clear();
        m_spriteList->addItem(QFileInfo(full).fileName());
        m_spriteList->item(0)->setToolTip(QDir::toNativeSeparators(full));
        m_spriteList->setCurrentRow(0);
    }
    // Row 0 is shown chosen, but m_listed is empty: views() gives no view, every view button is
    // disabled, and m_view -1 leaves none checked.
    m_sprite = 0;
    m_view = -1;
    const Face before = m_face;
    // Read before loadView, which clears m_shown.
    const bool hadFrame = !m_shown.isNull();
    m_viewFrames = std::move(opened);
    loadView();
    // One sprite after another of the same object: the face stays where it was when it still lies on the frame.
    if (hadFrame && coversAPixel(before, m_viewFrames.largeSize()))
        setFace(before);
    return true;
}

void FaceEditor::chooseSprite() {
    CommonDialog& dialog = *m_spriteDialog;
    dialog.path.clear();
    dialog.fileTypes = QStringLiteral("Exported sprite (*.bmp)|*.bmp|");
    if (dialog.ShowOpen())
        openSprite(dialog.path);
}

QStringList FaceEditor::spriteNames() const {
    QStringList names;
    for (int i = 0; i < m_spriteList->count(); ++i)
        names << m_spriteList->item(i)->text();
    return names;
}

bool FaceEditor::selectSprite(int index) {
    // Rows out of range, -1 from a cleared list among them, change nothing.
    if (index < 0 || index >= int(m_listed.size()))
        return false;
    keepFace();
    m_sprite = index;
    {
        const QSignalBlocker quiet(m_spriteList);
        m_spriteList->setCurrentRow(index);
    }
    // The first view with a large frame is shown. A sprite with none gets an empty view, so the
    // canvas shows the hint and the note says there is no large frame.
    const std::array<bool, 4> has = views();
    const auto first = std::ranges::find(has, true);
    m_view = first == has.end() ? -1 : int(first - has.begin());
    m_viewFrames = m_view < 0 ? FaceView() : describedView(m_view);
    loadView();
    return true;
}

std::array<bool, 4> FaceEditor::views() const {
    // Without a sprite of an export, as with a single sprite, no view exists.
    if (m_sprite < 0 || m_sprite >= int(m_listed.size()))
        return {};
    const Listed& listed = m_listed[std::size_t(m_sprite)];
    return viewsWithLargeFrame(m_descriptions[listed.description].sprites[listed.sprite]);
}

bool FaceEditor::selectView(int rotation) {
    // Only a view the sprite has can be chosen, the same rule the disabled view buttons show.
    if (rotation < 0 || rotation > 3 || !views()[std::size_t(rotation)])
        return false;
    keepFace();
    m_view = rotation;
    m_viewFrames = describedView(rotation);
    loadView();
    return true;
}

QStringList FaceEditor::framePaths() const {
    QStringList paths;
    for (const FaceFrame& frame : m_viewFrames.frames())
        paths << frame.path;
    return paths;
}

FaceView FaceEditor::describedView(int rotation) const {
    if (m_sprite < 0 || m_sprite >= int(m_listed.size()))
        return {};
    const Listed& listed = m_listed[std::size_t(m_sprite)];
    return FaceView::described(m_root, m_descriptions[listed.description], listed.sprite, rotation);
}

std::optional<FaceKey> FaceEditor::faceKey() const {
    // A single sprite has no root, and a sprite shown without a view has no key, so neither is
    // ever kept.
    if (m_root.isEmpty() || m_view < 0 || m_sprite < 0 || m_sprite >= int(m_listed.size()))
        return std::nullopt;
    const Listed& listed = m_listed[std::size_t(m_sprite)];
    const ExportDescription& description = m_descriptions[listed.description];
    return FaceKey{description.objectName(), description.sprites[listed.sprite].name, m_view};
}

void FaceEditor::keepFace(bool tell) {
    m_keepTimer->stop();
    const std::optional<FaceKey> key = faceKey();
    // Nothing is written unless the face was moved since the view loaded and a frame is shown.
    // m_touched is cleared before the write, so a folder that cannot be written is not tried again
    // until the next change.
    if (!m_touched || !key || m_shown.isNull())
        return;
    m_touched = false;
    const KeptFace now{m_face, m_framing};
    // Set only when it differs from what the file holds for this key; the isChanged check below
    // then skips the write when nothing differs.
    if (m_faces.find(*key) != now)
        m_faces.set(*key, now);
    // The serial records which picture this view's cut was chosen for; loadView compares it to
    // drop a cut made for another picture.
    if (hasPicture())
        m_cutPicture.insert(cutKey(*key), m_pictureSerial);
    else
        m_cutPicture.remove(cutKey(*key));
    if (!m_faces.isChanged())
        return;
    try {
        m_faces.write();
    } catch (const PictureError& error) {
        // Said once for a folder: a folder that cannot be written would say it at every move otherwise.
        if (tell && !m_facesFailed)
            tellUser(this, error.message());
        m_facesFailed = true;
    }
}

void FaceEditor::loadView() {
    // Cleared first: setting the face from the file, or afresh, is not a change to keep.
    m_touched = false;
    m_status->clear(); // what was saved is said of the view it was saved from
    m_shown = QImage();
    const FaceFrame* large = m_viewFrames.large();
    const QSize frameSize = m_viewFrames.largeSize();

    const std::optional<FaceKey> key = faceKey();
    const std::optional<KeptFace> kept = key ? m_faces.find(*key) : std::nullopt;
    // A kept face is used only when coversAPixel accepts it for the frame's size. Otherwise the
    // view starts from the starting face for the frame, or for kSpriteSize when there is no frame.
    if (kept && frameSize.isValid() && coversAPixel(kept->face, frameSize)) {
        m_face = kept->face;
        m_slant = slantOf(m_face);
        m_framing = kept->framing;
        // The kept cut belongs to the picture it was chosen for; another picture starts afresh in the framing kept.
        if (hasPicture() && m_cutPicture.value(cutKey(*key), -1) != m_pictureSerial) {
            m_framing.focus = QPointF(0.5, 0.5);
            m_framing.zoom = 1;
        }
    } else {
        m_face = startingFace(frameSize.isValid() ? frameSize : kSpriteSize);
        m_slant = Slant::WallRising;
        // The framing the maker chose last, its cut starting afresh.
        m_framing.focus = QPointF(0.5, 0.5);
        m_framing.zoom = 1;
    }
    m_framingButtons->setMode(m_framing.mode);
    if (large)
        m_shown = large->base; // refresh() lays the picture on it
    // Placed after m_shown holds the new frame, because the decode size follows the frame's longer
    // side.
    decodeForFraming();
    showSlant();
    showFaceNumbers();
    updateControls();
    // The first frame's problem is shown only when no frame could be shown, in place of the hint.
    m_canvas->setProblem(m_viewFrames.frames().empty() ? QString() : m_viewFrames.frames().front().problem);
    refresh(false);
    if (!m_shown.isNull()) {
        const QPointF middle = m_canvas->onScreen(faceMiddle(m_face));
        // After refresh has given the canvas its new size, the face's middle is scrolled into
        // sight with 120 pixels of room around it.
        m_canvasArea->ensureVisible(int(middle.x()), int(middle.y()), 120, 120);
    }
}

// ---- The picture ----

void FaceEditor::openImage() {
    const QString path = askForPicture(*m_openDialog);
    if (!path.isEmpty())
        openPicture(path);
}

namespace {

/// The size to decode a picture for a face that fits in a frame whose longer side is `side`.
QSize coverFor(const QImage& frame, const FramingChoice& framing) {
    // A 136 × 192 frame gives a side of 192; with no frame the sprite height stands in.
    const int side = frame.isNull() ? kSpriteSize.height() : std::max(frame.width(), frame.height());
    return decodeSizeFor(QSize(side, side), framing);
}

} // namespace

bool FaceEditor::openPicture(const QString& path) {
    // A new picture starts with its whole cut, centred, in the framing chosen: a cut kept with the face was chosen
    // for another picture.
    FramingChoice framing = m_framing;
    framing.focus = QPointF(0.5, 0.5);
    framing.zoom = 1;
    const QSize wanted = coverFor(m_shown, framing);
    // Decoded straight to the size the face needs. On failure loadPictureOrTell has told the
    // maker, and nothing here changes.
    const std::optional<QImage> picture = loadPictureOrTell(this, path, wanted);
    if (!picture)
        return false;
    m_framing = framing;
    m_picture = *picture;
    // A new serial for each picture, so a cut kept for the previous picture is not applied to this
    // one.
    ++m_pictureSerial;
    m_picturePath = path;
    m_decodedFor = wanted;
    m_pictureName->setText(QFileInfo(path).fileName());
    m_pictureName->setToolTip(QDir::toNativeSeparators(path));
    preparePicture();
    updateControls();
    refresh(false);
    return true;
}

void FaceEditor::setPicture(const QImage& picture) {
    if (picture.isNull())
        return;
    m_framing.focus = QPointF(0.5, 0.5);
    m_framing.zoom = 1;
    // Pasted pictures are used at their own size: m_decodedFor is that size, and the empty path
    // keeps decodeForFraming from decoding them again.
    m_picture =
        picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    ++m_pictureSerial;
    m_picturePath.clear();
    m_decodedFor = m_picture.size();
    m_pictureName->setText(
        QStringLiteral("Pasted picture, %1 \u00d7 %2").arg(m_picture.width()).arg(m_picture.height()));
    m_pictureName->setToolTip({});
    preparePicture();
    updateControls();
    refresh(false);
}

void FaceEditor::preparePicture() {
    // m_prepared is rebuilt from the picture each time; with no frame shown, nothing more is
    // prepared.
    m_prepared = PreparedPicture(m_picture);
    // The halvings the face needs in each zoom are made now, once, rather than in the first frame of a drag.
    if (m_shown.isNull())
        return;
    for (int zoom = 0; zoom < kZoomCount; ++zoom) {
        // One scratch image per zoom, the frame's size divided by that zoom's factor and at least
        // 1 × 1; what is painted on it is discarded.
        QImage scratch((m_shown.size() / zoomFactor(zoom)).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        paintOnFace(scratch, zoom, m_face, m_prepared, m_framing);
    }
}

void FaceEditor::decodeForFraming() {
    if (m_picturePath.isEmpty())
        return;
    const QSize wanted = coverFor(m_shown, m_framing);
    // Decoded again only when the size needed changed, as it may after another frame size, framing
    // mode or cut zoom.
    if (wanted == m_decodedFor)
        return;
    // A picture that cannot be read again (moved away meanwhile) stays as it was decoded.
    const std::optional<QImage> picture = loadPictureOrTell(this, m_picturePath, wanted);
    if (!picture)
        return;
    m_picture = *picture;
    m_decodedFor = wanted;
    preparePicture();
}

bool FaceEditor::pasteFromClipboard() {
    const std::optional<PastedPicture> pasted = pastedPicture();
    if (!pasted)
        return false;
    // A path from the clipboard is opened as a file, decoded at the size the face needs; a bare
    // image is used as pasted.
    if (pasted->path.isEmpty()) {
        setPicture(pasted->picture);
        return true;
    }
    return openPicture(pasted->path);
}

bool FaceEditor::dropFiles(const QMimeData& dropped, QPoint position) {
    bool onPicture = false;
    // Walks up from the widget under the drop point to the window, noting whether the picture box
    // lies on the way.
    for (QWidget* under = childAt(position); under && under != this; under = under->parentWidget())
        onPicture = onPicture || under == m_cutBox;
    // A file in the drop comes before any image data it carries.
    const QString path = firstLocalFile(dropped);
    if (path.isEmpty()) {
        if (!dropped.hasImage())
            return false;
        setPicture(qvariant_cast<QImage>(dropped.imageData()));
        return true;
    }
    if (QFileInfo(path).isDir())
        return openExportFolder(path);
    // Dropped on the picture box, any file is a picture. Elsewhere only a bitmap of 8 bits or
    // fewer is tried as a sprite, since exported sprites are such bitmaps.
    if (onPicture || !isIndexedBitmap(path))
        return openPicture(path);
    // A sprite of the open export: its sprite and view are chosen in the list.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (int i = 0; i < int(m_listed.size()); ++i) {
        const Listed& listed = m_listed[std::size_t(i)];
        for (const DescribedFrame& frame : m_descriptions[listed.description].sprites[listed.sprite].frames) {
            const DescribedChannel* colours = frame.channel('p');
            // Only frames of zoom 0 count. Paths are compared in canonical form, so two spellings
            // of one file match.
            if (frame.zoom == 0 && colours && !colours->path.isEmpty() &&
                QFileInfo(colours->path).canonicalFilePath() == canonical) {
                selectSprite(i);
                selectView(frame.rotation);
                return true;
            }
        }
    }
    // A sprite bitmap that is not in the open export is opened on its own.
    return openSprite(path);
}

void FaceEditor::dragEnterEvent(QDragEnterEvent* event) {
    if (offersPictureOrFile(event->mimeData()))
        event->acceptProposedAction();
}

void FaceEditor::dropEvent(QDropEvent* event) {
    if (event->mimeData() && dropFiles(*event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
}

// ---- The face ----

void FaceEditor::setFace(const Face& face) {
    if (face.isDegenerate())
        return;
    m_face = face;
    // The slant menu follows the face given, as it does for typed corners.
    m_slant = slantOf(face);
    showSlant();
    showFaceNumbers();
    refresh();
}

void FaceEditor::setSlant(Slant slant) {
    // The slant chosen is kept even when reshaping would leave nothing to paint; the face then
    // keeps its shape, and later drags follow the new slant.
    m_slant = slant;
    showSlant();
    const Face reshaped = withSlant(m_face, slant);
    if (!reshaped.isDegenerate() && reshaped != m_face) {
        m_face = reshaped;
        showFaceNumbers();
        refresh();
    }
}

void FaceEditor::chooseHandle(FaceHandle handle) {
    m_handle = handle;
    // The canvas draws the handle taken, and the arrow keys move m_handle from now on.
    m_canvas->setChosenHandle(handle);
}

void FaceEditor::applyFace(const Face& face) {
    // A corner dragged onto the opposite edge leaves nothing to paint: the face stays as it last was.
    if (face.isDegenerate() || face == m_face)
        return;
    m_face = face;
    showFaceNumbers();
    refresh();
}

void FaceEditor::dragHandle(FaceHandle handle, const Face& from, QPointF point) {
    // Each drag step starts from the face at the press and keeps the slant chosen, so the face
    // keeps its slant while a corner moves.
    applyFace(moveHandle(from, handle, point, m_slant));
}

void FaceEditor::stepHandle(QPointF step) {
    applyFace(steppedHandle(m_face, m_handle, step, m_slant));
}

void FaceEditor::setCorner(FaceHandle corner, QPointF point) {
    const Face face = withCorner(m_face, corner, point);
    if (face.isDegenerate() || face == m_face) {
        showFaceNumbers(); // what was typed cannot be: the fields show the face again
        return;
    }
    // The numbers are exact: the corner goes where they say, and the slant shown is the one the face now has.
    m_face = face;
    m_slant = slantOf(face);
    showSlant();
    refresh();
}

void FaceEditor::setFramingMode(Framing mode) {
    // The buttons are set even when the mode is unchanged, so they always show the mode in use.
    m_framingButtons->setMode(mode);
    if (m_framing.mode == mode)
        return;
    m_framing.mode = mode;
    // Another framing mode may need another decode size, so the picture may be read again before
    // painting.
    decodeForFraming();
    refresh();
}

QSizeF FaceEditor::cutShape() const {
    const QSizeF shape = m_face.shape();
    // A shape with no width or height, or one that is not a number, gives an empty size, which
    // moveCut, zoomCut and showCut take as nothing to show.
    if (!(shape.width() > 0) || !(shape.height() > 0))
        return {};
    // A face shape of 120 × 60 scales by min(2, 2.5) = 2 to 240 × 120, the largest the 240 × 150
    // box holds with that shape.
    const double scale = std::min(kCutBox.width() / shape.width(), kCutBox.height() / shape.height());
    return shape * scale;
}

void FaceEditor::moveCut(QPointF distance) {
    const QSizeF shape = cutShape();
    // Panning works only in Fill mode with a picture, the only time the box is pannable.
    if (m_framing.mode != Framing::Fill || !hasPicture() || shape.isEmpty())
        return;
    // The picture follows the mouse: dragging it to the right shows what lies further left.
    m_framing.focus = focusAfterDrag(QSizeF(m_picture.size()), shape, m_framing, -distance);
    refresh();
}

void FaceEditor::zoomCut(double factor) {
    const QSizeF shape = cutShape();
    if (m_framing.mode != Framing::Fill || !hasPicture() || shape.isEmpty())
        return;
    // Zooming in may need the picture decoded larger, hence decodeForFraming before the frame is
    // painted again.
    m_framing = zoomedAround(QSizeF(m_picture.size()), shape, m_framing, factor);
    decodeForFraming();
    refresh();
}

void FaceEditor::setFrameZoom(int zoom) {
    // Clamped to the menu's zooms, with the menu set to match quietly, so a zoom given from code
    // shows there too.
    zoom = std::clamp(zoom, 2, 4);
    {
        const QSignalBlocker quiet(m_zoomChoice);
        m_zoomChoice->setCurrentIndex(m_zoomChoice->findData(zoom));
    }
    if (zoom == m_frameZoom)
        return;
    // The point in the middle of the view stays in the middle.
    QScrollBar* across = m_canvasArea->horizontalScrollBar();
    QScrollBar* down = m_canvasArea->verticalScrollBar();
    // From zoom 2 to 4, with the bar at 100 and a viewport 400 pixels wide, the middle is (100 +
    // 200) / 2 = 150 sprite pixels, and the bar goes to 150 × 4 − 200 = 400.
    const QPointF middle((across->value() + m_canvasArea->viewport()->width() / 2.0) / m_frameZoom,
                         (down->value() + m_canvasArea->viewport()->height() / 2.0) / m_frameZoom);
    m_frameZoom = zoom;
    m_canvas->setZoom(zoom);
    across->setValue(int(middle.x() * zoom - m_canvasArea->viewport()->width() / 2.0));
    down->setValue(int(middle.y() * zoom - m_canvasArea->viewport()->height() / 2.0));
}

// ---- Showing ----

void FaceEditor::refresh(bool faceMoved) {
    const FaceFrame* large = m_viewFrames.large();
    // m_shown is remade from the large frame on every call, with the current face and picture on
    // it.
    m_shown = large ? FaceView::painted(*large, m_face, m_prepared, m_framing) : QImage();
    m_canvas->setFrame(m_shown);
    m_canvas->setFace(m_face);

    // The picture box: the picture as it lies on the face, in the face's shape, in the middle of the box. Moving the
    // face changes nothing in it.
    const QSizeF shape = cutShape();
    // The picture's cache key tells pictures apart cheaply; when shape, framing and key all match,
    // the box is not redrawn.
    const CutShown cut{shape, m_framing, m_picture.cacheKey()};
    if (cut != m_cutShown) {
        m_cutShown = cut;
        showCut(shape);
    }
    // Only when it changes: making the box pannable again would drop a drag going on in it.
    if (const bool pannable = m_framing.mode == Framing::Fill && hasPicture(); pannable != m_cutBox->isPannable())
        m_cutBox->setPannable(pannable);

    // A hidden preview is not painted; showPreview paints it when it is shown.
    if (m_preview && m_preview->isVisible())
        m_preview->setPicture(previewImage());
    // Only changes made by the maker pass true. The timer starts only where a key exists, so a
    // single sprite's changes are never written to a faces file.
    if (faceMoved) {
        m_touched = true;
        if (faceKey())
            m_keepTimer->start();
    }
}

void FaceEditor::showCut(QSizeF shape) {
    QImage box(kCutBox, QImage::Format_RGB32);
    box.fill(kLightGrey);
    if (!shape.isEmpty()) {
        // Centred in the box: a 240 × 120 shape sits 15 pixels down from the box's top.
        const QRectF flat(QPointF((kCutBox.width() - shape.width()) / 2, (kCutBox.height() - shape.height()) / 2),
                          shape);
        QPainter painter(&box);
        painter.fillRect(flat, QColor(hasPicture() ? kScreenBand : kScreenBoxBackground));
        if (hasPicture())
            paintCut(painter, flat);
    }
    m_cutBox->setImage(box);
}

void FaceEditor::paintCut(QPainter& painter, const QRectF& flat) const {
    // The box is a plain rectangle, so the squeeze's own resampling serves, from a halving of the picture near the
    // box's size (a face sampler's filter over every pixel of the box would cost several of the frame's faces).
    const Placement place = facePlacement(m_face, m_picture.size(), m_framing);
    const double toBoxX = flat.width() / place.target.width(), toBoxY = flat.height() / place.target.height();
    // QRect's right and bottom are inclusive, hence the −1 after rounding the far edges.
    const QRect inner(
        QPoint(qRound(flat.x() + place.inner.left() * toBoxX), qRound(flat.y() + place.inner.top() * toBoxY)),
        QPoint(qRound(flat.x() + place.inner.right() * toBoxX) - 1,
               qRound(flat.y() + place.inner.bottom() * toBoxY) - 1));
    if (inner.isEmpty() || place.cut.isEmpty())
        return;
    // Halved while the cut still has at least two of the halving's pixels for each pixel of the box.
    int across = 0, down = 0;
    // The cap of 30 keeps 1 << (n + 1) within an int. For a cut 1000 pixels wide in a box 200
    // wide, across becomes 2 (500 and 250 are both at least 200, 125 is not), and the level a
    // quarter wide is resampled down.
    while (across < 30 && place.cut.width() / double(1 << (across + 1)) >= inner.width())
        ++across;
    while (down < 30 && place.cut.height() / double(1 << (down + 1)) >= inner.height())
        ++down;
    const QImage level = m_prepared.level(across, down);
    // The cut is scaled from the picture's pixels into the level's, which are fewer.
    const double scaleX = double(level.width()) / m_picture.width(),
                 scaleY = double(level.height()) / m_picture.height();
    const QRectF cut(place.cut.x() * scaleX, place.cut.y() * scaleY, place.cut.width() * scaleX,
                     place.cut.height() * scaleY);
    // See-through parts show the screen box's own grey, as in the editors.
    painter.fillRect(inner, QColor(kScreenBoxBackground));
    painter.drawImage(inner.topLeft(), resample(level, cut, inner.size()));
}

void FaceEditor::showFaceNumbers() {
    const double values[] = {m_face.topLeft.x(),  m_face.topLeft.y(),    m_face.topRight.x(),
                             m_face.topRight.y(), m_face.bottomLeft.x(), m_face.bottomLeft.y()};
    // Signals are blocked so that setting a field does not run setCorner and reshape the face.
    for (std::size_t i = 0; i < m_corners.size(); ++i) {
        const QSignalBlocker quiet(m_corners[i]);
        m_corners[i]->setValue(values[i]);
    }
    m_canvas->setFace(m_face);
}

void FaceEditor::showSlant() {
    const QSignalBlocker quiet(m_slantChoice);
    m_slantChoice->setCurrentIndex(m_slantChoice->findData(int(m_slant)));
}

void FaceEditor::updateControls() {
    const std::array<bool, 4> has = views();
    // Not exclusive meanwhile, so that no view is shown chosen when there is none (a single sprite).
    m_viewButtons->setExclusive(false);
    for (int rotation = 0; rotation < 4; ++rotation) {
        QAbstractButton* view = m_viewButtons->button(rotation);
        view->setEnabled(has[std::size_t(rotation)]);
        view->setChecked(rotation == m_view);
    }
    m_viewButtons->setExclusive(true);
    // Save needs both a frame and a picture; Preview, the slant and the corners need only a frame.
    const bool frame = m_viewFrames.large() != nullptr;
    m_saveButton->setEnabled(frame && hasPicture());
    m_previewButton->setEnabled(frame);
    m_slantChoice->setEnabled(frame);
    for (QDoubleSpinBox* number : m_corners)
        number->setEnabled(frame);
    m_saveButton->setToolTip(
        m_root.isEmpty()
            ? QStringLiteral("Saves the sprite with the picture on it, through the save dialog.")
            : QStringLiteral("Writes every zoom of this view into the export folder, each on its own exported pixels; "
                             "every original is kept once in tellura-originals."));

    // Which frames the view has, in one line, and the files in its tool tip.
    QString note;
    QStringList files;
    // The note takes three forms: a single sprite; a view with its zooms, each marked missing or
    // unreadable when its frame has a problem; or a sprite without a large frame.
    if (!m_singlePath.isEmpty()) {
        note = QStringLiteral("%1: one frame, painted as the large zoom").arg(QFileInfo(m_singlePath).fileName());
        files << QDir::toNativeSeparators(m_singlePath);
    } else if (m_sprite >= 0 && m_view >= 0) {
        QStringList zooms;
        for (const FaceFrame& each : m_viewFrames.frames()) {
            zooms << (each.problem.isEmpty()
                          ? zoomWord(each.zoom)
                          : QStringLiteral("%1 (%2)").arg(zoomWord(each.zoom), each.path.isEmpty()
                                                                                   ? QStringLiteral("missing")
                                                                                   : QStringLiteral("unreadable")));
            files << (each.path.isEmpty() ? each.name + QStringLiteral(" (missing)")
                                          : QDir::toNativeSeparators(QDir(m_root).relativeFilePath(each.path)));
        }
        note = QStringLiteral("%1, view %2: %3")
                   .arg(m_spriteList->item(m_sprite)->text())
                   .arg(m_view)
                   .arg(zooms.join(QStringLiteral(", ")));
    } else if (m_sprite >= 0) {
        note = QStringLiteral("%1 has no large frame to put a picture on.").arg(m_spriteList->item(m_sprite)->text());
    }
    m_frameNote->setText(note);
    m_frameNote->setToolTip(files.join(QLatin1Char('\n')));
}

// ---- Saving and the preview ----

bool FaceEditor::save() {
    if (m_shown.isNull() || !hasPicture())
        return false;
    // The face is kept before saving, so it stays kept even when the save fails.
    keepFace();
    return m_root.isEmpty() ? saveThroughDialog() : saveIntoExportFolder();
}

bool FaceEditor::saveIntoExportFolder() {
    QStringList written;
    try {
        // Read afresh: each file is composed on what is on the disk now, and every one is read before any is written.
        written = m_viewFrames.reread().save(m_face, m_prepared, m_framing);
    } catch (const PictureError& error) {
        tellUser(this, error.message() + QStringLiteral(" Nothing was saved."));
        return false;
    }
    for (QString& each : written)
        each = QDir::toNativeSeparators(QDir(m_root).relativeFilePath(each));
    report(written.size() == 1 ? QStringLiteral("Saved %1 in the export folder.").arg(written.front())
                               : QStringLiteral("Saved %1 files in the export folder: %2.")
                                     .arg(written.size())
                                     .arg(written.join(QStringLiteral(", "))));
    return true;
}

bool FaceEditor::saveThroughDialog() {
    // A cancelled dialog ends the step silently; a save that fails says why, and the file that was there stays.
    CommonDialog& dialog = *m_saveDialog;
    dialog.path = QDir::toNativeSeparators(m_singlePath);
    // The 8-bit bitmap the object tool writes comes first; some tools prefer 24 bits.
    dialog.fileTypes = QStringLiteral("BMP (*.bmp)|*.bmp|24-bit BMP (*.bmp)|*.bmp|");
    // File types count from 1 here: 1 is the 8-bit bitmap and 2 the 24-bit one.
    dialog.fileType = 1;
    dialog.defaultExtension = QStringLiteral("bmp");
    if (!dialog.ShowSave())
        return false;
    const BitmapDepth depth = dialog.fileType == 2 ? BitmapDepth::Rgb24 : BitmapDepth::Indexed8;
    const QImage& base = m_viewFrames.large()->base;
    const QString path = dialog.path;
    try {
        // A sprite that is being replaced (a picture of its very size) keeps its original, once, where its export
        // keeps it, or beside it.
        if (PictureSize(path) == m_shown.size()) {
            const SpriteReplacement replacement{path, m_shown, keptOriginalsRoot(path), base};
            replaceSpritesKeepingOriginals(std::span(&replacement, 1), depth);
        } else {
            SavePicture(m_shown, path, depth, base);
        }
    } catch (const PictureError& error) {
        tellUser(this, error.message());
        return false;
    }
    report(QStringLiteral("Saved %1.").arg(quotedPath(path)));
    return true;
}

void FaceEditor::report(const QString& text) {
    m_status->setText(text);
    // Shown as well as a tool tip under the Save button, for 6000 ms.
    QToolTip::showText(m_saveButton->mapToGlobal(QPoint(0, m_saveButton->height())), text, m_saveButton, {}, 6000);
}

void FaceEditor::showPreview() {
    // Made on first use as a child of this window, and reused after that.
    if (!m_preview) {
        m_preview = new PreviewWindow(this);
        m_preview->setCaption(QStringLiteral("As the game draws it: the large, medium and small zooms. What each frame "
                                             "shows in its see-through colour is not shown."));
    }
    m_preview->setPicture(previewImage());
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

QImage FaceEditor::previewImage() const {
    std::array<PreviewFrame, kZoomCount> frames{};
    for (int zoom = 0; zoom < kZoomCount; ++zoom) {
        // The first read frame of each zoom; a zoom with none is left as a default PreviewFrame.
        const auto frame = std::ranges::find_if(m_viewFrames.frames(),
                                                [zoom](const FaceFrame& f) { return f.zoom == zoom && f.isRead(); });
        if (frame == m_viewFrames.frames().end())
            continue;
        PreviewFrame& shown = frames[std::size_t(zoom)];
        // The large zoom reuses m_shown, which refresh has already painted.
        shown.drawn = zoom == 0 ? m_shown : FaceView::painted(*frame, m_face, m_prepared, m_framing);
        shown.base = frame->base;
        shown.seeThrough = frame->seeThrough;
    }
    return previewFrames(frames);
}

void FaceEditor::closeEvent(QCloseEvent* event) {
    // The face is kept when the window closes, before the base class handles the event.
    keepFace();
    FormWindow::closeEvent(event);
}

} // namespace tellura
