#include "platform/sound_capture.h"

#include "platform/sdl_library.h"

#include <QMetaObject>

// Only SDL's declarations and types; the library is loaded with dlopen.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <pthread.h>

namespace platform {

namespace {

enum State : int { Running, StopAsked, Full };

// How often the capture's thread looks whether the recording should end.
constexpr auto Poll = std::chrono::milliseconds(10);
// A device that stops delivering still ends the recording this long after
// the longest take would have.
constexpr auto Grace = std::chrono::seconds(2);
// A device that delivers nothing for this long has stopped: the take is
// interrupted. A server that starts slowly still delivers well within it.
constexpr auto Stall = std::chrono::milliseconds(1500);

} // namespace

// What the capture's thread and SDL's audio thread share. The buffer is
// allocated before the device opens and only read once it is closed.
struct SoundCapture::Shared {
    std::vector<float> buffer;
    std::atomic<int> written{0};
    std::atomic<float> peak{0};
    std::atomic<int> state{Running};

    static void SDLCALL fill(void *userdata, Uint8 *stream, int len)
    {
        auto *s = static_cast<Shared *>(userdata);
        if (s->state.load(std::memory_order_acquire) != Running)
            return;
        const auto *in = reinterpret_cast<const float *>(stream);
        const int frames = len / int(sizeof(float));
        const int at = s->written.load(std::memory_order_relaxed);
        const int n = std::min(frames, int(s->buffer.size()) - at);
        float peak = 0;
        for (int i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(in[i]));
        std::memcpy(s->buffer.data() + at, in, size_t(n) * sizeof(float));
        s->written.store(at + n, std::memory_order_release);
        float old = s->peak.load(std::memory_order_relaxed);
        while (peak > old && !s->peak.compare_exchange_weak(old, peak, std::memory_order_relaxed)) {
        }
        if (at + n >= int(s->buffer.size()))
            s->state.store(Full, std::memory_order_release);
    }
};

SoundCapture::SoundCapture(int rate, int maxFrames, QObject *parent)
    : QObject(parent), rate_(rate), maxFrames_(maxFrames)
{
}

SoundCapture::~SoundCapture()
{
    stop();
    if (thread_.joinable())
        thread_.join();
}

bool SoundCapture::start()
{
    if (active_)
        return false;
    if (thread_.joinable())
        thread_.join();
    auto shared = std::make_shared<Shared>();
    shared->buffer.assign(size_t(maxFrames_), 0.0f);
    shared_ = shared;
    active_ = true;
    try {
        thread_ = std::thread([this, shared] { run(shared); });
    } catch (...) {
        active_ = false;
        shared_.reset();
        return false;
    }
    return true;
}

void SoundCapture::stop()
{
    if (shared_) {
        int expected = Running;
        shared_->state.compare_exchange_strong(expected, StopAsked);
    }
}

float SoundCapture::takePeak()
{
    return shared_ ? shared_->peak.exchange(0) : 0.0f;
}

int SoundCapture::framesCaptured() const
{
    return shared_ ? shared_->written.load() : 0;
}

void SoundCapture::run(std::shared_ptr<Shared> shared)
{
    ::pthread_setname_np(::pthread_self(), "kirela-capture");
    Outcome outcome = Outcome::NoDevice;
    // SDL and its audio subsystem, shared with the sound output.
    if (sdlAudioAcquire()) {
        const SdlFunctions *api = sdlLibrary();
        SDL_AudioSpec want{};
        want.freq = rate_;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &Shared::fill;
        want.userdata = shared.get();
        SDL_AudioSpec got{};
        // No change allowed: SDL converts whatever the device has.
        const SDL_AudioDeviceID device = api->OpenAudioDevice(nullptr, 1, &want, &got, 0);
        if (device != 0) {
            outcome = Outcome::Recorded;
            api->PauseAudioDevice(device, 0);
            const auto longest = std::chrono::milliseconds(qint64(maxFrames_) * 1000 / rate_);
            auto now = std::chrono::steady_clock::now();
            const auto until = now + longest + Grace;
            auto lastFrames = now;
            int seen = 0;
            while (shared->state.load(std::memory_order_acquire) == Running) {
                std::this_thread::sleep_for(Poll);
                if (shared->state.load(std::memory_order_acquire) != Running)
                    break;
                now = std::chrono::steady_clock::now();
                const int written = shared->written.load(std::memory_order_acquire);
                if (written != seen) {
                    seen = written;
                    lastFrames = now;
                }
                if (now >= until || now - lastFrames >= Stall
                    || api->GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
                    outcome = Outcome::Interrupted;
                    break;
                }
            }
            // Waits for the audio thread to end.
            api->CloseAudioDevice(device);
        }
        sdlAudioRelease();
    }
    sdlThreadCleanup();

    const bool full = shared->state.load() == Full;
    std::vector<float> samples;
    if (outcome != Outcome::NoDevice)
        samples.assign(shared->buffer.begin(), shared->buffer.begin() + shared->written.load());
    QMetaObject::invokeMethod(
        this,
        [this, outcome, samples = std::move(samples), full] {
            active_ = false;
            emit finished(outcome, samples, full);
        },
        Qt::QueuedConnection);
}

} // namespace platform
