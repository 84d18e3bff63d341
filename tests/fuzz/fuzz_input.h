#pragma once
// Turning a fuzz input into the texts the functions under test receive.

#include "folder/scan.h"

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
// decoded as the folder scan decodes a file name; the parts that are not
// UTF-8 are added to `notUtf8` when it is given.
inline QStringList names(const QByteArray &input, qsizetype most = 64,
                         QStringList *notUtf8 = nullptr)
{
    QStringList out;
    for (const QByteArray &part : input.split('\0')) {
        if (out.size() == most)
            break;
        bool valid = true;
        out.append(folder::decodeFileName(part, &valid));
        if (!valid && notUtf8)
            notUtf8->append(out.last());
    }
    return out;
}

} // namespace fuzzinput
