#pragma once
// Finding a syllable's recording.

#include <QString>
#include <QStringList>

namespace folder {
class Recordings;
}

// The syllable of a listed recording: the part of its name before the first
// full stop ("ba.wav" and "a.1.wav" give "ba" and "a"); a name without one
// gives the empty syllable.
QString syllableOfEntry(const QString &entry);

// The path of the listed recording `entry` in `syllableDir` when it is
// still a regular file (or a link to one), otherwise an empty text: a
// tile's own recording, whatever its name holds after the syllable.
QString recordingOfEntry(const QString &syllableDir, const QString &entry);

// The recording named `syllable` + ".wav" in `syllableDir` (which ends with
// the delimiter), looked up among the folder's listed recordings `entries`
// without regard to letter case: an exact match first, otherwise the first
// entry in list order that matches. When no entry has that name, the first
// entry whose syllable is `syllable` (byte for byte, else with letter case
// set aside), so that "a.1.wav" is the recording of "a". Returns its path
// when it is still a regular file (or a link to one), otherwise an empty
// text.
QString findRecording(const QString &syllableDir, const QString &syllable,
                      const QStringList &entries);
// The same among a folder's recordings, without putting them all in order.
QString findRecording(const QString &syllableDir, const QString &syllable,
                      const folder::Recordings &entries);
