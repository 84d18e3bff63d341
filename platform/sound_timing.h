#pragma once
// When a sound's first frame goes into the device so that it is heard at
// its due time, and never before it.
//
// A frame the audio callback writes at position k of a buffer it fills at
// time t is heard at t + latency + k / rate, where the latency is what the
// device's buffer and the sound server add. The output knows a lower bound
// of that latency for each driver (below); starting the sound `latency`
// ahead of its due time then brings it to the speaker at the due time or a
// little after, never earlier.

#include "platform/pulse_server.h"

#include <chrono>
#include <cstdint>
#include <string_view>

namespace platform {

// What a driver adds between the callback and the speaker, at least. Every
// figure is a lower bound found by measuring at a real server's sink: a
// larger one would let a sound be heard early. Adjust them here only.
struct DriverLatency {
    std::string_view driver; // SDL's name for it
    // For the pulse driver: the server it speaks to (Unknown: any).
    PulseServer server;
    // The device's own buffer (its length in frames, at its rate) is
    // always ahead of the buffer being filled.
    bool buffer;
    // What the server adds beyond the device's buffer.
    std::chrono::microseconds added;
};

// The first entry for the driver and its server counts.
inline constexpr DriverLatency DriverLatencies[] = {
    // The same driver speaks to PulseAudio and to PipeWire's pulse server,
    // and the output asks the server's name. PipeWire's pulse server holds
    // a stream for SDL's whole buffer and more: its null sink was reached
    // 20.7 ms (median) and 14.5 ms (least) after the callback in one run of
    // bench/run, 33.7 and 28.3 ms in another, with a 512-frame buffer at
    // 48 kHz: buffer + 12 ms.
    {"pulseaudio", PulseServer::PipeWire, true, std::chrono::microseconds(12000)},
    // PulseAudio 16 starts a stream before SDL's whole buffer is through:
    // its null sink took the first sample about 2 ms sooner than the
    // buffer, with a 512-frame buffer as with a 256-frame one, and 3.5 ms
    // sooner at the least (bench/run, each sound timed by the sample itself
    // within the sink's 5 ms fragments): the buffer less 4 ms. Also where
    // the server did not say its name: the smaller bound is never early at
    // either.
    {"pulseaudio", PulseServer::Unknown, true, std::chrono::microseconds(-4000)},
    // PipeWire's own driver calls back within the cycle that pulls the
    // buffer, and the first sample reaches the null sink about 6 ms after
    // the call whatever buffer SDL was asked for (5.6 ms at the least with
    // 256 frames, 6.0 with 512, each sound timed by the sample itself within
    // the sink's 5 ms fragments, bench/run): 5 ms. A real card's longer
    // cycle only makes it later.
    {"pipewire", PulseServer::Unknown, false, std::chrono::microseconds(5000)},
    {"alsa", PulseServer::Unknown, true, std::chrono::microseconds(0)},
    {"jack", PulseServer::Unknown, true, std::chrono::microseconds(0)},
    // These write at once: nothing is ahead of the callback.
    {"disk", PulseServer::Unknown, false, std::chrono::microseconds(0)},
    {"dummy", PulseServer::Unknown, false, std::chrono::microseconds(0)},
};

// The drivers SDL is asked to try, in this order, when no driver is named
// (SDL_AUDIODRIVER rules over them): where PipeWire answers the pulse
// protocol, PipeWire's own driver first and the pulse driver after it, as
// PipeWire's own places a sound within a few milliseconds of its time and
// the pulse driver there within a buffer and more; elsewhere SDL's own
// order (nullptr).
const char *audioDriversFor(PulseServer server);

// The lower bound of the output's latency for `driver` speaking to
// `server`, with a device buffer of `bufferFrames` at `rate`; nothing for a
// driver not listed.
std::chrono::nanoseconds outputLatency(std::string_view driver, int bufferFrames, int rate,
                                       PulseServer server = PulseServer::Unknown);

// Frames of silence to write before a sound due at `due` begins, in a
// buffer filled at `now` by an output of `latency` running at `rate`: 0
// when the sound is due already. The first frame after them is heard at
// `due` or up to one frame later (given the latency is a lower bound).
std::int64_t framesBeforeDue(std::chrono::steady_clock::time_point due, std::chrono::nanoseconds latency,
                             std::chrono::steady_clock::time_point now, int rate);

} // namespace platform
