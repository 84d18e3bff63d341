/*
 * Resolves SDL's functions once into a static table and counts the users of its audio subsystem.
 * Acquiring and preferring drivers go through sdlLibrary(), which may load SDL; releasing and
 * thread cleanup read `loaded` instead, so they do nothing while no load has succeeded. The count
 * changes under the same mutex as the start and stop it decides, so two threads cannot both take
 * themselves for the first or the last user.
 */
#include "platform/sdl_library.h"

#include "platform/library_symbol.h"

#include <atomic>
#include <mutex>

namespace platform {

namespace {

// Guards the count of users and SDL's start and stop, which SDL does not
// make safe between threads.
std::mutex audioMutex;
int audioUsers = 0; // under audioMutex
// The functions once loaded, for the calls that must not load SDL.
std::atomic<const SdlFunctions *> loaded{nullptr};

} // namespace

const SdlFunctions *sdlLibrary()
{
    // A failure is kept too: the static then holds nullptr, and later calls return it without
    // trying again.
    static const SdlFunctions *api = []() -> const SdlFunctions * {
        prepareSoundLibraries();
        void *lib = openLibrary(SdlLibraryName);
        if (!lib)
            return nullptr;
        static SdlFunctions a{};
        const bool ok = resolveSymbol(lib, a.SetHint, "SDL_SetHint")
            && resolveSymbol(lib, a.InitSubSystem, "SDL_InitSubSystem")
            && resolveSymbol(lib, a.QuitSubSystem, "SDL_QuitSubSystem")
            && resolveSymbol(lib, a.GetError, "SDL_GetError")
            && resolveSymbol(lib, a.GetCurrentAudioDriver, "SDL_GetCurrentAudioDriver")
            && resolveSymbol(lib, a.GetNumAudioDevices, "SDL_GetNumAudioDevices")
            && resolveSymbol(lib, a.GetAudioDeviceName, "SDL_GetAudioDeviceName")
            && resolveSymbol(lib, a.OpenAudioDevice, "SDL_OpenAudioDevice")
            && resolveSymbol(lib, a.CloseAudioDevice, "SDL_CloseAudioDevice")
            && resolveSymbol(lib, a.PauseAudioDevice, "SDL_PauseAudioDevice")
            && resolveSymbol(lib, a.GetAudioDeviceStatus, "SDL_GetAudioDeviceStatus")
            && resolveSymbol(lib, a.LockAudioDevice, "SDL_LockAudioDevice")
            && resolveSymbol(lib, a.UnlockAudioDevice, "SDL_UnlockAudioDevice");
        // Kept out of `ok`: a library without it still counts as loaded, and sdlThreadCleanup()
        // tests the pointer.
        resolveSymbol(lib, a.TLSCleanup, "SDL_TLSCleanup");
        if (!ok)
            return nullptr;
        // Otherwise SDL catches SIGINT and SIGTERM and the program would no
        // longer end on them.
        a.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        a.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kirela");
        loaded.store(&a);
        return &a;
    }();
    return api;
}

bool sdlAudioAcquire()
{
    const SdlFunctions *api = sdlLibrary();
    if (!api)
        return false;
    const std::lock_guard g(audioMutex);
    // Only the step from 0 to 1 starts the audio. When that fails the count stays 0, so the next
    // caller tries again.
    if (audioUsers == 0 && api->InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    ++audioUsers;
    return true;
}

void sdlAudioPreferDrivers(const char *drivers)
{
    const SdlFunctions *api = sdlLibrary();
    if (!api)
        return;
    const std::lock_guard g(audioMutex);
    if (audioUsers == 0)
        api->SetHint(SDL_HINT_AUDIODRIVER, drivers);
}

void sdlAudioRelease()
{
    const SdlFunctions *api = loaded.load();
    const std::lock_guard g(audioMutex);
    // A release at 0 is ignored, so the count cannot go negative. With two users, the first
    // release goes from 2 to 1 and the audio runs on; the second reaches 0 and stops it.
    if (!api || audioUsers == 0)
        return;
    if (--audioUsers == 0)
        api->QuitSubSystem(SDL_INIT_AUDIO);
}

void sdlThreadCleanup()
{
    const SdlFunctions *api = loaded.load();
    if (api && api->TLSCleanup)
        api->TLSCleanup();
}

} // namespace platform
