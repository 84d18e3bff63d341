#include "platform/sound.h"

#include "platform/audio_device.h"
#include "platform/pending_alerts.h"
#include "platform/request_thread.h"
#include "platform/sound_job.h"
#include "platform/sound_timing.h"

#include <QApplication>

// SDL's format codes only; the library is loaded by platform/sdl_library.
#include <SDL.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The device asked for: float stereo at 48 kHz, or the rate the device
// prefers, with a short buffer so that a sound starts within a few
// milliseconds of being ready: a sound asked for at once ("Posłuchaj")
// waits for the next buffer, up to one buffer's length (5.3 ms here; with
// 512 frames Enter reached 17-19 ms at the sinks). The callback then runs
// about 190 times a second while the device is open, which it is only
// while a sound plays or a step listens. The decoder resamples to the
// device's rate.
constexpr int WantedRate = 48000;
constexpr int WantedChannels = 2;
constexpr int BufferFrames = 256;
constexpr int FrameBytes = int(sizeof(float)) * WantedChannels;

// How often the device's thread looks at what the callback reported, while
// a device is open and no request waits.
constexpr std::chrono::milliseconds WatchEvery{50};

// Silence written after a sound's last frame before the sound counts as
// over and the device may close: the frames still on their way through the
// sound server (its buffer beyond the device's) are heard first, not cut.
constexpr int TailMilliseconds = 100;

std::int64_t nsOf(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

SoundOutput *injected = nullptr;

// A playback request, as posted to the device's thread.
struct Request {
    QString recording;
    QString copyPath;
    Clock::time_point due; // the epoch for at once
    std::uint64_t ticket = 0;
};

} // namespace

SoundOutput::~SoundOutput() = default;

void SoundOutput::prepareRecording(const QString &, const QString &, std::chrono::steady_clock::time_point) {}

void SoundOutput::cancelPrepared() {}

void SoundOutput::playRecordingAt(const QString &recording, const QString &copyPath,
                                  std::chrono::steady_clock::time_point)
{
    playRecording(recording, copyPath);
}

int DeviceFormat::bytesPerFrame() const
{
    return int(SDL_AUDIO_BITSIZE(format) / 8) * channels;
}

// Who owns what. Four kinds of thread meet here:
// - the owner's thread (the event loop that made the output): hands its
//   requests to the device's thread and gets the alerts back. It never
//   calls the sound system and never waits, except in open(), close() and
//   settle(), which tests, figures and the end of the run use.
// - the device's thread (`thread`): opens and closes the device, starts
//   and ends the jobs, and watches what the callback reports. It alone
//   writes `device`, `feed`, `held`, `serial` and `jobs`; `device` and
//   `format` under `stateMutex`, so that the owner's thread may read them.
// - the sound system's thread, in fill(): see the rules there.
// - the jobs' workers: each reports its failure by a request.
//
// Lock order, where two are held at once: `stateMutex`, then the device
// lock, then `slotMutex` or the request queue's. fill() runs under the
// device lock and takes none; the owner's thread never takes the device
// lock.
struct SdlSoundOutput::Impl {
    explicit Impl(SdlSoundOutput *self, AudioSystem &system);

    AudioSystem &system;
    PendingAlerts alerts;

    // Owner's thread. The last of hold() and release() was hold().
    bool heldAsked = false;
    // The request prepared for a delay that runs.
    std::optional<Request> prepared;

    // The newest playback request not yet taken by the device's thread; a
    // newer one takes its place, so that requests never pile up.
    std::mutex slotMutex;
    std::optional<Request> slot;

    // What the callback is handed: the output, until the device is being
    // closed. From then on the callback writes silence and touches nothing
    // else, however late a device that stopped answering calls it.
    struct Feed {
        Impl *impl = nullptr;
        std::atomic<bool> closing{false};
    };

