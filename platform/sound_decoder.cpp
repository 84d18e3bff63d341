/*
 * Pulls WAV data through libsndfile's callbacks from a descriptor or memory, maps it to the
 * target's channels, and resamples it with libsamplerate when the rates differ. The three
 * factories fill in a source and share one opening routine, which checks the formats and sizes the
 * buffers once. After that the caller drives everything: each call for the next frames reads a
 * further block only when the previous one is used up. The reader, the resampler and the buffers
 * share one state object without any locking, so a decoder belongs to one thread at a time.
 */
#include "platform/sound_decoder.h"

#include <samplerate.h>
// libsndfile is loaded when the first recording is decoded.
#include "platform/file_io.h"
#include "platform/sndfile_library.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Source frames read at a time.
constexpr int BlockFrames = 2048;

// Where libsndfile reads from: a descriptor, read at an offset (readAt) so
// that its own position is never used, or a piece of memory.
struct Source {
    // Empty unless the file is still being written; sourceRead() tests it before calling.
    SoundDecoder::Demand demand;
    int fd = -1;
    const unsigned char *mem = nullptr;
    // For a growing file this is the final length, not what has been written so far.
    sf_count_t size = 0;
    sf_count_t pos = 0;
};

sf_count_t sourceLength(void *user)
{
    return static_cast<Source *>(user)->size;
}

sf_count_t sourceSeek(sf_count_t offset, int whence, void *user)
{
    auto *s = static_cast<Source *>(user);
    sf_count_t to = offset;
    if (whence == SEEK_CUR)
        to = s->pos + offset;
    else if (whence == SEEK_END)
        to = s->size + offset;
    // A position past the end is accepted, and sourceRead() then returns 0 there. A negative one
    // is refused and leaves the position as it was.
    if (to < 0)
        return -1;
    s->pos = to;
    return to;
}

sf_count_t sourceRead(void *ptr, sf_count_t count, void *user)
{
    auto *s = static_cast<Source *>(user);
    if (count <= 0 || s->pos >= s->size)
        return 0;
    // Cut to the data's end, so that neither the copy from memory nor the demand below goes past
    // it: at position 4096 of 10000 bytes, a request for 8192 becomes 5904.
    count = std::min(count, s->size - s->pos);
    if (s->mem) {
        std::memcpy(ptr, s->mem + s->pos, size_t(count));
        s->pos += count;
        return count;
    }
    // The demand takes a count from the file's start, not the length of this read: in the example
    // above it asks for 10000, not 5904.
    if (s->demand)
        s->demand(s->pos + count);
    sf_count_t done = 0;
    // One readAt() may deliver less than asked, so the rest is requested until it is complete. An
    // end or an error stops the loop, and the bytes obtained before it still count.
    while (done < count) {
        const std::int64_t n = readAt(s->fd, static_cast<char *>(ptr) + done, count - done,
                                      s->pos + done);
        if (n <= 0)
            break;
        done += n;
    }
    s->pos += done;
    return done;
}

sf_count_t sourceWrite(const void *, sf_count_t, void *)
{
    // The file is opened with SFM_READ; the callback only fills its place in the table.
    return 0;
}

sf_count_t sourceTell(void *user)
{
    return static_cast<Source *>(user)->pos;
}

bool isWavContainer(int format)
{
    // libsndfile opens many other formats too; the mask drops the sample encoding and leaves the
    // container type to compare.
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        return true;
    default:
        return false;
    }
}

} // namespace

struct SoundDecoder::Impl {
    // libsndfile keeps a pointer to this member while the file is open, so the state lives on the
    // heap and must not be moved.
    Source source;
    SF_VIRTUAL_IO io{&sourceLength, &sourceSeek, &sourceRead, &sourceWrite, &sourceTell};
    SF_INFO info{};
    const SndfileFunctions *sf = nullptr;
    SNDFILE *file = nullptr;
    // Null when both rates are equal; next() then hands out the mapped frames directly.
    SRC_STATE *resampler = nullptr;
    double ratio = 1.0;
    SoundTarget target;

