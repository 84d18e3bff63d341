#pragma once
// Recording from the capture device (a microphone) through SDL, loaded at
// run time as the output is.
//
// SDL is asked for mono 32-bit float at 48000 Hz and converts whatever the
// device delivers. The device is open only while recording: start() begins
// a thread of the capture's own that loads SDL, opens the device and waits;
// SDL's audio thread copies every block into a buffer allocated before the
// device opens, long enough for the longest take, and keeps the peak level
// in an atomic. The recording ends at stop(), or by itself once the buffer
// is full; the thread then closes the device and reports the samples
// through finished(), on the thread that made the capture.

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

class SoundCapture : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Recorded, // the samples were captured (they may be silence)
        NoDevice, // no capture device, or it could not be opened
        // The device stopped in the middle of the take (it was removed, its
        // server went away) or stopped delivering: the take is cut short.
        Interrupted,
    };

    // `maxFrames`: the longest recording, in frames at `rate`.
    SoundCapture(int rate, int maxFrames, QObject *parent = nullptr);
    // Stops a recording that runs and waits for its thread.
    ~SoundCapture() override;
    SoundCapture(const SoundCapture &) = delete;
    SoundCapture &operator=(const SoundCapture &) = delete;

    // Starts a recording; false when one runs already (or is still being
    // reported).
    bool start();
    // Asks the recording to end; finished() follows.
    void stop();
    // From start() until finished() has been delivered.
    bool recording() const { return active_; }
    // The highest absolute sample value since the last call (0..1).
    float takePeak();
    // Frames captured so far in this recording.
    int framesCaptured() const;

signals:
    // `stoppedByItself`: the longest recording was reached.
    void finished(platform::SoundCapture::Outcome outcome, const std::vector<float> &samples,
                  bool stoppedByItself);

private:
    struct Shared;
    void run(std::shared_ptr<Shared> shared);

    int rate_;
    int maxFrames_;
    bool active_ = false;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace platform
