#include "folder/scan.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace folder {

QString recordingMask()
{
    return QStringLiteral("*.wav");
}

bool matchesRecordingMask(const QString &name)
{
    return name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

QString listingPath(const QString &folderText)
{
    if (folderText.endsWith(Delimiter))
        return folderText;
    return folderText + Delimiter;
}

void sortNames(QStringList &names, const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    const auto byBytes = [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); };
    if (locale.language() == QLocale::C) {
        // The C locale compares the texts themselves and has no sort key of
        // the same order.
        std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
            const int c = collator.compare(a, b);
            return c != 0 ? c < 0 : byBytes(a, b);
        });
        return;
    }
    // Each name's sort key is made once, and the names are put in order
    // through their positions: comparing two keys is a comparison of bytes,
    // which a folder of many thousands of names needs.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(std::size_t(names.size()));
    for (const QString &name : std::as_const(names))
        keys.push_back(collator.sortKey(name));
    std::vector<qsizetype> order(std::size_t(names.size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = keys[std::size_t(a)].compare(keys[std::size_t(b)]);
        return c != 0 ? c < 0 : byBytes(names.at(a), names.at(b));
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (qsizetype i : order)
        sorted.append(names.at(i));
    names = std::move(sorted);
}

QStringList listRecordings(const QString &folderText, const QLocale &locale)
{
    QStringList names;
    // Without QDir::System, pipes, sockets, devices and broken links are left
    // out; without QDir::Hidden, names that begin with a full stop are too.
    // Entries are only examined, never opened.
    QDirIterator it(listingPath(folderText), QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        if (name.startsWith(QLatin1Char('.')) || !info.isFile())
            continue;
        if (matchesRecordingMask(name))
            names.append(name);
    }
    sortNames(names, locale);
    return names;
}

NameCheck checkNames(const QStringList &names)
{
    for (const QString &name : names) {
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
