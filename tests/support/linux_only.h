#pragma once
// A case that needs Linux itself (its /proc, FIFOs, setpriv, links made with
// POSIX calls, a real desktop or sound server) starts with
//   KIRELA_LINUX_ONLY("why");
// On Windows it is left out with that reason in the report; everywhere else
// the line does nothing. Suites that need Linux throughout carry the CTest
// label "linux-only" instead (tests/CMakeLists.txt).

#include <QtGlobal>
#include <QTest>

#if defined(Q_OS_WIN)
#define KIRELA_LINUX_ONLY(why) QSKIP("needs Linux: " why)
#else
#define KIRELA_LINUX_ONLY(why) static_cast<void>(0)
#endif

namespace testsupport {
// For a premise that only Linux sets up in a case that runs everywhere (a
// locale taken from LC_ALL, say): true on Linux, false on Windows.
#if defined(Q_OS_WIN)
inline constexpr bool OnLinux = false;
#else
inline constexpr bool OnLinux = true;
#endif
} // namespace testsupport
