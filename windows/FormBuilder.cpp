#include "FormBuilder.h"

#include "Colour.h"
#include "PictureBox.h"
#include "Utf8.h"

#include <QButtonGroup>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <set>
#include <string>

namespace tellura {

namespace {

// Controls sit on the light-grey screen of the background picture and share its colour.
void applyFormStyle(QWidget* widget, FontStyle font) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(kLightGrey));
    palette.setColor(QPalette::Button, QColor(kLightGrey));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    widget->setPalette(palette);
    widget->setFont(formFont(font));
}

QWidget* makeLine(QWidget* parent, const ControlSpec& row) {
    // A 2-pixel black line centred on the given coordinate, as a line control of that width draws it.
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Qt::black);
    line->setPalette(palette);
    const int x = twipsToPixels(row.left);
    const int y = twipsToPixels(row.top);
    if (row.kind == ControlKind::HorizontalLine)
        line->setGeometry(x, y - 1, twipsToPixels(row.width) + 1, 2);
    else
        line->setGeometry(x - 1, y, 2, twipsToPixels(row.height) + 1);
    return line;
}

// "MS Sans Serif" is narrower than the sans-serifs that stand in for it. A one-line caption that would be cut or
// wrapped in its box is drawn in the same font slightly condensed instead, so every caption reads in full at the
// positions the window was designed with.
void fitOneLineCaption(QWidget* control, const ControlSpec& row) {
    auto* label = qobject_cast<QLabel*>(control);
    auto* option = qobject_cast<QRadioButton*>(control);
    QFont font = control->font();
    const QString caption = toQString(row.caption);
    if ((!label && !option) || caption.contains(QLatin1Char('\n')) ||
        control->height() >= 2 * QFontMetrics(font).lineSpacing())
        return;
    // A second line would not show in a one-line box: better the end of the last word than all of it.
    if (label)
        label->setWordWrap(false);
    // An option button needs room for its circle besides the caption. Text layout rounds the glyph positions that
    // the metrics keep fractional: one pixel to spare.
    const int circle = option ? option->sizeHint().width() - QFontMetrics(font).horizontalAdvance(caption) : 0;
    const int available = control->width() - circle - 1;
    const int wanted = QFontMetrics(font).horizontalAdvance(caption);
    if (wanted <= available || available <= 0)
        return;
    constexpr int kNarrowest = 80; // percent; narrower would no longer look like the same font
    for (int stretch = std::max(kNarrowest, 100 * available / wanted); stretch >= kNarrowest; --stretch) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(caption) <= available)
            break;
    }
    control->setFont(font);
}

// The same for a label of several lines: when its wrapped text would run past the bottom of its box, the font is
// condensed until the last line shows.
void fitWrappedCaption(QWidget* control, const ControlSpec& row) {
    auto* label = qobject_cast<QLabel*>(control);
    if (!label || !label->wordWrap() || row.font == FontStyle::Title)
        return;
    const QString caption = toQString(row.caption);
    const auto wrappedHeight = [&](const QFont& font) {
        return QFontMetrics(font)
            .boundingRect(QRect(0, 0, control->width() - 1, 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, caption)
            .height();
    };
    QFont font = control->font();
    if (wrappedHeight(font) <= control->height())
        return;
    constexpr int kNarrowest = 80;
    for (int stretch = 99; stretch >= kNarrowest; --stretch) {
        font.setStretch(stretch);
        if (wrappedHeight(font) <= control->height())
            break;
    }
    control->setFont(font);
}

QWidget* makeControl(QWidget* parent, const ControlSpec& row) {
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
        auto* option = new QRadioButton(toQString(row.caption), parent);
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
            QStringLiteral("QGroupBox { border: 2px groove rgb(160, 160, 160); margin-top: 6px; }"
                           "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0px 1px; "
                           "background-color: %1; }")
                .arg(QColor(kLightGrey).name()));
        return frame;
    }
    case ControlKind::PictureBox:
    case ControlKind::PictureImage:
        return new PictureBox(row.kind == ControlKind::PictureBox, parent);
    case ControlKind::HorizontalLine:
    case ControlKind::VerticalLine:
        return makeLine(parent, row);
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

std::string_view keepCaption(const QString& text) {
    static std::set<std::string, std::less<>> kept;
    return *kept.insert(text.toStdString()).first;
}

QFont formFont(FontStyle style) {
    QFont font;
    if (style == FontStyle::Title) {
        font.setFamilies(
            {QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(52); // 39 point at 96 dots per inch
        font.setBold(true);
        return font;
    }
    // "MS Sans Serif" exists on Windows only; the next names are sans-serifs of close width.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11); // 8.25 point at 96 dots per inch
    font.setBold(style == FontStyle::DialogBold);
    return font;
}

void buildForm(QWidget* window, std::span<const ControlSpec> table) {
    QButtonGroup* options = nullptr;
    for (const ControlSpec& row : table) {
        QWidget* parent = window;
        if (!row.parent.empty()) {
            parent = window->findChild<QWidget*>(toQString(row.parent));
            Q_ASSERT_X(parent, "buildForm", "a control names a frame that is not built before it");
        }
        QWidget* control = makeControl(parent, row);
        // A frame paints the grey under the labels in it; an opaque label would cut the frame's border it touches.
        if (parent != window && row.kind == ControlKind::Label)
            control->setAutoFillBackground(false);
        if (!row.name.empty())
            control->setObjectName(toQString(row.name));
        if (row.kind != ControlKind::HorizontalLine && row.kind != ControlKind::VerticalLine) {
            applyFormStyle(control, row.font);
            control->setGeometry(twipsRect(row.left, row.top, row.width, row.height));
            fitOneLineCaption(control, row);
            fitWrappedCaption(control, row);
        }
        if (row.kind == ControlKind::OptionButton) {
            if (!options) {
                options = new QButtonGroup(window);
                options->setExclusive(true);
            }
            options->addButton(qobject_cast<QRadioButton*>(control));
        }
        control->show();
    }
}

} // namespace tellura
