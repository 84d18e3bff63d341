#pragma once
// Reading a WAV recording block by block and turning it into the frames the
// audio device takes: 32-bit float, interleaved, at the device's rate and
// channel count. The data are recognised by their content, whatever the
// file's name. Memory stays bounded by the block size, whatever the file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// Headers outside these bounds are refused at once.
inline constexpr int MinSoundRate = 1000;
inline constexpr int MaxSoundRate = 384000;
inline constexpr int MaxSoundChannels = 8;

struct SoundTarget {
    int rate = 48000;
    int channels = 2;
};

class SoundDecoder {
public:
    // NoDecoder: libsndfile, loaded at the first decoding, cannot be had.
    enum class Status { Ok, NotWav, BadRate, TooManyChannels, BadTarget, NoDecoder };

    // Reads the WAV data from the descriptor `fd`, from offset 0, without
    // moving its position or closing it; `fd` must stay open as long as the
    // decoder lives.
    static std::unique_ptr<SoundDecoder> fromDescriptor(int fd, const SoundTarget &target,
                                                        Status *status = nullptr);
    // The same for a file still being written: it will be `size` bytes
    // long, and `demand(n)` is called before reading to make its first n
    // bytes (or all it has) available; a read past what is there ends the
    // data.
    using Demand = std::function<void(std::int64_t)>;
    static std::unique_ptr<SoundDecoder> fromGrowingDescriptor(int fd, std::int64_t size,
                                                               Demand demand,
                                                               const SoundTarget &target,
                                                               Status *status = nullptr);
    // Reads the WAV data from memory that outlives the decoder.
    static std::unique_ptr<SoundDecoder> fromMemory(const void *data, std::size_t size,
                                                    const SoundTarget &target,
                                                    Status *status = nullptr);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder &) = delete;
    SoundDecoder &operator=(const SoundDecoder &) = delete;

    // The next frames for the device (interleaved, target.channels a frame),
    // valid until the next call; empty once the recording has ended. A
    // damaged or cut-short file ends where its readable data end. Samples
    // are finite and within -1..1.
    std::span<const float> next();

    int sourceRate() const;
    int sourceChannels() const;
    // Source frames read so far.
    std::int64_t framesRead() const;
    const SoundTarget &target() const;

    struct Impl; // the reader's and the resampler's state

private:
    explicit SoundDecoder(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d;
};

} // namespace platform
