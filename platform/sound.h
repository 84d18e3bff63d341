#pragma once
// The program's sound output: playback of a recording through its temporary
// copy, and the desktop's default alert sound.
//
// The real output runs on SDL's audio subsystem, loaded when the device is
// first opened. A request is prepared on a worker thread (copy, then
// streamed decoding of the copy through the descriptor that wrote it) and
// starts from its beginning in place of the sound that plays once its first
// frames are ready, or at its due time when it has one; a newer request
// supersedes an older one still being prepared, and at most
// SoundJobs::MaxAlive requests are alive at once, however fast they come
// (platform/sound_job). A copy that fails gives the alert and leaves the
// sound that plays alone; a copy that cannot be played ends it and gives
// the alert.
// The audio device is open only while it is needed: from hold() (a
// presentation begins) until release() (the board is back) and the end of
// the sound. Loading SDL, opening and closing the device happen on a thread
// of the output's own, which runs from a request until the device is closed
// again: the calling thread only posts its requests there, one after
// another, and never waits for a slow sound system. A device that stops
// asking for data while a sound should play is given up (closed, with the
// alert); the next request opens one anew. Closing waits for a device at
// most CloseWaitMs (closeDeviceWithin, platform/audio_device). The alert is
// sounded on the calling thread.
//
// Tests put an output of their own in its place with setSoundOutput().

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class SoundOutput {
public:
    virtual ~SoundOutput();
    // Copies `recording` to `copyPath` and plays the copy; returns at once.
    // Any failure sounds the alert in its place.
    virtual void playRecording(const QString &recording, const QString &copyPath) = 0;
    // Starts preparing the sound of `recording`, to be heard at `due` (a
    // delay that runs); the same request made by playRecordingAt() when the
    // delay ends does not start it again. Any failure sounds the alert at
    // `due`, unless a newer request came first. Does nothing by default.
    virtual void prepareRecording(const QString &recording, const QString &copyPath,
                                  std::chrono::steady_clock::time_point due);
    // As playRecording(), for a sound due at `due` (now or past): the
    // request prepared for the same recording, copy and due time goes on
    // unchanged. By default playRecording().
    virtual void playRecordingAt(const QString &recording, const QString &copyPath,
                                 std::chrono::steady_clock::time_point due);
    // The sound prepared for a delay that runs is not wanted any more: it
    // is not started at its due time, and gives no alert (a sound that
    // plays already goes on). Does nothing by default.
    virtual void cancelPrepared();
    // The desktop's default alert sound.
    virtual void alert() = 0;
    // A presentation begins: the device opens now, ahead of the sound.
    virtual void hold() = 0;
    // The board is back: the device closes once no sound plays.
    virtual void release() = 0;
};

// The format the audio device runs in.
struct DeviceFormat {
    int rate = 0;
    int channels = 0;
    std::uint16_t format = 0; // SDL audio format code
    int frames = 0;           // buffer length in frames
    int bytesPerFrame() const;
};

class AudioSystem;

class SdlSoundOutput : public SoundOutput {
public:
    // A device that has not asked for data this long while a sound should
    // play is given up.
    static constexpr int StallMs = 500;
    // Closing waits this long for a device at most; one that has not
    // answered by then is left to close on a thread of its own.
    static constexpr int CloseWaitMs = 200;

    // On SDL's audio system, or on `system` (not owned; it must outlive
    // every device it opened, including one left to close on its own).
    SdlSoundOutput();
    explicit SdlSoundOutput(AudioSystem &system);
    ~SdlSoundOutput() override;
    SdlSoundOutput(const SdlSoundOutput &) = delete;
    SdlSoundOutput &operator=(const SdlSoundOutput &) = delete;

    void playRecording(const QString &recording, const QString &copyPath) override;
    void prepareRecording(const QString &recording, const QString &copyPath,
                          std::chrono::steady_clock::time_point due) override;
    void playRecordingAt(const QString &recording, const QString &copyPath,
                         std::chrono::steady_clock::time_point due) override;
    void cancelPrepared() override;
    // QApplication::beep().
    void alert() override;
    void hold() override;
    void release() override;

    // Opens the audio device when it is not open (loading SDL the first
    // time), and waits for it. Returns whether a device is open.
    bool open();
    // Stops the sound, ends every worker, closes the device and ends the
    // device's thread, waiting for all of it; open() may open it again.
    void close();
    // Waits until every request made so far (hold, release, playRecording)
    // has been carried out on the device's thread: the device is open or
    // closed as they leave it, and a request's sound is being prepared.
    // When the device is closed, waits for the device's thread to end too.
    void settle();
    bool isOpen() const;
    // Waits until the requests made so far have been carried out, then
    // tells whether the newest one's first frames are ready: it waits only
    // for its due time or for the device to ask for data.
    bool soundReady();
    // A request is waiting to be carried out or being prepared, a sound is
    // playing, or an alert is still to be sounded.
    bool busy() const;
    // The device's format; empty while no device is open.
    std::optional<DeviceFormat> deviceFormat() const;
    // When the device began to deliver the sound started last (the audio
    // system's clock), once it has: the time its first frame was written,
    // within the buffer it went into.
    std::optional<std::chrono::steady_clock::time_point> lastOnset() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// The output the program uses: the one set by setSoundOutput(), otherwise
// the program's own SDL output.
SoundOutput &soundOutput();
// Puts `output` in place of the SDL output (not owned); nullptr restores it.
void setSoundOutput(SoundOutput *output);
// The program's own SDL output (made on first use).
SdlSoundOutput &sdlSoundOutput();

// Closes the program's audio device at the end of the run.
void closeSoundDevice();

} // namespace platform
