#pragma once
// One recorded syllable ("a take"): the cut and the level applied after a
// recording stops, and the WAV file it is kept in. Plain functions, usable
// without any window.

#include <QString>

#include <cstdint>
#include <vector>

namespace recorder {

// Every take is mono, 32-bit float while it is worked on, at this rate.
inline constexpr int TakeRate = 48000;
// A recording stops by itself after this long.
inline constexpr int MaxTakeSeconds = 5;
inline constexpr int MaxTakeFrames = TakeRate * MaxTakeSeconds;

// Below this level is silence; at or above it, sound.
inline constexpr double SilenceDb = -40.0;
// The peak a kept take is brought to.
inline constexpr double TargetPeakDb = -1.0;
// Kept before the first sound and after the last one.
inline constexpr int LeadMilliseconds = 50;
inline constexpr int TailMilliseconds = 100;
// The fade at each end of a kept take.
inline constexpr int FadeMilliseconds = 10;

double toDb(double amplitude);
double fromDb(double db);
// The largest absolute sample value; 0 for no samples.
float peakOf(const std::vector<float> &samples);

struct ProcessedTake {
    // Nothing reached SilenceDb: the take is not kept.
    bool heard = false;
    // The kept part of the input, [first, end), in frames of the input.
    std::int64_t first = 0;
    std::int64_t end = 0;
    // The kept samples, cut, levelled and faded.
    std::vector<float> samples;
};

// Cuts the silence off both ends of `input` (keeping LeadMilliseconds
// before the first sample at or above SilenceDb and TailMilliseconds after
// the last one), brings the peak to TargetPeakDb and fades both ends in and
// out over FadeMilliseconds.
ProcessedTake processTake(const std::vector<float> &input, int rate = TakeRate);

// A take's length in milliseconds, and as the recorder shows it ("0,48 s").
std::int64_t lengthMilliseconds(std::int64_t frames, int rate = TakeRate);
QString lengthText(std::int64_t frames, int rate = TakeRate);

// Writes `samples` as a 16-bit mono WAV file at TakeRate to `path`: into a
// new hidden file beside it (mode 0644), renamed over `path` once complete,
// so that `path` holds either its old contents or the whole new take. On
// failure nothing is left behind and false is returned.
bool writeTake(const QString &path, const std::vector<float> &samples);

// The length in frames of the recording at `path`, or -1 when it cannot be
// read as a sound file.
std::int64_t recordingFrames(const QString &path);

// Reads a sound file as mono float samples at TakeRate (channels mixed,
// other rates converted). Empty when it cannot be read.
std::vector<float> readRecording(const QString &path);

} // namespace recorder