    std::vector<float> in;     // source frames as read
    std::vector<float> mapped; // target channels, source rate
    std::vector<float> out;    // target channels, target rate
    long outCapacity = 0;      // frames
    long pending = 0;          // mapped frames not yet resampled
    // Frame index in `mapped` where the frames not yet resampled begin.
    long pendingAt = 0;
    bool inputEnded = false;
    bool done = false;
    std::int64_t framesRead = 0;

    ~Impl()
    {
        // This body runs before the members are destroyed, so the source and callbacks still exist
        // while libsndfile closes the file.
        if (resampler)
            src_delete(resampler);
        if (file)
            sf->close(file);
    }

    // Reads the next block into `mapped`; false at the end of the data.
    bool readBlock()
    {
        const int channels = info.channels;
        const sf_count_t n = sf->readf_float(file, in.data(), BlockFrames);
        if (n <= 0)
            return false;
        framesRead += n;
        const int outCh = target.channels;
        for (sf_count_t f = 0; f < n; ++f) {
            const float *src = in.data() + f * channels;
            float *dst = mapped.data() + f * outCh;
            for (int c = 0; c < outCh; ++c) {
                // A mono recording goes to every channel; otherwise the
                // first channels in order.
                float v = src[std::min(c, channels - 1)];
                // Must come before the clamp, which would let a NaN through. Infinities become
                // silence as well, not full scale.
                if (!std::isfinite(v))
                    v = 0.0f;
                dst[c] = std::clamp(v, -1.0f, 1.0f);
            }
        }
        // Overwrites the previous block's count, so next() calls this only once nothing is
        // pending.
        pending = long(n);
        pendingAt = 0;
        return true;
    }
};

