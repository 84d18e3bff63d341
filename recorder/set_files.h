#pragma once
// The recorder's sets on disk where the systems differ: one call each, and
// a file per system behind them.

#include <QString>

namespace recorder {

// Makes the set's folder `path`, and any missing folder above it; the set's
// folder gets mode 0755 whatever the umask. False when it is not a folder
// afterwards. The set's folder itself must be a real folder: a link there
// is refused, so that nothing is written through it into a folder of
// another kind.
bool makeSetFolder(const QString &path);

} // namespace recorder
