#include "platform/library_symbol.h"

#include <string>
#include <windows.h>

namespace platform {

const char *const SdlLibraryName = "SDL2.dll";
const char *const SndfileLibraryName = "libsndfile.dll";
const char *const ArchiveLibraryName = "libarchive.dll";

void *openLibrary(const char *name)
{
    // Only from the program's own folder, never from the current folder or
    // PATH: a library planted there is never loaded. The library's own
    // dependencies are looked for beside it.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return nullptr;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    path.resize(slash == std::wstring::npos ? 0 : slash + 1);
    for (const char *c = name; *c; ++c)
        path.push_back(wchar_t(static_cast<unsigned char>(*c)));
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void *librarySymbol(void *lib, const char *name)
{
    return lib ? reinterpret_cast<void *>(::GetProcAddress(static_cast<HMODULE>(lib), name))
               : nullptr;
}

void prepareSoundLibraries() {}

} // namespace platform
