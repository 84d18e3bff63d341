#pragma once
// SDL, loaded at run time: the sound output and the recorder's capture
// device share one loaded library and one audio subsystem.
//
// The library is opened with dlopen the first time something asks for it,
// so that a run that never plays or records a sound never loads it; it
// stays loaded for the rest of the run. Every user of the audio subsystem
// calls sdlAudioAcquire() before it opens a device and sdlAudioRelease()
// once its device is closed: the subsystem is started by the first and
// stopped after the last, whichever thread they run on.

// Only SDL's declarations and types; nothing links against SDL.
#include <SDL.h>

namespace platform {

// The SDL functions the program calls, output and capture alike.
struct SdlFunctions {
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
    decltype(&::SDL_GetNumAudioDevices) GetNumAudioDevices;
    decltype(&::SDL_GetAudioDeviceName) GetAudioDeviceName;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&::SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
    decltype(&::SDL_LockAudioDevice) LockAudioDevice;
    decltype(&::SDL_UnlockAudioDevice) UnlockAudioDevice;
    // Frees what SDL keeps for the calling thread; older libraries lack it
    // (nullptr then).
    decltype(&::SDL_TLSCleanup) TLSCleanup;
};

// The loaded library's functions; nullptr when libSDL2 cannot be loaded or
// lacks one of them. Loads it on the first call (thread-safe).
const SdlFunctions *sdlLibrary();

// Starts SDL's audio subsystem for one more user (loading SDL first, with
// ALSA's error printing silenced and SDL's signal handlers off); false when
// SDL cannot be loaded or its audio cannot start, and then nothing is to be
// released. Every true is balanced by one sdlAudioRelease().
bool sdlAudioAcquire();
// The drivers SDL tries, in order, when its audio next starts (nullptr:
// SDL's own order); a driver named in SDL_AUDIODRIVER rules over them. Set
// only while no one uses the audio subsystem, as it is read when the
// subsystem starts; otherwise left as it is.
void sdlAudioPreferDrivers(const char *drivers);
// One user of the audio subsystem is done; the last one stops it.
void sdlAudioRelease();

// Frees what SDL keeps for the calling thread (its error text). A thread
// that called SDL calls it before it ends; harmless when SDL is not loaded.
void sdlThreadCleanup();

} // namespace platform
