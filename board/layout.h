#pragma once
// The board fitted to the screen: a plain function of the screen's size.

#include <QMargins>
#include <QRect>
#include <array>

struct BoardLayout {
    // The tiles P1..P9, relative to the window's client area.
    std::array<QRect, 9> tiles;
    // The window's rectangle inside its frame (the menu bar lies inside it).
    QRect window;
    // The replay button, relative to the presentation panel.
    QRect replay;
};

// Scales the designed board for a screen of `screenWidth` x `screenHeight`
// pixels against the reference screen of 1366 x 768. Every real value
// becomes whole pixels by truncation toward zero.
BoardLayout computeBoardLayout(int screenWidth, int screenHeight);

// Where a window goes so that the frame a window manager draws around it
// (`frame`, as margins around the window's own rectangle) lies wholly inside
// `screen`: the window moves just as far as needed and keeps its size; a
// frame already on the screen moves nothing. A frame wider or taller than the
// screen keeps its top left corner on it, so that the title bar stays within
// reach.
QRect keepFrameOnScreen(const QRect &window, const QMargins &frame, const QRect &screen);
