// Fuzz entry for the sound decoding path: bytes as a recording, decoded
// block by block and resampled into device frames, as a playback does.
// Checks that nothing is produced from a refused header, that every sample
// is finite and within -1..1, that blocks hold whole frames, and that no
// more frames come out than the frames read imply at the rate ratio.
//
// Built with libFuzzer, e.g. by hand from the source folder (one line):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I.
//     tests/fuzz/fuzz_decode.cpp platform/sound_decoder.cpp -lsndfile -lsamplerate -o fuzz_decode
// then: ./fuzz_decode NEW_CORPUS_FOLDER tests/fuzz/corpus/decode

#include "platform/sound_decoder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void decodeFor(const uint8_t *data, size_t size, platform::SoundTarget target)
{
    platform::SoundDecoder::Status status{};
    auto decoder = platform::SoundDecoder::fromMemory(data, size, target, &status);
    if (!decoder) {
        check(status != platform::SoundDecoder::Status::Ok);
        return;
    }
    check(status == platform::SoundDecoder::Status::Ok);
    check(decoder->sourceRate() >= platform::MinSoundRate && decoder->sourceRate() <= platform::MaxSoundRate);
    check(decoder->sourceChannels() >= 1 && decoder->sourceChannels() <= platform::MaxSoundChannels);

    const double ratio = double(target.rate) / double(decoder->sourceRate());
    std::int64_t out = 0;
    for (std::span<const float> block = decoder->next(); !block.empty(); block = decoder->next()) {
        check(block.size() % size_t(target.channels) == 0);
        for (float v : block)
            check(std::isfinite(v) && v >= -1.0f && v <= 1.0f);
        out += std::int64_t(block.size()) / target.channels;
        // The resampler's flush adds at most a few frames to the exact
        // count.
        check(double(out) <= double(decoder->framesRead()) * ratio + 16.0);
    }
    check(decoder->next().empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    decodeFor(data, size, {48000, 2});
    decodeFor(data, size, {44100, 1});
    return 0;
}
