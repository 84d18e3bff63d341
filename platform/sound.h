#pragma once
// The program's sound output: asynchronous playback of a WAV file by path,
// and the desktop's default alert sound.
//
// The real output runs on SDL's audio subsystem. It reads the whole file
// into memory when asked, so that a later change of the file cannot disturb
// the sound, recognises WAV data by their content whatever the file's name,
// converts it to the device's format and starts it from its beginning in
// place of the sound that plays. A file that cannot be played, or a missing
// audio device, gives the alert instead; nothing is reported otherwise.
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
    // Starts the WAV file at `path` and returns at once. When the file cannot
    // be played, sounds the alert in its place.
    virtual void playWavFile(const QString &path) = 0;
    // The desktop's default alert sound.
    virtual void alert() = 0;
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

    void playWavFile(const QString &path) override;
    // QApplication::beep().
    void alert() override;

    // Opens the audio device once; later calls do nothing, also after a
    // failure. Returns whether a device is open.
    bool open();
    // Stops the sound and closes the device; open() may open it again.
    void close();
    bool isOpen() const;
    // The device's format; empty while no device is open.
    std::optional<DeviceFormat> deviceFormat() const;
    // When the device began to deliver the sound started last (steady
    // clock), once it has.
    std::optional<std::chrono::steady_clock::time_point> lastOnset() const;

    // Loads a WAV image and converts it to the device format: the bytes to
    // send to the device, or nothing when the data are not playable WAV.
    static std::optional<QByteArray> decodeForDevice(const QByteArray &wav,
                                                     const DeviceFormat &device);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The output the program uses: the one set by setSoundOutput(), otherwise
// the program's own SDL output.
SoundOutput &soundOutput();
// Puts `output` in place of the SDL output (not owned); nullptr restores it.
void setSoundOutput(SoundOutput *output);
// The program's own SDL output (made on first use).
SdlSoundOutput &sdlSoundOutput();

// Opens the program's audio device, so that the first sound starts on time.
void openSoundDevice();
// Closes it again at the end of the run.
void closeSoundDevice();

} // namespace platform
