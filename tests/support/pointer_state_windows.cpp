#include "support/pointer_state.h"

#include <windows.h>

namespace testsupport {

bool pointerHiddenBySystem()
{
    // The display count is the calling thread's; ShowCursor alone reads it
    // (it answers with the count it leaves), so it is raised and lowered
    // back. GetCursorInfo answers for the foreground thread, which a window
    // of the offscreen platform never is.
    const int raised = ::ShowCursor(TRUE);
    ::ShowCursor(FALSE);
    return raised - 1 < 0;
}

} // namespace testsupport
