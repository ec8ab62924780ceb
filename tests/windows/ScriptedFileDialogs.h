#pragma once

// A stand-in for the user at the file dialogs: answers every ShowOpen and ShowSave from a queue, in order, and
// records what each dialog was given. An empty queue answers with a cancel.

#include "FileDialogs.h"

#include <QList>
#include <memory>
#include <optional>

namespace tellura {

class ScriptedFileDialogs {
public:
    struct Call {
        QString dialogName;
        bool save = false;
        QString path; ///< the file name offered when the dialog was shown
        QString fileTypes;
        int fileType = 1; ///< the file type selected when the dialog was shown
        QString defaultExtension;
    };

    /// The next dialog shown returns `path`, with the file type `fileType` (counted from 1) chosen.
    void answer(const QString& path, int fileType = 1) { m_state->answers.append(Answer{path, fileType}); }
    /// The next dialog shown is cancelled.
    void cancel() { m_state->answers.append(std::nullopt); }

    const QList<Call>& calls() const { return m_state->calls; }
    void clearCalls() { m_state->calls.clear(); }
    /// How many queued answers have not been used yet.
    qsizetype pending() const { return m_state->answers.size(); }

    /// A provider whose dialogs all follow this script (they share it, so it may go before them).
    FileDialogProvider provider() const {
        return [state = m_state](QWidget*, const QString& name) -> std::unique_ptr<CommonDialog> {
            return std::make_unique<Dialog>(state, name);
        };
    }

private:
    struct Answer {
        QString path;
        int fileType = 1;
    };
    struct State {
        QList<std::optional<Answer>> answers;
        QList<Call> calls;
    };

    class Dialog final : public CommonDialog {
    public:
        Dialog(std::shared_ptr<State> state, const QString& name)
            : CommonDialog(name)
            , m_state(std::move(state)) {}

    protected:
        std::optional<Choice> ask(Mode mode) override {
            m_state->calls.append({name(), mode == Mode::Save, path, fileTypes, fileType, defaultExtension});
            if (m_state->answers.isEmpty())
                return std::nullopt;
            const std::optional<Answer> answer = m_state->answers.takeFirst();
            if (!answer)
                return std::nullopt;
            return Choice{answer->path, answer->fileType};
        }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace tellura
