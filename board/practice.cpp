/*
 * Shuffles items into a round and scores presses against it. begin() fills order_ and wrong_ in
 * parallel, next_ walks both as press() finds items, and lastEnded_ outlives the round until
 * clear().
 */
#include "board/practice.h"

#include <QRandomGenerator>
#include <utility>

namespace practice {

RandomSource systemRandom()
{
    return [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
}

QList<int> roundOrder(QList<int> items, int avoidFirst, const RandomSource &random)
{
    // Each position from the end takes one of the items not placed yet.
    for (qsizetype i = items.size() - 1; i > 0; --i) {
        // The bound i + 1 lets an item stay in place; with i alone some orders could never come
        // up.
        const int j = random(int(i + 1));
        std::swap(items[i], items[j]);
    }
    if (items.size() > 1 && items.first() == avoidFirst) {
        // Drawn from 1 up, so index 0 never swaps with itself: with three items j is 1 or 2.
        const int j = 1 + random(int(items.size() - 1));
        std::swap(items[0], items[j]);
    }
    return items;
}

void Round::begin(const QList<int> &items, const RandomSource &random)
{
    order_ = roundOrder(items, lastEnded_, random);
    wrong_ = QList<int>(order_.size(), 0);
    next_ = 0;
    missed_ = false;
    firstTime_ = 0;
}

void Round::clear()
{
    order_.clear();
    wrong_.clear();
    next_ = 0;
    missed_ = false;
    firstTime_ = 0;
    lastEnded_ = -1;
}

int Round::sought() const
{
    return next_ < order_.size() ? order_.at(next_) : -1;
}

Round::Answer Round::press(int item)
{
    const int wanted = sought();
    if (wanted < 0)
        return Answer::Ignored;
    if (item != wanted) {
        missed_ = true;
        // sought() gave an item, so next_ lies within wrong_ too.
        ++wrong_[next_];
        return Answer::Wrong;
    }
    if (!missed_)
        ++firstTime_;
    missed_ = false;
    ++next_;
    // Asked after next_ has moved, so only the find that completes the round is remembered.
    if (over())
        lastEnded_ = item;
    return Answer::Found;
}

QString summaryTitle()
{
    return QStringLiteral("Brawo!");
}

QString summaryCount(int firstTime, int size)
{
    return QStringLiteral("Za pierwszym razem: %1 z %2").arg(firstTime).arg(size);
}

QString needsVoiceMessage()
{
    return QStringLiteral("Wskazywanie potrzebuje głosu. Odznacz „wyłącz głos” w Ustawieniach.");
}

} // namespace practice
