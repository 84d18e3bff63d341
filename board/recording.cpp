#include "board/recording.h"

#include <QFileInfo>

QString foldPolishCase(const QString &text)
{
    static const QString upper = QStringLiteral("ĄĆĘŁŃŚÓŻŹ");
    static const QString lower = QStringLiteral("ąćęłńśóżź");
    QString folded = text;
    for (QChar &ch : folded) {
        const char16_t c = ch.unicode();
        if (c >= u'A' && c <= u'Z') {
            ch = QChar(char16_t(c + 0x20));
        } else {
            const qsizetype i = upper.indexOf(ch);
            if (i >= 0)
                ch = lower.at(i);
        }
    }
    return folded;
}

QString findRecording(const QString &syllableDir, const QString &syllable,
                      const QStringList &entries)
{
    const QString wanted = syllable + QStringLiteral(".wav");
    QString found;
    if (entries.contains(wanted)) {
        found = wanted;
    } else {
        const QString key = foldPolishCase(wanted);
        for (const QString &entry : entries) {
            if (foldPolishCase(entry) == key) {
                found = entry;
                break;
            }
        }
    }
    if (found.isNull())
        return QString();

    const QString path = syllableDir + found;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QString();
    return path;
}

QColor colourFromBgr(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
