#pragma once
// The menu "Ćwiczenie" and the item "Posłuchaj" wired to the board's steps.

class TFOperacje;

// An item for each of the board's steps, in their order, as one exclusive
// choice that always shows the step in use (a refused choice goes back);
// "Posłuchaj", shown while the step listens, and the Enter key.
void connectPracticeMenu(TFOperacje *window);
