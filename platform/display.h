#pragma once
// Whether the program can reach a display before the toolkit tries: Qt
// ends the process when it cannot connect, and the user should first be
// told why.

#include <QString>

// One file per system holds displayReachable: display_unix.cpp and
// display_windows.cpp.

namespace platform {

// What decides whether a display is there: the platform chosen with
// "-platform" (or "--platform") on the command line, else QT_QPA_PLATFORM,
// and the DISPLAY and WAYLAND_DISPLAY variables (or "-display").
struct DisplayEnvironment {
    QString platformArgument; // empty when not given
    QString qpaPlatform;      // QT_QPA_PLATFORM
    QString display;          // DISPLAY, or the "-display" argument
    QString waylandDisplay;   // WAYLAND_DISPLAY
};

// False only when every platform asked for is one that needs a display
// server (X11's or Wayland's, or none named) and none of them has one. Any
// other platform (offscreen, vnc, eglfs, ...) is left to Qt.
bool displayReachable(const DisplayEnvironment &env);

} // namespace platform
