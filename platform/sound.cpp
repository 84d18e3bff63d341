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
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <functional>
#include <future>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <type_traits>
#include <utility>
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
    // Frees what SDL keeps for the calling thread; may be missing.
    decltype(&::SDL_TLSCleanup) TLSCleanup;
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
        resolve(lib, a.TLSCleanup, "SDL_TLSCleanup");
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

// Who owns what. Four kinds of thread meet here:
// - the owner's thread (the event loop that made the output): posts every
//   request to the device's thread and gets the alerts back, queued to
//   `context`. It never calls SDL and never waits, except in open(),
//   close() and settle(), which tests, figures and the end of the run use.
//   It alone starts the device's thread and joins it (`thread`).
// - the device's thread: a plain thread that carries out the requests in
//   `queue` one after another. It loads SDL, opens and closes the device,
//   starts and ends the workers, and ends by itself once the queue is empty
//   and no device is open, so an idle board runs no thread of ours. It
//   alone writes `api`, `sdlStarted`, `device`, `have`, `held`, `serial`
//   and `jobs`; it writes `device` and `have` under `stateMutex`, so that
//   the owner's thread may read them there. It needs no event loop, so the
//   output can still be closed after the application object is gone.
// - SDL's audio thread, in fill(): `playing`, `next`, `started` and
//   `endPosted` are under the device lock, which fill() holds. It asks the
//   device's thread to close the device by a request in the queue and
//   never waits for it (closing the device waits for fill()).
// - the workers: each reports its failure by a request in the queue.
// `pending` counts what is on its way and may still end in an alert: the
// requests posted and not yet carried out, the failures reported and not
// yet looked at, and the alerts posted and not yet sounded. While it is
// not zero the output is busy. `opened` tells the device is open or not yet
// wholly closed. fill() and the workers only run while a device is open,
// that is while the device's thread runs, so their requests always reach a
// thread that carries them out.
struct SdlSoundOutput::Impl {
    SdlSoundOutput *self = nullptr;

    // Owner's thread.
    QObject context;
    std::thread thread;
    // The last of hold() and release() was hold().
    bool heldAsked = false;

    // The requests for the device's thread.
    std::mutex queueMutex;
    std::condition_variable queueWake;
    std::deque<std::function<void()>> queue;
    bool running = false; // under queueMutex

    // Device's thread; `device` and `have` written under `stateMutex`.
    mutable std::mutex stateMutex;
    const SdlApi *api = nullptr;
    bool sdlStarted = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
    bool held = false;
    std::uint64_t serial = 0;
    // Every request whose worker may still run, or whose sound plays.
    std::vector<std::unique_ptr<SoundJob>> jobs;

    // Under the device lock: the sound that plays, and the newest request
    // while it is prepared. The audio thread starts `next` in place of
    // `playing` as soon as its first frames are ready, without waiting for
    // any other thread.
    SoundJob *playing = nullptr;
    SoundJob *next = nullptr;
    bool started = false;
    bool endPosted = false;

    std::atomic<std::int64_t> onsetNs{-1};
    std::atomic<int> pending{0};
    // From the device's opening until it and the workers have ended.
    std::atomic<bool> opened{false};

    static void SDLCALL fill(void *userdata, Uint8 *stream, int len);

    // --- Any thread ---

    // Queues `f` for the device's thread, which must be running.
    void enqueue(std::function<void()> f)
    {
        {
            const std::lock_guard g(queueMutex);
            queue.push_back(std::move(f));
        }
        queueWake.notify_one();
    }

    // --- Owner's thread ---

    // Queues `f`, starting the device's thread when it does not run.
    void post(std::function<void()> f)
    {
        bool start = false;
        {
            const std::lock_guard g(queueMutex);
            queue.push_back(std::move(f));
            if (!running) {
                running = true;
                start = true;
            }
        }
        if (!start) {
            queueWake.notify_one();
            return;
        }
        // The thread that ran before has left its loop; it only has to
        // return.
        if (thread.joinable())
            thread.join();
        try {
            thread = std::thread([this] { serve(); });
        } catch (...) {
            // No thread to be had: this request is all there is to drop.
            const std::lock_guard g(queueMutex);
            running = false;
            queue.clear();
            throw;
        }
    }

    // Carries out `f` on the device's thread and waits for it.
    template<typename F>
    auto call(F f)
    {
        using R = std::invoke_result_t<F>;
        std::promise<R> done;
        std::future<R> result = done.get_future();
        post([&done, &f] { done.set_value(f()); });
        return result.get();
    }

