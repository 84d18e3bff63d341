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

namespace testsupport {

void initApp()
{
    kirelaInitResources();
    initApplication();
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
    platform::setMessageHook(nullptr);
}

Windows::Windows(const QString &workingFolder) : previous_(QDir::currentPath())
{
    QDir::setCurrent(workingFolder);
    createWindows();
}

Windows::~Windows()
{
    destroyWindows();
    QDir::setCurrent(previous_);
}

struct Session::Data {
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
    return widget->mapTo(FOperacje, widget->rect().center());
}

void pressAt(const QPoint &where, Qt::MouseButton button)
{
    QTest::mousePress(FOperacje->windowHandle(), button, {}, where);
    QTest::mouseRelease(FOperacje->windowHandle(), button, {}, where);
}

} // namespace testsupport
