#pragma once

#include "Catalogue.h"
#include "FormWindow.h"

#include <QHash>

class QButtonGroup;
class QRadioButton;

namespace tellura {

/// A television chooser: `TS_Form2` lists the televisions of the base game, `SS_Form2` those of the game with the
/// Superstar expansion. Each television has an option button, a thumbnail and a label that says where The Sims
/// Transmogrifier lists it; the go button `Command1` shows the screen editor of the selected one. The chooser stays
/// open behind the editor, so the user can open one editor after another from it.
class Chooser : public FormWindow {
    Q_OBJECT
public:
    explicit Chooser(ExpansionMode edition, QWidget* parent = nullptr);

    /// "TS_Form2" or "SS_Form2".
    static QString windowName(ExpansionMode edition);

    /// Selects the Expensive television.
    void Load() override;

    ExpansionMode edition() const { return m_edition; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRadioButton* option(TelevisionModel model) const;
    void goClicked();

    ExpansionMode m_edition;
    QHash<QObject*, QRadioButton*> m_selects; ///< thumbnails and "Find me…" lines, and the option each selects
};

} // namespace tellura
