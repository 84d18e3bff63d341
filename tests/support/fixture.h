#pragma once
// Helpers shared by the tests: the application set-up, folders of
// recordings made on the spot, a record of the message windows, and the
// three windows created in a chosen working folder.

#include "platform/messages.h"
#include "platform/sound.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace testsupport {

// Resources and application name; call once from initTestCase.
void initApp();

// A small valid WAV file: 16-bit mono PCM at 8000 Hz, `frames` samples.
QByteArray tinyWav(int frames = 80);

// Writes `names` into `folder` (created when missing): each a tiny WAV.
void writeRecordings(const QString &folder, const QStringList &names);

// A spoken-like syllable at 48000 Hz, mono float, as a microphone would
// give it: room noise at -60 dBFS for `beforeMs`, a voiced vowel at 180 Hz
// with a few formant harmonics for `soundMs` (rising in 20 ms, dying away
// in 40 ms), and room noise again for `afterMs`.
struct PreparedInput {
    std::vector<float> samples;
    int soundFrom = 0; // first frame of the syllable
    int soundTo = 0;   // one past its last frame
};
PreparedInput spokenSyllable(int beforeMs = 400, int soundMs = 350, int afterMs = 600);

// Writes samples as raw native float, as SDL's disk driver reads its input.
bool writeRawFloat(const QString &path, const std::vector<float> &samples);

// Records every message window instead of showing it, while it lives.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    QList<platform::Message> messages;
    // Called for each message after it is recorded (may be empty).
    std::function<void(const platform::Message &)> onMessage;
};

// In place of the sound output: makes the temporary copy at once, on the
// calling thread, and records what would be played, the alerts, and whether
// the device would be open. Put it in place with platform::setSoundOutput().
class RecordingOutput : public platform::SoundOutput {
public:
    QStringList paths;
    QList<QByteArray> contents; // the copy as it was when it was made
    int alerts = 0;
    bool held = false;
    int releases = 0;

    void playRecording(const QString &recording, const QString &copyPath) override;
    void alert() override { ++alerts; }
    void hold() override { held = true; }
    void release() override
    {
        held = false;
        ++releases;
    }
};

// Changes the working folder for its lifetime and creates the three
// windows there (the default folder is ./Zasoby/Zasoby_1); destroys them
// again at the end.
class Windows {
public:
    explicit Windows(const QString &workingFolder);
    ~Windows();
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

private:
    QString previous_;
};

// A working folder whose default folder holds `recordings` (tiny WAVs),
// a message log, and the three windows created there.
class Session {
public:
    explicit Session(const QStringList &recordings = {QStringLiteral("ba.wav")});
    ~Session();
    QString path() const;
    MessageLog log;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// The captions of P1..P9 as the tiles show them now.
QStringList tileCaptions();

} // namespace testsupport
