#include "board/upper_polish.h"

#include "folder/utf8.h"

#include <QStringDecoder>

namespace {

struct CasePair {
    unsigned char lower[2];
    unsigned char upper[2];
};

// ą ć ę ł ń ś ó ż ź and their capitals, as UTF-8.
constexpr CasePair PolishCase[] = {
    {{0xC4, 0x85}, {0xC4, 0x84}}, {{0xC4, 0x87}, {0xC4, 0x86}}, {{0xC4, 0x99}, {0xC4, 0x98}},
    {{0xC5, 0x82}, {0xC5, 0x81}}, {{0xC5, 0x84}, {0xC5, 0x83}}, {{0xC5, 0x9B}, {0xC5, 0x9A}},
    {{0xC3, 0xB3}, {0xC3, 0x93}}, {{0xC5, 0xBC}, {0xC5, 0xBB}}, {{0xC5, 0xBA}, {0xC5, 0xB9}},
};

} // namespace

QByteArray upperPolishUtf8(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 'a' && b <= 'z') {
            out.append(char(b - 0x20));
            ++i;
            continue;
        }
        // A byte that starts no well-formed sequence passes alone, as it is.
        const int length = folder::utf8SequenceLength(
            reinterpret_cast<const unsigned char *>(text.constData()) + i, text.size() - i);
        const qsizetype n = length > 0 ? length : 1;
        bool mapped = false;
        if (n == 2) {
            const auto b2 = static_cast<unsigned char>(text[i + 1]);
            for (const CasePair &p : PolishCase) {
                if (p.lower[0] == b && p.lower[1] == b2) {
                    out.append(char(p.upper[0]));
                    out.append(char(p.upper[1]));
                    mapped = true;
                    break;
                }
            }
        }
        if (!mapped)
            out.append(text.constData() + i, n);
        i += n;
    }
    return out;
}

QString UpperPolish(const QString &text)
{
    // QString::fromUtf8 would drop a leading U+FEFF; the decoder keeps it.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decode(upperPolishUtf8(text.toUtf8()));
}
