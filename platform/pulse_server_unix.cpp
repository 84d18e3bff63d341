/*
 * Asks the pulse server for its name by turning a private libpulse main loop on the calling thread
 * until an answer, a failure or the timeout. The library's functions are looked up once and shared
 * by later calls. The reply arrives in serverInfo, called while the loop dispatches, which writes
 * into an Asked on the stack of askPulseServer; the loop must therefore not be turned after that
 * function returns.
 */
#include "platform/pulse_server.h"

#include "platform/library_symbol.h"

// Only libpulse's declarations and types; nothing links against it.
#include <pulse/pulseaudio.h>

#include <mutex>
#include <string>

namespace platform {

namespace {

// decltype takes each type from the header without using the function, so no link to libpulse
// arises.
struct PulseFunctions {
    decltype(&::pa_mainloop_new) mainloopNew;
    decltype(&::pa_mainloop_get_api) mainloopGetApi;
    decltype(&::pa_mainloop_prepare) mainloopPrepare;
    decltype(&::pa_mainloop_poll) mainloopPoll;
    decltype(&::pa_mainloop_dispatch) mainloopDispatch;
    decltype(&::pa_mainloop_free) mainloopFree;
    decltype(&::pa_context_new) contextNew;
    decltype(&::pa_context_connect) contextConnect;
    decltype(&::pa_context_get_state) contextGetState;
    decltype(&::pa_context_get_server_info) contextGetServerInfo;
    decltype(&::pa_context_disconnect) contextDisconnect;
    decltype(&::pa_context_unref) contextUnref;
    decltype(&::pa_operation_unref) operationUnref;
};

// libpulse, opened once and kept (SDL's pulse driver holds it too).
const PulseFunctions *pulseLibrary()
{
    static PulseFunctions functions;
    // Set only when every function was found, so one null test covers them all. A failure is kept
    // too: call_once does not run the lookup again.
    static const PulseFunctions *loaded = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        void *lib = openLibrary("libpulse.so.0");
        if (!lib)
            return;
        PulseFunctions &f = functions;
        if (resolveSymbol(lib, f.mainloopNew, "pa_mainloop_new")
            && resolveSymbol(lib, f.mainloopGetApi, "pa_mainloop_get_api")
            && resolveSymbol(lib, f.mainloopPrepare, "pa_mainloop_prepare")
            && resolveSymbol(lib, f.mainloopPoll, "pa_mainloop_poll")
            && resolveSymbol(lib, f.mainloopDispatch, "pa_mainloop_dispatch")
            && resolveSymbol(lib, f.mainloopFree, "pa_mainloop_free")
            && resolveSymbol(lib, f.contextNew, "pa_context_new")
            && resolveSymbol(lib, f.contextConnect, "pa_context_connect")
            && resolveSymbol(lib, f.contextGetState, "pa_context_get_state")
            && resolveSymbol(lib, f.contextGetServerInfo, "pa_context_get_server_info")
            && resolveSymbol(lib, f.contextDisconnect, "pa_context_disconnect")
            && resolveSymbol(lib, f.contextUnref, "pa_context_unref")
            && resolveSymbol(lib, f.operationUnref, "pa_operation_unref"))
            loaded = &functions;
    });
    return loaded;
}

// `answered` is separate from `server` because an answer with an unfamiliar name also leaves
// Unknown, yet must end the wait.
struct Asked {
    bool answered = false;
    PulseServer server = PulseServer::Unknown;
};

void serverInfo(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *asked = static_cast<Asked *>(userdata);
    asked->answered = true;
    if (info && info->server_name)
        asked->server = pulseServerNamed(info->server_name);
}

} // namespace

PulseServer askPulseServer(std::chrono::milliseconds timeout)
{
    const PulseFunctions *pa = pulseLibrary();
    if (!pa)
        return PulseServer::Unknown;
    pa_mainloop *loop = pa->mainloopNew();
    if (!loop)
        return PulseServer::Unknown;
    Asked asked;
    pa_context *context = pa->contextNew(pa->mainloopGetApi(loop), "Kirela");
    // No server is started for the question (PA_CONTEXT_NOAUTOSPAWN).
    if (context && pa->contextConnect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        // A steady clock keeps the wait right when the system time is changed.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        pa_operation *op = nullptr;
        while (!asked.answered) {
            const pa_context_state_t state = pa->contextGetState(context);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                break;
            // The question can be put only once the context is ready, and `op` keeps it from being
            // put again while the reply is on its way.
            if (state == PA_CONTEXT_READY && !op) {
                op = pa->contextGetServerInfo(context, serverInfo, &asked);
                if (!op)
                    break;
            }
            // Worked out anew each turn, since connecting takes several: with a timeout of 500 ms
            // and 200 gone, the next poll may wait 300000 microseconds.
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            // libpulse requires this order in each turn: prepare sets the longest wait, poll
            // waits, and dispatch runs the callbacks.
            if (pa->mainloopPrepare(loop, int(left.count())) < 0 || pa->mainloopPoll(loop) < 0
                || pa->mainloopDispatch(loop) < 0)
                break;
        }
        // Gives up only this side's reference to the operation, answered or not.
        if (op)
            pa->operationUnref(op);
        pa->contextDisconnect(context);
    }
    if (context)
        pa->contextUnref(context);
    // The loop goes last because the context was built on its API.
    pa->mainloopFree(loop);
    return asked.server;
}

} // namespace platform
