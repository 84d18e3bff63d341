#include "platform/termination.h"

#include <QCoreApplication>

#include <map>

namespace platform {

// Windows sends no SIGTERM or SIGINT to a program with windows: ending the
// session closes its windows and quits its event loop, and the work runs
// then.

namespace {

std::map<int, std::function<void()>> &works()
{
    static std::map<int, std::function<void()>> w;
    return w;
}

} // namespace

int atTermination(std::function<void()> work)
{
    static int next = 0;
    static bool installed = false;
    if (!installed && QCoreApplication::instance()) {
        installed = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            const auto all = works();
            for (const auto &[id, w] : all)
                w();
        });
    }
    works()[++next] = std::move(work);
    return next;
}

void forgetAtTermination(int id)
{
    works().erase(id);
}

} // namespace platform
