#pragma once
// What the program does with its command line before any window exists:
// "--help" and "--version" print a text and end; every other argument is
// left alone. And whether a graphical display can be reached at all, so
// that a start without one ends with a clear message instead of an abort.

#include <QString>
#include <QStringList>

namespace cli {

enum class Request { Run, Help, Version };

// The first of "--help" and "--version" among the arguments (without the
// program name); Run when neither is there.
Request requestFor(const QStringList &arguments);

// The texts printed for "--help" and "--version", in Polish and English.
QString helpText();
QString versionText();

// What decides whether a display is there: the platform chosen with
// "-platform" (or "--platform") on the command line, else QT_QPA_PLATFORM,
// and the DISPLAY and WAYLAND_DISPLAY variables.
struct DisplayEnvironment {
    QString platformArgument; // empty when not given
    QString qpaPlatform;      // QT_QPA_PLATFORM
    QString display;          // DISPLAY, or the "-display" argument
    QString waylandDisplay;   // WAYLAND_DISPLAY
};

DisplayEnvironment displayEnvironment(const QStringList &arguments);

// False only when every platform asked for is one that needs a display
// server (xcb or wayland, or none named) and none of them has one. Any
// other platform (offscreen, vnc, eglfs, ...) is left to Qt.
bool displayReachable(const DisplayEnvironment &env);

// The two lines printed on standard error when there is no display.
QString noDisplayMessage();

} // namespace cli
