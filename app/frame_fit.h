#pragma once
// A window kept on its screen together with the frame a window manager draws
// around it: a plain function of rectangles, used by the window guard.

#include <QMargins>
#include <QRect>

// Where a window goes so that the frame a window manager draws around it
// (`frame`, as margins around the window's own rectangle) lies wholly inside
// `screen`: the window moves just as far as needed and keeps its size; a
// frame already on the screen moves nothing. A frame wider or taller than the
// screen keeps its top left corner on it, so that the title bar stays within
// reach.
QRect keepFrameOnScreen(const QRect &window, const QMargins &frame, const QRect &screen);
