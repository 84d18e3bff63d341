#pragma once
// The set's cards, boards and calling cards painted into one PDF file with
// Qt's own PDF writer; the fonts go into the file.

#include "materials/card_sheet.h"

#include <QString>
#include <QStringList>

namespace cards {

// Writes every page of printPages() to `path` (replaced only once the whole
// file is written), the syllables in `fontFamily`, centred on their
// squares, all of a page in the largest size at which each fits. Needs a QGuiApplication;
// no window is made. On failure returns false with a Polish message in
// `error`.
bool writeCardsPdf(const QString &path, const QStringList &syllables, const QString &fontFamily,
                   const RandomSource &random, QString *error = nullptr);

// The random source of the program: Qt's global generator.
RandomSource systemRandom();

} // namespace cards
