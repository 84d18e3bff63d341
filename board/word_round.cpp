/*
 * Keeps one round of word building: begin() fixes an order of indices into words_, and press()
 * checks each syllable against the next one due in the word at next_. A finished word moves next_
 * on, and past the end of order_ sought() gives nullptr, so further presses are ignored. The text
 * of the word that ended a round outlives begin() but not clear().
 */
#include "board/word_round.h"

namespace practice {

void WordRound::begin(const QList<words::Word> &words, const RandomSource &random)
{
    words_ = words;
    QList<int> items;
    int avoid = -1;
    for (int i = 0; i < int(words_.size()); ++i) {
        items.append(i);
        // Stays -1 when that word is not in the new list; of several with the same text, the first
        // is taken.
        if (avoid < 0 && words_.at(i).text == lastEnded_)
            avoid = i;
    }
    order_ = roundOrder(items, avoid, random);
    wrong_ = QList<int>(order_.size(), 0);
    next_ = 0;
    built_ = 0;
    missed_ = false;
    firstTime_ = 0;
    whole_ = -1;
}

void WordRound::clear()
{
    words_.clear();
    order_.clear();
    wrong_.clear();
    next_ = 0;
    built_ = 0;
    missed_ = false;
    firstTime_ = 0;
    whole_ = -1;
    lastEnded_.clear();
}

const words::Word *WordRound::sought() const
{
    return next_ < order_.size() ? &words_.at(order_.at(next_)) : nullptr;
}

QString WordRound::built() const
{
    const words::Word *word = sought();
    return word ? word->syllables.mid(0, built_).join(QString()) : QString();
}

QList<QString> WordRound::order() const
{
    QList<QString> texts;
    for (int i : order_)
        texts.append(words_.at(i).text);
    return texts;
}

WordRound::Answer WordRound::press(const QString &syllable)
{
    const words::Word *word = sought();
    if (!word)
        return Answer::Ignored;
    // For "ma-ma", the presses "ma", "la", "ma" give Built, Wrong, Whole: built_ stays 1 through
    // the wrong one, and firstTime_ does not rise.
    if (!words::sameSyllable(syllable, word->syllables.at(built_))) {
        missed_ = true;
        ++wrong_[next_];
        return Answer::Wrong;
    }
    if (++built_ < word->syllables.size())
        return Answer::Built;
    if (!missed_)
        ++firstTime_;
    // Must be read before next_ moves on, or whole() would name the following word.
    whole_ = order_.at(next_);
    missed_ = false;
    built_ = 0;
    ++next_;
    if (over())
        lastEnded_ = word->text;
    return Answer::Whole;
}

QString wordsNeedVoiceMessage()
{
    return QStringLiteral("Składanie potrzebuje głosu. Odznacz „wyłącz głos” w Ustawieniach.");
}

QString noWordsDescription()
{
    return QStringLiteral("Ten zestaw nie ma wyrazów z sylab na planszy (pliki w podkatalogu „wyrazy”).");
}

} // namespace practice