    bool threadRuns()
    {
        const std::lock_guard g(queueMutex);
        return running;
    }

    // Waits for the device's thread to end, once it has nothing to do.
    void joinWhenIdle()
    {
        if (thread.joinable())
            thread.join();
    }

    // --- Device's thread ---

    void serve()
    {
        ::pthread_setname_np(::pthread_self(), "kirela-sound");
        std::unique_lock lk(queueMutex);
        for (;;) {
            if (queue.empty()) {
                if (device == 0) {
                    running = false;
                    break;
                }
                queueWake.wait(lk, [this] { return !queue.empty(); });
                continue;
            }
            std::function<void()> f = std::move(queue.front());
            queue.pop_front();
            lk.unlock();
            f();
            lk.lock();
        }
        lk.unlock();
        // SDL keeps an error text for each thread that calls it; this one
        // ends now.
        if (api && api->TLSCleanup)
            api->TLSCleanup();
    }

    void lock() { api->LockAudioDevice(device); }
    void unlock() { api->UnlockAudioDevice(device); }

    // The alert, sounded on the owner's thread; takes over one count of
    // `pending` from the caller, given back once the alert has sounded.
    void postAlert()
    {
        QMetaObject::invokeMethod(
            &context,
            [this] {
                self->alert();
                --pending;
            },
            Qt::QueuedConnection);
    }

