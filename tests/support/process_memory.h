#pragma once
// This process as the system counts it: memory, open files and threads, for
// tests and figures. One file per system: process_memory_unix.cpp reads
// /proc/self (the one place that reads it), process_memory_windows.cpp asks
// the process's own counters.

#include <QtGlobal>

namespace testsupport {

// A "kB" field of /proc/self/status ("VmRSS:", "VmHWM:"); -1 when absent.
// On Windows "VmRSS:" is the working set and "VmHWM:" its peak.
qint64 statusKb(const char *field);

// Starts the peak resident size afresh from the current one. Windows keeps
// its peak for the process's whole life: there the working set is trimmed
// instead, and the peak can only be the larger (never the smaller) for it.
void resetPeakMemory();

// The resident size in bytes; -1 when unknown.
qint64 residentBytes();

// The bytes the C library's allocator has handed out and not taken back.
qint64 heapBytes();

// The descriptors this process holds open (on Windows, the handles of
// files, pipes and devices).
int openFiles();

// The threads this process runs.
int threadCount();

} // namespace testsupport
