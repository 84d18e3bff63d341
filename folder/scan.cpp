#include "folder/scan.h"

#include "folder/utf8.h"
#include "platform/file_io.h"

#include <QByteArray>
#include <QCollator>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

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

namespace {

QCollator listCollator()
{
    QCollator collator(listLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}

// The list order of two names: the collation first, their bytes when the
// collation holds them equal.
int compareNames(const QCollator &collator, const QString &a, const QString &b)
{
    const int c = collator.compare(a, b);
    if (c != 0)
        return c;
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace

void sortNames(QStringList &names)
{
    const QCollator collator = listCollator();
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        return compareNames(collator, a, b) < 0;
    });
}

Recordings::Recordings(QStringList names) : names_(std::move(names))
{
    order_.resize(size_t(names_.size()));
    for (size_t i = 0; i < order_.size(); ++i)
        order_[i] = int(i);
}

bool Recordings::before(const QCollator &collator, int a, int b) const
{
    const int c = compareNames(collator, names_.at(a), names_.at(b));
    // Names that are equal in every way (two undecodable names shown
    // alike) keep the folder's order, as sortNames' stable sort keeps it.
    return c != 0 ? c < 0 : a < b;
}

void Recordings::orderUpTo(qsizetype n) const
{
    n = std::min(n, size());
    if (n <= ordered_)
        return;
    // One collator for the whole ordering: one is costly to make, and
    // serves one thread only.
    const QCollator collator = listCollator();
    auto less = [this, &collator](int a, int b) { return before(collator, a, b); };
    // Every position from ordered_ on holds names that come after the
    // ordered ones, so ordering them never moves those.
    if (n >= size() - 1)
        std::sort(order_.begin() + ordered_, order_.end(), less);
    else
        std::partial_sort(order_.begin() + ordered_, order_.begin() + n, order_.end(), less);
    ordered_ = n >= size() - 1 ? size() : n;
}

QString Recordings::at(qsizetype pos) const
{
    if (pos >= ordered_)
        orderUpTo(size());
    return names_.at(order_[size_t(pos)]);
}

QStringList Recordings::first(qsizetype n) const
{
    n = std::min(n, size());
    orderUpTo(n);
    QStringList out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(names_.at(order_[size_t(i)]));
    return out;
}

QStringList Recordings::all() const
{
    return first(size());
}

QString Recordings::firstWhere(const std::function<bool(const QString &)> &match) const
{
    // Made when a second name matches, the first time two are compared.
    std::optional<QCollator> collator;
    int best = -1;
    for (int i = 0; i < int(names_.size()); ++i) {
        if (!match(names_.at(i)))
            continue;
        if (best >= 0 && !collator)
            collator = listCollator();
        if (best < 0 || before(*collator, i, best))
            best = i;
    }
    return best < 0 ? QString() : names_.at(best);
}

bool endsWithRecordingExtension(const QByteArray &name)
{
    return name.size() >= 4 && qstrnicmp(name.constData() + name.size() - 4, ".wav", 4) == 0;
}

QString decodeFileName(const QByteArray &bytes, bool *valid)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    // Most names are ASCII, which reads the same as UTF-8 and as Latin-1.
    if (std::all_of(p, p + n, [](unsigned char c) { return c < 0x80; })) {
        if (valid)
            *valid = true;
        return QString::fromLatin1(bytes);
    }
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

Recordings readRecordings(const QString &folderText, QStringList *notUtf8)
{
    // The entries are read as the bytes the folder holds: a name that is not
    // UTF-8 must be seen and reported, not lost in a lossy decoding.
    QStringList names;
    // Hidden names, "." and ".." begin with a full stop. Only regular files,
    // or links to one, count.
    auto wanted = [](const QByteArray &raw) {
        return !raw.startsWith('.') && endsWithRecordingExtension(raw);
    };
    platform::listFolder(listingPath(folderText), wanted, [&](const QByteArray &raw) {
        bool valid = true;
        const QString name = decodeFileName(raw, &valid);
        names.append(name);
        if (!valid && notUtf8)
            notUtf8->append(name);
    });
    return Recordings(std::move(names));
}

QStringList listRecordings(const QString &folderText, QStringList *notUtf8)
{
    return readRecordings(folderText, notUtf8).all();
}

namespace {

// What is wrong with one name, the kinds tried in the order of checkNames.
NameOffence offenceOf(const QString &name, const QStringList &notUtf8)
{
    if (!notUtf8.isEmpty() && notUtf8.contains(name))
        return NameOffence::NotUtf8;
    if (name.contains(QLatin1Char(' ')))
        return NameOffence::Space;
    // Each UTF-16 unit takes one UTF-8 byte or more: a longer name cannot
    // be five bytes long.
    if (name.size() <= 5 && name.toUtf8().size() == 5 && name != QLatin1String("I.wav"))
        return NameOffence::OneLetter;
    return NameOffence::None;
}

} // namespace

NameCheck checkNames(const QStringList &names, const QStringList &notUtf8)
{
    for (const QString &name : names) {
        const NameOffence kind = offenceOf(name, notUtf8);
        if (kind != NameOffence::None)
            return {false, kind, name};
    }
    return {};
}

NameCheck checkNames(const Recordings &names, const QStringList &notUtf8)
{
    const QString first = names.firstWhere(
        [&](const QString &name) { return offenceOf(name, notUtf8) != NameOffence::None; });
    if (first.isNull())
        return {};
    return {false, offenceOf(first, notUtf8), first};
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
