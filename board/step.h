#pragma once
// A practice step on the board. The board hands every press and every end
// of a presentation to the step chosen in the menu "Ćwiczenie", and to no
// other; a step decides what a press means and asks the board to present a
// syllable, dim a tile, call a syllable or show a summary. Each hook has a
// default that behaves as the board always did, so a step overrides only
// what it changes.
//
// A new step is a class derived from this one and one line in makeSteps()
// (board/steps.cpp); the menu and the board take it from there.

#include <QString>

#include <memory>
#include <vector>

class Board;

class Step {
public:
    explicit Step(Board &board) : board_(board) {}
    virtual ~Step() = default;
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

    // The menu item's caption, also its object name and the step's name.
    virtual QString title() const = 0;
    // Why the step cannot be chosen now, as the message shown in its place
    // (the step in use stays), or an empty text.
    virtual QString refusal() const { return {}; }
    // Why the step has nothing to do on these tiles (its menu item is then
    // greyed, with this as its description), or an empty text.
    virtual QString unavailable() const { return {}; }

    // The step is chosen: it starts whatever it does on the board.
    virtual void activate() {}
    // Another step is chosen: ends whatever this one shows or waits for.
    virtual void deactivate() {}

    // A press on tile `k` (0 for P1 .. 8 for P9) while the board shows the
    // tiles. By default the tile's syllable is presented.
    virtual void tilePressed(int k);
    // Whether a presentation plays the recording after the sound delay.
    virtual bool playsOnPresent() const { return true; }
    // Whether the replay button shows at the end of the lock, whatever the
    // settings say.
    virtual bool alwaysReplay() const { return false; }
    // The presentation is over and the board is back.
    virtual void boardBack() {}
    // Whether the audio device stays open while the step is in use (it
    // plays sounds at once on request: "Posłuchaj", the word or syllable
    // again), rather than closing after each sound.
    virtual bool keepsDevice() const { return false; }

    // Whether "Posłuchaj" (and Enter) belongs to the step; listen() is
    // that command.
    virtual bool listens() const { return false; }
    virtual void listen() {}
    // A character typed on the board; true when the step used it (SPACE,
    // the letter case, is the board's own unless a step takes it).
    virtual bool keyTyped(QChar) { return false; }
    // SPACE has switched the tiles' letter case.
    virtual void caseSwitched() {}

    // The dimmed tile is back to its face (the wrong press's moment ended).
    virtual void dimEnded() {}
    // The summary has ended, by its time or by a press.
    virtual void summaryEnded() {}

    // The tiles hold a folder's syllables now.
    virtual void tilesLoaded() {}
    // The settings dialog or the about window has closed.
    virtual void dialogClosed() {}

protected:
    Board &board_;
};

// Every step, in the menu's order: the first is the one in use at start.
std::vector<std::unique_ptr<Step>> makeSteps(Board &board);
