/*
 * Builds the television chooser window for the base game or for Superstar, lays out the controls
 * from the table for that edition, puts each model's thumbnail into its picture, and wires the
 * command button to goClicked. kModelControls is the one map from a television model to its option
 * and thumbnail names, and the constructor, option() and goClicked all look controls up through it
 * with findChild. The names in the map must therefore match the names in both control tables. Load
 * selects the Expensive option, and goClicked opens the editor window for the checked model.
 */
#include "Chooser.h"

#include "FormBuilder.h"
#include "Forms.h"
#include "PictureBox.h"

#include <QPushButton>
#include <QRadioButton>
#include <array>

namespace tellura {

namespace {

using K = ControlKind;

// clang-format off
constexpr std::array kBaseControls{
    ControlSpec{K::Label,          "Label1",   "Ah, shucks...You don't have Superstar.  Please select the television you want to edit below.", 960, 480, 6495, 255},
    ControlSpec{K::CommandButton,  "Command1", "Tellura!",                                                    7560,  480, 1575,  255},
    ControlSpec{K::HorizontalLine, "",         "",                                                             840,  840, 8520,    0},
    ControlSpec{K::PictureImage,   "Picture1", "",                                                            1080, 1080, 1500, 1500},
    ControlSpec{K::OptionButton,   "OptExp",   "Television - Expensive",                                      2760, 1080, 4455,  255},
    ControlSpec{K::Label,          "",         "Find me in The Sims Transmogrifier under: tvs - Television - Expensive", 3120, 1320, 5295, 255},
    ControlSpec{K::PictureImage,   "Picture3", "",                                                            1080, 2760, 1500, 1500},
    ControlSpec{K::OptionButton,   "OptCheap", "Television - Cheap",                                          2760, 2760, 4335,  255},
    ControlSpec{K::Label,          "",         "Find me in The Sims Transmogrifier under: tvs - Television - Cheap", 3120, 3000, 5295, 255},
    ControlSpec{K::PictureImage,   "Picture2", "",                                                            1080, 4440, 1500, 1500},
    ControlSpec{K::OptionButton,   "OptMod",   "Television - Moderate",                                       2760, 4440, 4335,  255},
    ControlSpec{K::Label,          "",         "Find me in The Sims Transmogrifier under: tvs - Television - Moderate", 3120, 4680, 5295, 255},
};

// The Superstar edition adds a fourth row for the Wall Mount television, so its thumbnails shrink
// to 1350 twips and its rows sit closer together than in the base table.
constexpr std::array kSuperstarControls{
    ControlSpec{K::Label,          "Label1",   "Hot Diggity Dog!...You have Superstar.  Please select the television you want to edit below.", 960, 480, 6495, 255},
    ControlSpec{K::CommandButton,  "Command1", "Tellura!",                                                    7560,  480, 1575,  255},
    ControlSpec{K::HorizontalLine, "",         "",                                                             840,  840, 8520,    0},
    ControlSpec{K::PictureImage,   "Picture1", "",                                                            1080,  960, 1350, 1350},
    ControlSpec{K::OptionButton,   "OptExp",   "Television - Expensive",                                      2520, 1080, 4455,  255},
    ControlSpec{K::Label,          "",         "Find me in The Sims Transmogrifier under: tvs - Television - Expensive", 2800, 1320, 5295, 255},
    ControlSpec{K::PictureImage,   "Picture3", "",                                                            1080, 2280, 1350, 1350},
    ControlSpec{K::OptionButton,   "OptCheap", "Television - Cheap",                                          2520, 2400, 4335,  255},
    ControlSpec{K::Label,          "",         "Find me in The Sims Transmogrifier under: tvs - Television - Cheap", 2800, 2640, 5295, 255},
    ControlSpec{K::PictureImage,   "Picture2", "",                                                            1080, 3600, 1350, 1350},
    ControlSpec{K::OptionButton,   "OptMod",   "Television - Moderate",                                       2520, 3720, 4335,  255},
    ControlSpec{K::Label,          "",         "Find me in The Sims Transmogrifier under: tvs - Television - Moderate", 2800, 3960, 5295, 255},
    ControlSpec{K::PictureImage,   "Picture4", "",                                                            1080, 4920, 1350, 1350},
    ControlSpec{K::OptionButton,   "OptWall",  "Television - Wall Mount - Superstar",                         2520, 5040, 4335,  255},
    ControlSpec{K::Label,          "",         "Find me in The Sims Transmogrifier under: tvsuperstar - Television - Wall Mount - Superstar", 2800, 5280, 6420, 255},
};
// clang-format on

// Each television's option button and thumbnail, and the thumbnail's artwork without its edition prefix.
struct ModelControls {
    TelevisionModel model;
    const char* option;
    const char* thumbnail;
    // The constructor joins this to the edition prefix and ".bmp", giving for example
    // ":/assets/thumbnails/superstar-cheap.bmp".
    const char* artwork;
};

// Picture3 belongs to Cheap and Picture2 to Moderate, as in both control tables. The mapping
// follows the names, not the numbers.
constexpr std::array kModelControls{
    ModelControls{TelevisionModel::Expensive, "OptExp", "Picture1", "expensive"},
    ModelControls{TelevisionModel::Cheap, "OptCheap", "Picture3", "cheap"},
    ModelControls{TelevisionModel::Moderate, "OptMod", "Picture2", "moderate"},
    ModelControls{TelevisionModel::WallMount, "OptWall", "Picture4", "wallmount"},
};

// This is a linear search over four entries. A model missing from kModelControls reaches
// Q_UNREACHABLE, which is undefined behaviour in release builds, so every TelevisionModel needs an
// entry.
const ModelControls& controlsOf(TelevisionModel model) {
    for (const ModelControls& controls : kModelControls) {
        if (controls.model == model)
            return controls;
    }
    Q_UNREACHABLE();
}

} // namespace

QString Chooser::windowName(ExpansionMode edition) {
    // The window's object name depends on the edition, so each edition's chooser has its own
    // window name.
    return edition == ExpansionMode::Superstar ? QStringLiteral("SS_Form2") : QStringLiteral("TS_Form2");
}

Chooser::Chooser(ExpansionMode edition, QWidget* parent)
    : FormWindow(windowName(edition), FormSize::Normal, parent)
    , m_edition(edition) {
    // The Superstar table is the only one that builds OptWall and Picture4.
    if (edition == ExpansionMode::Superstar)
        buildForm(this, kSuperstarControls);
    else
        buildForm(this, kBaseControls);

    const QString prefix = edition == ExpansionMode::Superstar ? QStringLiteral(":/assets/thumbnails/superstar-")
                                                               : QStringLiteral(":/assets/thumbnails/base-");
    for (TelevisionModel model : modelsFor(edition)) {
        const ModelControls& controls = controlsOf(model);
        // findChild returns null when the edition's table has no such picture. That model then
        // gets no artwork.
        if (auto* thumbnail = findChild<PictureBox*>(QLatin1String(controls.thumbnail)))
            thumbnail->setImage(builtInBitmap(prefix + QLatin1String(controls.artwork) + QStringLiteral(".bmp")));
    }

    // Both tables name their button "Command1", so this lookup finds the button in either edition.
    connect(findChild<QPushButton*>(QStringLiteral("Command1")), &QPushButton::clicked, this, &Chooser::goClicked);
}

// This returns null when the edition's table never built the model's option button, for example
// OptWall in the base table.
QRadioButton* Chooser::option(TelevisionModel model) const {
    return findChild<QRadioButton*>(QLatin1String(controlsOf(model).option));
}

void Chooser::Load() {
    // This dereferences without a check, which relies on OptExp being in both control tables.
    option(TelevisionModel::Expensive)->setChecked(true);
}

void Chooser::goClicked() {
    // Every option is tested on its own, in the chooser's order; the group lets exactly one be selected.
    for (TelevisionModel model : modelsFor(m_edition)) {
        const QRadioButton* button = option(model);
        // The null check covers models whose option was not built for this edition.
        if (button && button->isChecked()) {
            if (const EditorConfig* config = findEditorConfig(m_edition, model))
                Forms::show(toQString(config->windowName));
        }
    }
}

} // namespace tellura
