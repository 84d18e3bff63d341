#pragma once
// The menu "Ćwiczenie" and the item "Posłuchaj" wired to the practice step.

class TFOperacje;

// The three steps as one exclusive choice that always shows the step in
// force (a refused choice goes back), "Posłuchaj" and the Enter key.
void connectPracticeMenu(TFOperacje *window);
