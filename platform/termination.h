#pragma once
// What must be done before the process ends on SIGTERM or SIGINT (a
// session that logs out, Ctrl+C in a terminal): such a signal is taken on
// the event loop's thread, the work registered here runs there, and the
// process then ends by the signal as it would have without us.

#include <functional>

namespace platform {

// Registers `work` (on the event loop's thread, which must be running for
// the signal to be taken); the first call installs the signal handlers.
// Returns an id for forgetAtTermination().
int atTermination(std::function<void()> work);
void forgetAtTermination(int id);

} // namespace platform
