#pragma once
// The sound player (placeholder until sound playback is built).

#include <QString>

class TSoundPlayer {
public:
    QString FileName;
    bool Delayed = false;
    QString TempCopy;

    void Play();
    void PlayNow();
};
