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

// The board over a whole screen of `screenWidth` x `screenHeight` pixels,
// with no menu bar (the child lock): the same grid (first column at 4, first
// row at 2, gaps of 6) with the largest tiles whose window, by the formula
// above, still fits the screen's width, and rows that leave the grid's own
// margin of 2 at the bottom. The window is the screen; the replay button
// follows the same formula from the tile's width and the window.
BoardLayout computeFullScreenBoardLayout(int screenWidth, int screenHeight);
