#pragma once
// The sound player: plays a syllable's recording through a temporary copy,
// at once or when the board's sound delay ends.

#include <QString>

#include <chrono>

class QTimer;

class TSoundPlayer {
public:
    // `delay` is the board's TimerOpozniacz, `frameWait` its TimerFrameWait;
    // the player starts and stops them, their handlers call PlayDue() and
    // AfterFrame().
    TSoundPlayer(QTimer *delay, QTimer *frameWait) : delay_(delay), frameWait_(frameWait) {}

    // Path of the recording to play; set before Play.
    QString FileName;
    // true: Play only starts the sound delay; false: Play plays at once.
    bool Delayed = false;
    // Whether a delayed sound holds the audio device open until Release
    // (a presentation's does); otherwise the device closes once the sound
    // has ended (a call on the board).
    bool HoldDevice = true;
    // Path of the temporary copy, built anew by every playback (PlayNow
    // and PlayDue).
    QString TempCopy;

    // When the running delay ends (set when TimerOpozniacz starts).
    std::chrono::steady_clock::time_point Due;

    // Starts the board's TimerOpozniacz when Delayed is set (a delay
    // that runs already goes on unchanged) and leaves opening the audio
    // device and preparing the sound to AfterFrame; otherwise PlayNow.
    void Play();
    // Starts copying FileName to the temporary copy and playing the copy,
    // off the event loop; any failure gives the alert sound instead. Always
    // stops the sound delay, so a direct playback cancels a delay that still
    // runs.
    void PlayNow();
    // The delay has ended: as PlayNow, for the sound prepared by Play,
    // which goes on unchanged when it is still the one to play.
    void PlayDue();
    // Work on the audio device that waits until the next frame is out, so
    // that it does not compete with the frame for the processors: opening
    // the device and preparing the delayed sound after a press, closing the
    // device after the return to the board. Every other call does it first.
    enum class Waiting { Nothing, Prepare, Release };
    // How long the waiting work waits for a frame (TimerFrameWait's
    // interval), and how long after the first frame that comes.
    static constexpr int NoFrameMs = 100;
    static constexpr int AfterFrameOutMs = 60;
    Waiting Pending = Waiting::Nothing;
    // Does the waiting work, if any: called by TimerFrameWait, which runs
    // a tenth of a second from the request, or a shorter while from the
    // first frame after it (FrameOut).
    void AfterFrame();
    // A frame has been handed to the window system, which has still to
    // draw it: the waiting work is done a short while after the first such
    // frame, not beside the drawing.
    void FrameOut();
    // The board is back: the audio device closes once the sound has ended,
    // asked for by AfterFrame.
    void Release();
    // FileName prepared, as a delayed sound is, to be heard at `due`, whose
    // moment another timer keeps (a dimmed tile's end): that timer's end
    // calls PlayDue. The sound delay does not run.
    void PlayDueAt(std::chrono::steady_clock::time_point due);
    // The delayed sound (or the one due by PlayDueAt) is not wanted any
    // more: the delay stops and the sound it prepared is not heard.
    void Cancel();

private:
    void waitForFrame(Waiting work);
    void playAt(std::chrono::steady_clock::time_point due, bool atOnce);
    QTimer *delay_;
    QTimer *frameWait_;
    bool holds_ = true;
    // A sound due by PlayDueAt waits for its timer.
    bool dueWaiting_ = false;
    bool frameOut_ = false;
};
