#pragma once
// The mouse pointer's display count: every hide lowers it by one, every show
// raises it by one, and the pointer is drawn while the count is zero or more.

#include <QCursor>
#include <QString>

namespace platform {

// show=false hides the pointer once, show=true shows it once. Returns the
// new display count.
int showCursor(bool show);

// The present display count (0 at start).
int cursorCount();

// The pointer that hides the pointer on the named windowing platform.
QCursor blankCursorFor(const QString &platformName);

} // namespace platform
