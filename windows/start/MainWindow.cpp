/*
 * Builds `Form1` and wires its buttons. The constructor only asks for `buildControls` to run once
 * the window is first shown. That method creates every control from `kControls` with `buildForm`
 * and then finds buttons by object name with `formControl`, so it must come first. "Let me Begin!"
 * opens the chooser window named `TS_Form2` or `SS_Form2`, depending on which Superstar option is
 * checked. Another button opens `Form2`, the instructions, and four buttons hand a fixed address
 * to the browser. `Load` also defers its work with `whenShown`, because the option button it
 * checks exists only after the controls are built.
 */
#include "MainWindow.h"

#include "FormBuilder.h"
#include "Forms.h"
#include "Messages.h"
#include "WebLinks.h"

#include <QPushButton>
#include <QRadioButton>
#include <array>

namespace tellura {

namespace {

using K = ControlKind;
using F = FontStyle;

// The controls the window wires up. Option1 answers "Yes", Option2 "No".
constexpr std::string_view kHasSuperstar = "Option1";
constexpr std::string_view kNoSuperstar = "Option2";
// The numbers in these object names do not follow the buttons' order on the form; `kControls`
// below gives each its place.
constexpr std::string_view kLetMeBegin = "Command6";
constexpr std::string_view kReadInstructions = "Command2";
constexpr std::string_view kExitProgram = "Command3";
constexpr std::string_view kDownloadTransmogrifier = "Command1";
constexpr std::string_view kVisitTellura = "Command5";
constexpr std::string_view kVisitModTheSims = "Command4";
constexpr std::string_view kVisitTheSimsResource = "Command7";

// clang-format off
constexpr std::array kControls{
    ControlSpec{K::Label,          "Label1",                "Tellura!",                                  960,  360, 3975, 1215, F::Title},
    ControlSpec{K::HorizontalLine, "",                      "",                                          840, 1560, 4200,    0},
    ControlSpec{K::Label,          "Label2",                "Welcome to Tellura!",                       960, 1680, 3975,  255},
    ControlSpec{K::Label,          "Label11",               "Before you proceed, I need to explain a few things to you.  This program is easy to use, "
                                                            "but many people may find it complicated.  I suggest everyone to read the Instructions by "
                                                            "clicking on the button on the right side.  After reading, you will get a better "
                                                            "understanding on how to use this tool.  I tried to program this as easily as possible, "
                                                            "but I'm not that great of a programmer yet.",
                                                                                                         960, 2040, 3975, 1455},
    ControlSpec{K::Label,          "Label12",               "Please note that you need The Sims Transmogrifier 2.0 in order for this program to work "
                                                            "properly.  You can obtain this great tool by clicking on the \"Download The Sims "
                                                            "Transmogrifier\" button below.",
                                                                                                         960, 3600, 3975,  855},
    ControlSpec{K::Label,          "Label13",               "Ah, and another thing.  This program would be best if you had your computer screen "
                                                            "resolution set to 1024 x 768.  The reason this is needed is because some parts of this "
                                                            "program have many smaller parts to it, that take up a lot of the screen.  Please change "
                                                            "this now if you haven't.",
                                                                                                         960, 4560, 3975, 1335},
    ControlSpec{K::CommandButton,  kDownloadTransmogrifier, "Download The Sims Transmogrifier 2.0!",     960, 5880, 3975,  375},
    ControlSpec{K::VerticalLine,   "",                      "",                                         5040,  240,    0, 6480},
    ControlSpec{K::Label,          "Label3",                "Since Superstar added more channels to the Televisions, I need to know whether you have "
                                                            "this expansion pack or not.  Please select below:",
                                                                                                        5160,  360, 3855,  735},
    ControlSpec{K::OptionButton,   kNoSuperstar,            "No, I don't have Superstar",               5160, 1080, 2775,  255},
    ControlSpec{K::OptionButton,   kHasSuperstar,           "Yes, I have Superstar",                    5160, 1440, 2775,  255},
    ControlSpec{K::CommandButton,  kLetMeBegin,             "Let me Begin!",                            5160, 1800, 3975,  375},
    ControlSpec{K::CommandButton,  kReadInstructions,       "Read the Instructions!",                   5160, 2280, 3975,  375},
    ControlSpec{K::CommandButton,  kExitProgram,            "Exit This Program!",                       5160, 2760, 3975,  375},
    ControlSpec{K::HorizontalLine, "",                      "",                                         5040, 3240, 4200,    0},
    // The credits block.
    ControlSpec{K::Label,          "Label4",                "Programmed by:",                           5160, 3360, 1335,  255, F::DialogBold},
    ControlSpec{K::Label,          "Label5",                "The Tellura! developers",                  6540, 3360, 2595,  255},
    ControlSpec{K::Label,          "Label6",                "Licence:",                                 5160, 3615, 1335,  255, F::DialogBold},
    ControlSpec{K::Label,          "Label7",                "Free software, GNU GPL",                   6540, 3615, 2595,  255},
    ControlSpec{K::Label,          "Label8",                "Thanks to:",                               5160, 3870, 1335,  255, F::DialogBold},
    ControlSpec{K::Label,          "Label9",                "Everyone who makes and shares objects for The Sims",
                                                                                                        6540, 3870, 2595,  495},
    ControlSpec{K::Label,          "Label10",               "Have fun, and visit the web sites below!", 5160, 4440, 3975,  255},
    ControlSpec{K::CommandButton,  kVisitTellura,           "Visit the Tellura! home page!",            5160, 4920, 3975,  375},
    ControlSpec{K::CommandButton,  kVisitModTheSims,        "Visit Mod The Sims!",                      5160, 5400, 3975,  375},
    ControlSpec{K::CommandButton,  kVisitTheSimsResource,   "Visit The Sims Resource!",                 5160, 5880, 3975,  375},
};
// clang-format on

} // namespace

// "Form1" is the name this window is known by, as "Form2" and "TS_Form2" are the names
// `Forms::show` uses below to open the other windows.
MainWindow::MainWindow(QWidget* parent)
    : FormWindow(QStringLiteral("Form1"), FormSize::Normal, parent) {
    // The window the program opens with is handed to the window system before its controls are made: setting the
    // first caption starts the accessibility bridge, which first connects to the desktop's message bus (and on a
    // desktop without one, starts one), and that need not hold up the window. The controls are all there before the
    // window is first painted.
    whenShown([this] { buildControls(); });
}

// Every lookup below goes by the object names given in `kControls`, so `buildForm` has to create
// the controls before any `formControl` call in this method.
void MainWindow::buildControls() {
    buildForm(this, kControls);

    // `formControl` is called with the object name each time a button is needed, so a renamed
    // entry in `kControls` must be renamed in the constants above as well.
    const auto button = [this](std::string_view name) { return formControl<QPushButton>(this, name); };
    connect(button(kLetMeBegin), &QPushButton::clicked, this, &MainWindow::letMeBeginClicked);
    // "Form2" is the name `Instructions` gives itself, so this opens the instructions window
    // through the `Forms` registry rather than creating it here.
    connect(button(kReadInstructions), &QPushButton::clicked, this, [] { Forms::show(QStringLiteral("Form2")); });
    // The exit button ends the whole program, whereas the window's close box unloads only this
    // window.
    connect(button(kExitProgram), &QPushButton::clicked, this, [] { Forms::endProgram(); });

    // Each of the four web buttons is paired with its address constant, so the same handler serves
    // all of them.
    for (const auto& [name, address] :
         {std::pair{kDownloadTransmogrifier, kTransmogrifierAddress}, std::pair{kVisitTellura, kTelluraAddress},
          std::pair{kVisitModTheSims, kModTheSimsAddress}, std::pair{kVisitTheSimsResource, kTheSimsResourceAddress}}) {
        // The address is turned into a `QString` once, when the connection is made, and is
        // captured by value. With `this` as the context object, the handler goes away together
        // with the window.
        connect(button(name), &QPushButton::clicked, this, [this, target = QString::fromLatin1(address)] {
            // Where no browser is set up the desktop refuses the address; give it to the user to copy instead.
            if (!OpenInBrowser(target))
                tellUser(this, QStringLiteral("No web browser could be started to open this page. Copy its address "
                                              "into your browser:\n\n%1")
                                   .arg(target));
        });
    }
}

void MainWindow::Load() {
    whenShown([this] { formControl<QRadioButton>(this, kNoSuperstar)->setChecked(true); });
}

// With the default left in place, the first test is true and the base-game chooser `TS_Form2`
// opens. If neither option were checked, nothing would open.
void MainWindow::letMeBeginClicked() {
    // The two tests are independent; the group makes exactly one of them true.
    if (formControl<QRadioButton>(this, kNoSuperstar)->isChecked())
        Forms::show(QStringLiteral("TS_Form2"));
    // This is a separate `if` rather than an `else`; it relies on the option group so that only
    // one chooser opens.
    if (formControl<QRadioButton>(this, kHasSuperstar)->isChecked())
        Forms::show(QStringLiteral("SS_Form2"));
}

} // namespace tellura
