// The Windows files of platform/ and folder/: names with Polish letters
// through the wide-character calls, the temporary copy in TEMP replacing
// the old one (and a link planted in its place), the user's data folder, a
// set in one file with Polish names, a file replaced while the old one is
// open.
// Built for Windows only, and run there under wine.

#include "folder/scan.h"
#include "folder/sets.h"
#include "materials/set_file.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/tempcopy.h"
#include "support/wav.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <io.h>
#include <windows.h>

class TestWindowsPlatform : public QObject {
    Q_OBJECT

private slots:
    void polishNamesAreListed();
    void copyReplacesTheOldOne();
    void plantedLinkIsReplacedNotFollowed();
    void userSetsUnderAppData();
    void setFileKeepsPolishNames();
    void replacingFileMovesAnOpenOldFileAside();
};

void TestWindowsPlatform::polishNamesAreListed()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Zasoby/Ćwiczenia"));
    testsupport::writeRecordings(folder, {QStringLiteral("się.wav"), QStringLiteral("żó.wav"),
                                          QStringLiteral("ba.WAV"), QStringLiteral(".ukryty.wav")});
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/katalog.wav")));
    const QString native = platform::nativePath(folder);
    QCOMPARE(folder::listRecordings(native),
             (QStringList{QStringLiteral("ba.WAV"), QStringLiteral("się.wav"), QStringLiteral("żó.wav")}));
    // The listing ends with the system's delimiter, as SyllableDir does.
    QCOMPARE(folder::listingPath(native), native + QLatin1Char('\\'));
    const int fd = platform::openForReading(native + QStringLiteral("\\się.wav"));
    QVERIFY(fd >= 0);
    std::int64_t size = 0;
    QVERIFY(platform::regularFileSize(fd, &size));
    QVERIFY(size > 44);
    char head[4] = {};
    QCOMPARE(platform::readAt(fd, head, 4, 0), std::int64_t(4));
    QCOMPARE(QByteArray(head, 4), QByteArray("RIFF"));
    QVERIFY(platform::closeFile(fd));
}

void TestWindowsPlatform::copyReplacesTheOldOne()
{
    QTemporaryDir dir;
    const QString source = platform::nativePath(dir.filePath(QStringLiteral("się.wav")));
    testsupport::writeRecordings(dir.path(), {QStringLiteral("się.wav")});
    qputenv("TEMP", QFile::encodeName(platform::nativePath(dir.filePath(QStringLiteral("temp")))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("temp"))));
    const QString dest = platform::tempCopyPath();
    QCOMPARE(dest, platform::nativePath(dir.filePath(QStringLiteral("temp/kopia_ansii.xxx"))));
    {
        QFile old(dest);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stara kopia");
    }
    {
        // A second playback replaces the copy while the first one's
        // descriptor is still open, as when a press comes during a sound.
        platform::RecordingCopy first, second;
        for (platform::RecordingCopy *copy : {&first, &second}) {
            QCOMPARE(copy->begin(source, dest), platform::CopyStatus::Copied);
            QVERIFY(copy->copyUpTo(copy->size()));
            QVERIFY(copy->step(1 << 20));
            QVERIFY(copy->done());
        }
    }
    QFile a(source), b(dest);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
    // Nothing else is left in TEMP.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("temp"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kopia_ansii.xxx")});
}

void TestWindowsPlatform::plantedLinkIsReplacedNotFollowed()
{
    QTemporaryDir dir;
    testsupport::writeRecordings(dir.path(), {QStringLiteral("ba.wav")});
    const QString victim = platform::nativePath(dir.filePath(QStringLiteral("cudzy.txt")));
    {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("nie ruszać");
    }
    const QString dest = platform::nativePath(dir.filePath(QStringLiteral("kopia_ansii.xxx")));
    if (!::CreateSymbolicLinkW(dest.toStdWString().c_str(), victim.toStdWString().c_str(), 0x2))
        QSKIP("no symbolic links here");
    platform::RecordingCopy copy;
    QCOMPARE(copy.begin(platform::nativePath(dir.filePath(QStringLiteral("ba.wav"))), dest),
             platform::CopyStatus::Copied);
    QVERIFY(copy.copyUpTo(copy.size()));
    QVERIFY(copy.step(1 << 20));
    QVERIFY(copy.done());
    QFile f(victim);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("nie ruszać"));
    QVERIFY(!QFileInfo(dest).isSymLink());
}

