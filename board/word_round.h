#pragma once
// The rounds of "Składanie": every word offered on the board once, in
// random order; the child builds the word sought by pressing its syllables
// in order, and the words built with no wrong press are counted.

#include "board/practice.h"
#include "board/words.h"

#include <QList>
#include <QString>

namespace practice {

// Wait after the last syllable of a word before the whole word's recording
// plays, as after a press.
constexpr int WordWholeDelayMs = 1000;

class WordRound {
public:
    // Ignored: nothing is sought. Wrong: not the next syllable; what was
    // built stays. Built: the next syllable, the word not whole yet.
    // Whole: the word's last syllable; the next word is sought now.
    enum class Answer { Ignored, Wrong, Built, Whole };

    // A new round over `words`, in random order. It does not start with the
    // word that ended the round before, unless that is the only one.
    void begin(const QList<words::Word> &words, const RandomSource &random);
    // Empties the round and forgets how the last one ended (a new board).
    void clear();

    // The word sought now, or nullptr when none is (empty round, or over).
    const words::Word *sought() const;
    // The word the last Whole answer completed, or nullptr.
    const words::Word *whole() const { return whole_ >= 0 ? &words_.at(whole_) : nullptr; }
    // How many of the sought word's syllables are built, and the part built
    // so far ("ma" of "mama" after one press).
    int builtCount() const { return built_; }
    QString built() const;
    // The words in the order of this round.
    QList<QString> order() const;

    bool over() const { return !order_.isEmpty() && next_ >= order_.size(); }
    // Words built with no wrong press, in this round so far.
    int firstTime() const { return firstTime_; }
    // Words in this round.
    int size() const { return int(order_.size()); }
    // The wrong presses while the word at `position` of order() was sought.
    int wrongPresses(qsizetype position) const { return wrong_.value(position); }

    // A press on a tile that carries `syllable`.
    Answer press(const QString &syllable);

private:
    QList<words::Word> words_;
    QList<int> order_; // indices into words_
    qsizetype next_ = 0;
    int built_ = 0;
    bool missed_ = false;
    int firstTime_ = 0;
    int whole_ = -1;
    QString lastEnded_; // the text of the word that ended the round before
    QList<int> wrong_;  // by position in order_
};

// The message when "Składanie" is chosen with the voice switched off, and
// the reason the item is greyed when the board offers no word.
QString wordsNeedVoiceMessage();
QString noWordsDescription();

} // namespace practice
