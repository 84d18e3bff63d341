#pragma once
// The synthetic voice: a syllable spoken by espeak-ng with its Polish
// voice, as a take. Plain functions, usable without any window; the
// synthesis runs a program and waits for it, so it belongs off the event
// loop.

#include <QString>

#include <atomic>
#include <vector>

namespace recorder {

// The Debian package that holds the synthesiser.
inline constexpr char SynthPackage[] = "espeak-ng";
// A syllable takes the synthesiser a fraction of a second; one that has not
// answered after this long is not going to.
inline constexpr int SynthLimitMs = 5000;

// The synthesiser's path, or empty when it is not installed.
QString synthProgram();

struct Synthesis {
    enum class Outcome {
        Spoken,
        Failed,    // missing, or it failed
        TimedOut,  // no answer within the limit: killed
        Cancelled, // `cancel` was raised: killed
    };
    Outcome outcome = Outcome::Failed;
    // Mono float samples at TakeRate before any cutting; empty unless
    // Spoken.
    std::vector<float> samples;
};

// The syllable spoken by the synthesiser. `workFolder` takes its temporary
// WAV file for a moment. The synthesiser is killed once `limitMs` have
// passed, or as soon as `cancel` (when given) becomes true; either way the
// call returns within a moment.
Synthesis synthesize(const QString &syllable, const QString &workFolder,
                     const std::atomic<bool> *cancel = nullptr, int limitMs = SynthLimitMs);

// What the synthesiser is given for a syllable: the syllable itself, but
// the letter "y" alone, which it would spell ("igrek"), as its sound in the
// synthesiser's own phoneme notation.
QString spokenText(const QString &syllable);

} // namespace recorder
