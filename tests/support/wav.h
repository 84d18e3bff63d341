#pragma once
// Builds WAV images of any format tag for the sound tests.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <sndfile.h>

#include <vector>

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

// A recording written by libsndfile itself in `format` (SF_FORMAT_*), for
// the encodings that are long to build by hand; `samples` interleaved.
inline QByteArray sndfileImage(int format, int channels, int rate, const std::vector<double> &samples)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("f"));
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *f = sf_open(QFile::encodeName(name).constData(), SFM_WRITE, &info);
    if (!f)
        return QByteArray();
    sf_writef_double(f, samples.data(), sf_count_t(samples.size() / size_t(channels)));
    sf_close(f);
    QFile in(name);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace wavbuild
