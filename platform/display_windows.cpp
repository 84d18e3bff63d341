#include "platform/display.h"

namespace platform {

// Windows always has its desktop: the windows platform plugin needs no
// server to reach, whatever DISPLAY says.
bool displayReachable(const DisplayEnvironment &)
{
    return true;
}

} // namespace platform
