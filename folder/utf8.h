#pragma once
// The one UTF-8 walker of the program, strict: the folder scan decodes file
// names with it and the upper-casing steps over characters with it.

#include <QtGlobal>

namespace folder {

// The length of the well-formed UTF-8 sequence that starts at `p` (of `n`
// bytes left, n > 0), or 0 when none starts there. Strict: no overlong
// forms, no surrogates (U+D800..U+DFFF), nothing above U+10FFFF, no
// sequence cut short.
int utf8SequenceLength(const unsigned char *p, qsizetype n);

} // namespace folder