    bool openDevice()
    {
        if (device != 0)
            return true;
        api = sdl();
        if (!api)
            return false;
        quietAlsa();
        // Otherwise SDL catches SIGINT and SIGTERM and the program would no
        // longer end on them.
        api->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        api->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kirela");
        if (api->InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        sdlStarted = true;

        SDL_AudioSpec want{};
        want.freq = WantedRate;
        want.format = AUDIO_F32SYS;
        want.channels = WantedChannels;
        want.samples = BufferFrames;
        want.callback = &Impl::fill;
        want.userdata = this;
        SDL_AudioSpec got{};
        SDL_AudioDeviceID id = api->OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (id != 0
            && (got.freq < MinSoundRate || got.freq > MaxSoundRate || got.format != AUDIO_F32SYS
                || got.channels != WantedChannels)) {
            api->CloseAudioDevice(id);
            id = 0;
        }
        if (id == 0) {
            api->QuitSubSystem(SDL_INIT_AUDIO);
            sdlStarted = false;
            return false;
        }
        {
            const std::lock_guard g(stateMutex);
            device = id;
            have = got;
        }
        opened.store(true);
        // Silent until a sound is ready; a sound starts at the next buffer.
        api->PauseAudioDevice(device, 0);
        return true;
    }

    void closeDevice()
    {
        SDL_AudioDeviceID id = 0;
        {
            const std::lock_guard g(stateMutex);
            id = device;
            device = 0;
        }
        if (id != 0) {
            // Waits for the audio thread to end.
            api->CloseAudioDevice(id);
        }
        if (sdlStarted) {
            api->QuitSubSystem(SDL_INIT_AUDIO);
            sdlStarted = false;
        }
        playing = nullptr;
        next = nullptr;
        started = false;
        endPosted = false;
        onsetNs.store(-1);
        // The workers stop within a block; their threads end here. A
        // failure one of them reported meanwhile waits in the queue and is
        // let go there.
        for (const auto &job : jobs)
            job->cancel();
        jobs.clear();
        opened.store(false);
    }

    // Ends the workers of requests that neither play nor wait to.
    void reap()
    {
        if (device != 0)
            lock();
        std::vector<std::unique_ptr<SoundJob>> ended;
        for (auto it = jobs.begin(); it != jobs.end();) {
            SoundJob *j = it->get();
            if (j != playing && j != next) {
                j->cancel();
                if (j->finished()) {
                    ended.push_back(std::move(*it));
                    it = jobs.erase(it);
                    continue;
                }
            }
            ++it;
        }
        if (device != 0)
            unlock();
        // Joined outside the device lock, so that the sound goes on.
        ended.clear();
    }

    void play(const QString &recording, const QString &copyPath)
    {
        if (!openDevice()) {
            ++pending;
            postAlert();
            return;
        }
        auto job = std::make_unique<SoundJob>(recording, copyPath, SoundTarget{have.freq, have.channels});
        job->id = ++serial;
        const std::uint64_t id = job->id;
        try {
            // On the worker's thread; looked at here, after what is
            // already queued.
            job->start([this, id](SoundJob::Outcome what) {
                ++pending;
                enqueue([this, id, what] { failed(id, what); });
            });
        } catch (...) {
            // No thread for the worker: as a copy that failed.
            ++pending;
            postAlert();
            closeWhenIdle();
            return;
        }
        // An older request still being prepared never starts now.
        lock();
        next = job.get();
        unlock();
        jobs.push_back(std::move(job));
        reap();
    }

    // Takes over the count of `pending` that the worker's report added.
    void failed(std::uint64_t id, SoundJob::Outcome what)
    {
        bool ours = false;
        if (device != 0) {
            lock();
            if (next && next->id == id) {
                ours = true;
                if (what == SoundJob::Outcome::NotPlayable && playing) {
                    // As any new request, this one ends the sound that
                    // plays.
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
        }
        if (!ours) {
            --pending;
            return;
        }
        postAlert();
        reap();
        closeWhenIdle();
    }

    // Under the device lock.
    bool soundPending() const { return next || (playing && !playing->drained()); }

    void closeWhenIdle()
    {
        if (held || device == 0)
            return;
        lock();
        const bool b = soundPending();
        unlock();
        if (!b)
            closeDevice();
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
    // The device runs in the channels asked for; openDevice() refuses any
    // other.
    const int frameBytes = int(sizeof(float)) * WantedChannels;
    const std::int64_t frames = len / frameBytes;
    std::int64_t n = 0;
    if (d->playing) {
        n = d->playing->pull(reinterpret_cast<float *>(stream), frames);
        if (n > 0 && !d->started) {
            d->started = true;
            d->onsetNs.store(nowNs());
        }
        if (!d->endPosted && d->playing->drained()) {
            // The sound is over: the device may close. Queued, never
            // waited for: closing the device waits for this function.
            d->endPosted = true;
            d->enqueue([d] { d->closeWhenIdle(); });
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
    Impl *impl = d.get();
    return d->call([impl] { return impl->openDevice(); });
}

void SdlSoundOutput::close()
{
    const bool wasHeld = std::exchange(d->heldAsked, false);
    Impl *impl = d.get();
    if (!d->threadRuns() && !wasHeld) {
        // Nothing open: at most a thread that has just left its loop.
        d->joinWhenIdle();
        return;
    }
    try {
        d->post([impl] {
            impl->held = false;
            impl->closeDevice();
        });
    } catch (...) {
        // No thread could be started, so none ran and no device is open.
        return;
    }
    // With the device closed and nobody else to post, the thread ends once
    // it has let go what its workers reported meanwhile.
    d->joinWhenIdle();
}

void SdlSoundOutput::settle()
{
    Impl *impl = d.get();
    // With the device closed the thread ends as soon as the queue is empty:
    // nothing else can post to it then.
    if (d->call([impl] { return impl->device == 0; }))
        d->joinWhenIdle();
}

bool SdlSoundOutput::isOpen() const
{
    return d->opened.load();
}

bool SdlSoundOutput::busy() const
{
    if (d->pending.load() > 0)
        return true;
    const std::lock_guard g(d->stateMutex);
    if (d->device == 0)
        return false;
    d->lock();
    const bool b = d->soundPending();
    d->unlock();
    return b;
}

std::optional<DeviceFormat> SdlSoundOutput::deviceFormat() const
{
    const std::lock_guard g(d->stateMutex);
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
    if (copyPath.isEmpty()) {
        alert();
        return;
    }
    Impl *impl = d.get();
    ++d->pending;
    try {
        d->post([impl, recording, copyPath] {
            impl->play(recording, copyPath);
            --impl->pending;
        });
    } catch (...) {
        --d->pending;
        throw;
    }
}

void SdlSoundOutput::hold()
{
    d->heldAsked = true;
    Impl *impl = d.get();
    try {
        d->post([impl] {
            impl->held = true;
            impl->openDevice();
        });
    } catch (...) {
        // No thread to open the device: the sound gives the alert later.
    }
}

void SdlSoundOutput::release()
{
    // With no hold to let go and no thread running, nothing is open.
    if (!d->heldAsked && !d->threadRuns())
        return;
    d->heldAsked = false;
    Impl *impl = d.get();
    try {
        d->post([impl] {
            impl->held = false;
            impl->closeWhenIdle();
        });
    } catch (...) {
        // No thread runs, so no device is open.
    }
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