    // Device's thread; `device` and `format` written under `stateMutex`.
    mutable std::mutex stateMutex;
    std::unique_ptr<AudioDevice> device;
    DeviceFormat format;
    std::unique_ptr<Feed> feed;
    bool held = false;
    std::uint64_t serial = 0;
    SoundJobs jobs;

    // Under the device lock: the sound that plays, and the newest request
    // while it is prepared or waits for its due time. The callback starts
    // `next` in place of `playing` once its first frames are ready and it
    // is due, without waiting for any other thread.
    SoundJob *playing = nullptr;
    SoundJob *next = nullptr;
    bool started = false;
    bool endTold = false;
    // Frames of silence still to be written after the sound's end before
    // it counts as over; set when its last frame has been written.
    std::int64_t tailLeft = -1;

    // Written before the device starts; read by the callback.
    int rate = 0;
    std::chrono::nanoseconds latency{0};

    // From the callback to the device's thread, which watches them.
    std::atomic<bool> ended{false};
    std::atomic<std::int64_t> lastFillNs{0};
    // The device's thread: when watch() last ran (the steady clock).
    std::int64_t lastWatchNs = 0;
    // A sound plays or waits to (`next`, or `playing` not drained).
    std::atomic<bool> sounding{false};

    std::atomic<std::int64_t> onsetNs{-1};
    // From the device's opening until it and the jobs have ended.
    std::atomic<bool> opened{false};

    // Declared last: its thread uses everything above.
    RequestThread thread;

    static void SDLCALL fill(void *userdata, Uint8 *stream, int len);

    // --- Owner's thread ---

    void request(const QString &recording, const QString &copyPath, Clock::time_point due)
    {
        Request r{recording, copyPath, due, alerts.newRequest()};
        alerts.add();
        bool post = false;
        {
            const std::lock_guard g(slotMutex);
            if (slot)
                alerts.drop(); // superseded before it was taken
            post = !slot.has_value();
            slot = std::move(r);
        }
        if (!post)
            return;
        try {
            thread.post([this] { takeRequest(); });
        } catch (...) {
            {
                const std::lock_guard g(slotMutex);
                slot.reset();
            }
            alerts.drop();
            throw;
        }
    }

    // The newest request is not wanted: dropped before the device's thread
    // takes it, or taken back from the callback before it starts.
    void cancelNewest()
    {
        // Its alert, if it fails meanwhile, is not given.
        alerts.newRequest();
        {
            const std::lock_guard g(slotMutex);
            if (slot) {
                slot.reset();
                alerts.drop();
            }
        }
        try {
            thread.post([this] { dropNext(); });
        } catch (...) {
            // No thread: nothing of the request was taken either.
        }
    }

    // hold() when `on`, else release().
    void hold(bool on)
    {
        // With no hold to let go and no thread running, nothing is open.
        if (!on && !heldAsked && !thread.runs())
            return;
        heldAsked = on;
        try {
            thread.post([this, on] {
                held = on;
                if (on)
                    openDevice();
                else
                    closeWhenIdle();
            });
        } catch (...) {
            // No thread could be started: none runs, so no device is open,
            // and a sound asked for later gives the alert.
        }
    }

    // --- Device's thread ---

    void dropNext()
    {
        if (!device)
            return;
        lock();
        SoundJob *const gone = std::exchange(next, nullptr);
        sounding.store(soundPending());
        unlock();
        if (gone)
            gone->cancel();
        closeWhenIdle();
    }

    void takeRequest()
    {
        std::optional<Request> r;
        {
            const std::lock_guard g(slotMutex);
            r.swap(slot);
        }
        if (!r)
            return;
        play(*r);
        alerts.drop();
    }

    void lock() { device->lock(); }
    void unlock() { device->unlock(); }

    // Under the device lock.
    bool soundPending() const { return next || (playing && !endTold); }

