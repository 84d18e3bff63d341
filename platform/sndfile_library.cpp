#include "platform/sndfile_library.h"

#include <dlfcn.h>

namespace platform {

namespace {

template<typename F>
bool resolve(void *lib, F &fn, const char *name)
{
    fn = reinterpret_cast<F>(::dlsym(lib, name));
    return fn != nullptr;
}

} // namespace

const SndfileFunctions *sndfileLibrary()
{
    static const SndfileFunctions *api = []() -> const SndfileFunctions * {
        void *lib = ::dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        static SndfileFunctions a{};
        const bool ok = resolve(lib, a.open, "sf_open") && resolve(lib, a.open_fd, "sf_open_fd")
            && resolve(lib, a.open_virtual, "sf_open_virtual")
            && resolve(lib, a.readf_float, "sf_readf_float")
            && resolve(lib, a.writef_float, "sf_writef_float")
            && resolve(lib, a.command, "sf_command")
            && resolve(lib, a.write_sync, "sf_write_sync") && resolve(lib, a.close, "sf_close");
        return ok ? &a : nullptr;
    }();
    return api;
}

} // namespace platform
