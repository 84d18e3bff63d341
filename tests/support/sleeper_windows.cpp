// A program that adds its process id as a line to the file "pid" beside it
// and sleeps for ten minutes: a helper that hangs, for the tests on Windows.
// It needs nothing but the system's own library.

#include <windows.h>

int main()
{
    wchar_t path[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 2;
    DWORD end = length;
    while (end > 0 && path[end - 1] != L'\\' && path[end - 1] != L'/')
        --end;
    const wchar_t name[] = L"pid";
    for (DWORD i = 0; i < sizeof name / sizeof name[0]; ++i)
        path[end + i] = name[i];
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    char text[16];
    int n = 0;
    char digits[16];
    int d = 0;
    for (DWORD pid = GetCurrentProcessId(); pid > 0 || d == 0; pid /= 10)
        digits[d++] = char('0' + pid % 10);
    while (d > 0)
        text[n++] = digits[--d];
    text[n++] = '\n';
    DWORD written = 0;
    WriteFile(file, text, DWORD(n), &written, nullptr);
    CloseHandle(file);
    Sleep(600000);
    return 0;
}
