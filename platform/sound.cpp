#include "platform/sound.h"

#include "platform/sound_job.h"

#include <QApplication>
#include <QMetaObject>
#include <QObject>

// Only SDL's declarations and types: the library itself is loaded with
// dlopen when the device is first opened, so that a run that never plays a
// sound never loads it.
#include <SDL.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace platform {

namespace {

// The device asked for: float stereo at 48 kHz, or the rate the device
// prefers, with a short buffer so that a sound starts within a few
// milliseconds of being ready. SDL converts format and channels when the
// device wants others; the decoder resamples to the device's rate.
constexpr int WantedRate = 48000;
constexpr int WantedChannels = 2;
constexpr int BufferFrames = 512;

// The few SDL functions the output uses.
struct SdlApi {
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&::SDL_LockAudioDevice) LockAudioDevice;
    decltype(&::SDL_UnlockAudioDevice) UnlockAudioDevice;
};

template<typename F>
bool resolve(void *lib, F &fn, const char *name)
{
    fn = reinterpret_cast<F>(::dlsym(lib, name));
    return fn != nullptr;
}

// SDL, loaded on first use; nullptr when it cannot be loaded (then no
// device can be opened). It stays loaded for the rest of the run.
const SdlApi *sdl()
{
    static const SdlApi *api = []() -> const SdlApi * {
        void *lib = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        static SdlApi a{};
        const bool ok = resolve(lib, a.SetHint, "SDL_SetHint")
            && resolve(lib, a.InitSubSystem, "SDL_InitSubSystem")
            && resolve(lib, a.QuitSubSystem, "SDL_QuitSubSystem")
            && resolve(lib, a.OpenAudioDevice, "SDL_OpenAudioDevice")
            && resolve(lib, a.CloseAudioDevice, "SDL_CloseAudioDevice")
            && resolve(lib, a.PauseAudioDevice, "SDL_PauseAudioDevice")
            && resolve(lib, a.LockAudioDevice, "SDL_LockAudioDevice")
            && resolve(lib, a.UnlockAudioDevice, "SDL_UnlockAudioDevice");
        return ok ? &a : nullptr;
    }();
    return api;
}

extern "C" void silentAlsaError(const char *, int, const char *, int, const char *, ...) {}

// With no sound server SDL falls back to ALSA, whose library prints its
// failure to find a card on standard error. Give the library a silent error
// handler before SDL loads it; it stays loaded for the rest of the run.
void quietAlsa()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    void *lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return;
    using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(lib, "snd_lib_error_set_handler")))
        set(&silentAlsaError);
}

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SoundOutput *injected = nullptr;

} // namespace

SoundOutput::~SoundOutput() = default;

int DeviceFormat::bytesPerFrame() const
{
    return int(SDL_AUDIO_BITSIZE(format) / 8) * channels;
}

struct SdlSoundOutput::Impl {
    SdlSoundOutput *self = nullptr;
    const SdlApi *api = nullptr;
    bool sdlStarted = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
    bool held = false;

    // Results of the workers come back to this object's thread.
    QObject context;
    std::uint64_t generation = 0;
    // The newest request, while it is being prepared.
    std::unique_ptr<SoundJob> pending;
    // The sound that plays; the audio thread reads it under the device lock.
    std::unique_ptr<SoundJob> current;
    bool currentStarted = false;
    bool endPosted = false;
    // Superseded requests whose workers are still ending.
    std::vector<std::unique_ptr<SoundJob>> retired;
    std::atomic<std::int64_t> onsetNs{-1};

    static void SDLCALL fill(void *userdata, Uint8 *stream, int len);

    void lock() { api->LockAudioDevice(device); }
    void unlock() { api->UnlockAudioDevice(device); }

    void retire(std::unique_ptr<SoundJob> job)
    {
        if (job) {
            job->cancel();
            retired.push_back(std::move(job));
        }
        std::erase_if(retired, [](const std::unique_ptr<SoundJob> &j) { return j->finished(); });
    }

    // Puts `next` in place of the sound that plays (nothing: silence).
    void replaceCurrent(std::unique_ptr<SoundJob> next)
    {
        onsetNs.store(-1);
        lock();
        current.swap(next);
        currentStarted = false;
        endPosted = false;
        unlock();
        retire(std::move(next));
    }

    void outcome(std::uint64_t gen, SoundJob::Outcome what)
    {
        if (gen != generation || !pending)
            return;
        switch (what) {
        case SoundJob::Outcome::Ready:
            replaceCurrent(std::move(pending));
            break;
        case SoundJob::Outcome::NotPlayable:
            // As any new request, this one ends the sound that plays.
            replaceCurrent(nullptr);
            retire(std::move(pending));
            self->alert();
            break;
        case SoundJob::Outcome::CopyFailed:
        case SoundJob::Outcome::TooLarge:
            retire(std::move(pending));
            self->alert();
            break;
        }
        closeWhenIdle();
    }

    void closeWhenIdle()
    {
        if (held || pending || device == 0)
            return;
        if (current && !current->drained())
            return;
        self->close();
    }
};

