#include "platform/pointer.h"

#include <QBitmap>
#include <QGuiApplication>

namespace platform {

namespace {
int count = 0;
}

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

int showCursor(bool show)
{
    // A blank pointer lies over the whole application exactly while the
    // count is below zero. The same one each time: the X11 plugin keeps a
    // pointer it has made for as long as its picture lives.
    static const QCursor blank = blankCursorFor(QGuiApplication::platformName());
    if (show) {
        if (++count == 0)
            QGuiApplication::restoreOverrideCursor();
    } else {
        if (--count == -1)
            QGuiApplication::setOverrideCursor(blank);
    }
    return count;
}

int cursorCount()
{
    return count;
}

} // namespace platform
