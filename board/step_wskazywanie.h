#pragma once
// "Wskazywanie": the program plays a syllable and the child finds its tile.
// The right tile is presented as usual; another one is dimmed for a moment
// and the syllable plays again. After the last syllable of a round its
// summary covers the board, and the next round follows. It needs the voice.

#include "board/practice.h"
#include "board/step.h"

class WskazywanieStep : public Step {
public:
    using Step::Step;
    QString title() const override { return QStringLiteral("Wskazywanie"); }
    QString refusal() const override;

    void activate() override;
    void deactivate() override;
    void tilePressed(int k) override;
    void boardBack() override;
    bool listens() const override { return true; }
    void listen() override;
    bool keepsDevice() const override { return true; }
    void summaryEnded() override;
    void tilesLoaded() override;
    void dialogClosed() override;

    const practice::Round &round() const { return round_; }

private:
    // Every tile with a syllable and its recording, in a new order.
    void beginRound();
    // The sought syllable, at once, or after the sound delay.
    void playSought();
    void callSought();

    practice::Round round_;
};
