#pragma once
// Finding a syllable's recording.

#include <QString>
#include <QStringList>

namespace folder {
class Recordings;
}

// The recording named `syllable` + ".wav" in `syllableDir` (which ends with
// the delimiter), looked up among the folder's listed recordings `entries`
// without regard to letter case: an exact match first, otherwise the first
// entry in list order that matches. Returns its path when it is still a
// regular file (or a link to one), otherwise an empty text.
QString findRecording(const QString &syllableDir, const QString &syllable,
                      const QStringList &entries);
// The same among a folder's recordings, without putting them all in order.
QString findRecording(const QString &syllableDir, const QString &syllable,
                      const folder::Recordings &entries);
