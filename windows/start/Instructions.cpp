#include "Instructions.h"

#include "FormBuilder.h"
#include "Utf8.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace tellura {

namespace {

using K = ControlKind;

// clang-format off
constexpr std::string_view kSingleTiledBox = "Text1_1";
constexpr std::string_view kMultiTiledBox = "Text1_0";
constexpr std::string_view kDoneButton = "Command1";

constexpr std::array kControls{
    ControlSpec{K::TextBox,       kSingleTiledBox, "",          960, 360, 3975, 5415},
    ControlSpec{K::TextBox,       kMultiTiledBox,  "",         5160, 360, 3975, 5415},
    ControlSpec{K::CommandButton, kDoneButton,     "I'm Done!", 960, 5880, 8175, 375},
};

// The paragraphs for single-tiled televisions. The lines were broken by hand to fit the text box, so the breaks, and
// the blanks around them, are part of the text ("volia" and "Transmogrifer" too: they are the program's own words).
constexpr std::array<std::string_view, 13> kSingleTiled{
    "Welcome to the Instructions for Single-Tiled TV's!",

    "Before you begin, you must have The Sims \r\n"
    "Transmogrifier 2.0 in order for this program to work \r\n"
    "correctly.",

    "Ok, Single Tiled TV's are really easy to create using \r\n"
    "this tool.  To begin, follow these short steps...",

    "Open The Sims Transmogrifier 2.0",

    "Locate the televisions in that program.  They \r\n"
    "should be called \"tvs\".",

    "For Single-Tiled TV's, look for the ones with no \"+\" \r\n"
    "symbol in \"Objects in Selected File\".  The \"+\" \r\n"
    "Symbol means that object is Multi-Tiled.",

    "Select your Single-Tiled TV then hit the \"Clone \r\n"
    "Object\" button.  Give your object new details, then \r\n"
    "click the \"OK\" button.",

    "Now you will want to hit the \"Export Object\" button. \r\n"
    " All you need to do is to make sure that the \"Just \r\n"
    "Change Colors\" option is checked, as well as the \r\n"
    "\"One Zoom, One Channel\" option.  Then hit \"OK\" \r\n"
    "and find a place to save your file.",

    "Hurray, you can now use this program to start \r\n"
    "changing your screens!  Depending on whatever \r\n"
    "TV you selected, you need to match it with the one \r\n"
    "you cloned in The Sims Transmogrifer.",

    "Once you matched your TV, select it and you will \r\n"
    "be able to modify the looks.  It's pretty simple.  You \r\n"
    "have the \"Open Image\" button that will let you \r\n"
    "select any image you want for your screen, as well \r\n"
    "as the \"Change Screen\" button which will take that \r\n"
    "image and paste it onto your TV.  It even has a \r\n"
    "\"Clear Screen\" option that will return the screen \r\n"
    "back to its original state.",

    "After modifying your TV, you will need to save it. It's \r\n"
    "really easy to do, just read the \"Save Notes\" that \r\n"
    "are on each form and match the file's name to the \r\n"
    "old file.",

    "Once you think you are done, return to The Sims \r\n"
    "Transmogrifier and select the \"Import Object\" \r\n"
    "button.  Locate your exported file and import it.  \r\n"
    "Then select the \"View Object\" button, and volia, \r\n"
    "you have new channels on your TV!",

    "Now, all you need to do is give it a new name, \r\n"
    "price, and description, and you have a TV with \r\n"
    "different screens!",
};

// The multi-tiled instructions differ in four paragraphs, each written as one line.
struct Replacement {
    std::size_t paragraph;
    std::string_view text;
};
constexpr std::array kMultiTiledReplacements{
    Replacement{0, "Welcome to the Instructions for Multi-Tiled TV's!"},
    Replacement{2, "Ok, Multi-Tiled TV's are a bit harder to create using this tool.  To begin, follow these short "
                   "steps..."},
    Replacement{5, "For Multi-Tiled TV's, look for the ones with the \"+\" symbol in \"Objects in Selected File\".  "
                   "The \"+\" Symbol means that object is Multi-Tiled."},
    Replacement{6, "Select your Multi-Tiled TV then hit the \"Clone Object\" button.  Give your object new details, "
                   "then click the \"OK\" button."},
};
// clang-format on

// The lines were broken by hand for the narrow "MS Sans Serif"; a wider stand-in font would break them once more,
// just before their last word. Condense the font until the widest of them fits the box.
QFont fittingFont(const QPlainTextEdit* box, const QStringList& lines) {
    const int scrollBar = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box->verticalScrollBar());
    const int margins = 2 * int(std::ceil(box->document()->documentMargin()));
    // A blank at the end of a line never makes it break; one pixel to spare for rounding and one for the caret.
    const int available = box->width() - 2 * box->frameWidth() - scrollBar - margins - box->cursorWidth() - 1;
    const auto widest = [&lines](const QFont& font) {
        int width = 0;
        for (const QString& line : lines) {
            qsizetype end = line.size();
            while (end > 0 && line[end - 1] == QLatin1Char(' '))
                --end;
            width = std::max(width, QFontMetrics(font).horizontalAdvance(line.left(end)));
        }
        return width;
    };
    return narrowedToFit(box->font(), [&](const QFont& font) { return widest(font) <= available; });
}

} // namespace

QString instructionsText(bool multiTiled) {
    std::array<std::string_view, 13> paragraphs = kSingleTiled;
    if (multiTiled) {
        for (const Replacement& replacement : kMultiTiledReplacements)
            paragraphs[replacement.paragraph] = replacement.text;
    }
    QString text;
    for (std::string_view paragraph : paragraphs) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += toQString(paragraph) + QStringLiteral("\r\n");
    }
    return text;
}

Instructions::Instructions(QWidget* parent)
    : FormWindow(QStringLiteral("Form2"), FormSize::Normal, parent) {
    buildForm(this, kControls);

    const QFont font = fittingFont(formControl<QPlainTextEdit>(this, kSingleTiledBox),
                                   instructionsText(false).split(QStringLiteral("\r\n")));
    for (const auto& [name, multiTiled] : {std::pair{kSingleTiledBox, false}, std::pair{kMultiTiledBox, true}}) {
        auto* box = formControl<QPlainTextEdit>(this, name);
        box->setFont(font);
        // A text box shows a CR LF pair as one line break; QPlainTextEdit would show the CR as a stray character.
        box->setPlainText(instructionsText(multiTiled).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    connect(formControl<QPushButton>(this, kDoneButton), &QPushButton::clicked, this, &FormWindow::Unload);
}

} // namespace tellura
