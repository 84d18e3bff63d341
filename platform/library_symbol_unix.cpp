#include "platform/library_symbol.h"

#include <dlfcn.h>

namespace platform {

const char *const SdlLibraryName = "libSDL2-2.0.so.0";
const char *const SndfileLibraryName = "libsndfile.so.1";
const char *const ArchiveLibraryName = "libarchive.so.13";

void *openLibrary(const char *name)
{
    return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void *librarySymbol(void *lib, const char *name)
{
    return lib ? ::dlsym(lib, name) : nullptr;
}

namespace {

extern "C" void silentAlsaError(const char *, int, const char *, int, const char *, ...) {}

} // namespace

void prepareSoundLibraries()
{
    // With no sound server SDL falls back to ALSA, whose library prints its
    // failure to find a card on standard error. Give the library a silent
    // error handler before SDL loads it; it stays loaded for the rest of the
    // run.
    void *lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return;
    using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(lib, "snd_lib_error_set_handler")))
        set(&silentAlsaError);
}

} // namespace platform
