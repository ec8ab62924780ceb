#include "FormBuilder.h"

#include "Colour.h"
#include "FormWindow.h"
#include "PictureBox.h"
#include "Utf8.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QStyle>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tellura {

namespace {

// Controls sit on the light-grey screen of the background picture and share its colour.
void applyFormStyle(QWidget* widget, FontStyle font, double scale) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(kLightGrey));
    palette.setColor(QPalette::Button, QColor(kLightGrey));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    widget->setPalette(palette);
    widget->setFont(formFont(font, scale));
}

QWidget* makeLine(QWidget* parent, const ControlSpec& row, double scale) {
    // A 2-pixel black line centred on the given coordinate, as a line control of that width draws it.
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Qt::black);
    line->setPalette(palette);
    const int x = twipsToPixels(row.left, scale);
    const int y = twipsToPixels(row.top, scale);
    const int width = std::max(1, qRound(2 * scale));
    QRect drawn = row.kind == ControlKind::HorizontalLine
                      ? QRect(x, y - width / 2, twipsToPixels(row.width, scale) + 1, width)
                      : QRect(x - width / 2, y, width, twipsToPixels(row.height, scale) + 1);
    // Some separators run from edge to edge of the window; on the pictured set they end where its screen ends,
    // rather than cutting across the dark frame around it.
    if (const auto* form = qobject_cast<const FormWindow*>(parent))
        drawn = drawn.intersected(form->screenArea());
    line->setGeometry(drawn);
    return line;
}

/// How far `font` is condensed (see setNarrowing), in percent of its natural width.
int narrowingOf(const QFont& font) {
#ifdef Q_OS_WIN
    const qreal spacing = font.letterSpacingType() == QFont::PercentageSpacing ? font.letterSpacing() : 0;
    return spacing > 0 ? qRound(spacing) : 100;
#else
    return font.stretch() == QFont::AnyStretch ? int(QFont::Unstretched) : font.stretch();
#endif
}

/// What a blank of `font` is kept at when the letters are condensed (setNarrowing): its natural width, and on Windows
/// an average letter's width besides, since there a letter drawn closer to the one before it reaches into a blank
/// after it by its own share of the condensing.
qreal naturalBlank(QFont font) {
#ifdef Q_OS_WIN
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    font.setWordSpacing(0);
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(QLatin1Char(' ')) + metrics.averageCharWidth();
#else
    font.setStretch(QFont::Unstretched);
    font.setWordSpacing(0);
    return QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
#endif
}

/// Condenses the letters of `font` to `percent` of their natural width; its blanks keep their whole width (`blank` is
/// naturalBlank), so that the words of a condensed caption stay apart.
void setNarrowing(QFont& font, int percent, qreal blank) {
#ifdef Q_OS_WIN
    // Windows draws a stretched face unevenly at the forms' 11 pixels: GDI narrows it in whole pixels of its average
    // character width (steps of a fifth), and DirectWrite under Wine places some glyphs a pixel or two off, so that a
    // blank all but vanishes ("Please selectthe television"). Here the letters move closer together instead, each
    // drawn as the face draws it, and so reaching past its narrower place into a blank after it.
    font.setLetterSpacing(QFont::PercentageSpacing, percent);
#else
    font.setStretch(percent);
#endif
    font.setWordSpacing(blank * (100 - percent) / 100);
}

// "MS Sans Serif" is narrower than the sans-serifs that stand in for it. A one-line caption that would be cut or
// wrapped in its box is drawn in the same font slightly condensed instead, and a label of several lines whose wrapped
// text would run past the bottom of its box likewise, so every caption reads in full at the positions the window was
// designed with.
void fitCaption(QWidget* control, const ControlSpec& row) {
    auto* label = qobject_cast<QLabel*>(control);
    auto* option = qobject_cast<QRadioButton*>(control);
    if (!label && !option)
        return;
    const QString caption = toQString(row.caption);
    const bool oneLine =
        !caption.contains(QLatin1Char('\n')) && control->height() < 2 * QFontMetrics(control->font()).lineSpacing();
    if (oneLine) {
        // A second line would not show in a one-line box: better the end of the last word than all of it.
        if (label)
            label->setWordWrap(false);
        // What the control asks for (an option button's circle included) has to fit its box; text layout rounds the
        // glyph positions that the metrics keep fractional: one pixel to spare.
        const int available = control->width() - 1;
        control->setFont(narrowedToFit(control->font(), [&](const QFont& font) {
            control->setFont(font);
            return control->sizeHint().width() <= available;
        }));
        return;
    }
    if (!label || !label->wordWrap() || row.font == FontStyle::Title)
        return;
    const QRect box(0, 0, control->width() - 1, 1 << 20);
    control->setFont(narrowedToFit(control->font(), [&](const QFont& font) {
        return QFontMetrics(font).boundingRect(box, Qt::AlignLeft | Qt::TextWordWrap, caption).height() <=
               control->height();
    }));
}

