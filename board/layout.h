#pragma once
// The board fitted to the screen: a plain function of the screen's size.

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
