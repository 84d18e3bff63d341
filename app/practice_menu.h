#pragma once
// The menu "Ćwiczenie" and the item "Posłuchaj" wired to the board's steps.

class TFOperacje;

// An item for each of the board's steps, in their order, as one exclusive
// choice that always shows the step in use (a refused choice goes back);
// "Posłuchaj", shown while the step listens, and the Enter key.
// A step with nothing to do on the tiles (Step::unavailable()) has its item
// greyed, the reason as its status tip and its accessible description, and
// "Wymieszaj kafelki" follows as a check item, off at every start.
void connectPracticeMenu(TFOperacje *window);
