#include "platform/pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

namespace {
int count = 0;
}

int showCursor(bool show)
{
    // A blank pointer lies over the whole application exactly while the
    // count is below zero.
    if (show) {
        if (++count == 0)
            QGuiApplication::restoreOverrideCursor();
    } else {
        if (--count == -1)
            QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    }
    return count;
}

int cursorCount()
{
    return count;
}

} // namespace platform
