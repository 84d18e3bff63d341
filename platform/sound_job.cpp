#include "platform/sound_job.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>

namespace platform {

SoundJob::SoundJob(const QString &source, const QString &copyPath, const SoundTarget &target)
    : source_(source), copyPath_(copyPath), target_(target),
      ring_(size_t(target.rate) * size_t(BufferMilliseconds) / 1000 * size_t(target.channels))
{
}

SoundJob::~SoundJob()
{
    cancel();
    if (thread_.joinable())
        thread_.join();
}

void SoundJob::start(QObject *context, Report report)
{
    thread_ = std::thread([this, context, report = std::move(report)] { run(context, report); });
}

void SoundJob::cancel()
{
    cancel_.store(true);
}

void SoundJob::run(QObject *context, Report report)
{
    auto tell = [&](Outcome outcome) {
        if (cancel_.load())
            return;
        QMetaObject::invokeMethod(
            context, [report, outcome] { report(outcome); }, Qt::QueuedConnection);
    };

    CopyResult copy = copyRecording(source_, copyPath_, &cancel_);
    if (copy.status != CopyStatus::Copied) {
        if (copy.status != CopyStatus::Cancelled)
            tell(copy.status == CopyStatus::TooLarge ? Outcome::TooLarge : Outcome::CopyFailed);
        finished_.store(true);
        return;
    }

    // The copy is read through the descriptor that wrote it: whatever is
    // renamed over its name meanwhile, this is the file we copied.
    std::unique_ptr<SoundDecoder> decoder = SoundDecoder::fromDescriptor(copy.copy.get(), target_);
    std::span<const float> block = decoder ? decoder->next() : std::span<const float>();
    if (block.empty()) {
        tell(Outcome::NotPlayable);
        finished_.store(true);
        return;
    }
    while (!block.empty() && !cancel_.load()) {
        sourceFrames_.store(decoder->framesRead());
        if (!push(block))
            break;
        block = decoder->next();
    }
    sourceFrames_.store(decoder->framesRead());
    decodeEnded_.store(true);
    finished_.store(true);
}

bool SoundJob::push(std::span<const float> block)
{
    const std::uint64_t capacity = ring_.size();
    while (!block.empty()) {
        if (cancel_.load())
            return false;
        const std::uint64_t w = written_.load(std::memory_order_relaxed);
        const std::uint64_t r = read_.load(std::memory_order_acquire);
        const std::uint64_t room = capacity - (w - r);
        if (room == 0) {
            // The device takes a buffer every few milliseconds; this wait is
            // only while a sound plays.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        std::uint64_t n = std::min<std::uint64_t>(room, block.size());
        const std::uint64_t at = w % capacity;
        n = std::min(n, capacity - at);
        std::copy(block.begin(), block.begin() + std::ptrdiff_t(n), ring_.begin() + std::ptrdiff_t(at));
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
    return decodeEnded_.load() && read_.load() == written_.load();
}

} // namespace platform
