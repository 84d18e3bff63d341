#pragma once
// "Czytanie": a press presents the syllable in silence, the child reads it
// first; the replay button, shown at the end of every lock, lets the child
// check by ear.

#include "board/step.h"

class CzytanieStep : public Step {
public:
    using Step::Step;
    QString title() const override { return QStringLiteral("Czytanie"); }
    bool playsOnPresent() const override { return false; }
    bool alwaysReplay() const override { return true; }
};