    bool openDevice()
    {
        if (device)
            return true;
        auto f = std::make_unique<Feed>();
        f->impl = this;
        DeviceFormat want;
        want.rate = WantedRate;
        want.channels = WantedChannels;
        want.format = AUDIO_F32SYS;
        want.frames = BufferFrames;
        std::unique_ptr<AudioDevice> dev = system.open(want, &Impl::fill, f.get());
        if (!dev)
            return false;
        const DeviceFormat got = dev->format();
        if (got.rate < MinSoundRate || got.rate > MaxSoundRate || got.format != AUDIO_F32SYS
            || got.channels != WantedChannels) {
            f->closing.store(true);
            closeWithin(std::move(dev), std::move(f));
            return false;
        }
        rate = got.rate;
        latency = dev->latency();
        lastFillNs.store(nsOf(system.now()));
        lastWatchNs = nsOf(Clock::now());
        {
            const std::lock_guard g(stateMutex);
            device = std::move(dev);
            format = got;
        }
        feed = std::move(f);
        opened.store(true);
        // Silent until a sound is ready; a sound starts at the next buffer.
        device->start();
        return true;
    }

    // A device that no longer answers is left to close on its own, with
    // what its callback is handed.
    void closeWithin(std::unique_ptr<AudioDevice> dev, std::unique_ptr<Feed> f)
    {
        closeDeviceWithin(system, std::move(dev), std::move(f), std::chrono::milliseconds(CloseWaitMs));
    }

    void closeDevice()
    {
        std::unique_ptr<AudioDevice> dev;
        {
            const std::lock_guard g(stateMutex);
            dev = std::move(device);
        }
        if (dev) {
            // From here the callback plays silence; one that runs now ends
            // before the lock is had.
            feed->closing.store(true);
            dev->lock();
            dev->unlock();
            closeWithin(std::move(dev), std::move(feed));
        }
        playing = nullptr;
        next = nullptr;
        started = false;
        endTold = false;
        tailLeft = -1;
        ended.store(false);
        sounding.store(false);
        onsetNs.store(-1);
        // The workers stop within a block; their threads end here. A
        // failure one of them reported meanwhile waits in the queue and is
        // let go there.
        jobs.clear();
        opened.store(false);
    }

    // Makes room for a new request: every job but the one that plays is
    // superseded (SoundJobs keeps their number within bounds).
    void makeRoom()
    {
        lock();
        next = nullptr;
        SoundJob *const keep = playing;
        unlock();
        // Ended here, outside the device lock, so that the sound goes on.
        const auto gone = jobs.makeRoom(keep);
    }

    void play(const Request &r)
    {
        if (!openDevice()) {
            alerts.alertLater(r.due, r.ticket);
            return;
        }
        makeRoom();
        auto job = std::make_unique<SoundJob>(r.recording, r.copyPath, SoundTarget{rate, WantedChannels});
        job->id = ++serial;
        job->due = r.due;
        const std::uint64_t id = job->id;
        const Clock::time_point due = r.due;
        const std::uint64_t ticket = r.ticket;
        try {
            // On the worker's thread; looked at here, after what is
            // already queued.
            job->start([this, id, due, ticket](SoundJob::Outcome what) {
                alerts.add();
                thread.post([this, id, due, ticket, what] {
                    failed(id, what, due, ticket);
                    alerts.drop();
                });
            });
        } catch (...) {
            // No thread for the worker: as a copy that failed.
            alerts.alertLater(r.due, r.ticket);
            closeWhenIdle();
            return;
        }
        lock();
        next = job.get();
        sounding.store(true);
        unlock();
        jobs.add(std::move(job));
    }

    void failed(std::uint64_t id, SoundJob::Outcome what, Clock::time_point due, std::uint64_t ticket)
    {
        if (!device)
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
        sounding.store(soundPending());
        unlock();
        if (!ours)
            return;
        alerts.alertLater(due, ticket);
        closeWhenIdle();
    }

    void closeWhenIdle()
    {
        if (held || !device)
            return;
        lock();
        const bool b = soundPending();
        unlock();
        if (!b)
            closeDevice();
    }

