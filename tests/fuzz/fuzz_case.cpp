// Letter case over arbitrary bytes: the UTF-8 upper case keeps the length,
// raises exactly the ASCII and Polish small letters (as Qt's own tables do),
// passes everything else through byte for byte, and is idempotent; the
// QString form keeps the length in UTF-16 units, lone surrogates included.

#include "board/upper_polish.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

#include <QStringView>

#include <cstring>

namespace {

// ą ć ę ł ń ó ś ź ż
constexpr char16_t PolishSmall[] = u"ąćęłńóśźż";

bool isMappedSmall(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return true;
    for (char16_t p : PolishSmall) {
        if (p != 0 && char32_t(p) == c)
            return true;
    }
    return false;
}

bool isValidUtf8(const QByteArray &b)
{
    return QString::fromUtf8(b).toUtf8() == b;
}

void checkBytes(const QByteArray &in)
{
    const QByteArray out = upperPolishUtf8(in);
    FUZZ_CHECK(out.size() == in.size(), "the byte length is kept");
    FUZZ_CHECK(upperPolishUtf8(out) == out, "upper case of upper case changes nothing");

    // A small letter's bytes never continue another character, so every
    // Polish small letter turns into its capital, every a-z byte is raised,
    // and every other byte is kept.
    qsizetype i = 0;
    while (i < in.size()) {
        const auto a = static_cast<unsigned char>(in[i]);
        const auto b = static_cast<unsigned char>(out[i]);
        FUZZ_CHECK(!(b >= 'a' && b <= 'z'), "no ASCII small letter is left");
        const QString pair = QString::fromUtf8(in.constData() + i, i + 1 < in.size() ? 2 : 1);
        if (pair.size() == 1 && pair[0].unicode() > 0x7F && isMappedSmall(pair[0].unicode())) {
            FUZZ_CHECK(QString::fromUtf8(out.constData() + i, 2) == pair.toUpper(),
                       "a Polish small letter becomes Qt's capital");
            i += 2;
        } else if (a >= 'a' && a <= 'z') {
            FUZZ_CHECK(b == a - 0x20, "an ASCII small letter is raised");
            ++i;
        } else {
            FUZZ_CHECK(a == b, "any other byte is kept");
            ++i;
        }
    }

    if (isValidUtf8(in)) {
        FUZZ_CHECK(isValidUtf8(out), "valid UTF-8 stays valid");
        const QList<uint> before = QString::fromUtf8(in).toUcs4();
        const QList<uint> after = QString::fromUtf8(out).toUcs4();
        FUZZ_CHECK(before.size() == after.size(), "as many characters as before");
        for (qsizetype k = 0; k < before.size(); ++k) {
            const char32_t c = before[k];
            const char32_t want = isMappedSmall(c) ? QChar::toUpper(c) : c;
            FUZZ_CHECK(after[k] == want, "each character is its capital or itself");
        }
    }
}

void checkText(const QByteArray &in)
{
    // The same bytes read as UTF-16, which may hold lone surrogates.
    QList<char16_t> units(in.size() / 2);
    if (!units.isEmpty())
        std::memcpy(units.data(), in.constData(), size_t(units.size()) * 2);
    const QString text = QString::fromUtf16(units.constData(), units.size());
    const QString upper = UpperPolish(text);
    FUZZ_CHECK(upper.size() == text.size(), "the UTF-16 length is kept");
    FUZZ_CHECK(UpperPolish(upper) == upper, "upper case of upper case changes nothing");
    FUZZ_CHECK(UpperPolish(QString::fromUtf8(in)) == QString::fromUtf8(upperPolishUtf8(in))
                   || !isValidUtf8(in),
               "both forms agree on valid UTF-8");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = fuzzinput::bytes(data, size);
    checkBytes(in);
    checkText(in);
    return 0;
}