void TestWindowsPlatform::userSetsUnderAppData()
{
    QTemporaryDir dir;
    const QString appData = platform::nativePath(dir.path());
    const QByteArray saved = qgetenv("APPDATA");
    qputenv("APPDATA", QFile::encodeName(appData));
    QCOMPARE(folder::userSetsFolder(), appData + QStringLiteral("\\kirela\\Zestawy"));
    qputenv("APPDATA", saved);
}

void TestWindowsPlatform::setFileKeepsPolishNames()
{
    // Polish letters outside the ANSI code page in the members' names and
    // in every path: the set's, the file's and the folder unpacked into.
    QTemporaryDir dir;
    const QString set = dir.filePath(QStringLiteral("Łąka ść/Zasoby_1"));
    testsupport::writeRecordings(set, {QStringLiteral("mą.wav"), QStringLiteral("żó.wav"), QStringLiteral("ba.wav")});
    const QString file = dir.filePath(QStringLiteral("zestaw ęź.kirela"));
    QString error;
    QVERIFY2(setfile::exportSet(platform::nativePath(set), platform::nativePath(file), &error), qPrintable(error));
    QFile zip(file);
    QVERIFY(zip.open(QIODevice::ReadOnly));
    // The names are in UTF-8 inside the archive.
    const QByteArray bytes = zip.readAll();
    QVERIFY(bytes.contains(QStringLiteral("mą.wav").toUtf8()));
    QVERIFY(bytes.contains(QStringLiteral("żó.wav").toUtf8()));

    const QString sets = dir.filePath(QStringLiteral("Zestawy Łucji"));
    const setfile::Imported imported = setfile::importSet(platform::nativePath(file), platform::nativePath(sets));
    QVERIFY2(imported.ok, qPrintable(imported.error));
    QCOMPARE(QDir(imported.folder).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("ba.wav"), QStringLiteral("mą.wav"), QStringLiteral("żó.wav")}));
    for (const QString &name : {QStringLiteral("mą.wav"), QStringLiteral("żó.wav")}) {
        QFile a(QDir(set).filePath(name)), b(QDir(imported.folder).filePath(name));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }
}

void TestWindowsPlatform::replacingFileMovesAnOpenOldFileAside()
{
    // A take written again while the old one is still open for reading (a
    // playback of it): Windows refuses to replace an open file, so the old
    // entry goes aside and is removed when its reader closes it.
    QTemporaryDir dir;
    const QString path = platform::nativePath(dir.filePath(QStringLiteral("się.wav")));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stara");
    }
    const int reader = platform::openForReading(path);
    QVERIFY(reader >= 0);
    {
        platform::ReplacingFile file(path);
        QVERIFY(file.descriptor() >= 0);
        QVERIFY(::_write(file.descriptor(), "nowa!", 5) == 5);
        QVERIFY(file.commit());
    }
    QFile now(path);
    QVERIFY(now.open(QIODevice::ReadOnly));
    QCOMPARE(now.readAll(), QByteArray("nowa!"));
    now.close();
    // The reader still reads the old take.
    char old[5] = {};
    QCOMPARE(platform::readAt(reader, old, 5, 0), std::int64_t(5));
    QCOMPARE(QByteArray(old, 5), QByteArray("stara"));
    QVERIFY(platform::closeFile(reader));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("się.wav")});
}

QTEST_GUILESS_MAIN(TestWindowsPlatform)
#include "tst_windows_platform.moc"
