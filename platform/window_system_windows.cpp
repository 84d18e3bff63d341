#include "platform/window_system.h"

namespace platform {

// Windows frames every top-level window itself, gives the pressed window's
// activation to the modal dialog over it and raises that dialog: there is
// nothing for the guard to watch or to do again.

bool windowManagerMissing()
{
    return false;
}

BlockedWindowWatch::~BlockedWindowWatch() = default;

std::unique_ptr<BlockedWindowWatch> watchBlockedWindows(QObject *, std::function<void(QWindow *)>)
{
    return nullptr;
}

void showAgainIfFocusStayed(QWindow *, QWindow *) {}

} // namespace platform
