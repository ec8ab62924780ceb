#pragma once

#include "Framing.h"

#include <QIcon>
#include <QObject>

class QButtonGroup;
class QPushButton;

namespace tellura {

/// The three buttons that choose how a picture is framed on a screen or a face: "Squeeze" (the whole picture squeezed
/// to the screen), "Fill" (cut to the screen's shape) and "Fit" (whole, with black bands). They work as one
/// exclusive group, each with its small picture, tool tip and accessible name, so that a button without a caption
/// still says what it does; Squeeze is chosen at first.
class FramingButtons : public QObject {
    Q_OBJECT
public:
    FramingButtons(QPushButton* squeeze, QPushButton* fill, QPushButton* fit, QObject* parent);

    Framing mode() const { return m_mode; }
    /// Chooses `mode` as if its button had been pressed.
    void setMode(Framing mode);

signals:
    void modeChanged(Framing mode);

private:
    QPushButton* m_buttons[3];
    Framing m_mode = Framing::Squeeze;
};

/// The small picture of a framing: a screen with a round picture squeezed into it, cut by it, or fitted between bands.
QIcon framingIcon(Framing mode);

} // namespace tellura
