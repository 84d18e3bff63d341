#include "support/process_memory.h"

#include <cstring>

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

namespace testsupport {

namespace {

bool counters(PROCESS_MEMORY_COUNTERS *c)
{
    std::memset(c, 0, sizeof *c);
    c->cb = sizeof *c;
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), c, sizeof *c);
}

} // namespace

qint64 statusKb(const char *field)
{
    PROCESS_MEMORY_COUNTERS c;
    if (!counters(&c))
        return -1;
    if (std::strcmp(field, "VmRSS:") == 0)
        return qint64(c.WorkingSetSize / 1024);
    if (std::strcmp(field, "VmHWM:") == 0)
        return qint64(c.PeakWorkingSetSize / 1024);
    return -1;
}

void resetPeakMemory()
{
    ::SetProcessWorkingSetSize(::GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
}

qint64 residentBytes()
{
    PROCESS_MEMORY_COUNTERS c;
    return counters(&c) ? qint64(c.WorkingSetSize) : -1;
}

qint64 heapBytes()
{
    // The C library allocates from a heap of the system's (its own or the
    // process's), which holds nothing else of note: every heap's blocks in
    // use are counted.
    HANDLE heaps[64];
    const DWORD n = ::GetProcessHeaps(64, heaps);
    if (n == 0 || n > 64)
        return -1;
    qint64 bytes = 0;
    for (DWORD i = 0; i < n; ++i) {
        if (!::HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry {};
        while (::HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                bytes += qint64(entry.cbData);
        ::HeapUnlock(heaps[i]);
    }
    return bytes;
}

int openFiles()
{
    // The handles of files, pipes and devices, as a descriptor is on Linux
    // (events, threads, keys and the rest left out). A handle's value is a
    // multiple of 4, and the system answers for the values that name an
    // open handle; they are asked one by one, since the system's own count
    // holds every kind (and wine keeps none).
    int count = 0;
    DWORD flags = 0;
    for (ULONG_PTR value = 4; value < (ULONG_PTR(1) << 16); value += 4) {
        const HANDLE h = reinterpret_cast<HANDLE>(value);
        if (::GetHandleInformation(h, &flags) && ::GetFileType(h) != FILE_TYPE_UNKNOWN)
            ++count;
    }
    return count;
}

int threadCount()
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    const DWORD self = ::GetCurrentProcessId();
    int count = 0;
    THREADENTRY32 entry {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self)
            ++count;
    ::CloseHandle(snapshot);
    return count;
}

} // namespace testsupport
