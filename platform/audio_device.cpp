#include "platform/audio_device.h"

#include "platform/pulse_server.h"
#include "platform/sdl_library.h"
#include "platform/sound_timing.h"

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace platform {

namespace {

// How long the pulse protocol's server is waited for when asked its name:
// the press is a second ahead of its sound, and a server that answers at
// all answers in a few milliseconds.
constexpr std::chrono::milliseconds AskFor{200};

class SdlAudioDevice : public AudioDevice {
public:
    // `server`: the pulse protocol's server where it was asked already.
    SdlAudioDevice(const SdlFunctions &api, SDL_AudioDeviceID id, const SDL_AudioSpec &got,
                   std::optional<PulseServer> server)
        : api_(api), id_(id)
    {
        format_.rate = got.freq;
        format_.channels = got.channels;
        format_.format = got.format;
        format_.frames = got.samples;
        const char *driver = api_.GetCurrentAudioDriver();
        const std::string_view name = driver ? driver : "";
        // The pulse driver's server says which it is.
        if (name == "pulseaudio" && !server)
            server = askPulseServer(AskFor);
        latency_ = outputLatency(name, got.samples, got.freq, server.value_or(PulseServer::Unknown));
    }

    DeviceFormat format() const override { return format_; }
    std::chrono::nanoseconds latency() const override { return latency_; }
    void start() override { api_.PauseAudioDevice(id_, 0); }
    // SDL keeps calling the callback of a device whose server went away,
    // silently, so that the program's time goes on; it reports it stopped.
    bool lost() const override { return api_.GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }
    void lock() override { api_.LockAudioDevice(id_); }
    void unlock() override { api_.UnlockAudioDevice(id_); }
    void close() override
    {
        // Waits for SDL's audio thread to end.
        api_.CloseAudioDevice(id_);
        sdlAudioRelease();
    }

private:
    const SdlFunctions &api_;
    const SDL_AudioDeviceID id_;
    DeviceFormat format_;
    std::chrono::nanoseconds latency_{0};
};

class SdlAudioSystem : public AudioSystem {
public:
    std::unique_ptr<AudioDevice> open(const DeviceFormat &want, AudioCallback callback,
                                      void *userdata) override
    {
        // SDL picks its driver as its audio starts, from the drivers it is
        // asked to try; a driver named in SDL_AUDIODRIVER rules, and then
        // nothing is asked here.
        std::optional<PulseServer> server;
        if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) {
            server = askPulseServer(AskFor);
            sdlAudioPreferDrivers(audioDriversFor(*server));
        }
        if (!sdlAudioAcquire())
            return nullptr;
        const SdlFunctions &api = *sdlLibrary();
        SDL_AudioSpec spec{};
        spec.freq = want.rate;
        spec.format = want.format;
        spec.channels = Uint8(want.channels);
        spec.samples = Uint16(want.frames);
        spec.callback = callback;
        spec.userdata = userdata;
        SDL_AudioSpec got{};
        // SDL converts format and channels when the device wants others;
        // the rate is left to the device, and the decoder resamples to it.
        const SDL_AudioDeviceID id = api.OpenAudioDevice(nullptr, 0, &spec, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (id == 0) {
            sdlAudioRelease();
            return nullptr;
        }
        return std::make_unique<SdlAudioDevice>(api, id, got, server);
    }

    void threadEnds() override { sdlThreadCleanup(); }
};

} // namespace

AudioDevice::~AudioDevice() = default;
AudioSystem::~AudioSystem() = default;

std::chrono::steady_clock::time_point AudioSystem::now() const
{
    return std::chrono::steady_clock::now();
}

void AudioSystem::threadEnds() {}

void closeDeviceWithin(AudioSystem &system, std::unique_ptr<AudioDevice> device,
                       std::shared_ptr<void> userdata, std::chrono::milliseconds wait)
{
    struct Closing {
        std::unique_ptr<AudioDevice> device;
        std::shared_ptr<void> userdata;
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto c = std::make_shared<Closing>();
    c->device = std::move(device);
    c->userdata = std::move(userdata);
    try {
        std::thread([c, &system] {
            c->device->close();
            c->device.reset();
            c->userdata.reset();
            system.threadEnds();
            {
                const std::lock_guard g(c->m);
                c->done = true;
            }
            c->cv.notify_all();
        }).detach();
    } catch (...) {
        // No thread to be had: closed here, however long it takes.
        c->device->close();
        return;
    }
    std::unique_lock lk(c->m);
    c->cv.wait_for(lk, wait, [&c] { return c->done; });
}

AudioSystem &sdlAudioSystem()
{
    static SdlAudioSystem system;
    return system;
}

} // namespace platform
