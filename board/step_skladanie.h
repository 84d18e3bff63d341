#pragma once
// "Składanie": the program plays a word made of the board's syllables and
// the child builds it by pressing its syllables in order. A right press
// marks its tile and the part built so far shows over the board; a wrong
// one dims that tile for a moment and the word plays again. The whole word
// is then presented over the window and its recording follows; after the
// last word of a round its summary covers the board. It needs the voice,
// and a set whose subfolder "wyrazy" holds a word of the board's syllables.

#include "board/step.h"
#include "board/word_round.h"
#include "board/words.h"

#include <QColor>
#include <QList>

#include <array>

class QLabel;

class SkladanieStep : public Step {
public:
    explicit SkladanieStep(Board &board);
    QString title() const override { return QStringLiteral("Składanie"); }
    QString refusal() const override;
    QString unavailable() const override;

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
    void caseSwitched() override { showBuilt(); }

    const practice::WordRound &round() const { return round_; }
    // The words the board offers now.
    const QList<words::Word> &offered() const { return offered_; }
    // The part of the word built so far, as the child sees it (none until
    // the first right press).
    QLabel *builtLabel() const { return built_; }
    // Whether tile `k` is marked as part of the word built so far.
    bool marked(int k) const { return marked_[std::size_t(k)]; }

private:
    // The set's words that the tiles offer, read again from the folder.
    QList<words::Word> readOffered() const;
    void beginRound();
    // A word's recording while it is a file, or an empty text.
    QString recordingOf(const words::Word &word) const;
    // The sought word's recording, or an empty text.
    QString soughtRecording() const;
    void playSought();
    void callSought();
    // Marks tile `k` as built; clears every mark.
    void mark(int k);
    void clearMarks();
    // Shows the part built so far (hidden while empty) and tells the
    // screen reader.
    void showBuilt();

    practice::WordRound round_;
    QList<words::Word> offered_;
    QLabel *built_ = nullptr;
    // Each marked tile's own face, to put back.
    std::array<bool, 9> marked_{};
    std::array<QColor, 9> markedFace_{};
};
