#pragma once
// One playback request, prepared off the event loop: a worker thread copies
// the recording to the temporary copy, opens the copy through the
// descriptor it writes, and decodes it block by block into a bounded buffer
// that the audio device drains; the rest of a long recording is copied
// while its beginning plays. The device's thread sees when the first
// frames are ready; a failure is reported from the worker's thread.

#include "platform/sound_decoder.h"
#include "platform/tempcopy.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

class SoundJob {
public:
    enum class Outcome {
        CopyFailed,  // the copy could not be made or completed; its sound stops
        TooLarge,    // over MaxRecordingBytes, refused before copying
        NotPlayable, // copied, but not a WAV recording we can play
    };
    using Report = std::function<void(Outcome)>;

    // The buffer between the worker and the device holds this long.
    static constexpr int BufferMilliseconds = 500;
    // Copied before the decoding begins, and at each step after.
    static constexpr std::int64_t FirstStepBytes = 256 * 1024;
    static constexpr std::int64_t CopyStepBytes = 1024 * 1024;

    SoundJob(const QString &source, const QString &copyPath, const SoundTarget &target);
    // Cancels and waits for the worker, which stops within a block.
    ~SoundJob();
    SoundJob(const SoundJob &) = delete;
    SoundJob &operator=(const SoundJob &) = delete;

    // Starts the worker. `report` is called at most once, on the worker's
    // thread, when the request fails and the job was not cancelled first;
    // the job waits for it before it ends.
    void start(Report report);
    // Asks the worker to stop; it reports nothing more.
    void cancel();
    bool cancelled() const { return cancel_.load(); }
    // The worker has finished (the thread may still need joining).
    bool finished() const { return finished_.load(); }
    // The first frames are waiting in the buffer: the sound may start.
    bool ready() const { return ready_.load(); }

    // For the device's thread: takes up to `frames` frames into `out`;
    // returns how many.
    std::int64_t pull(float *out, std::int64_t frames);
    // Decoding has ended and the buffer is empty: the sound is over.
    bool drained() const;

    // Set by the owner, to tell its requests apart.
    std::uint64_t id = 0;
    // Set by the owner before start(): when the sound is to be heard; the
    // clock's epoch for at once.
    std::chrono::steady_clock::time_point due{};

    // Jobs in existence in this process, and the most there have been at
    // once since resetPeakAlive().
    static int alive();
    static int peakAlive();
    static void resetPeakAlive();

private:
    void run(const Report &report);
    // Puts the frames in `block` into the buffer, waiting for room and
    // doing `meanwhile` while it waits (sleeping when that has nothing to
    // do); false when cancelled.
    bool push(std::span<const float> block, const std::function<bool()> &meanwhile);

    const QString source_;
    const QString copyPath_;
    const SoundTarget target_;
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> ready_{false};
    std::atomic<bool> decodeEnded_{false};

    // Single-producer, single-consumer ring of samples; the counters only
    // grow.
    std::vector<float> ring_;
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
};

// The jobs of one output, oldest first: every job whose worker may still
// run, or whose sound plays. However fast the requests come, at most
// MaxAlive are alive at once: the one that plays, the newest request, and
// one that is being stopped.
class SoundJobs {
public:
    static constexpr int MaxAlive = 3;

    // Makes room for one more job: every job but `playing` is superseded
    // (cancelled); those that have finished are taken out, and while one
    // more would pass MaxAlive, so are the oldest of the others. They are
    // handed back to be ended by the caller, which waits for their workers
    // (each stops within a block once cancelled), where it holds no lock
    // the sound needs.
    [[nodiscard]] std::vector<std::unique_ptr<SoundJob>> makeRoom(const SoundJob *playing);
    // After makeRoom().
    void add(std::unique_ptr<SoundJob> job);
    // Cancels every job, then waits for their workers.
    void clear();

private:
    std::vector<std::unique_ptr<SoundJob>> jobs_;
};

} // namespace platform
