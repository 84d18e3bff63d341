#pragma once
// The practice steps on the board. "Powtarzanie" leaves the board as it
// always was. "Wskazywanie" plays a syllable and waits for the press on its
// tile: the right tile is presented as usual, another one is dimmed for a
// moment and the syllable plays again; after the last syllable of a round a
// summary covers the board. "Czytanie" presents a syllable in silence and
// always offers the replay button. The main window hands its presses, its
// return to the board and its reloaded tiles to this object.

#include "app/caption_panel.h"
#include "board/practice.h"

#include <QColor>
#include <QObject>
#include <array>

class QTimer;
class SummaryPanel;
class TFOperacje;

class TCwiczenie : public QObject {
    Q_OBJECT

public:
    explicit TCwiczenie(TFOperacje *window);

    practice::Step step() const { return step_; }
    // A step chosen from the menu. "Wskazywanie" with the voice switched off
    // is refused with a message, and the step stays; returns whether the
    // step is the chosen one now.
    bool Choose(practice::Step step);
    // In place of the process's random numbers (tests).
    void setRandomSource(practice::RandomSource random) { random_ = std::move(random); }
    const practice::Round &round() const { return round_; }

    // A press presents its syllable without the delayed recording, and the
    // replay button shows at the end of the lock whatever the settings say.
    bool readsFirst() const { return step_ == practice::Step::Czytanie; }

    // 1000 ms: the sought syllable plays; 700 ms: a wrong tile is dimmed;
    // 4000 ms: the summary stays.
    QTimer *TimerPosluchaj, *TimerPomylka, *TimerBrawo;
    SummaryPanel *PBrawo;

    // A press on a tile while "Wskazywanie" is on.
    void TileMouseDown(QObject *sender, Qt::MouseButton button);
    // "Posłuchaj" on the menu bar, or Enter: the sought syllable at once.
    void PosluchajClick();
    void TimerPosluchajTimer();
    void TimerPomylkaTimer();
    void TimerBrawoTimer();
    void PBrawoMouseDown();

    // The presentation is over and the board is back.
    void BoardBack();
    // The settings dialog or the about window has closed.
    void DialogClosed();
    // The tiles hold a folder's syllables now.
    void TilesLoaded();

signals:
    void stepChanged(practice::Step step);

private:
    void setStep(practice::Step step);
    // Ends whatever the step is showing or waiting for: the call, a dimmed
    // tile, the summary.
    void settle();
    void beginRound();
    void playSought();
    // The tiles' press handlers: the step's own, the board's, or none.
    void attachTiles();
    void detachTiles();
    void undimTile();
    void endSummary();

    TFOperacje *w_;
    practice::Step step_ = practice::Step::Powtarzanie;
    practice::Round round_;
    practice::RandomSource random_;
    std::array<CaptionPanel::MouseDownHandler, 9> boardHandlers_;
    CaptionPanel *dimmed_ = nullptr;
    QColor dimmedFace_;
    QColor dimmedLetters_;
};
