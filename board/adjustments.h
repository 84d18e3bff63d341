#pragma once
// How the board is fitted to one child: the switches, the scan's pace, the
// child lock and the two times of a presentation. One plain value, given on
// the command line and changed in the window "Dostosowanie…" during a run;
// it is never stored. The defaults leave the board exactly as it always was.

#include "board/switch_scan.h"

struct BoardAdjustments {
    // Off: the mouse and the keyboard's arrows; OneSwitch, TwoSwitches: the
    // scan (board/switch_scan.h).
    scan::Mode switches = scan::Mode::Off;
    int scanMs = scan::DefaultIntervalMs;
    // The child lock ("Tryb dziecka"): the window over the whole screen, no
    // menu, no way out but the word "kirela".
    bool kiosk = false;
    // From the press to the sound.
    int delayMs = 1000;
    // From the press to the moment a press returns to the board.
    int lockMs = 2800;

    bool operator==(const BoardAdjustments &) const = default;

    // The ranges the command line and the window accept, in milliseconds.
    static constexpr int MinDelayMs = 500;
    static constexpr int MaxDelayMs = 5000;
    static constexpr int MinLockMs = 1000;
    static constexpr int MaxLockMs = 10000;
};
