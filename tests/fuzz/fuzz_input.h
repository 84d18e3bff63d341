#pragma once
// Turning a fuzz input into the texts the functions under test receive.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace fuzzinput {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input cut at every NUL byte (a byte no file name can hold), each part
// decoded as a file name from the disk is.
inline QStringList names(const QByteArray &input, qsizetype most = 64)
{
    QStringList out;
    for (const QByteArray &part : input.split('\0')) {
        if (out.size() == most)
            break;
        out.append(QFile::decodeName(part));
    }
    return out;
}

} // namespace fuzzinput
