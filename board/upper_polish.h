#pragma once
// Upper case of a syllable: the ASCII letters and the nine Polish letters
// with diacritics; every other character is kept as it is.

#include <QByteArray>
#include <QString>

// Works character by character over UTF-8. Digits, punctuation, other
// letters, other multi-byte characters and invalid bytes pass unchanged.
QByteArray upperPolishUtf8(const QByteArray &text);

QString UpperPolish(const QString &text);
