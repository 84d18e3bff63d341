#pragma once
// The few things the window guard (app/window_guard) asks of the window
// system beyond what Qt tells every program alike: whether a window manager
// will frame our windows at all, the presses and focus changes the toolkit
// drops while a modal dialog is up, and a modal dialog given to the window
// system anew when its raising was not answered. One header for every
// system, one source file for each (window_system_unix.cpp for X11 and
// Wayland); platform/CMakeLists.txt builds the one for the system built
// for. Where a system has nothing to add, its answers are the neutral ones
// stated below.

#include <functional>
#include <memory>

class QObject;
class QWindow;

namespace platform {

// Whether our windows will go without a frame because no window manager
// runs: on an X display, none has announced itself. False wherever that
// cannot be told.
bool windowManagerMissing();

// Kept alive for as long as a watch is wanted.
class BlockedWindowWatch {
public:
    virtual ~BlockedWindowWatch();
};

// The toolkit drops a press on a window blocked by a modal one before any
// event reaches it, and passes the focus a window manager gives such a
// window straight on to the modal one, without a word to the program.
// Where the window system shows these, the watch returned reports each one:
// `seen` is called with our top-level window that was pressed or given the
// focus, later, on `context`'s thread, unless `context` has gone. Null
// where the system shows nothing of the kind (the focus changes Qt reports
// are all there is to watch there).
std::unique_ptr<BlockedWindowWatch> watchBlockedWindows(QObject *context,
                                                        std::function<void(QWindow *)> seen);

// The modal `dialog` was raised and activated over `blocked` a while ago.
// Where the window system left the keyboard on `blocked` all the same,
// `dialog` is given to it anew (on X11 unmapped and mapped again, on
// Wayland its surface shown anew; Qt's window and the dialog's modal run
// stay as they are), which a window manager that only marks a window as
// asking for attention answers by focusing it on top. Elsewhere nothing.
void showAgainIfFocusStayed(QWindow *dialog, QWindow *blocked);

} // namespace platform
