/*
 * Splits the tile number into row and column, moves one of them and joins them again.
 */
#include "board/key_frame.h"

void KeyFrame::arrow(Arrow arrow)
{
    if (tile_ < 0) {
        tile_ = 0;
        return;
    }
    // Tile 5 is row 1, column 2: Right keeps 5, Down gives 8.
    int row = tile_ / 3, column = tile_ % 3;
    switch (arrow) {
    case Arrow::Left:
        column = column > 0 ? column - 1 : 0;
        break;
    case Arrow::Right:
        column = column < 2 ? column + 1 : 2;
        break;
    case Arrow::Up:
        row = row > 0 ? row - 1 : 0;
        break;
    case Arrow::Down:
        row = row < 2 ? row + 1 : 2;
        break;
    }
    tile_ = 3 * row + column;
}
