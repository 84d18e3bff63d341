/*
 * Turns a raw recording into a trimmed, levelled take, stores takes as WAV files and reads sound
 * files back as mono samples. processTake works on samples in memory only, and its output is what
 * callers pass to writeTake. Both readers go through openRecording, which pairs a libsndfile
 * handle with a descriptor that they close themselves. File failures are reported through return
 * values: false, -1 or an empty vector.
 */
#include "recorder/take.h"

#include "platform/file_io.h"
#include "platform/sndfile_library.h"


#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace recorder {

double toDb(double amplitude)
{
    // Zero has no logarithm, so silence maps to minus infinity; 0.1 gives -20 dB.
    return amplitude > 0 ? 20.0 * std::log10(amplitude) : -HUGE_VAL;
}

double fromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

float peakOf(const std::vector<float> &samples)
{
    float peak = 0;
    for (const float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

ProcessedTake processTake(const std::vector<float> &input, int rate)
{
    ProcessedTake out;
    const auto threshold = float(fromDb(SilenceDb));
    const auto n = std::int64_t(input.size());
    std::int64_t firstSound = -1, lastSound = -1;
    for (std::int64_t i = 0; i < n; ++i) {
        if (std::fabs(input[size_t(i)]) >= threshold) {
            if (firstSound < 0)
                firstSound = i;
            lastSound = i;
        }
    }
    // Without this return, the range below would be built from -1 and the gain divided by a peak
    // that may be zero.
    if (firstSound < 0)
        return out;
    out.heard = true;
    out.first = std::max<std::int64_t>(0, firstSound - std::int64_t(rate) * LeadMilliseconds / 1000);
    // The end is exclusive, hence the + 1. At 48000 Hz the tail adds 4800 frames, clamped to the
    // input's length.
    out.end = std::min<std::int64_t>(n, lastSound + 1 + std::int64_t(rate) * TailMilliseconds / 1000);
    out.samples.assign(input.begin() + out.first, input.begin() + out.end);

    // The range holds at least one sample at the threshold (0.01) or above, so the divisor is
    // never zero. A peak of 0.5 gives a gain of about 1.78.
    const float gain = float(fromDb(TargetPeakDb)) / peakOf(out.samples);
    for (float &s : out.samples)
        s *= gain;

    const auto len = std::int64_t(out.samples.size());
    // Half the length is the limit, so the two fades never overlap in a very short take; a fade of
    // 0 skips the loop and its division.
    const std::int64_t fade = std::min<std::int64_t>(std::int64_t(rate) * FadeMilliseconds / 1000, len / 2);
    for (std::int64_t i = 0; i < fade; ++i) {
        const float g = float(i) / float(fade);
        out.samples[size_t(i)] *= g;
        out.samples[size_t(len - 1 - i)] *= g;
    }
    return out;
}

std::int64_t lengthMilliseconds(std::int64_t frames, int rate)
{
    return rate > 0 ? frames * 1000 / rate : 0;
}

QString lengthText(std::int64_t frames, int rate)
{
    // Adding 5 rounds to the nearest hundredth: 475 ms becomes 48, shown as "0,48 s".
    const std::int64_t cs = (lengthMilliseconds(frames, rate) + 5) / 10;
    return QStringLiteral("%1,%2 s").arg(cs / 100).arg(cs % 100, 2, 10, QLatin1Char('0'));
}

bool writeTake(const QString &path, const std::vector<float> &samples)
{
    platform::ReplacingFile out(path);
    const platform::SndfileFunctions *sf = platform::sndfileLibrary();
    if (out.descriptor() < 0 || !sf)
        return false;
    SF_INFO info{};
    info.samplerate = TakeRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // SF_FALSE leaves the descriptor with `out`, which still needs it after libsndfile closes its
    // handle.
    SNDFILE *file = sf->open_fd(out.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file)
        return false;
    // Full scale is 1.0; a clipped sample stays at the largest value.
    sf->command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto count = sf_count_t(samples.size());
    bool ok = sf->writef_float(file, samples.data(), count) == count;
    sf->write_sync(file);
    // Close comes first in the condition so that the handle is released even after a short write;
    // the file is committed only if both succeeded.
    ok = sf->close(file) == 0 && ok;
    return ok && out.commit();
}

namespace {

// A recording opened for reading by libsndfile, through a descriptor of
// ours: the path is given to the system as characters, never in a code page.
SNDFILE *openRecording(const platform::SndfileFunctions *sf, const QString &path, SF_INFO *info,
                       int *fd)
{
    *fd = sf ? platform::openForReading(path) : -1;
    if (*fd < 0)
        return nullptr;
    SNDFILE *file = sf->open_fd(*fd, SFM_READ, info, SF_FALSE);
    if (!file) {
        // On failure the descriptor is closed here, so callers clean up only when they get a
        // handle.
        platform::closeFile(*fd);
        *fd = -1;
    }
    return file;
}

} // namespace

std::int64_t recordingFrames(const QString &path)
{
    const platform::SndfileFunctions *sf = platform::sndfileLibrary();
    SF_INFO info{};
    int fd = -1;
    SNDFILE *file = openRecording(sf, path, &info, &fd);
    if (!file)
        return -1;
    sf->close(file);
    platform::closeFile(fd);
    // Scaled to TakeRate: 22050 frames at 44100 Hz count as 24000.
    return info.samplerate > 0 ? info.frames * TakeRate / info.samplerate : -1;
}

std::vector<float> readRecording(const QString &path)
{
    const platform::SndfileFunctions *sf = platform::sndfileLibrary();
    SF_INFO info{};
    int fd = -1;
    SNDFILE *file = openRecording(sf, path, &info, &fd);
    if (!file)
        return {};
    std::vector<float> mono;
    // A syllable lasts seconds; a longer file is cut at a minute.
    const sf_count_t limit = std::min<sf_count_t>(info.frames, sf_count_t(info.samplerate) * 60);
    if (info.channels > 0 && info.samplerate > 0 && limit > 0) {
        std::vector<float> frames(size_t(limit) * size_t(info.channels));
        const sf_count_t got = sf->readf_float(file, frames.data(), limit);
        // Fewer frames than asked for may arrive; only those read are kept.
        mono.resize(size_t(std::max<sf_count_t>(got, 0)));
        for (size_t i = 0; i < mono.size(); ++i) {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c)
                sum += frames[i * size_t(info.channels) + size_t(c)];
            // Averaging, not summing, keeps the mix within the range of its channels.
            mono[i] = sum / float(info.channels);
        }
    }
    sf->close(file);
    platform::closeFile(fd);
    if (mono.empty() || info.samplerate == TakeRate)
        return mono;

    const double ratio = double(TakeRate) / info.samplerate;
    // The 16 spare frames leave room for rounding; the resize after conversion trims to what was
    // really produced.
    std::vector<float> converted(size_t(double(mono.size()) * ratio) + 16);
    SRC_DATA data{};
    data.data_in = mono.data();
    data.input_frames = long(mono.size());
    data.data_out = converted.data();
    data.output_frames = long(converted.size());
    data.src_ratio = ratio;
    if (::src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0)
        return {};
    converted.resize(size_t(data.output_frames_gen));
    return converted;
}

} // namespace recorder
