#include "Messages.h"

#include <QMessageBox>

namespace tellura {

namespace {

void showMessageBox(QWidget* window, const QString& message) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tellura!"), message, QMessageBox::Ok, window);
    box.setObjectName(QStringLiteral("Message"));
    // File names and web addresses in a message can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

UserMessenger& messenger() {
    static UserMessenger current = showMessageBox;
    return current;
}

} // namespace

void tellUser(QWidget* window, const QString& message) {
    messenger()(window, message);
}

void setUserMessenger(UserMessenger replacement) {
    messenger() = replacement ? std::move(replacement) : UserMessenger(showMessageBox);
}

} // namespace tellura
