// Recording look-up over an arbitrary syllable and list of entries (cut at
// NUL bytes; the first part is the syllable) in a folder that holds regular
// files, a link to one, a folder, a FIFO, a link loop and a dangling link,
// all named like recordings. A result is always a regular file in the folder
// whose name is one of the entries and matches the syllable without regard
// to letter case; an exact entry wins; otherwise the first matching entry
// decides, and nothing else is tried.

#include "board/recording.h"
#include "board/upper_polish.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString &folderPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QLatin1Char('/');
        for (const char *name : {"ba.wav", "BO.wav", "żółw.WAV", "Ża.wav", "ża.wav"}) {
            QFile f(p + QString::fromUtf8(name));
            if (!f.open(QIODevice::WriteOnly))
                std::abort();
            f.write("RIFF");
        }
        QDir(p).mkdir(QStringLiteral("dir.wav"));
        const QByteArray base = QFile::encodeName(p);
        if (::mkfifo((base + "fifo.wav").constData(), 0600) != 0
            || ::symlink("loop.wav", (base + "loop.wav").constData()) != 0
            || ::symlink("missing.wav", (base + "dangling.wav").constData()) != 0
            || ::symlink("ba.wav", (base + "link.wav").constData()) != 0)
            std::abort();
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString &dir = folderPath();
    QStringList entries = fuzzinput::names(fuzzinput::bytes(data, size), 32);
    const QString syllable = entries.isEmpty() ? QString() : entries.takeFirst();
    const QString wanted = syllable + QStringLiteral(".wav");

    const QString found = findRecording(dir, syllable, entries);

    if (!found.isEmpty()) {
        FUZZ_CHECK(found.startsWith(dir), "the result lies in the folder");
        const QString name = found.mid(dir.size());
        FUZZ_CHECK(entries.contains(name), "the result is one of the entries");
        FUZZ_CHECK(UpperPolish(name) == UpperPolish(wanted), "it matches the syllable");
        FUZZ_CHECK(QFileInfo(found).isFile(), "it is a regular file or a link to one");
    }

    // Which entry decides: the exact one, otherwise the first that matches.
    QString decides;
    if (entries.contains(wanted)) {
        decides = wanted;
    } else {
        for (const QString &e : entries) {
            if (UpperPolish(e) == UpperPolish(wanted)) {
                decides = e;
                break;
            }
        }
    }
    if (decides.isNull()) {
        FUZZ_CHECK(found.isEmpty(), "no matching entry gives nothing");
    } else {
        const QFileInfo info(dir + decides);
        const bool usable = !decides.contains(QLatin1Char('/')) && info.exists() && info.isFile();
        if (!decides.contains(QLatin1Char('/')))
            FUZZ_CHECK(found == (usable ? dir + decides : QString()),
                       "the deciding entry gives its path when it is a file, otherwise nothing");
    }
    return 0;
}
