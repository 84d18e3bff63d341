#pragma once
// The recording of a syllable on the board, asked of the sound player.

#include <QString>

// The recording of `syllable` in the current folder, or empty when there is
// none.
QString recordingOf(const QString &syllable);

// Hands the recording of `syllable` to the sound player, delayed by the
// sound delay or at once; nothing when the voice is off or there is no
// recording.
void requestRecording(const QString &syllable, bool delayed);
