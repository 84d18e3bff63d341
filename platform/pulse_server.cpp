/*
 * Sorts a server's name into a known kind, ignoring case.
 */
#include "platform/pulse_server.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform {

PulseServer pulseServerNamed(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Searched for anywhere in the name, as "PulseAudio (on PipeWire 0.3.65)" begins with the
    // other server's name.
    if (lower.find("pipewire") != std::string::npos)
        return PulseServer::PipeWire;
    if (lower == "pulseaudio")
        return PulseServer::PulseAudio;
    return PulseServer::Unknown;
}

} // namespace platform
