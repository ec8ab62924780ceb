#pragma once

#include "Utf8.h"

#include <QFont>
#include <QRadioButton>
#include <QRect>
#include <QWidget>
#include <functional>
#include <span>
#include <string_view>

namespace tellura {

/// 15 twips make one pixel at the usual 96 dots per inch. Every window position and size is given in twips and
/// converted here, in one place.
inline constexpr int kTwipsPerPixel = 15;
/// On a window drawn at `scale` (FormWindow::scale), rounded down to whole pixels: two controls that meet at scale 1
/// never overlap when drawn smaller. At scale 1, exactly twips / 15.
constexpr int twipsToPixels(int twips, double scale = 1) {
    return static_cast<int>(twips * scale / kTwipsPerPixel);
}
constexpr QRect twipsRect(int left, int top, int width, int height, double scale = 1) {
    return QRect(twipsToPixels(left, scale), twipsToPixels(top, scale), twipsToPixels(width, scale),
                 twipsToPixels(height, scale));
}

enum class ControlKind {
    Label,          ///< one or more lines of static text, wrapped inside its box
    OptionButton,   ///< a radio button; all option buttons of a window form one exclusive group
    CommandButton,  ///< a push button
    Frame,          ///< a titled frame; controls naming it as parent are placed relative to it
    PictureBox,     ///< a picture box with a sunken 2-pixel border (PictureBox)
    PictureImage,   ///< a borderless picture box (PictureBox without border)
    HorizontalLine, ///< separator from (left, top) to (left + width, top); 2 pixels wide
    VerticalLine,   ///< separator from (left, top) to (left, top + height); 2 pixels wide
    TextBox,        ///< a multi-line, read-only text box with a vertical scroll bar (QPlainTextEdit)
};

enum class FontStyle {
    Dialog,     ///< the default dialog font, "MS Sans Serif" 8.25 point or the closest sans-serif
    DialogBold, ///< the same, bold
    Title,      ///< "Comic Sans MS" 39 point bold, the main window's title
};

/// One control of a window, as the window's layout table gives it. Positions and sizes are in twips, relative to
/// the client area, or to the frame named by `parent`.
struct ControlSpec {
    ControlKind kind;
    std::string_view name;    ///< object name (`Command1`, `OptNewsLeft`, …); empty for anonymous labels and lines
    std::string_view caption; ///< UTF-8 text, shown exactly as given
    int left;
    int top;
    int width;
    int height;
    FontStyle font = FontStyle::Dialog;
    std::string_view parent = {}; ///< object name of the Frame this control sits in, or empty
    /// Labels that read as one column (the sprite notes, the channel names beside them) name the same group: they
    /// all get the font of the one that had to be narrowed most, so their letters have one width and line up.
    std::string_view fitGroup = {};
};

/// An option button of the layouts: the whole rectangle the layout gives it takes the click, not only its circle
/// and caption.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& position) const override;
};

/// Storage for a caption made up at run time from the catalogue ("Television - Cheap", "Find me in …"), so that a
/// table row can point at it: kept for the program's life, one copy of each text.
std::string_view keepCaption(const QString& text);

/// Creates the widgets of `table` as children of `window`, in table order, with their object names, captions,
/// geometry, fonts and the common light-grey style. All option buttons go into one exclusive group owned by `window`.
/// Captions that would not fit their boxes are narrowed when a FormWindow is first shown (at once for other widgets).
/// On a FormWindow drawn smaller than designed (FormWindow::scale), everything is drawn at its scale: the geometry, the
/// fonts, the pictures in picture boxes, and the option circles, scroll bars and margins of the style.
void buildForm(QWidget* window, std::span<const ControlSpec> table);

/// The control built from the row named `name` of the window's layout table. Windows name the rows they wire with
/// constants that the table uses too, so a misspelt name fails to compile rather than finding nothing.
template <class Control>
Control* formControl(const QWidget* window, std::string_view name) {
    auto* control = window->findChild<Control*>(toQString(name));
    Q_ASSERT_X(control, "formControl", "the layout table has no control of that name and kind");
    return control;
}

/// The fonts of the common window style, for a window drawn at `scale` (FormWindow::scale).
QFont formFont(FontStyle style, double scale = 1);

/// The default font of every text that is not a form control (message boxes, the preview's caption, tool tips, menus
/// and the file dialogs): `base`, the platform's default, in a sans-serif that the system has, of the same kind as the
/// forms' font (Segoe UI on Windows). Where the platform's own default face is missing, as under Wine, it would
/// otherwise fall back to a serif face.
QFont programFont(QFont base);

/// Makes programFont() the font of every widget that sets none itself, in place of the fonts that the platform gives
/// kinds of widget of its own (message boxes, tool tips, menus). Call it after setting the style, which brings the
/// platform's fonts back. On Linux it names the families only and does not open the font database, which fontconfig
/// may still be starting on another thread (ReadAhead.h).
void useProgramFont();

/// Whether `font`'s own face has a glyph for `character`, rather than another face that the system would draw it with.
bool fontHasGlyph(const QFont& font, char32_t character);

/// The stand-in fonts are wider than the one the windows were laid out with. Returns `font` itself when `fits`
/// accepts it, otherwise the same font condensed just enough to fit, but never narrower than 80 percent (beyond
/// that it would no longer look like the same font); a text that does not fit even then gets the narrowest. The font
/// is condensed by narrower letters, on Windows by tighter letter spacing.
QFont narrowedToFit(QFont font, const std::function<bool(const QFont&)>& fits);

} // namespace tellura
