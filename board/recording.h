#pragma once
// Finding a syllable's recording and the colour of the presented syllable.

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>

// Lower case of the ASCII letters and of the nine Polish letters with
// diacritics; every other character stays as it is.
QString foldPolishCase(const QString &text);

// The recording named `syllable` + ".wav" in `syllableDir` (which ends with
// the delimiter), looked up among the folder's listed recordings `entries`
// without regard to letter case: an exact match first, otherwise the first
// entry in list order that matches. Returns its path when it is still a
// regular file (or a link to one), otherwise an empty text.
QString findRecording(const QString &syllableDir, const QString &syllable,
                      const QStringList &entries);

// A 24-bit colour in blue-green-red order (red in the low byte).
QColor colourFromBgr(std::uint32_t bgr);
