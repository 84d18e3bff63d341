#pragma once
// The three practice steps of the board, and the rounds of "Wskazywanie":
// every syllable of the board sought once, in random order, with the finds
// at the first press counted.

#include <QList>
#include <QString>
#include <functional>

namespace practice {

// Powtarzanie: a press presents the syllable and plays it (the board as it
// always was). Wskazywanie: the program plays a syllable and the child finds
// its tile. Czytanie: a press presents the syllable in silence; the replay
// button lets the child check by ear.
enum class Step { Powtarzanie, Wskazywanie, Czytanie };

// How long a tile that was not the one shows so; presses are ignored meanwhile.
constexpr int WrongPressMs = 700;
// How long the summary of a round stays unless a press ends it earlier.
constexpr int SummaryMs = 4000;

// A whole number from 0 up to, but not including, `bound` (at least 1).
using RandomSource = std::function<int(int bound)>;
// The process's own random numbers.
RandomSource systemRandom();

// `items` in random order, each once. When `avoidFirst` is among them and
// there are two or more, it is not the first.
QList<int> roundOrder(QList<int> items, int avoidFirst, const RandomSource &random);

// One round after another over the same items (tile numbers).
class Round {
public:
    enum class Answer { Ignored, Wrong, Found };

    // A new round over `items`. It does not start with the item that ended
    // the round before, unless that is the only one.
    void begin(const QList<int> &items, const RandomSource &random);
    // Empties the round and forgets how the last one ended (a new board).
    void clear();

    // The item sought now, or -1 when none is (empty round, or over).
    int sought() const;
    // All found.
    bool over() const { return !order_.isEmpty() && next_ >= order_.size(); }
    const QList<int> &order() const { return order_; }

    // A press on `item`: Found when it is the sought one, Wrong otherwise,
    // Ignored when nothing is sought.
    Answer press(int item);

    // Found with no wrong press before, in this round so far.
    int firstTime() const { return firstTime_; }
    // The wrong presses before the item at `position` of order() was found
    // (so far, while it is sought).
    int wrongPresses(qsizetype position) const { return wrong_.value(position); }
    // Items in this round.
    int size() const { return int(order_.size()); }

private:
    QList<int> order_;
    qsizetype next_ = 0;
    bool missed_ = false;
    int firstTime_ = 0;
    int lastEnded_ = -1;
    QList<int> wrong_; // by position in order_
};

// One syllable of a finished round, as the record keeps it.
struct SyllableResult {
    QString syllable;
    bool firstTime = false;
    int wrongPresses = 0;
};

// The summary's two lines.
QString summaryTitle();
QString summaryCount(int firstTime, int size);

// The message when "Wskazywanie" is chosen with the voice switched off.
QString needsVoiceMessage();

} // namespace practice
