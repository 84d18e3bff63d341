#include "support/fixture.h"
#include "support/recordings.h"

#include "app/startup.h"
#include "app/u_operacje.h"
#include "platform/tempcopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cmath>

namespace testsupport {

void initApp()
{
    kirelaInitResources();
    initApplication();
}

// The noise seed is fixed, so equal arguments give equal samples. With the defaults, 400 ms gives
// soundFrom 19200, 350 ms adds 16800 frames for soundTo 36000, and the total is 64800.
PreparedInput spokenSyllable(int beforeMs, int soundMs, int afterMs)
{
    constexpr int Rate = 48000;
    PreparedInput p;
    const float noise = float(std::pow(10.0, -60.0 / 20.0));
    quint32 seed = 12345;
    auto room = [&] {
        // The unsigned product wraps at 32 bits. The top 24 bits fit a float exactly and scale to
        // -1 up to but not including 1, before the noise factor of 0.001.
        seed = seed * 1664525u + 1013904223u;
        return noise * (float(seed >> 8) / float(1 << 24) * 2.0f - 1.0f);
    };
    for (int i = 0; i < beforeMs * Rate / 1000; ++i)
        p.samples.push_back(room());
    p.soundFrom = int(p.samples.size());
    const int n = soundMs * Rate / 1000, rise = Rate / 50, fall = Rate / 25;
    const double weights[] = {1.0, 0.6, 0.8, 0.3, 0.2, 0.1};
    for (int i = 0; i < n; ++i) {
        double env = 1.0;
        if (i < rise)
            env = double(i) / rise;
        else if (i > n - fall)
            env = double(n - i) / fall;
        const double t = double(i) / Rate;
        double v = 0;
        // The weights add up to 3.0, so the voiced part stays within 0.15 * 3.0 = 0.45 and cannot
        // clip.
        for (int h = 0; h < 6; ++h)
            v += weights[h] * std::sin(2 * M_PI * 180.0 * (h + 1) * t);
        p.samples.push_back(float(0.15 * env * v) + room());
    }
    p.soundTo = int(p.samples.size());
    for (int i = 0; i < afterMs * Rate / 1000; ++i)
        p.samples.push_back(room());
    return p;
}

bool writeRawFloat(const QString &path, const std::vector<float> &samples)
{
    QFile f(path);
    const auto bytes = qint64(samples.size() * sizeof(float));
    return f.open(QIODevice::WriteOnly)
        && f.write(reinterpret_cast<const char *>(samples.data()), bytes) == bytes;
}

void RecordingOutput::playRecording(const QString &recording, const QString &copyPath)
{
    CopyResult copy = copyRecording(recording, copyPath);
    if (copy.status != platform::CopyStatus::Copied) {
        alert();
        return;
    }
    paths << copyPath;
    // Read through the copy's own descriptor, as the real output does.
    QFile f;
    // A failed read still appends an entry, so contents and paths keep matching indexes.
    contents << (f.open(copy.copy.get(), QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
}

MessageLog::MessageLog()
{
    platform::setMessageHook([this](const platform::Message &m) {
        messages.append(m);
        if (onMessage)
            onMessage(m);
    });
}

MessageLog::~MessageLog()
{
    // The hook captures this object, so it must not outlive it.
    platform::setMessageHook(nullptr);
}

Windows::Windows(const QString &workingFolder) : previous_(QDir::currentPath())
{
    // Must come before createWindows, because the default folder is relative to the working
    // folder.
    QDir::setCurrent(workingFolder);
    createWindows();
}

Windows::~Windows()
{
    destroyWindows();
    QDir::setCurrent(previous_);
}

struct Session::Data {
    // Declared before the windows so that it is destroyed after them.
    QTemporaryDir dir;
    std::unique_ptr<Windows> windows;
};

Session::Session(const QStringList &recordings)
    : Session({{QStringLiteral("Zasoby/Zasoby_1"), recordings}}, Open::Now)
{
}

Session::Session(const Folders &folders, Open open) : d(new Data)
{
    for (const auto &[folder, recordings] : folders)
        writeRecordings(filePath(folder), recordings);
    if (open == Open::Now)
        openWindows();
}

Session::~Session()
{
    closeWindows();
}

bool Session::isValid() const
{
    return d->dir.isValid();
}

void Session::openWindows()
{
    d->windows = std::make_unique<Windows>(d->dir.path());
}

void Session::closeWindows()
{
    d->windows.reset();
}

QString Session::path() const
{
    return d->dir.path();
}

QString Session::filePath(const QString &relative) const
{
    return d->dir.filePath(relative);
}

QStringList tileCaptions()
{
    QStringList out;
    for (CaptionPanel *tile : FOperacje->tiles())
        out << tile->caption();
    return out;
}

QStringList padded(QStringList list)
{
    while (list.size() < 9)
        list << QString();
    return list;
}

QPoint centreOf(QWidget *widget)
{
    // mapTo requires the widget to be a descendant of FOperacje.
    return widget->mapTo(FOperacje, widget->rect().center());
}

void pressAt(const QPoint &where, Qt::MouseButton button)
{
    // Sent to the native window, so Qt itself picks the widget under the point.
    QTest::mousePress(FOperacje->windowHandle(), button, {}, where);
    QTest::mouseRelease(FOperacje->windowHandle(), button, {}, where);
}

} // namespace testsupport
