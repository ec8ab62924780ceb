#include "WebLinks.h"

#include <QDesktopServices>
#include <QUrl>

namespace tellura {

int OpenInBrowser(const QString& address) {
    // The address goes to the desktop as a URL, never through a shell, so no character in it can become a command.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return 0;
    return QDesktopServices::openUrl(url) ? 1 : 0;
}

} // namespace tellura
