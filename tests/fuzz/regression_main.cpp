// The regression table of one fuzz target: every file in the target's seed
// corpus and in its folder of crash regressions is handed to the target's
// LLVMFuzzerTestOneInput, as libFuzzer would. An input that breaks an
// invariant aborts the program, so CTest reports it.
//
// Usage: <program> FOLDER... ; the first folder (the seed corpus) must hold
// at least one file.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS [REGRESSIONS...]\n", argv[0]);
        return 2;
    }
    int fed = 0;
    for (int a = 1; a < argc; ++a) {
        const QDir dir(QFile::decodeName(argv[a]));
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        if (a == 1 && files.isEmpty()) {
            std::fprintf(stderr, "no seed inputs in %s\n", argv[a]);
            return 1;
        }
        for (const QFileInfo &file : files) {
            QFile f(file.filePath());
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.filePath()));
                return 1;
            }
            const QByteArray input = f.readAll();
            std::printf("%s\n", qPrintable(file.filePath()));
            std::fflush(stdout);
            if (LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()),
                                       size_t(input.size()))
                != 0) {
                std::fprintf(stderr, "rejected: %s\n", qPrintable(file.filePath()));
                return 1;
            }
            ++fed;
        }
    }
    std::printf("%d inputs passed\n", fed);
    return 0;
}
