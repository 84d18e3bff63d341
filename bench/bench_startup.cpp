// How long the start takes: from creating the three windows (which scans
// the default folder) to the laid-out main window. Run from a folder that
// holds Zasoby/Zasoby_1, e.g. the source tree:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_startup
// Prints the median and the worst of a number of starts.

#include "app/startup.h"
#include "app/u_operacje.h"
#include "platform/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    kirelaInitResources();
    QApplication app(argc, argv);
    initApplication();
    platform::setMessageHook([](const platform::Message &m) {
        std::printf("message: %s\n", m.text.toUtf8().constData());
    });

    constexpr int Runs = 20;
    std::vector<double> ms;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        createWindows();
        showMainWindow();
        QCoreApplication::processEvents();
        ms.push_back(clock.nsecsElapsed() / 1e6);
        destroyWindows();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("start to laid-out main window: best %.1f ms, median %.1f ms, worst %.1f ms (%d runs)\n",
                ms.front(), ms[Runs / 2], ms.back(), Runs);
    return 0;
}
