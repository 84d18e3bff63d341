/*
 * Looks into another process by its id: its modules through a process handle, its thread names
 * through a snapshot of the system's threads and a call looked up at run time. Both results are
 * UTF-8, and both are empty when the process handle, the call or the snapshot cannot be had.
 */
#include "support/process_view.h"

#include <QString>

#include <algorithm>

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

namespace testsupport {

QByteArray loadedLibraries(qint64 pid)
{
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, DWORD(pid));
    if (!process)
        return {};
    QByteArray out;
    HMODULE modules[1024];
    DWORD bytes = 0;
    if (::EnumProcessModulesEx(process, modules, sizeof modules, &bytes, LIST_MODULES_ALL)) {
        // `bytes` is the size needed, which may exceed the array: 1200 modules of 8 bytes give
        // 9600, and the count of 1200 is cut to 1024.
        const DWORD count = std::min<DWORD>(bytes / sizeof(HMODULE), 1024);
        for (DWORD i = 0; i < count; ++i) {
            wchar_t name[MAX_PATH];
            const DWORD n = ::GetModuleFileNameExW(process, modules[i], name, MAX_PATH);
            if (n > 0)
                out += QString::fromWCharArray(name, int(n)).toUtf8() + '\n';
        }
    }
    ::CloseHandle(process);
    return out;
}

namespace {

// GetThreadDescription, from Windows 10 on (and in wine), looked up where
// the compiler's headers do not declare it.
using GetThreadDescriptionCall = HRESULT(WINAPI *)(HANDLE, PWSTR *);

GetThreadDescriptionCall getThreadDescription()
{
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (!kernel)
        return nullptr;
    // Null where kernel32 lacks the call; threadNames() then gives an empty list.
    return reinterpret_cast<GetThreadDescriptionCall>(
        reinterpret_cast<void (*)()>(::GetProcAddress(kernel, "GetThreadDescription")));
}

} // namespace

QList<QByteArray> threadNames(qint64 pid)
{
    QList<QByteArray> names;
    const GetThreadDescriptionCall describe = getThreadDescription();
    if (!describe)
        return names;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return names;
    THREADENTRY32 entry {};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
        // A thread snapshot holds the threads of every process, whatever id it was given.
        if (entry.th32OwnerProcessID != DWORD(pid))
            continue;
        QByteArray name;
        if (const HANDLE thread = ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID)) {
            PWSTR description = nullptr;
            if (SUCCEEDED(describe(thread, &description)) && description) {
                name = QString::fromWCharArray(description).toUtf8();
                ::LocalFree(description);
            }
            ::CloseHandle(thread);
        }
        // A thread that cannot be opened or has no description still adds an empty entry, so the
        // list has one for each thread found.
        names << name;
    }
    ::CloseHandle(snapshot);
    return names;
}

} // namespace testsupport
