#pragma once
// Whether the system itself draws no pointer over the program's windows,
// as the system keeps it: under Linux's window systems the blank pointer
// Qt lays over the application; on Windows the system's own display count
// (below zero: no pointer). One file per system: pointer_state_unix.cpp
// and pointer_state_windows.cpp.

namespace testsupport {

bool pointerHiddenBySystem();

} // namespace testsupport
