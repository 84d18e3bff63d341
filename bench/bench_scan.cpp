// Kirela's folder scan alone, as the start runs it: the recordings of one
// folder, the check of their names, their count and the first nine in list
// order. Prints the time it took, in microseconds, and the number of names.
//   bench_scan FOLDER

#include "folder/scan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folderText = QString::fromLocal8Bit(argv[1]);
    QElapsedTimer clock;
    clock.start();
    QStringList notUtf8;
    const folder::Recordings names = folder::readRecordings(folderText, &notUtf8);
    const folder::NameCheck check = folder::checkNames(names, notUtf8);
    const QStringList tiles = names.first(9);
    const double elapsed = clock.nsecsElapsed() / 1e3;
    std::printf("%.0f %lld %d %s\n", elapsed, static_cast<long long>(names.size()), check.pass ? 1 : 0,
                qPrintable(tiles.value(0)));
    return 0;
}
