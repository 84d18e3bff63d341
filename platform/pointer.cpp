#include "platform/pointer.h"

#include <QBitmap>

namespace platform {

QCursor blankCursorFor(const QString &platformName)
{
    // Qt's X11 plugin looks for a "blank" pointer in the cursor theme, which
    // means reading the theme's folders, before it makes one of its own. A
    // pointer made of an empty mask draws the same nothing and costs the X
    // server one small request. Elsewhere the toolkit's blank shape is the
    // cheap way (Wayland shows no surface at all).
    if (platformName == QLatin1String("xcb")) {
        QBitmap empty(16, 16);
        empty.clear();
        return QCursor(empty, empty, 0, 0);
    }
    return QCursor(Qt::BlankCursor);
}

} // namespace platform
