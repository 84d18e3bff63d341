#include "platform/pointer.h"

#include <QGuiApplication>

namespace platform {

namespace {

int count = 0;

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
