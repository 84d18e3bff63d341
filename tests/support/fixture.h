#pragma once
// Helpers shared by the tests that need windows: the application set-up, a
// record of the message windows, an output in place of the sound, the three
// windows created in a chosen working folder, the session that holds all of
// it, and presses on the main window. The WAV writer, the child-process
// runner and the readers of a process's memory, files and threads are in
// wav.h, process.h, process_memory.h and process_view.h.

#include "platform/messages.h"
#include "platform/sound.h"
#include "support/wav.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace testsupport {

// Resources and application name; call once from initTestCase.
void initApp();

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

// A temporary working folder with folders of tiny WAVs in it, a message
// log, and the three windows created there. The log lives as long as the
// session; the windows go first.
class Session {
public:
    // Folders below the working folder, each with the recordings it holds.
    using Folders = QList<QPair<QString, QStringList>>;
    enum class Open { Now, Later };

    // The default folder (Zasoby/Zasoby_1) holds `recordings`; the windows
    // are created at once.
    explicit Session(const QStringList &recordings = {QStringLiteral("ba.wav")});
    // The windows are created at once, or by openWindows() once the test
    // has prepared more.
    Session(const Folders &folders, Open open);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The temporary working folder could be made.
    bool isValid() const;
    void openWindows();
    void closeWindows();
    QString path() const;
    // `relative` below the working folder.
    QString filePath(const QString &relative) const;

    MessageLog log;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// The captions of P1..P9 as the tiles show them now.
QStringList tileCaptions();

// `list` with empty captions added up to the nine tiles.
QStringList padded(QStringList list);

// The centre of `widget` in the main window's coordinates.
QPoint centreOf(QWidget *widget);

// A press and release of `button` at `where` in the main window.
void pressAt(const QPoint &where, Qt::MouseButton button = Qt::LeftButton);

} // namespace testsupport