// The labels of one column all take the narrowest font that any of them needed.
void fitAlike(const std::vector<QWidget*>& column) {
    int narrowest = 100;
    for (const QWidget* control : column)
        narrowest = std::min(narrowest, narrowingOf(control->font()));
    if (narrowest == 100)
        return;
    for (QWidget* control : column) {
        QFont font = control->font();
        setNarrowing(font, narrowest, naturalBlank(font));
        control->setFont(font);
    }
}

QWidget* makeControl(QWidget* parent, const ControlSpec& row, double scale) {
    switch (row.kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(toQString(row.caption), parent);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(true);
        return label;
    }
    case ControlKind::OptionButton: {
        auto* option = new OptionButton(toQString(row.caption), parent);
        option->setAutoFillBackground(true);
        return option;
    }
    case ControlKind::CommandButton:
        return new QPushButton(toQString(row.caption), parent);
    case ControlKind::Frame: {
        // A classic frame: an etched border with the caption set into its top line, the controls below it.
        auto* frame = new QGroupBox(toQString(row.caption), parent);
        frame->setAutoFillBackground(true);
        frame->setStyleSheet(
            QStringLiteral("QGroupBox { border: 2px groove rgb(160, 160, 160); margin-top: %2px; }"
                           "QGroupBox::title { subcontrol-origin: margin; left: %2px; padding: 0px 1px; "
                           "background-color: %1; }")
                .arg(QColor(kLightGrey).name())
                .arg(qRound(6 * scale)));
        return frame;
    }
    case ControlKind::PictureBox:
    case ControlKind::PictureImage: {
        auto* box = new PictureBox(row.kind == ControlKind::PictureBox, parent);
        box->setScale(scale);
        return box;
    }
    case ControlKind::HorizontalLine:
    case ControlKind::VerticalLine:
        return makeLine(parent, row, scale);
    case ControlKind::TextBox: {
        auto* box = new QPlainTextEdit(parent);
        box->setReadOnly(true);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A multi-line text box with only a vertical scroll bar wraps long lines at its width.
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setWordWrapMode(QTextOption::WordWrap);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, QColor(kLightGrey));
        palette.setColor(QPalette::Text, Qt::black);
        box->setPalette(palette);
        box->setPlainText(toQString(row.caption));
        return box;
    }
    }
    return nullptr;
}

} // namespace

namespace {

/// The font families the system lists, read once: the font database answers one list far faster than it answers, family
/// by family, whether it has each.
const QStringList& installedFamilies() {
    static const QStringList families = QFontDatabase::families();
    return families;
}

/// Asks for the first of `families` that the system has, drawn as crisply as the system can.
void setFamilies(QFont& font, const QStringList& families) {
    QStringList installed;
    for (const QString& family : families) {
        if (installedFamilies().contains(family, Qt::CaseInsensitive))
            installed << family;
    }
#ifdef Q_OS_WIN
    // Outlines hinted vertically only (DirectWrite): crisp at every scaling from 100 % to 200 %, where full GDI hinting
    // of some faces at 11 pixels (Liberation Sans under Wine) draws "I" and "!" as nothing at all.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    // Windows answers a request for a face it does not have with another face of its own choosing: under Wine,
    // without Windows' fonts, the first of the machine's fonts in the alphabet, a mathematical face. Only a family
    // that the system lists is asked for.
    font.setFamily(installed.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                                       : installed.first());
#else
    // Naming the families the system has first spares Qt a search through fontconfig for a stand-in for each family it
    // lacks (a good part of the time the first window takes to show); with none of them there, fontconfig picks a close
    // face.
    QStringList ordered = installed;
    for (const QString& family : families) {
        if (!ordered.contains(family))
            ordered << family;
    }
    font.setFamilies(ordered);
#endif
}

} // namespace

std::string_view keepCaption(const QString& text) {
    static std::set<std::string, std::less<>> kept;
    return *kept.insert(text.toStdString()).first;
}

