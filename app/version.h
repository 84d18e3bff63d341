#pragma once
// The program's version number: the one given to project() in the top
// CMakeLists.txt, and nowhere else. The about text, "--version" and the
// package all show it.

#include <QString>

namespace app {

// "1.2" and the like.
QString versionNumber();

} // namespace app
