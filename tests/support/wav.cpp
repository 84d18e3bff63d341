/*
 * Builds WAV images in memory and writes them out as test recordings. wavHeader() puts down the
 * numbers it is given without checking that they agree, so unusual or inconsistent formats can be
 * built too. wav(), pcm16() and tinyWav() each rest on the one before, and writeRecordings()
 * stores one tinyWav() image under each name. sndfileImage() instead lets libsndfile write a
 * temporary file and reads its bytes back.
 */
#include "support/wav.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include "folder/system_path.h"
#include "support/raw_folder.h"

#include <sndfile.h>

namespace testsupport {

void put16(QByteArray &b, quint16 v)
{
    // The explicit length keeps zero bytes: 1 is stored as 01 00 on any host.
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

QByteArray wavHeader(quint16 tag, int channels, int rate, int bits, int blockAlign,
                     quint32 dataBytes, const QByteArray &fmtExtra)
{
    QByteArray fmt;
    put16(fmt, tag);
    put16(fmt, quint16(channels));
    put32(fmt, quint32(rate));
    put32(fmt, quint32(rate) * quint32(blockAlign)); // byte rate, not checked by readers
    put16(fmt, quint16(blockAlign));
    put16(fmt, quint16(bits));
    fmt.append(fmtExtra);
    // The RIFF size leaves out the first eight bytes: tinyWav() has 16 format and 160 data bytes,
    // so 36 + 160 = 196 in a file of 204.
    QByteArray out("RIFF");
    // WAVE, the two chunk headers, the format and the (even) data.
    put32(out, quint32(4 + 8 + fmt.size() + 8) + dataBytes + (dataBytes % 2));
    out.append("WAVE");
    out.append("fmt ");
    put32(out, quint32(fmt.size()));
    out.append(fmt);
    out.append("data");
    put32(out, dataBytes);
    return out;
}

QByteArray wav(quint16 tag, int channels, int rate, int bits, int blockAlign,
               const QByteArray &data, const QByteArray &fmtExtra)
{
    QByteArray out = wavHeader(tag, channels, rate, bits, blockAlign, quint32(data.size()), fmtExtra);
    out.append(data);
    // The pad byte counts in the RIFF size but not in the data chunk's: three bytes are declared
    // as 3 and stored as 4.
    if (data.size() % 2)
        out.append('\0');
    return out;
}

QByteArray pcm16(int channels, int rate, const QList<qint16> &samples)
{
    QByteArray data;
    for (qint16 s : samples)
        put16(data, quint16(s));
    return wav(1, channels, rate, 16, 2 * channels, data);
}

QByteArray pcm16Header(int channels, int rate, quint32 dataBytes)
{
    return wavHeader(1, channels, rate, 16, 2 * channels, dataBytes);
}

QByteArray tinyWav(int frames)
{
    QList<qint16> samples;
    // A sawtooth from -10000 to 9000, repeating every 20 frames.
    for (int i = 0; i < frames; ++i)
        samples << qint16((i % 20) * 1000 - 10000);
    return pcm16(1, 8000, samples);
}

QByteArray sndfileImage(int format, int channels, int rate, const std::vector<double> &samples)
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
    // Counts frames, not values: six stereo samples are three frames.
    sf_writef_double(f, samples.data(), sf_count_t(samples.size() / size_t(channels)));
    // Closing completes the file, so it comes before the read.
    sf_close(f);
    QFile in(name);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void writeRecordings(const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    const QByteArray image = tinyWav();
    for (const QString &name : names) {
        QFile f(folder + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(image);
    }
}

BytesFolder::BytesFolder(const QByteArray &path, const QStringList &names) : path_(path)
{
    makeFolderByBytes(path);
    writeRecordings(folder::pathFromBytes(path), names);
}

BytesFolder::~BytesFolder()
{
    // Its contents through the program's handle of it, then the folder.
    const QDir inside(folder::pathFromBytes(path_));
    // Names starting with a dot are listed only with QDir::Hidden.
    for (const QString &name : inside.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(inside.filePath(name));
    removeFolderByBytes(path_);
}

} // namespace testsupport
