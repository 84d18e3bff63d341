#include "platform/sound.h"

#include "platform/tempcopy.h"

#include <QApplication>

#include <SDL.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <dlfcn.h>

namespace platform {

namespace {

// The device asked for: any rate, format and channel count the device
// prefers is taken instead, but the buffer stays short so that a sound
// starts within a few milliseconds of the request.
constexpr int WantedRate = 48000;
constexpr int WantedChannels = 2;
constexpr int BufferFrames = 512;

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
    bool tried = false;
    bool sdlStarted = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};

    // The sound that plays, in the device's format, and how far it has
    // gone. The audio thread reads them under the device lock.
    QByteArray sound;
    qsizetype position = 0;
    std::atomic<std::int64_t> onsetNs{-1};

    static void SDLCALL fill(void *userdata, Uint8 *stream, int len);

    // Replaces the sound that plays; returns the old one, to be freed
    // outside the lock.
    QByteArray replace(QByteArray next)
    {
        onsetNs.store(-1);
        SDL_LockAudioDevice(device);
        sound.swap(next);
        position = 0;
        SDL_UnlockAudioDevice(device);
        return next;
    }
};

void SDLCALL SdlSoundOutput::Impl::fill(void *userdata, Uint8 *stream, int len)
{
    auto *d = static_cast<Impl *>(userdata);
    const qsizetype left = d->sound.size() - d->position;
    const qsizetype n = std::min<qsizetype>(left, len);
    if (n > 0) {
        if (d->position == 0)
            d->onsetNs.store(nowNs());
        std::memcpy(stream, d->sound.constData() + d->position, size_t(n));
        d->position += n;
    }
    if (n < len)
        std::memset(stream + n, d->have.silence, size_t(len - n));
}

SdlSoundOutput::SdlSoundOutput() : d(std::make_unique<Impl>()) {}

SdlSoundOutput::~SdlSoundOutput()
{
    close();
}

bool SdlSoundOutput::open()
{
    if (d->tried)
        return d->device != 0;
    d->tried = true;

    quietAlsa();
    // Otherwise SDL catches SIGINT and SIGTERM and the program would no
    // longer end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kirela");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    d->sdlStarted = true;

    SDL_AudioSpec want{};
    want.freq = WantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = WantedChannels;
    want.samples = BufferFrames;
    want.callback = &Impl::fill;
    want.userdata = d.get();
    d->device = SDL_OpenAudioDevice(nullptr, 0, &want, &d->have,
                                    SDL_AUDIO_ALLOW_FREQUENCY_CHANGE
                                        | SDL_AUDIO_ALLOW_FORMAT_CHANGE
                                        | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (d->device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d->sdlStarted = false;
        return false;
    }
    // The device runs for the whole run, silent between sounds, so that a
    // sound starts at the next buffer.
    SDL_PauseAudioDevice(d->device, 0);
    return true;
}

void SdlSoundOutput::close()
{
    if (d->device != 0) {
        SDL_CloseAudioDevice(d->device);
        d->device = 0;
    }
    if (d->sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d->sdlStarted = false;
    }
    d->sound.clear();
    d->position = 0;
    d->tried = false;
}

bool SdlSoundOutput::isOpen() const
{
    return d->device != 0;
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

std::optional<QByteArray> SdlSoundOutput::decodeForDevice(const QByteArray &wav,
                                                          const DeviceFormat &device)
{
    SDL_RWops *rw = SDL_RWFromConstMem(wav.constData(), int(wav.size()));
    if (!rw)
        return std::nullopt;
    SDL_AudioSpec spec{};
    Uint8 *buf = nullptr;
    Uint32 len = 0;
    // Recognises the data by their content; the decoder handles integer and
    // float PCM, ADPCM, mu-law and A-law. Closes `rw`.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len))
        return std::nullopt;

    std::optional<QByteArray> out;
    const Uint32 frameBytes = Uint32(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (frameBytes > 0)
        len -= len % frameBytes;
    SDL_AudioCVT cvt{};
    // The converter keeps every frame when it resamples (a stream would
    // hold back the last few hundred frames).
    const int r = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq,
                                    SDL_AudioFormat(device.format), Uint8(device.channels),
                                    device.rate);
    if (r == 0 || len == 0) {
        out = QByteArray(reinterpret_cast<const char *>(buf), qsizetype(len));
    } else if (r > 0 && std::uint64_t(len) * std::uint64_t(cvt.len_mult) <= INT_MAX) {
        QByteArray work(qsizetype(len) * cvt.len_mult, Qt::Uninitialized);
        std::memcpy(work.data(), buf, len);
        cvt.buf = reinterpret_cast<Uint8 *>(work.data());
        cvt.len = int(len);
        if (SDL_ConvertAudio(&cvt) == 0) {
            work.truncate(cvt.len_cvt);
            out = std::move(work);
        }
    }
    SDL_FreeWAV(buf);
    return out;
}

void SdlSoundOutput::playWavFile(const QString &path)
{
    bool playing = false;
    try {
        if (open()) {
            std::optional<QByteArray> sound;
            if (const std::optional<QByteArray> wav = readRegularFile(path))
                sound = decodeForDevice(*wav, *deviceFormat());
            // A new request always ends the sound that plays; what cannot
            // be played is replaced by the alert.
            d->replace(sound.value_or(QByteArray()));
            playing = sound.has_value();
        }
    } catch (...) {
        playing = false;
    }
    if (!playing)
        alert();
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

void openSoundDevice()
{
    sdlSoundOutput().open();
}

void closeSoundDevice()
{
    sdlSoundOutput().close();
}

} // namespace platform
