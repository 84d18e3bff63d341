#include "folder/scan.h"

#include "folder/utf8.h"

#include <QByteArray>
#include <QCollator>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace folder {

QString listingPath(const QString &folderText)
{
    if (folderText.endsWith(Delimiter))
        return folderText;
    return folderText + Delimiter;
}

QLocale listLocale()
{
    return QLocale(QLocale::Polish, QLocale::Poland);
}

void sortNames(QStringList &names)
{
    QCollator collator(listLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const int c = collator.compare(a, b);
        if (c != 0)
            return c < 0;
        return a.toUtf8() < b.toUtf8();
    });
}

bool endsWithRecordingExtension(const QByteArray &name)
{
    return name.size() >= 4 && qstrnicmp(name.constData() + name.size() - 4, ".wav", 4) == 0;
}

QString decodeFileName(const QByteArray &bytes, bool *valid)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    // QString::fromUtf8 would drop a U+FEFF at the start of a run; a name
    // keeps every character it has.
    auto decodeRun = [&bytes](qsizetype from, qsizetype size) {
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return QString(decode(QByteArrayView(bytes.constData() + from, size)));
    };
    QString out;
    bool ok = true;
    qsizetype run = 0; // start of the valid run not yet appended
    qsizetype i = 0;
    while (i < n) {
        const int len = utf8SequenceLength(p + i, n - i);
        if (len > 0) {
            i += len;
            continue;
        }
        out.append(decodeRun(run, i - run));
        out.append(QChar(QChar::ReplacementCharacter));
        ok = false;
        run = ++i;
    }
    out.append(decodeRun(run, n - run));
    if (valid)
        *valid = ok;
    return out;
}

QStringList listRecordings(const QString &folderText, QStringList *notUtf8)
{
    // The entries are read as the bytes the folder holds: a name that is not
    // UTF-8 must be seen and reported, not lost in a lossy decoding.
    QStringList names;
    const QByteArray path = QFile::encodeName(listingPath(folderText));
    // A text with a NUL character names no folder; cut at the NUL it would
    // name another one.
    if (path.contains('\0'))
        return names;
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return names;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        // Hidden names, "." and ".." begin with a full stop.
        if (raw.startsWith('.') || !endsWithRecordingExtension(raw))
            continue;
        // Only regular files, or links to one, count. Pipes, sockets,
        // devices, folders and broken links are only examined, never
        // opened.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            regular = ::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (!regular)
            continue;
        bool valid = true;
        const QString name = decodeFileName(raw, &valid);
        names.append(name);
        if (!valid && notUtf8)
            notUtf8->append(name);
    }
    ::closedir(dir);
    sortNames(names);
    return names;
}

NameCheck checkNames(const QStringList &names, const QStringList &notUtf8)
{
    for (const QString &name : names) {
        if (notUtf8.contains(name))
            return {false, NameOffence::NotUtf8, name};
        if (name.contains(QLatin1Char(' ')))
            return {false, NameOffence::Space, name};
        if (name.toUtf8().size() == 5 && name != QLatin1String("I.wav"))
            return {false, NameOffence::OneLetter, name};
    }
    return {};
}

QString offenceMessage(NameOffence kind, const QString &name)
{
    QString first;
    switch (kind) {
    case NameOffence::NotUtf8:
        first = QStringLiteral("Nazwa pliku nie jest zapisana w UTF-8 :");
        break;
    case NameOffence::Space:
        first = QStringLiteral("Wykryto spacje w jednej z nazw plików :");
        break;
    case NameOffence::OneLetter:
        first = QStringLiteral("Znaleziono plik z tylko jedną literę w nazwie :");
        break;
    case NameOffence::None:
        return QString();
    }
    return first + QStringLiteral("\n\n") + name
        + QStringLiteral("\n\nPopraw nazwę!\nProgram zostanie zamknięty.");
}

QString noRecordingsMessage()
{
    return QStringLiteral("Brak plików typu wav w wybranym katalogu. Wybierz inny katalog !");
}

QString tooManyMessage()
{
    return QStringLiteral("Bieżący katalog zawiera więcej niż 9 plików typu .wav \n\n"
                          "Program pokazuje tylko 9 pierwszych (alfabetycznie) sylab.\n\n"
                          "Przenieś nadmiarowe pliki do innego katalogu !");
}

QString countCaption(int count)
{
    return QStringLiteral("Liczba plików dźwiękowych w bieżącym katalogu : ") + QString::number(count);
}

QString defaultFolder(const QString &workingFolder)
{
    return workingFolder + Delimiter + QStringLiteral("Zasoby") + Delimiter + QStringLiteral("Zasoby_1");
}

} // namespace folder
