#pragma once
// Libraries loaded at run time, by file name, and their functions. One file
// per system holds the calls: library_symbol_unix.cpp and
// library_symbol_windows.cpp.

namespace platform {

// The file names of the libraries the program loads when it first needs them.
extern const char *const SdlLibraryName;
extern const char *const SndfileLibraryName;
extern const char *const ArchiveLibraryName;

// Opens the library `name` (one of the names above); null when it cannot be.
// On Windows only the program's own folder is searched.
void *openLibrary(const char *name);
// The address of the function `name` of `lib`; null when it has none.
void *librarySymbol(void *lib, const char *name);
// What the system needs before SDL's audio first starts (nothing on some).
void prepareSoundLibraries();

// Sets `fn` to the function `name` of `lib`; false when it has none.
template<typename F>
bool resolveSymbol(void *lib, F &fn, const char *name)
{
    fn = reinterpret_cast<F>(librarySymbol(lib, name));
    return fn != nullptr;
}

} // namespace platform
