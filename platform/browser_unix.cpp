/*
 * Asks an installed look-up first, then searches the directories in PATH for an opener or known
 * browser.
 */
#include "platform/browser.h"

#include <QStandardPaths>

namespace platform {

BrowserCommand defaultBrowser()
{
    BrowserCommand replaced;
    if (browserLookupReplaced(&replaced))
        return replaced;
    return findDefaultBrowser(
        [](const QString &name) { return QStandardPaths::findExecutable(name); });
}

} // namespace platform
