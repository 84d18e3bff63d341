#pragma once
// The sound player: plays a syllable's recording through a temporary copy,
// at once or when the main window's sound delay ends.

#include <QString>

class TSoundPlayer {
public:
    // Path of the recording to play; set before Play.
    QString FileName;
    // true: Play only starts the sound delay; false: Play plays at once.
    bool Delayed = false;
    // Path of the temporary copy, built anew by every PlayNow.
    QString TempCopy;

    // Starts the main window's TimerOpozniacz when Delayed is set (a delay
    // that runs already goes on unchanged) and opens the audio device for
    // the presentation; otherwise PlayNow.
    void Play();
    // Starts copying FileName to the temporary copy and playing the copy,
    // off the event loop; any failure gives the alert sound instead. Always
    // stops the sound delay, so a direct playback cancels a delay that still
    // runs.
    void PlayNow();
    // The board is back: the audio device closes once the sound has ended.
    void Release();
};
