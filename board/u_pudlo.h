#pragma once
// The sound player: plays a syllable's recording through a temporary copy,
// at once or when the main window's sound delay ends.

#include <QString>

#include <chrono>

class TSoundPlayer {
public:
    // Path of the recording to play; set before Play.
    QString FileName;
    // true: Play only starts the sound delay; false: Play plays at once.
    bool Delayed = false;
    // Path of the temporary copy, built anew by every PlayNow.
    QString TempCopy;

    // When the running delay ends (set when TimerOpozniacz starts).
    std::chrono::steady_clock::time_point Due;

    // Starts the main window's TimerOpozniacz when Delayed is set (a delay
    // that runs already goes on unchanged), opens the audio device for the
    // presentation and starts preparing the sound to be heard when the
    // delay ends; otherwise PlayNow.
    void Play();
    // Starts copying FileName to the temporary copy and playing the copy,
    // off the event loop; any failure gives the alert sound instead. Always
    // stops the sound delay, so a direct playback cancels a delay that still
    // runs.
    void PlayNow();
    // The delay has ended: as PlayNow, for the sound prepared by Play,
    // which goes on unchanged when it is still the one to play.
    void PlayDue();
    // The board is back: the audio device closes once the sound has ended.
    void Release();
};
