#include "Chooser.h"

#include "BuiltInPictures.h"
#include "FaceEditor.h"
#include "FormBuilder.h"
#include "Forms.h"
#include "PictureBox.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <vector>

namespace tellura {

namespace {

using K = ControlKind;

constexpr std::string_view kGoButton = "Command1";

// clang-format off
constexpr std::array kBaseHeading{
    ControlSpec{K::Label,          "Label1",  "Ah, shucks...You don't have Superstar.  Please select the television you want to edit below.", 960, 480, 6495, 255},
    ControlSpec{K::CommandButton,  kGoButton, "Tellura!", 7560, 480, 1575, 255},
    ControlSpec{K::HorizontalLine, "",        "",          840, 840, 8520,   0},
};
constexpr std::array kSuperstarHeading{
    ControlSpec{K::Label,          "Label1",  "Hot Diggity Dog!...You have Superstar.  Please select the television you want to edit below.", 960, 480, 6495, 255},
    ControlSpec{K::CommandButton,  kGoButton, "Tellura!", 7560, 480, 1575, 255},
    ControlSpec{K::HorizontalLine, "",        "",          840, 840, 8520,   0},
};

// Each television's thumbnail, option button and "Find me" line, in twips. The captions come from the catalogue.
struct TelevisionRows {
    TelevisionModel model;
    std::string_view thumbnail;
    std::string_view option;
    std::string_view findMe; ///< the label under the option that says where the object tool lists the television
    const char* artwork;     ///< the thumbnail's file without its edition prefix
    int thumbnailTop;
    int thumbnailSide;
    int optionLeft;
    int optionTop;
    int optionWidth;
    int noteLeft;
    int noteWidth;
};

constexpr int kThumbnailLeft = 1080;
constexpr int kLineHeight = 255;
constexpr int kNoteBelowOption = 240;

constexpr std::array kBaseTelevisions{
    //             model                       thumbnail   option      "Find me" label  artwork      top   side  option: left  top   width  note: left  width
    TelevisionRows{TelevisionModel::Expensive, "Picture1", "OptExp",   "FindMeExp",     "expensive", 1080, 1500,  2760, 1080, 4455,  3120, 5295},
    TelevisionRows{TelevisionModel::Cheap,     "Picture3", "OptCheap", "FindMeCheap",   "cheap",     2760, 1500,  2760, 2760, 4335,  3120, 5295},
    TelevisionRows{TelevisionModel::Moderate,  "Picture2", "OptMod",   "FindMeMod",     "moderate",  4440, 1500,  2760, 4440, 4335,  3120, 5295},
};
constexpr std::array kSuperstarTelevisions{
    TelevisionRows{TelevisionModel::Expensive, "Picture1", "OptExp",   "FindMeExp",     "expensive",  960, 1350,  2520, 1080, 4455,  2800, 5295},
    TelevisionRows{TelevisionModel::Cheap,     "Picture3", "OptCheap", "FindMeCheap",   "cheap",     2280, 1350,  2520, 2400, 4335,  2800, 5295},
    TelevisionRows{TelevisionModel::Moderate,  "Picture2", "OptMod",   "FindMeMod",     "moderate",  3600, 1350,  2520, 3720, 4335,  2800, 5295},
    // The longest "Find me" line is wider than the others, so that it stays on one line.
    TelevisionRows{TelevisionModel::WallMount, "Picture4", "OptWall",  "FindMeWall",    "wallmount", 4920, 1350,  2520, 5040, 4335,  2800, 6420},
};

// Below the televisions, at the bottom right of the screen: the window that puts a picture on any other object.
constexpr std::string_view kAnyObjectButton = "CommandAnyObject";
constexpr ControlSpec kAnyObjectRow{K::CommandButton, kAnyObjectButton, "Any Other Object\u2026", 6960, 5925, 2175, 375};
// clang-format on

std::span<const TelevisionRows> televisionRows(ExpansionMode edition) {
    if (edition == ExpansionMode::Superstar)
        return kSuperstarTelevisions;
    return kBaseTelevisions;
}

const TelevisionRows& rowsOf(ExpansionMode edition, TelevisionModel model) {
    for (const TelevisionRows& rows : televisionRows(edition)) {
        if (rows.model == model)
            return rows;
    }
    Q_UNREACHABLE();
}

std::vector<ControlSpec> chooserLayout(ExpansionMode edition) {
    const std::span<const ControlSpec> heading =
        edition == ExpansionMode::Superstar ? std::span<const ControlSpec>(kSuperstarHeading) : kBaseHeading;
    std::vector<ControlSpec> layout(heading.begin(), heading.end());
    for (const TelevisionRows& rows : televisionRows(edition)) {
        layout.push_back({K::PictureImage, rows.thumbnail, "", kThumbnailLeft, rows.thumbnailTop, rows.thumbnailSide,
                          rows.thumbnailSide});
        layout.push_back({K::OptionButton, rows.option, keepCaption(modelCaption(rows.model)), rows.optionLeft,
                          rows.optionTop, rows.optionWidth, kLineHeight});
        layout.push_back({K::Label, rows.findMe,
                          keepCaption(QStringLiteral("Find me in The Sims Transmogrifier under: ") +
                                      transmogrifierListing(rows.model)),
                          rows.noteLeft, rows.optionTop + kNoteBelowOption, rows.noteWidth, kLineHeight});
    }
    layout.push_back(kAnyObjectRow);
    return layout;
}

} // namespace

QString Chooser::windowName(ExpansionMode edition) {
    return edition == ExpansionMode::Superstar ? QStringLiteral("SS_Form2") : QStringLiteral("TS_Form2");
}

Chooser::Chooser(ExpansionMode edition, QWidget* parent)
    : FormWindow(windowName(edition), FormSize::Normal, parent)
    , m_edition(edition) {
    buildForm(this, chooserLayout(edition));

    const QString prefix = edition == ExpansionMode::Superstar ? QStringLiteral(":/assets/thumbnails/superstar-")
                                                               : QStringLiteral(":/assets/thumbnails/base-");
    for (const TelevisionRows& rows : televisionRows(edition)) {
        QRadioButton* button = option(rows.model);
        auto* thumbnail = formControl<PictureBox>(this, rows.thumbnail);
        thumbnail->setImage(builtInPicture(prefix + QLatin1String(rows.artwork) + QStringLiteral(".bmp")));
        thumbnail->setAccessibleName(button->text());
        thumbnail->setAccessibleDescription(
            QStringLiteral("A picture of the %1. Click it to choose this television.").arg(button->text()));
        m_selects.insert(thumbnail, button);
        thumbnail->installEventFilter(this);
        // The line under the option that says where the object tool lists this television.
        auto* findMe = formControl<QLabel>(this, rows.findMe);
        m_selects.insert(findMe, button);
        findMe->installEventFilter(this);
    }

    connect(formControl<QPushButton>(this, kGoButton), &QPushButton::clicked, this, &Chooser::goClicked);
    auto* anyObject = formControl<QPushButton>(this, kAnyObjectButton);
    anyObject->setToolTip(QStringLiteral("Put a picture on a flat face of any object you exported with The Sims "
                                         "Transmogrifier:\na painting, a poster, a sign, a rug, or a television "
                                         "that is not listed here."));
    anyObject->setAccessibleDescription(anyObject->toolTip());
    connect(anyObject, &QPushButton::clicked, this, [] { Forms::show(FaceEditor::windowName()); });
}

QRadioButton* Chooser::option(TelevisionModel model) const {
    return formControl<QRadioButton>(this, rowsOf(m_edition, model).option);
}

void Chooser::Load() {
    option(TelevisionModel::Expensive)->setChecked(true);
}

bool Chooser::eventFilter(QObject* watched, QEvent* event) {
    // A click on a television's picture or on its "Find me…" line selects that television, as a click on its
    // option does.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* click = static_cast<QMouseEvent*>(event);
        auto* control = qobject_cast<QWidget*>(watched);
        QRadioButton* button = m_selects.value(watched);
        if (button && control && click->button() == Qt::LeftButton &&
            control->rect().contains(click->position().toPoint())) {
            button->setFocus(Qt::MouseFocusReason);
            button->click();
            return true;
        }
    }
    return FormWindow::eventFilter(watched, event);
}

void Chooser::goClicked() {
    // Every option is tested on its own, in the chooser's order; the group lets exactly one be selected.
    for (TelevisionModel model : modelsFor(m_edition)) {
        const QRadioButton* button = option(model);
        if (button && button->isChecked()) {
            if (const EditorConfig* config = findEditorConfig(m_edition, model))
                Forms::show(toQString(config->windowName));
        }
    }
}

} // namespace tellura
