#pragma once
// Builds WAV images of any format tag for the sound tests.

#include <QByteArray>
#include <QtEndian>

namespace wavbuild {

inline void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

inline void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// A RIFF WAVE file with a "fmt " chunk (its extension bytes after the
// 16 common ones given in `fmtExtra`) and a "data" chunk.
inline QByteArray wav(quint16 tag, int channels, int rate, int bits, int blockAlign,
                      const QByteArray &data, const QByteArray &fmtExtra = {})
{
    QByteArray fmt;
    put16(fmt, tag);
    put16(fmt, quint16(channels));
    put32(fmt, quint32(rate));
    put32(fmt, quint32(rate) * quint32(blockAlign)); // byte rate, not checked by readers
    put16(fmt, quint16(blockAlign));
    put16(fmt, quint16(bits));
    fmt.append(fmtExtra);
    QByteArray body("WAVE");
    body.append("fmt ");
    put32(body, quint32(fmt.size()));
    body.append(fmt);
    body.append("data");
    put32(body, quint32(data.size()));
    body.append(data);
    if (data.size() % 2)
        body.append('\0');
    QByteArray out("RIFF");
    put32(out, quint32(body.size()));
    out.append(body);
    return out;
}

// 16-bit PCM from the given samples (interleaved when stereo).
inline QByteArray pcm16(int channels, int rate, const QList<qint16> &samples)
{
    QByteArray data;
    for (qint16 s : samples)
        put16(data, quint16(s));
    return wav(1, channels, rate, 16, 2 * channels, data);
}

} // namespace wavbuild
