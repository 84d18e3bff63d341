#pragma once
// The keyboard and the switches on the board, for a child who does not use
// the mouse, and the items of "Ćwiczenie" that go with them.
//
// Keys, with no switch chosen:
//   arrows          show the frame (tile 1 at the first), then move it
//   Enter, Return,  press the framed tile as the mouse would; with no frame
//   keypad Enter    "Posłuchaj" in "Wskazywanie", as before; on the
//                   presented syllable after its lock, and on a round's
//                   summary, back to the board
//   Escape          hides the frame
//   SPACE, W        the letter case ("Wielkie litery")
// With one switch (Space or Enter: either chooses) or two (Space moves,
// Enter chooses), the switch scan (board/switch_scan.h) goes over the
// board and its choices reach the board as presses; W alone switches the
// letter case then. Keys held down repeat nothing.
//
// The board says which phase it is in, and the scan follows: it runs on
// the tiles, rests during a lock or a dimmed tile, and waits for the press
// that returns on the presented syllable and on the summary.

#include "board/adjustments.h"
#include "board/key_frame.h"
#include "board/switch_scan.h"

#include <QObject>

class QAction;
class QKeyEvent;
class TFOperacje;

class BoardInput : public QObject {
    Q_OBJECT

public:
    // Made once with the main window, which owns it; adds "Wielkie
    // litery", "Dostosowanie…" and "Tryb dziecka" to "Ćwiczenie".
    explicit BoardInput(TFOperacje *window);
    static BoardInput *of(const TFOperacje *window);

    // The switches and the scan step of `value`.
    void apply(const BoardAdjustments &value);
    // The window is on the screen: the scan starts.
    void windowShown();
    // The tiles hold other syllables now.
    void tilesLoaded();

    scan::SwitchScan *scan() const { return scan_; }
    const KeyFrame &frame() const { return frame_; }

    // "Ćwiczenie" → "Wielkie litery" (checked while the tiles are in upper
    // case), "Dostosowanie…", "Tryb dziecka".
    QAction *WielkieLitery, *Dostosowanie, *TrybDziecka;
    void WielkieLiteryClick();
    void DostosowanieClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the key is one this object acts on now (and so takes it
    // before any shortcut); `act` does it.
    bool handles(const QKeyEvent *key) const;
    void act(const QKeyEvent *key);
    void showFrame();
    void showHighlight();
    void phaseChanged();
    void switchCase();

    TFOperacje *w_;
    scan::SwitchScan *scan_;
    KeyFrame frame_;
};
