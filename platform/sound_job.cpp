/*
 * Runs each playback request on its own worker thread, which copies the recording and decodes it
 * as the copy grows. push() puts decoded samples into a ring, and pull() takes them out on the
 * device's thread without a lock: each side stores only its own counter. Atomic flags carry
 * cancellation, readiness and the end of decoding between the threads. SoundJobs owns the jobs;
 * makeRoom() comes before add(), and destroying a job joins its worker.
 */
#include "platform/sound_job.h"

#include <chrono>

namespace platform {

namespace {

std::atomic<int> aliveJobs{0};
std::atomic<int> peakJobs{0};

} // namespace

SoundJob::SoundJob(const QString &source, const QString &copyPath, const SoundTarget &target)
    : source_(source), copyPath_(copyPath), target_(target),
      ring_(size_t(target.rate) * size_t(BufferMilliseconds) / 1000 * size_t(target.channels))
{
    const int now = ++aliveJobs;
    int peak = peakJobs.load();
    // A failed exchange reloads `peak`, so the loop ends once this count is stored or another
    // thread has stored one at least as high.
    while (now > peak && !peakJobs.compare_exchange_weak(peak, now)) {
    }
}

SoundJob::~SoundJob()
{
    cancel();
    if (thread_.joinable())
        thread_.join();
    // Counted down only after the join, so a job whose worker still runs counts as alive.
    --aliveJobs;
}

int SoundJob::alive()
{
    return aliveJobs.load();
}

int SoundJob::peakAlive()
{
    return peakJobs.load();
}

void SoundJob::resetPeakAlive()
{
    peakJobs.store(aliveJobs.load());
}

void SoundJob::start(Report report)
{
    thread_ = std::thread([this, report = std::move(report)] { run(report); });
}

void SoundJob::cancel()
{
    cancel_.store(true);
}

void SoundJob::run(const Report &report)
{
    auto tell = [&](Outcome outcome) {
        if (!cancel_.load())
            report(outcome);
    };

    RecordingCopy copy;
    const CopyStatus begun = copy.begin(source_, copyPath_);
    if (begun != CopyStatus::Copied) {
        tell(begun == CopyStatus::TooLarge ? Outcome::TooLarge : Outcome::CopyFailed);
        // Set after the report has returned, so finished() also means that no report is still
        // running.
        finished_.store(true);
        return;
    }

    // The copy is read through the descriptor that writes it: whatever is
    // renamed over its name meanwhile, this is the file we copy. Its
    // beginning is decoded while the rest is still being copied, so that a
    // long recording starts as soon as a short one; the rest is copied
    // whenever the buffer is full.
    auto demand = [this, &copy](std::int64_t upTo) { copy.copyUpTo(upTo, &cancel_); };
    copy.step(FirstStepBytes);
    std::unique_ptr<SoundDecoder> decoder
        = SoundDecoder::fromGrowingDescriptor(copy.descriptor(), copy.size(), demand, target_);
    std::span<const float> block = decoder ? decoder->next() : std::span<const float>();
    // Tested before the empty block, because a failed copy can also leave nothing to decode and
    // would pass for NotPlayable.
    if (cancel_.load() || copy.status() != CopyStatus::Copied) {
        tell(Outcome::CopyFailed);
        finished_.store(true);
        return;
    }
    if (block.empty()) {
        tell(Outcome::NotPlayable);
        finished_.store(true);
        return;
    }
    auto copyMore = [&copy] {
        // False tells push() to sleep instead of spinning. A failed step still returns true; the
        // next call sees the status.
        if (copy.status() != CopyStatus::Copied || copy.done())
            return false;
        copy.step(CopyStepBytes);
        return true;
    };
    while (!block.empty() && !cancel_.load()) {
        if (!push(block, copyMore))
            break;
        block = decoder->next();
    }
    // Set after the last push, and before the copy is completed, so the sound can end without
    // waiting for the rest of the file.
    decodeEnded_.store(true);
    // The copy is completed even when the data ended before its end (a
    // chunk after the sound's data).
    while (!cancel_.load() && copyMore()) {
    }
    if (copy.status() != CopyStatus::Copied)
        tell(Outcome::CopyFailed);
    finished_.store(true);
}

bool SoundJob::push(std::span<const float> block, const std::function<bool()> &meanwhile)
{
    const std::uint64_t capacity = ring_.size();
    while (!block.empty()) {
        if (cancel_.load())
            return false;
        const std::uint64_t w = written_.load(std::memory_order_relaxed);
        const std::uint64_t r = read_.load(std::memory_order_acquire);
        // The counters are never wrapped, so their difference is the number of samples waiting,
        // and a full ring differs from an empty one.
        const std::uint64_t room = capacity - (w - r);
        if (room == 0) {
            // The device takes a buffer every few milliseconds; this wait is
            // only while a sound plays.
            if (!meanwhile())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        std::uint64_t n = std::min<std::uint64_t>(room, block.size());
        const std::uint64_t at = w % capacity;
        // Stops at the ring's end: with capacity 44100 and `at` 44000, 100 samples go in now and
        // the rest from index 0 on the next pass.
        n = std::min(n, capacity - at);
        std::copy(block.begin(), block.begin() + std::ptrdiff_t(n), ring_.begin() + std::ptrdiff_t(at));
        // Published after the samples are written; the acquire load in pull() relies on this
        // order.
        written_.store(w + n, std::memory_order_release);
        ready_.store(true);
        block = block.subspan(size_t(n));
    }
    return true;
}

std::int64_t SoundJob::pull(float *out, std::int64_t frames)
{
    const std::uint64_t capacity = ring_.size();
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    std::uint64_t want = std::min<std::uint64_t>(w - r, std::uint64_t(frames) * std::uint64_t(target_.channels));
    // Takes whole frames only: 7 stereo samples waiting give 6, and the odd one stays for the next
    // call.
    want -= want % std::uint64_t(target_.channels);
    std::uint64_t done = 0;
    while (done < want) {
        const std::uint64_t at = (r + done) % capacity;
        const std::uint64_t n = std::min(want - done, capacity - at);
        std::copy(ring_.begin() + std::ptrdiff_t(at), ring_.begin() + std::ptrdiff_t(at + n), out + done);
        done += n;
    }
    read_.store(r + done, std::memory_order_release);
    return std::int64_t(done) / target_.channels;
}

bool SoundJob::drained() const
{
    // The flag is read first: once it is set no more samples are written, so equal counters really
    // mean the end.
    return decodeEnded_.load() && read_.load() == written_.load();
}

std::vector<std::unique_ptr<SoundJob>> SoundJobs::makeRoom(const SoundJob *playing)
{
    std::vector<std::unique_ptr<SoundJob>> gone;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (it->get() != playing) {
            (*it)->cancel();
            if ((*it)->finished()) {
                gone.push_back(std::move(*it));
                it = jobs_.erase(it);
                continue;
            }
        }
        ++it;
    }
    // With the playing job and two unfinished ones, 3 + 1 exceeds MaxAlive, so the older
    // unfinished one leaves and add() brings the list back to 3.
    for (auto it = jobs_.begin(); jobs_.size() + 1 > std::size_t(MaxAlive) && it != jobs_.end();) {
        if (it->get() != playing) {
            gone.push_back(std::move(*it));
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}

void SoundJobs::add(std::unique_ptr<SoundJob> job)
{
    jobs_.push_back(std::move(job));
}

void SoundJobs::clear()
{
    // All are told first, so that their workers stop side by side.
    for (const auto &job : jobs_)
        job->cancel();
    jobs_.clear();
}

} // namespace platform