    // While the device is open: what the callback reported.
    void watch()
    {
        if (!device)
            return;
        if (ended.exchange(false))
            closeWhenIdle();
        if (!device)
            return;
        if (device->lost()) {
            // The sound system lost the device (its server went away): it is
            // closed, and a sound still to be heard gives the alert. The
            // next request opens one anew.
            lock();
            const bool pending = soundPending();
            unlock();
            closeDevice();
            if (pending)
                alerts.alertLater();
            return;
        }
        const Clock::time_point now = system.now();
        // When this thread itself ran late, the process was starved of time
        // (a loaded machine): the device's silence says nothing then, and is
        // counted again from now.
        const std::int64_t realNow = nsOf(Clock::now());
        const std::int64_t lastWatch = std::exchange(lastWatchNs, realNow);
        if (realNow - lastWatch > std::chrono::nanoseconds(4 * WatchEvery).count())
            lastFillNs.store(nsOf(now));
        lock();
        const bool shouldPlay = (playing && !playing->drained()) || (next && next->ready() && next->due <= now);
        unlock();
        const auto silentFor = std::chrono::nanoseconds(nsOf(now) - lastFillNs.load());
        if (shouldPlay && silentFor > std::chrono::milliseconds(StallMs)) {
            // The device no longer asks for data: given up. The next
            // request opens one anew.
            closeDevice();
            alerts.alertLater();
        }
    }
};

SdlSoundOutput::Impl::Impl(SdlSoundOutput *self, AudioSystem &system)
    : system(system),
      alerts([self] { self->alert(); }),
      thread("kirela-sound",
             RequestThread::Hooks{[this] { return !device; }, [this] { watch(); }, WatchEvery,
                                  [this] { this->system.threadEnds(); }})
{
}

void SDLCALL SdlSoundOutput::Impl::fill(void *userdata, Uint8 *stream, int len)
{
    // The rules of this callback, which runs on the sound system's thread:
    // - It takes no lock and waits for nothing. The device lock, held by
    //   its caller, is the only one held here, and the owner's (event
    //   loop's) thread never takes it.
    // - It allocates and frees nothing.
    // - It tells the device's thread what happened (the sound is over, it
    //   was called at all) through atomics that thread watches, never by a
    //   request.
    // - Once the device is being closed it writes silence and touches
    //   nothing else.
    auto *f = static_cast<Feed *>(userdata);
    const std::int64_t frames = len / FrameBytes;
    std::int64_t at = 0; // the first frame the sound fills
    std::int64_t n = 0;  // frames the sound filled
    if (!f->closing.load()) {
        Impl *d = f->impl;
        const Clock::time_point now = d->system.now();
        d->lastFillNs.store(nsOf(now));
        if (d->next && d->next->ready()) {
            const std::int64_t wait = framesBeforeDue(d->next->due, d->latency, now, d->rate);
            if (wait < frames) {
                // The newest request takes the place of the sound that
                // plays, from its beginning, heard at its due time.
                if (d->playing)
                    d->playing->cancel();
                d->playing = d->next;
                d->next = nullptr;
                d->started = false;
                d->endTold = false;
                d->tailLeft = -1;
                at = wait;
            }
        }
        if (d->playing) {
            n = d->playing->pull(reinterpret_cast<float *>(stream + at * FrameBytes), frames - at);
            if (n > 0 && !d->started) {
                d->started = true;
                d->onsetNs.store(nsOf(now) + at * 1000000000 / d->rate);
            }
            if (!d->endTold && d->playing->drained()) {
                // Its last frame is written: once the tail of silence after
                // it is written too, the sound is over and the device may
                // close.
                const std::int64_t silent = frames - at - n;
                d->tailLeft = d->tailLeft < 0 ? std::int64_t(d->rate) * TailMilliseconds / 1000 - silent
                                              : d->tailLeft - frames;
                if (d->tailLeft <= 0) {
                    d->endTold = true;
                    d->ended.store(true);
                }
            }
        }
        d->sounding.store(d->soundPending());
    }
    if (at > 0)
        std::memset(stream, 0, size_t(at * FrameBytes));
    const std::int64_t filled = (at + n) * FrameBytes;
    if (filled < len)
        std::memset(stream + filled, 0, size_t(len - filled));
}

