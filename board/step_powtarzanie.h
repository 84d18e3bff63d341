#pragma once
// "Powtarzanie": a press presents the syllable and plays it a second later,
// the board as it always was.

#include "board/step.h"

class PowtarzanieStep : public Step {
public:
    using Step::Step;
    QString title() const override { return QStringLiteral("Powtarzanie"); }
};
