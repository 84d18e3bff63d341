// Name checks over arbitrary file names (cut at NUL bytes): a name is
// decoded as UTF-8 exactly when it is UTF-8, otherwise it shows replacement
// marks; the check stops at the first offending name and reports it with
// the right offence, a pass means no name offends, the message quotes the
// name, and the listing's filter on the bytes of a name (the .wav ending in
// any letter case) agrees with the name as shown and as upper-cased.

#include "board/upper_polish.h"
#include "folder/scan.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

namespace {

folder::NameOffence offenceOf(const QString &name, const QStringList &notUtf8)
{
    if (notUtf8.contains(name))
        return folder::NameOffence::NotUtf8;
    if (name.contains(QLatin1Char(' ')))
        return folder::NameOffence::Space;
    if (name.toUtf8().size() == 5 && name != QLatin1String("I.wav"))
        return folder::NameOffence::OneLetter;
    return folder::NameOffence::None;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzinput::bytes(data, size);
    QStringList notUtf8;
    const QStringList names = fuzzinput::names(input, 64, &notUtf8);

    for (const QByteArray &part : input.split('\0').mid(0, 64)) {
        bool valid = false;
        const QString name = folder::decodeFileName(part, &valid);
        if (valid) {
            FUZZ_CHECK(name.toUtf8() == part, "a UTF-8 name keeps its bytes");
        } else {
            FUZZ_CHECK(name.contains(QChar::ReplacementCharacter),
                       "a name that is not UTF-8 shows a replacement mark");
            FUZZ_CHECK(QString::fromUtf8(part).toUtf8() != part, "and is truly not UTF-8");
        }
        FUZZ_CHECK(folder::decodeFileName(name.toUtf8()) == name, "a shown name reads back");

        const bool listed = folder::endsWithRecordingExtension(part);
        FUZZ_CHECK(listed == (part.size() >= 4 && part.right(4).toLower() == ".wav"),
                   "the filter takes the .wav ending in any letter case");
        FUZZ_CHECK(listed == folder::endsWithRecordingExtension(upperPolishUtf8(part)),
                   "the filter ignores letter case");
        FUZZ_CHECK(listed == name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive),
                   "the filter agrees with the name as shown");
    }

    const folder::NameCheck check = folder::checkNames(names, notUtf8);
    qsizetype first = -1;
    for (qsizetype k = 0; k < names.size() && first < 0; ++k) {
        if (offenceOf(names[k], notUtf8) != folder::NameOffence::None)
            first = k;
    }
    if (first < 0) {
        FUZZ_CHECK(check.pass, "no offending name: the folder passes");
        FUZZ_CHECK(check.kind == folder::NameOffence::None && check.name.isEmpty(),
                   "a pass names nothing");
    } else {
        FUZZ_CHECK(!check.pass, "an offending name stops the folder");
        FUZZ_CHECK(check.name == names[first], "the first offending name is reported");
        FUZZ_CHECK(check.kind == offenceOf(names[first], notUtf8), "with its own offence");
        FUZZ_CHECK(folder::checkNames(names.mid(0, first), notUtf8).pass, "the names before it pass");
        const QString message = folder::offenceMessage(check.kind, check.name);
        FUZZ_CHECK(message.contains(check.name), "the message quotes the name");
        FUZZ_CHECK(message.endsWith(QStringLiteral("Program zostanie zamknięty.")),
                   "the message says the program closes");
    }

    for (const QString &name : names) {
        const folder::NameCheck alone = folder::checkNames({name}, notUtf8);
        FUZZ_CHECK(alone.pass == (offenceOf(name, notUtf8) == folder::NameOffence::None),
                   "a name alone passes exactly when it does not offend");
        const QString listing = folder::listingPath(name);
        FUZZ_CHECK(listing.startsWith(name) && listing.endsWith(folder::Delimiter)
                       && listing.size() - name.size() <= 1,
                   "the listing path only adds a missing delimiter");
    }
    return 0;
}
