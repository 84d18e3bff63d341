/*
 * Turns SIGTERM and SIGINT into a read on the event loop, where the work is not bound by a signal
 * handler's limits. The handler writes the signal's number to a pipe, a socket notifier wakes the
 * loop, and signalled() reads the number, runs the work in order of id and raises the same signal
 * again. The registry has no lock, so it belongs to the loop's thread.
 */
#include "platform/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};

std::map<int, std::function<void()>> &works()
{
    static std::map<int, std::function<void()>> w;
    return w;
}

// Only an async-signal-safe write: the signal's number goes to the pipe.
extern "C" void takeSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void signalled()
{
    unsigned char byte = 0;
    if (::read(signalPipe[0], &byte, 1) != 1)
        return;
    // A copy, so that work may call forgetAtTermination() without upsetting this loop.
    const auto all = works();
    for (const auto &[id, work] : all)
        work();
    // Ends the process as the signal would have.
    std::signal(byte, SIG_DFL);
    ::raise(byte);
}

void install()
{
    if (signalPipe[0] >= 0)
        return;
    // Non-blocking, so that the handler cannot hang on a full pipe.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { signalled(); });
    struct sigaction action {};
    action.sa_handler = takeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT})
        ::sigaction(number, &action, nullptr);
}

} // namespace

int atTermination(std::function<void()> work)
{
    static int next = 0;
    install();
    works()[++next] = std::move(work);
    return next;
}

void forgetAtTermination(int id)
{
    works().erase(id);
}

} // namespace platform