SoundDecoder::SoundDecoder(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

SoundDecoder::~SoundDecoder() = default;

namespace {

std::unique_ptr<SoundDecoder::Impl> openSource(Source source, const SoundTarget &target,
                                               SoundDecoder::Status *status)
{
    using Status = SoundDecoder::Status;
    auto set = [status](Status s) {
        if (status)
            *status = s;
    };
    if (target.rate < MinSoundRate || target.rate > MaxSoundRate || target.channels < 1
        || target.channels > MaxSoundChannels) {
        set(Status::BadTarget);
        return nullptr;
    }
    const SndfileFunctions *sf = sndfileLibrary();
    if (!sf) {
        set(Status::NoDecoder);
        return nullptr;
    }
    auto d = std::make_unique<SoundDecoder::Impl>();
    d->source = source;
    d->target = target;
    d->sf = sf;
    // Reads the header through the callbacks at once, so a growing file's demand already runs
    // here. On the refusals below, the state's destructor closes the file.
    d->file = sf->open_virtual(&d->io, SFM_READ, &d->info, &d->source);
    if (!d->file || !isWavContainer(d->info.format)) {
        set(Status::NotWav);
        return nullptr;
    }
    if (d->info.samplerate < MinSoundRate || d->info.samplerate > MaxSoundRate) {
        set(Status::BadRate);
        return nullptr;
    }
    if (d->info.channels < 1 || d->info.channels > MaxSoundChannels) {
        set(Status::TooManyChannels);
        return nullptr;
    }
    d->in.resize(size_t(BlockFrames) * size_t(d->info.channels));
    d->mapped.resize(size_t(BlockFrames) * size_t(target.channels));
    if (d->info.samplerate != target.rate) {
        int error = 0;
        d->resampler = src_new(SRC_SINC_FASTEST, target.channels, &error);
        if (!d->resampler) {
            set(Status::NotWav);
            return nullptr;
        }
        d->ratio = double(target.rate) / double(d->info.samplerate);
        // Room for one whole block after conversion plus a margin: from 44100 to 48000 Hz, 2048
        // frames become 2229.1, rounded up to 2230, and the capacity is 2294.
        d->outCapacity = long(std::ceil(BlockFrames * d->ratio)) + 64;
        d->out.resize(size_t(d->outCapacity) * size_t(target.channels));
    }
    set(Status::Ok);
    return d;
}

} // namespace

std::unique_ptr<SoundDecoder> SoundDecoder::fromDescriptor(int fd, const SoundTarget &target,
                                                           Status *status)
{
    std::int64_t size = 0;
    if (!regularFileSize(fd, &size)) {
        if (status)
            *status = Status::NotWav;
        return nullptr;
    }
    Source s;
    s.fd = fd;
    // The length is taken once; bytes appended later are not read.
    s.size = size;
    auto d = openSource(s, target, status);
    return d ? std::unique_ptr<SoundDecoder>(new SoundDecoder(std::move(d))) : nullptr;
}

std::unique_ptr<SoundDecoder> SoundDecoder::fromGrowingDescriptor(int fd, std::int64_t size,
                                                                  Demand demand,
                                                                  const SoundTarget &target,
                                                                  Status *status)
{
    Source s;
    s.fd = fd;
    s.size = size;
    s.demand = std::move(demand);
    auto d = openSource(std::move(s), target, status);
    return d ? std::unique_ptr<SoundDecoder>(new SoundDecoder(std::move(d))) : nullptr;
}

std::unique_ptr<SoundDecoder> SoundDecoder::fromMemory(const void *data, std::size_t size,
                                                       const SoundTarget &target, Status *status)
{
    Source s;
    s.mem = static_cast<const unsigned char *>(data);
    s.size = sf_count_t(size);
    auto d = openSource(s, target, status);
    return d ? std::unique_ptr<SoundDecoder>(new SoundDecoder(std::move(d))) : nullptr;
}

std::span<const float> SoundDecoder::next()
{
    const int ch = d->target.channels;
    while (!d->done) {
        // The end is noted only after the pending frames are used up, so the last block is
        // resampled in full.
        if (d->pending == 0 && !d->inputEnded && !d->readBlock())
            d->inputEnded = true;
        if (!d->resampler) {
            if (d->inputEnded) {
                d->done = true;
                break;
            }
            const long n = d->pending;
            d->pending = 0;
            return {d->mapped.data(), size_t(n) * size_t(ch)};
        }
        SRC_DATA data{};
        data.data_in = d->mapped.data() + d->pendingAt * ch;
        data.input_frames = d->pending;
        data.data_out = d->out.data();
        data.output_frames = d->outCapacity;
        data.src_ratio = d->ratio;
        // Tells the resampler to give out the frames its filter still holds; without it the
        // sound's tail would be lost.
        data.end_of_input = d->inputEnded ? 1 : 0;
        if (src_process(d->resampler, &data) != 0) {
            d->done = true;
            break;
        }
        // The resampler may take only part of the block; the rest stays pending for the next
        // round.
        d->pendingAt += data.input_frames_used;
        d->pending -= data.input_frames_used;
        if (data.output_frames_gen > 0) {
            float *o = d->out.data();
            const size_t count = size_t(data.output_frames_gen) * size_t(ch);
            // The filter may overshoot a little at full scale.
            for (size_t i = 0; i < count; ++i)
                o[i] = std::clamp(o[i], -1.0f, 1.0f);
            return {o, count};
        }
        // No output while input remains just means the filter needs more, so the loop goes on.
        // After the end of the input it means the filter is empty.
        if (d->inputEnded)
            d->done = true;
    }
    return {};
}

int SoundDecoder::sourceRate() const
{
    return d->info.samplerate;
}

int SoundDecoder::sourceChannels() const
{
    return d->info.channels;
}

std::int64_t SoundDecoder::framesRead() const
{
    // Counted as blocks are read, so it can run ahead of the frames handed out while the resampler
    // still holds some.
    return d->framesRead;
}

const SoundTarget &SoundDecoder::target() const
{
    return d->target;
}

} // namespace platform