void SDLCALL SdlSoundOutput::Impl::fill(void *userdata, Uint8 *stream, int len)
{
    auto *d = static_cast<Impl *>(userdata);
    const int frameBytes = int(sizeof(float)) * d->have.channels;
    const std::int64_t frames = len / frameBytes;
    std::int64_t n = 0;
    if (d->current) {
        n = d->current->pull(reinterpret_cast<float *>(stream), frames);
        if (n > 0 && !d->currentStarted) {
            d->currentStarted = true;
            d->onsetNs.store(nowNs());
        }
        if (!d->endPosted && d->current->drained()) {
            // The sound is over: the device may close, from the event loop.
            d->endPosted = true;
            QMetaObject::invokeMethod(&d->context, [d] { d->closeWhenIdle(); }, Qt::QueuedConnection);
        }
    }
    const std::int64_t filled = n * frameBytes;
    if (filled < len)
        std::memset(stream + filled, 0, size_t(len - filled));
}

SdlSoundOutput::SdlSoundOutput() : d(std::make_unique<Impl>())
{
    d->self = this;
}

SdlSoundOutput::~SdlSoundOutput()
{
    close();
}

bool SdlSoundOutput::open()
{
    if (d->device != 0)
        return true;
    d->api = sdl();
    if (!d->api)
        return false;
    const SdlApi &api = *d->api;

    quietAlsa();
    // Otherwise SDL catches SIGINT and SIGTERM and the program would no
    // longer end on them.
    api.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    api.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kirela");
    if (api.InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    d->sdlStarted = true;

    SDL_AudioSpec want{};
    want.freq = WantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = WantedChannels;
    want.samples = BufferFrames;
    want.callback = &Impl::fill;
    want.userdata = d.get();
    d->have = SDL_AudioSpec{};
    d->device = api.OpenAudioDevice(nullptr, 0, &want, &d->have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (d->device != 0
        && (d->have.freq < MinSoundRate || d->have.freq > MaxSoundRate
            || d->have.format != AUDIO_F32SYS || d->have.channels != WantedChannels)) {
        api.CloseAudioDevice(d->device);
        d->device = 0;
    }
    if (d->device == 0) {
        api.QuitSubSystem(SDL_INIT_AUDIO);
        d->sdlStarted = false;
        return false;
    }
    // Silent until a sound is ready; a sound starts at the next buffer.
    api.PauseAudioDevice(d->device, 0);
    return true;
}

void SdlSoundOutput::close()
{
    ++d->generation;
    if (d->device != 0) {
        // Waits for the audio thread to end.
        d->api->CloseAudioDevice(d->device);
        d->device = 0;
    }
    if (d->sdlStarted) {
        d->api->QuitSubSystem(SDL_INIT_AUDIO);
        d->sdlStarted = false;
    }
    // The workers stop within a block; their threads end here.
    d->pending.reset();
    d->current.reset();
    d->retired.clear();
    d->currentStarted = false;
    d->endPosted = false;
    d->onsetNs.store(-1);
}

bool SdlSoundOutput::isOpen() const
{
    return d->device != 0;
}

bool SdlSoundOutput::busy() const
{
    return d->pending || (d->current && !d->current->drained());
}

std::optional<DeviceFormat> SdlSoundOutput::deviceFormat() const
{
    if (d->device == 0)
        return std::nullopt;
    DeviceFormat f;
    f.rate = d->have.freq;
    f.channels = d->have.channels;
    f.format = d->have.format;
    f.frames = d->have.samples;
    return f;
}

std::optional<std::chrono::steady_clock::time_point> SdlSoundOutput::lastOnset() const
{
    const std::int64_t ns = d->onsetNs.load();
    if (ns < 0)
        return std::nullopt;
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::nanoseconds(ns)));
}

void SdlSoundOutput::playRecording(const QString &recording, const QString &copyPath)
{
    if (copyPath.isEmpty() || !open()) {
        alert();
        return;
    }
    const std::uint64_t gen = ++d->generation;
    d->retire(std::move(d->pending));
    d->pending = std::make_unique<SoundJob>(recording, copyPath,
                                            SoundTarget{d->have.freq, d->have.channels});
    Impl *impl = d.get();
    d->pending->start(&d->context, [impl, gen](SoundJob::Outcome what) { impl->outcome(gen, what); });
}

void SdlSoundOutput::hold()
{
    d->held = true;
    open();
}

void SdlSoundOutput::release()
{
    d->held = false;
    d->closeWhenIdle();
}

void SdlSoundOutput::alert()
{
    QApplication::beep();
}

SoundOutput &soundOutput()
{
    if (injected)
        return *injected;
    return sdlSoundOutput();
}

void setSoundOutput(SoundOutput *output)
{
    injected = output;
}

SdlSoundOutput &sdlSoundOutput()
{
    static SdlSoundOutput output;
    return output;
}

void closeSoundDevice()
{
    sdlSoundOutput().close();
}

} // namespace platform
