#include "platform/pointer.h"

#include <windows.h>

namespace platform {

namespace {

int count = 0;

} // namespace

int showCursor(bool show)
{
    // Windows keeps the display count itself, for this thread's windows.
    // The count kept here is the program's own share of it, so that it
    // starts at 0 whatever the system's count is (less than 0 on a
    // computer with no mouse).
    ::ShowCursor(show ? TRUE : FALSE);
    count += show ? 1 : -1;
    return count;
}

int cursorCount()
{
    return count;
}

} // namespace platform
