/*
 * Spreads one set of adjustments over the board, its two timers, the board's input and the child
 * lock, passing over the last two when the window has none.
 */
#include "app/adjust_board.h"

#include "app/board_input.h"
#include "app/child_lock.h"
#include "app/u_operacje.h"
#include "board/board.h"

#include <QTimer>

void adjustBoard(TFOperacje *window, const BoardAdjustments &value)
{
    Board *board = window->board();
    board->setAdjustments(value);
    board->TimerOpozniacz->setInterval(value.delayMs);
    board->Timer1->setInterval(value.lockMs);
    if (BoardInput *input = BoardInput::of(window))
        input->apply(value);
    // A hidden window is not locked here even with kiosk set; turning kiosk off unlocks it whether
    // it is visible or not.
    if (ChildLock *lock = ChildLock::of(window)) {
        if (value.kiosk && window->isVisible())
            lock->lock();
        else if (!value.kiosk)
            lock->unlock();
    }
}
