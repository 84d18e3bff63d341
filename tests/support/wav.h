#pragma once
// The one WAV writer of the tests and benchmarks: RIFF WAVE images of any
// format tag, built by hand, or written by libsndfile for the encodings that
// are long to build.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

// Little-endian fields, for images built field by field.
void put16(QByteArray &b, quint16 v);
void put32(QByteArray &b, quint32 v);

// The head of a RIFF WAVE file up to the start of its samples: a "fmt "
// chunk (its extension bytes after the 16 common ones given in `fmtExtra`)
// and the header of a "data" chunk of `dataBytes` bytes.
QByteArray wavHeader(quint16 tag, int channels, int rate, int bits, int blockAlign,
                     quint32 dataBytes, const QByteArray &fmtExtra = {});

// A whole RIFF WAVE file: wavHeader() and `data`, padded to an even size.
QByteArray wav(quint16 tag, int channels, int rate, int bits, int blockAlign,
               const QByteArray &data, const QByteArray &fmtExtra = {});

// 16-bit PCM from the given samples (interleaved when stereo).
QByteArray pcm16(int channels, int rate, const QList<qint16> &samples);

// The head of a 16-bit PCM file whose samples follow separately.
QByteArray pcm16Header(int channels, int rate, quint32 dataBytes);

// A small valid WAV file: 16-bit mono PCM at 8000 Hz, `frames` samples.
QByteArray tinyWav(int frames = 80);

// A recording written by libsndfile itself in `format` (SF_FORMAT_*);
// `samples` interleaved.
QByteArray sndfileImage(int format, int channels, int rate, const std::vector<double> &samples);

// Writes `names` into `folder` (created when missing): each a tiny WAV.
void writeRecordings(const QString &folder, const QStringList &names);

// A folder named by bytes that need not be UTF-8 (created when missing),
// with tiny WAVs `names` in it; removed with them when the object goes,
// since Qt's own removal of the folder around it passes over such a name.
class BytesFolder {
public:
    BytesFolder(const QByteArray &path, const QStringList &names);
    ~BytesFolder();
    BytesFolder(const BytesFolder &) = delete;
    BytesFolder &operator=(const BytesFolder &) = delete;

private:
    QByteArray path_;
};

} // namespace testsupport
