/*
 * Fills a static table of libsndfile's functions on the first call and hands out the same pointer
 * from then on, or nullptr for good when that one attempt failed.
 */
#include "platform/sndfile_library.h"

#include "platform/library_symbol.h"

namespace platform {

const SndfileFunctions *sndfileLibrary()
{
    static const SndfileFunctions *api = []() -> const SndfileFunctions * {
        void *lib = openLibrary(SndfileLibraryName);
        if (!lib)
            return nullptr;
        static SndfileFunctions a{};
        // The chain stops at the first missing symbol; the table, then only partly filled, is not
        // handed out.
        const bool ok = resolveSymbol(lib, a.open, "sf_open")
            && resolveSymbol(lib, a.open_fd, "sf_open_fd")
            && resolveSymbol(lib, a.open_virtual, "sf_open_virtual")
            && resolveSymbol(lib, a.readf_float, "sf_readf_float")
            && resolveSymbol(lib, a.writef_float, "sf_writef_float")
            && resolveSymbol(lib, a.command, "sf_command")
            && resolveSymbol(lib, a.write_sync, "sf_write_sync")
            && resolveSymbol(lib, a.close, "sf_close");
        return ok ? &a : nullptr;
    }();
    return api;
}

} // namespace platform