QFont formFont(FontStyle style, double scale) {
    // Whole pixels: the captions that then need it are condensed to fit (narrowedToFit).
    const auto pixels = [scale](int designed) { return std::max(1, qRound(designed * scale)); };
    QFont font;
    if (style == FontStyle::Title) {
        setFamilies(font,
                    {QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(pixels(52)); // 39 point at 96 dots per inch
        font.setBold(true);
        return font;
    }
#ifdef Q_OS_WIN
    // Windows' "MS Sans Serif" is a bitmap font drawn for 100 % only: blocky or blurred at 125 % to 200 % scaling.
    // "Microsoft Sans Serif" is its outline twin, with the same widths, on every Windows; the next names are
    // sans-serifs of close width for systems without it (Wine offers the machine's own fonts).
    setFamilies(font, {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"), QStringLiteral("Arial"),
                       QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
#else
    // "MS Sans Serif" exists on Windows only; the next names are sans-serifs of close width.
    setFamilies(font, {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                       QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
#endif
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels(11)); // 8.25 point at 96 dots per inch
    font.setBold(style == FontStyle::DialogBold);
    return font;
}

QFont programFont(QFont base) {
#ifdef Q_OS_WIN
    // Windows' own message font first; the next names are sans-serifs for systems without it (Wine has none of
    // Windows' faces unless they are installed, and offers the machine's own fonts).
    setFamilies(base, {QStringLiteral("Segoe UI"), QStringLiteral("Tahoma"), QStringLiteral("Microsoft Sans Serif"),
                       QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
#else
    // The names alone, in the order the forms ask for them: looking up which of them the system has would start
    // fontconfig on this thread (see useProgramFont). With none of them there, fontconfig picks a close sans-serif.
    base.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
#endif
    base.setStyleHint(QFont::SansSerif);
    return base;
}

void useProgramFont() {
    // Without a class name the font replaces the platform's fonts for message boxes, tool tips and menus too. The
    // application's current font is the platform theme's, read without the font database.
    QApplication::setFont(programFont(QApplication::font()));
}

bool fontHasGlyph(const QFont& font, char32_t character) {
    // QFontMetrics::inFontUcs4 would also count the faces that the font database falls back on; the raw font is the
    // font's own first face.
    return QRawFont::fromFont(font).supportsCharacter(character);
}

QFont narrowedToFit(QFont font, const std::function<bool(const QFont&)>& fits) {
    if (fits(font))
        return font;
    constexpr int kNarrowest = 80; // percent
    const qreal blank = naturalBlank(font);
    for (int percent = narrowingOf(font) - 1; percent >= kNarrowest; --percent) {
        setNarrowing(font, percent, blank);
        if (fits(font))
            return font;
    }
    return font;
}

bool OptionButton::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

void buildForm(QWidget* window, std::span<const ControlSpec> table) {
    auto* form = qobject_cast<FormWindow*>(window);
    const double scale = form ? form->scale() : 1;
    QStyle* style = form ? form->controlStyle() : nullptr;
    QButtonGroup* options = nullptr;
    std::vector<std::pair<QWidget*, ControlSpec>> captions;
    std::map<std::string_view, std::vector<QWidget*>> columns;
    for (const ControlSpec& row : table) {
        QWidget* parent = window;
        if (!row.parent.empty()) {
            parent = window->findChild<QWidget*>(toQString(row.parent));
            Q_ASSERT_X(parent, "buildForm", "a control names a frame that is not built before it");
        }
        QWidget* control = makeControl(parent, row, scale);
        // A frame paints the grey under the labels in it; an opaque label would cut the frame's border it touches.
        if (parent != window && row.kind == ControlKind::Label)
            control->setAutoFillBackground(false);
        if (!row.name.empty())
            control->setObjectName(toQString(row.name));
        if (style) {
            // A style applies to the widget it is set on alone: the scroll bars of a text box take it too.
            control->setStyle(style);
            const auto parts = control->findChildren<QWidget*>();
            for (QWidget* part : parts)
                part->setStyle(style);
        }
        if (row.kind != ControlKind::HorizontalLine && row.kind != ControlKind::VerticalLine) {
            applyFormStyle(control, row.font, scale);
            control->setGeometry(twipsRect(row.left, row.top, row.width, row.height, scale));
            captions.emplace_back(control, row);
        }
        if (!row.fitGroup.empty())
            columns[row.fitGroup].push_back(control);
        if (row.kind == ControlKind::OptionButton) {
            if (!options) {
                options = new QButtonGroup(window);
                options->setExclusive(true);
            }
            options->addButton(qobject_cast<QRadioButton*>(control));
        }
        control->show();
    }
    // Measuring the captions loads the fonts, the slowest part of making a window: a window of the program does it
    // while the window system maps it (see FormWindow::whenShown).
    auto fitCaptions = [captions = std::move(captions), columns = std::move(columns)] {
        for (const auto& [control, row] : captions)
            fitCaption(control, row);
        for (const auto& [group, column] : columns)
            fitAlike(column);
    };
    if (form)
        form->whenShown(std::move(fitCaptions));
    else
        fitCaptions();

    // Where an option's box reaches into a frame's border (the last row of options in a frame of the Superstar
    // two-tile editors), the option leaves the grey to the frame so that the border stays whole.
    const auto frames = window->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    const auto buttons = window->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (QRadioButton* option : buttons) {
        for (const QGroupBox* frame : frames) {
            if (frame->geometry().intersects(option->geometry()))
                option->setAutoFillBackground(false);
        }
    }
}

} // namespace tellura
