#pragma once
// The synthetic voice: a syllable spoken by espeak-ng with its Polish
// voice, as a take. Plain functions, usable without any window; the
// synthesis runs a program and waits for it, so it belongs off the event
// loop.

#include <QString>

#include <vector>

namespace recorder {

// The Debian package that holds the synthesiser.
inline constexpr char SynthPackage[] = "espeak-ng";

// The synthesiser's path, or empty when it is not installed.
QString synthProgram();

// The syllable spoken by the synthesiser, as mono float samples at
// TakeRate before any cutting; empty when the synthesiser is missing or
// fails. `workFolder` takes its temporary WAV file for a moment.
std::vector<float> synthesize(const QString &syllable, const QString &workFolder);

// What the synthesiser is given for a syllable: the syllable itself, but
// the letter "y" alone, which it would spell ("igrek"), as its sound in the
// synthesiser's own phoneme notation.
QString spokenText(const QString &syllable);

} // namespace recorder
