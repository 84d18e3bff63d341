/*
 * Turns a raw recording into a kept take and moves takes to and from sound files. processTake()
 * works on memory alone: it finds the sound, cuts around it, sets the level and fades the ends, in
 * that order. writeTake() stores the result through a temporary file, while readRecording() and
 * recordingFrames() bring files of other rates and channel counts back to TakeRate. The functions
 * share no state, and the file functions report failure through their return value.
 */
#include "recorder/take.h"

#include "platform/sndfile_library.h"

#include <QFile>
#include <QFileInfo>

#include <samplerate.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recorder {

// Zero or less gives minus infinity, which still compares correctly with a level in dB. An
// amplitude of 0.5 gives about -6.
double toDb(double amplitude)
{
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
    // The limit is converted once to an amplitude, -40 dB being 0.01, so the loop needs no
    // logarithm for each sample.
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
    if (firstSound < 0)
        return out;
    out.heard = true;
    // At 48000 frames a second the margins are 2400 frames before and 4800 after, held within the
    // input. `end` is exclusive, hence the 1 added to lastSound.
    out.first = std::max<std::int64_t>(0, firstSound - std::int64_t(rate) * LeadMilliseconds / 1000);
    out.end = std::min<std::int64_t>(n, lastSound + 1 + std::int64_t(rate) * TailMilliseconds / 1000);
    out.samples.assign(input.begin() + out.first, input.begin() + out.end);

    // The peak cannot be zero here, because the kept part holds a sample at or above the
    // threshold. A peak of 0.5 gets a gain of about 1.78, which brings it to 0.891, or -1 dB.
    const float gain = float(fromDb(TargetPeakDb)) / peakOf(out.samples);
    for (float &s : out.samples)
        s *= gain;

    const auto len = std::int64_t(out.samples.size());
    // Half the length is the upper bound, so the two fades never overlap. A take of one sample
    // gets no fade, and the division below is not reached.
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
    // Adding 5 rounds to the nearest hundredth: 23040 frames are 480 ms, then 48, shown as "0,48
    // s".
    const std::int64_t cs = (lengthMilliseconds(frames, rate) + 5) / 10;
    return QStringLiteral("%1,%2 s").arg(cs / 100).arg(cs % 100, 2, 10, QLatin1Char('0'));
}

bool writeTake(const QString &path, const std::vector<float> &samples)
{
    const QFileInfo target(path);
    QByteArray temp = QFile::encodeName(target.absolutePath() + QStringLiteral("/.")
                                        + target.fileName() + QStringLiteral(".XXXXXX"));
    // mkstemp() puts the chosen name into `temp`, which the later rename and unlink use. Being in
    // the target's folder, the file can be renamed without crossing file systems.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    const platform::SndfileFunctions *sf = platform::sndfileLibrary();
    bool ok = sf && ::fchmod(fd, 0644) == 0;
    SF_INFO info{};
    info.samplerate = TakeRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // SF_FALSE leaves the descriptor open when the sound file is closed, so that fsync() below can
    // still use it.
    SNDFILE *file = ok ? sf->open_fd(fd, SFM_WRITE, &info, SF_FALSE) : nullptr;
    if (!file) {
        ::close(fd);
        ::unlink(temp.constData());
        return false;
    }
    // Full scale is 1.0; a clipped sample stays at the largest value.
    sf->command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto count = sf_count_t(samples.size());
    ok = sf->writef_float(file, samples.data(), count) == count;
    sf->write_sync(file);
    // The sound file is closed before fsync() so that its final writes are covered too. `ok`
    // stands last in these lines so that each call runs even after an earlier failure.
    ok = sf->close(file) == 0 && ok;
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

std::int64_t recordingFrames(const QString &path)
{
    const platform::SndfileFunctions *sf = platform::sndfileLibrary();
    SF_INFO info{};
    SNDFILE *file = sf ? sf->open(QFile::encodeName(path).constData(), SFM_READ, &info) : nullptr;
    if (!file)
        return -1;
    sf->close(file);
    // Scaled to TakeRate, so lengths compare across files: 44100 frames at 44100 Hz count as
    // 48000.
    return info.samplerate > 0 ? info.frames * TakeRate / info.samplerate : -1;
}

std::vector<float> readRecording(const QString &path)
{
    const platform::SndfileFunctions *sf = platform::sndfileLibrary();
    SF_INFO info{};
    SNDFILE *file = sf ? sf->open(QFile::encodeName(path).constData(), SFM_READ, &info) : nullptr;
    if (!file)
        return {};
    std::vector<float> mono;
    // A syllable lasts seconds; a longer file is cut at a minute.
    const sf_count_t limit = std::min<sf_count_t>(info.frames, sf_count_t(info.samplerate) * 60);
    if (info.channels > 0 && info.samplerate > 0 && limit > 0) {
        std::vector<float> frames(size_t(limit) * size_t(info.channels));
        const sf_count_t got = sf->readf_float(file, frames.data(), limit);
        // Fewer frames than asked for may arrive; only those read are mixed.
        mono.resize(size_t(std::max<sf_count_t>(got, 0)));
        for (size_t i = 0; i < mono.size(); ++i) {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c)
                sum += frames[i * size_t(info.channels) + size_t(c)];
            mono[i] = sum / float(info.channels);
        }
    }
    sf->close(file);
    if (mono.empty() || info.samplerate == TakeRate)
        return mono;

    const double ratio = double(TakeRate) / info.samplerate;
    // The 16 extra frames leave room for rounding; the surplus is cut off after the conversion.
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
