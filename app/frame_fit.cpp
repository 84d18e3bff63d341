/*
 * Works out the shift for each axis separately, from the frame's outer rectangle.
 */
#include "app/frame_fit.h"

QRect keepFrameOnScreen(const QRect &window, const QMargins &frame, const QRect &screen)
{
    const QRect outer = window.marginsAdded(frame);
    int dx = 0;
    int dy = 0;
    if (outer.right() > screen.right())
        dx = screen.right() - outer.right();
    // Tested after the right edge, so the left one wins: 0..119 on 0..99 shifts by -20, then back
    // to 0.
    if (outer.left() + dx < screen.left())
        dx = screen.left() - outer.left();
    if (outer.bottom() > screen.bottom())
        dy = screen.bottom() - outer.bottom();
    if (outer.top() + dy < screen.top())
        dy = screen.top() - outer.top();
    return window.translated(dx, dy);
}
