#pragma once
// The board fitted to a child: the options handed to the main window, from
// the command line at the start and from "Dostosowanie…" during a run.

#include "board/adjustments.h"

class TFOperacje;

// Takes `value` in: the sound's delay and the presentation's lock become
// the timers' intervals (the sound's due time follows the delay's), and the
// child lock goes on or off. Called on the board, never during a
// presentation (the menu that leads here is disabled then).
void adjustBoard(TFOperacje *window, const BoardAdjustments &value);
