#pragma once
// The seam between the sound output and the sound system: the few calls
// the output makes to open, run and close an output device, and the clock
// its callback keeps time by. The program uses SDL's (sdlAudioSystem());
// tests put a device of their own in its place, one they pull from by hand.

#include "platform/sound.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace platform {

// Called on the sound system's thread, with the device's lock held, for
// `len` bytes of output.
using AudioCallback = void (*)(void *userdata, std::uint8_t *stream, int len);

class AudioDevice {
public:
    virtual ~AudioDevice();
    // The format the device runs in.
    virtual DeviceFormat format() const = 0;
    // A lower bound of the time from the callback's filling a buffer to
    // that buffer's first frame being heard.
    virtual std::chrono::nanoseconds latency() const = 0;
    // The device opens silent; from now on the callback runs.
    virtual void start() = 0;
    // The sound system reports the device gone (its sound server went
    // away, say), though the callback may still be called to keep time.
    virtual bool lost() const { return false; }
    // While locked, the callback does not run.
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // Stops the callback and closes the device, waiting for the callback to
    // end: a device that no longer answers may keep it waiting for good.
    // Called once, from a thread the output does not wait for long.
    virtual void close() = 0;
};

class AudioSystem {
public:
    virtual ~AudioSystem();
    // Opens the default output device, as near to `want` as it allows,
    // with `callback` given `userdata`; nullptr when none can be opened.
    virtual std::unique_ptr<AudioDevice> open(const DeviceFormat &want, AudioCallback callback,
                                              void *userdata) = 0;
    // The clock the callback keeps time by (steady).
    virtual std::chrono::steady_clock::time_point now() const;
    // A thread that called the system is about to end.
    virtual void threadEnds();
};

// Closes `device` on a thread of its own and waits for it `wait` at most: a
// device that no longer answers is left to that thread, which, once the
// close returns, if ever, frees the device and then `userdata` (what its
// callback is handed, kept until the callback can run no more) and tells
// `system` that it ends. With no thread to be had, the device is closed on
// the calling thread, however long that takes.
void closeDeviceWithin(AudioSystem &system, std::unique_ptr<AudioDevice> device,
                       std::shared_ptr<void> userdata, std::chrono::milliseconds wait);

// SDL's audio, loaded on first use.
AudioSystem &sdlAudioSystem();

} // namespace platform
