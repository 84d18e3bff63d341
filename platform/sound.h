#pragma once
// The program's sound output: playback of a recording through its temporary
// copy, and the desktop's default alert sound.
//
// The real output runs on SDL's audio subsystem, loaded when the device is
// first opened. A request is prepared on a worker thread (copy, then
// streamed decoding of the copy through the descriptor that wrote it) and
// starts from its beginning in place of the sound that plays once its first
// frames are ready; a newer request supersedes an older one still being
// prepared. A copy that fails gives the alert and leaves the sound that
// plays alone; a copy that cannot be played ends it and gives the alert.
// The audio device is open only while it is needed: from hold() (a
// presentation begins) until release() (the board is back) and the end of
// the sound. Loading SDL, opening and closing the device happen on a thread
// of the output's own, which runs from a request until the device is closed
// again: the calling thread only posts its requests there, one after
// another, and never waits for a slow sound system. The alert is sounded on
// the calling thread.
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

class SdlSoundOutput : public SoundOutput {
public:
    SdlSoundOutput();
    ~SdlSoundOutput() override;
    SdlSoundOutput(const SdlSoundOutput &) = delete;
    SdlSoundOutput &operator=(const SdlSoundOutput &) = delete;

    void playRecording(const QString &recording, const QString &copyPath) override;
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
    // A request is waiting to be carried out or being prepared, a sound is
    // playing, or an alert is still to be sounded.
    bool busy() const;
    // The device's format; empty while no device is open.
    std::optional<DeviceFormat> deviceFormat() const;
    // When the device began to deliver the sound started last (steady
    // clock), once it has.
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
