#include "board/layout.h"

#include <algorithm>

namespace {

// The board as designed: tiles of 194 x 194 in columns 3, 203, 403 and rows
// 2, 200, 398.
constexpr int DesignTile = 194;
constexpr int DesignLeft[3] = {3, 203, 403};
constexpr int DesignTop[3] = {2, 200, 398};

constexpr double ReferenceWidth = 1366.0;
constexpr double WidthGain = 1.7;
constexpr double ReferenceHeight = 768.0;
constexpr double HeightGain = 1.1;
constexpr int WindowTop = 10;
constexpr int ReplayBelowMiddle = 130;

int toPixels(double v)
{
    return static_cast<int>(v); // toward zero
}

} // namespace

BoardLayout computeBoardLayout(int screenWidth, int screenHeight)
{
    int left[9], top[9], width[9], height[9];
    for (int i = 0; i < 9; ++i) {
        left[i] = DesignLeft[i % 3];
        top[i] = DesignTop[i / 3];
        width[i] = DesignTile;
        height[i] = DesignTile;
    }

    // The gap is measured between the first two columns of the design, and
    // serves between rows too.
    const int gap = left[1] - (left[0] + width[0]);
    const double fx = screenWidth / ReferenceWidth * WidthGain;
    const double fy = screenHeight / ReferenceHeight * HeightGain;

    // The first column moves one pixel to the right.
    left[0] += 1;
    left[3] += 1;
    left[6] += 1;

    for (int i = 0; i < 9; ++i) {
        width[i] = toPixels(width[i] * fx);
        if (i % 3 != 0)
            left[i] = left[i - 1] + gap + width[i - 1];
        height[i] = toPixels(height[i] * fy);
        if (i >= 3 && i <= 5)
            top[i] = top[0] + gap + height[i - 1];
        else if (i >= 6)
            top[i] = top[3] + gap + height[i - 1];
    }

    BoardLayout layout;
    for (int i = 0; i < 9; ++i)
        layout.tiles[i] = QRect(left[i], top[i], width[i], height[i]);

    const int windowWidth = 3 * width[0] + 3 * gap + gap / 2;
    const int windowHeight = 3 * height[0] + 8 * gap;
    layout.window = QRect((screenWidth - windowWidth) / 2, WindowTop, windowWidth, windowHeight);

    const int replayWidth = width[0] / 3;
    const int replayHeight = width[0] / 5;
    layout.replay = QRect((windowWidth - replayWidth) / 2, windowHeight / 2 + ReplayBelowMiddle,
                          replayWidth, replayHeight);
    return layout;
}

BoardLayout computeFullScreenBoardLayout(int screenWidth, int screenHeight)
{
    constexpr int gap = 6;
    constexpr int firstLeft = 4;
    constexpr int firstTop = 2;
    // Width: 3 tiles + 3 gaps + half a gap, as the window's formula has it.
    const int width = std::max(1, (screenWidth - 3 * gap - gap / 2) / 3);
    // Height: the first row's margin above and below, 2 gaps between.
    const int height = std::max(1, (screenHeight - 2 * firstTop - 2 * gap) / 3);

    BoardLayout layout;
    for (int i = 0; i < 9; ++i)
        layout.tiles[i] = QRect(firstLeft + (i % 3) * (width + gap), firstTop + (i / 3) * (height + gap),
                                width, height);
    layout.window = QRect(0, 0, screenWidth, screenHeight);
    const int replayWidth = width / 3;
    const int replayHeight = width / 5;
    layout.replay = QRect((screenWidth - replayWidth) / 2, screenHeight / 2 + ReplayBelowMiddle,
                          replayWidth, replayHeight);
    return layout;
}
