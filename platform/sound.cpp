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

    // Failures of the workers come back to this object's thread.
    QObject context;
    std::uint64_t serial = 0;
    // Every request whose worker may still run, or whose sound plays.
    std::vector<std::unique_ptr<SoundJob>> jobs;
    // Under the device lock: the sound that plays, and the newest request
    // while it is prepared. The audio thread starts `next` in place of
    // `playing` as soon as its first frames are ready, without waiting for
    // the event loop.
    SoundJob *playing = nullptr;
    SoundJob *next = nullptr;
    bool started = false;
    bool endPosted = false;
    std::atomic<std::int64_t> onsetNs{-1};

    static void SDLCALL fill(void *userdata, Uint8 *stream, int len);

    void lock() { api->LockAudioDevice(device); }
    void unlock() { api->UnlockAudioDevice(device); }

    // Ends the workers of requests that neither play nor wait to.
    void reap()
    {
        if (device != 0)
            lock();
        std::erase_if(jobs, [this](const std::unique_ptr<SoundJob> &j) {
            if (j.get() == playing || j.get() == next)
                return false;
            j->cancel();
            return j->finished();
        });
        if (device != 0)
            unlock();
    }

    void failed(std::uint64_t id, SoundJob::Outcome what)
    {
        if (device == 0)
            return;
        bool ours = false;
        lock();
        if (next && next->id == id) {
            ours = true;
            if (what == SoundJob::Outcome::NotPlayable && playing) {
                // As any new request, this one ends the sound that plays.
                playing->cancel();
                playing = nullptr;
            }
            next = nullptr;
        } else if (playing && playing->id == id) {
            // Its copy failed after its beginning had started.
            ours = true;
            playing->cancel();
            playing = nullptr;
        }
        unlock();
        if (!ours)
            return;
        self->alert();
        reap();
        closeWhenIdle();
    }

    bool busy()
    {
        if (device == 0)
            return false;
        lock();
        const bool b = next || (playing && !playing->drained());
        unlock();
        return b;
    }

    void closeWhenIdle()
    {
        if (!held && device != 0 && !busy())
            self->close();
    }
};

void SDLCALL SdlSoundOutput::Impl::fill(void *userdata, Uint8 *stream, int len)
{
    auto *d = static_cast<Impl *>(userdata);
    if (d->next && d->next->ready()) {
        // The newest request takes the place of the sound that plays, from
        // its beginning.
        if (d->playing)
            d->playing->cancel();
        d->playing = d->next;
        d->next = nullptr;
        d->started = false;
        d->endPosted = false;
    }
    const int frameBytes = int(sizeof(float)) * d->have.channels;
    const std::int64_t frames = len / frameBytes;
    std::int64_t n = 0;
    if (d->playing) {
        n = d->playing->pull(reinterpret_cast<float *>(stream), frames);
        if (n > 0 && !d->started) {
            d->started = true;
            d->onsetNs.store(nowNs());
        }
        if (!d->endPosted && d->playing->drained()) {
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
    if (d->device != 0) {
        // Waits for the audio thread to end.
        d->api->CloseAudioDevice(d->device);
        d->device = 0;
    }
    if (d->sdlStarted) {
        d->api->QuitSubSystem(SDL_INIT_AUDIO);
        d->sdlStarted = false;
    }
    d->playing = nullptr;
    d->next = nullptr;
    d->started = false;
    d->endPosted = false;
    d->onsetNs.store(-1);
    // The workers stop within a block; their threads end here.
    for (const auto &job : d->jobs)
        job->cancel();
    d->jobs.clear();
}

bool SdlSoundOutput::isOpen() const
{
    return d->device != 0;
}

bool SdlSoundOutput::busy() const
{
    return d->busy();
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
    auto job = std::make_unique<SoundJob>(recording, copyPath,
                                          SoundTarget{d->have.freq, d->have.channels});
    job->id = ++d->serial;
    Impl *impl = d.get();
    const std::uint64_t id = job->id;
    job->start(&d->context, [impl, id](SoundJob::Outcome what) { impl->failed(id, what); });
    // An older request still being prepared never starts now.
    d->lock();
    d->next = job.get();
    d->unlock();
    d->jobs.push_back(std::move(job));
    d->reap();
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