SdlSoundOutput::SdlSoundOutput() : SdlSoundOutput(sdlAudioSystem()) {}

SdlSoundOutput::SdlSoundOutput(AudioSystem &system) : d(std::make_unique<Impl>(this, system)) {}

SdlSoundOutput::~SdlSoundOutput()
{
    close();
}

bool SdlSoundOutput::open()
{
    Impl *impl = d.get();
    return d->thread.call([impl] { return impl->openDevice(); });
}

void SdlSoundOutput::close()
{
    const bool wasHeld = std::exchange(d->heldAsked, false);
    d->prepared.reset();
    Impl *impl = d.get();
    if (!d->thread.runs() && !wasHeld) {
        // Nothing open: at most a thread that has just left its loop.
        d->thread.join();
        return;
    }
    try {
        d->thread.post([impl] {
            impl->held = false;
            impl->closeDevice();
        });
    } catch (...) {
        // No thread could be started, so none ran and no device is open.
        return;
    }
    // With the device closed and nobody else to post, the thread ends once
    // it has let go what its workers reported meanwhile.
    d->thread.join();
}

void SdlSoundOutput::settle()
{
    Impl *impl = d.get();
    // With the device closed the thread ends as soon as the queue is empty:
    // nothing else can post to it then.
    if (d->thread.call([impl] { return !impl->device; }))
        d->thread.join();
}

bool SdlSoundOutput::isOpen() const
{
    return d->opened.load();
}

bool SdlSoundOutput::soundReady()
{
    Impl *impl = d.get();
    return d->thread.call([impl] {
        if (!impl->device)
            return false;
        impl->lock();
        const bool ready = impl->next && impl->next->ready();
        impl->unlock();
        return ready;
    });
}

bool SdlSoundOutput::busy() const
{
    return d->alerts.any() || d->sounding.load();
}

std::optional<DeviceFormat> SdlSoundOutput::deviceFormat() const
{
    const std::lock_guard g(d->stateMutex);
    if (!d->device)
        return std::nullopt;
    return d->format;
}

std::optional<std::chrono::steady_clock::time_point> SdlSoundOutput::lastOnset() const
{
    const std::int64_t ns = d->onsetNs.load();
    if (ns < 0)
        return std::nullopt;
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(ns)));
}

void SdlSoundOutput::playRecording(const QString &recording, const QString &copyPath)
{
    d->prepared.reset();
    if (copyPath.isEmpty()) {
        alert();
        return;
    }
    d->request(recording, copyPath, {});
}

void SdlSoundOutput::prepareRecording(const QString &recording, const QString &copyPath,
                                      std::chrono::steady_clock::time_point due)
{
    d->prepared.reset();
    // No copy to be had: the alert comes when the delay ends, as the
    // request made then gives it.
    if (copyPath.isEmpty())
        return;
    d->request(recording, copyPath, due);
    d->prepared = Request{recording, copyPath, due, 0};
}

void SdlSoundOutput::playRecordingAt(const QString &recording, const QString &copyPath,
                                     std::chrono::steady_clock::time_point due)
{
    const std::optional<Request> p = std::exchange(d->prepared, std::nullopt);
    if (p && p->recording == recording && p->copyPath == copyPath && p->due == due)
        return;
    if (copyPath.isEmpty()) {
        alert();
        return;
    }
    d->request(recording, copyPath, due);
}

void SdlSoundOutput::cancelPrepared()
{
    if (!std::exchange(d->prepared, std::nullopt))
        return;
    d->cancelNewest();
}

void SdlSoundOutput::hold()
{
    d->hold(true);
}

void SdlSoundOutput::release()
{
    d->hold(false);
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
