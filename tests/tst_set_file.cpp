// A set in one file: written by the program, read back on another data
// folder byte for byte, a name that is taken, and every kind of hostile
// archive refused with nothing left behind.

#include "materials/set_file.h"
#include "platform/paths.h"
#include "support/linux_only.h"
#include "support/process.h"
#include "support/system_entries.h"
#include "support/wav.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Comparing two
// reads therefore proves something only once both files are known to exist, which is why the
// export test compares the listings first.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every path below `root`, hidden ones included, relative to it.
QStringList everything(const QString &root)
{
    QStringList found;
    // The hidden and system filters matter as much as the rest: without them a leftover hidden
    // folder or a special file would not be listed, and the checks that nothing stays behind would
    // pass by mistake.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order. Sorted, the list can be compared with a literal one, such as
    // "sets" before "z.kirela".
    found.sort();
    return found;
}

// The checksum each zip member carries, worked out bit by bit without a table. No data at all
// gives 0, as the starting value is inverted again at the end.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        // The cast keeps a byte above 0x7F from being sign-extended where char is signed, which
        // would flip the upper 24 bits as well.
        crc ^= quint8(c);
        // The subtraction in the step makes a mask: all ones when the lowest bit is set, 0 when it
        // is not, so the constant is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The kinds of file a zip member's Unix mode claims, as the format has
// them on every system.
constexpr quint32 Regular = 0100000, Folder = 0040000, Pipe = 0010000, Link = 0120000,
                  CharDevice = 0020000, BlockDevice = 0060000;

// One member of a zip made by hand, stored, with the Unix mode it claims.
struct Member {
    QByteArray name;
    QByteArray data;
    quint32 mode = Regular | 0644;
};

// Writes what it is given without checking it, so a member may have a name, a type or bytes that
// an ordinary packer would not produce. Sizes must fit 32 bits, and name lengths and the number of
// members 16.
QByteArray zip(const QList<Member> &members)
{
    using testsupport::put16;
    using testsupport::put32;
    // Both are filled in one pass: each member's header and data go to `out`, its directory entry
    // to `central`, which is appended only after the last member.
    QByteArray out, central;
    for (const Member &m : members) {
        // Taken before the header is appended, since the directory entry has to point at the
        // header's first byte.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(m.data);
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800); // names in UTF-8
        put16(out, 0);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        // The packed and the unpacked size, equal because the data is stored as it is.
        put32(out, quint32(m.data.size()));
        put32(out, quint32(m.data.size()));
        put16(out, quint16(m.name.size()));
        put16(out, 0);
        out += m.name + m.data;
        put32(central, 0x02014b50);
        // The high byte says that the entry was made on Unix, which gives the mode written further
        // down its meaning.
        put16(central, (3 << 8) | 20);
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, quint32(m.data.size()));
        put32(central, quint32(m.data.size()));
        put16(central, quint16(m.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // The mode sits in the upper 16 bits, and only here, as the local header has no field for
        // it. Link | 0777 is 0xA1FF and is written as 0xA1FF0000.
        put32(central, m.mode << 16);
        put32(central, offset);
        central += m.name;
    }
    // Where the directory starts, so it has to be read before `central` is appended; the end
    // record repeats it for the reader.
    const quint32 at = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count for this part of the archive, then for the whole; with a single part they are the
    // same.
    put16(out, quint16(members.size()));
    put16(out, quint16(members.size()));
    put32(out, quint32(central.size()));
    put32(out, at);
    put16(out, 0);
    return out;
}

// A zip written by libarchive with deflate, for members too large to store.
QByteArray deflated(const QList<Member> &members)
{
    // The callback below appends to this array through the pointer handed over at opening, so it
    // has to live until the archive is closed.
    QByteArray out;
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_zip_set_compression_deflate(a);
    // Asks for no padding after the last block, so the bytes end where the zip does.
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open2(
        a, &out, nullptr,
        [](archive *, void *buffer, const void *data, size_t length) -> la_ssize_t {
            static_cast<QByteArray *>(buffer)->append(static_cast<const char *>(data), qsizetype(length));
            // The number of bytes taken; returning fewer would tell libarchive that some are still
            // to be written.
            return la_ssize_t(length);
        },
        nullptr, nullptr);
    for (const Member &m : members) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.constData());
        // Every member becomes a plain file with mode 0644 here; `m.mode` is not looked at.
        // Members of another kind have to go through zip().
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, m.data.size());
        archive_write_header(a, e);
        archive_write_data(a, m.data.constData(), size_t(m.data.size()));
        archive_entry_free(e);
    }
    // Closing writes the zip's directory through the callback, so `out` is complete only after
    // this.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

// The name in it decides the folder: the tests below expect "Zestaw", and "Zestaw (2)" when that
// is taken.
const QByteArray Manifest = R"({"name": "Zestaw", "date": "2027-01-01T10:00:00Z", "version": "1.2"})";

Member manifest(const QByteArray &text = Manifest)
{
    return {"kirela-zestaw.json", text};
}

// The content is a proper small recording, so in a row that is to be refused the name alone is at
// fault.
Member recording(const QByteArray &name)
{
    return {name, testsupport::tinyWav()};
}

} // namespace

class TestSetFile : public QObject {
    Q_OBJECT

private slots:
    void exportThenImportElsewhereIsByteForByte();
    void aTakenNameGetsTheNextNumber();
    void aGoodHandMadeFileIsTaken();
    // Qt Test finds this function by its "_data" ending and runs the test of the same name once
    // for each row.
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void theSetsNameLeadsNowhereElse();
    void aSetWithABadNameIsNotWritten();
};

void TestSetFile::exportThenImportElsewhereIsByteForByte()
{
    QTemporaryDir dir;
    const QString set = dir.filePath(QStringLiteral("home1/kirela/Zestawy/Moje sylaby"));
    // "mą.wav" carries a letter outside ASCII through the archive. "I.wav" is a single letter that
    // is accepted, unlike "b.wav" among the refused rows.
    testsupport::writeRecordings(set, {QStringLiteral("ma.wav"), QStringLiteral("mą.wav"), QStringLiteral("I.wav")});
    testsupport::writeRecordings(set + QStringLiteral("/wyrazy"), {QStringLiteral("mama.wav")});
    {
        // The block ends before the program is run, which closes the file and writes out what is
        // still buffered; the other process could otherwise read a shorter recording.
        QFile longer(set + QStringLiteral("/mą.wav"));
        QVERIFY(longer.open(QIODevice::WriteOnly));
        longer.write(testsupport::tinyWav(40000));
    }
    const QString file = dir.filePath(QStringLiteral("Moje sylaby.kirela"));
    // The program's own command, as a teacher would run it.
    testsupport::ProcessOptions options;
    // Points the child at home1 as its data folder, so that it works with this test's set and not
    // with the data of whoever runs the test.
    options.environment.insert(QString::fromLatin1(platform::UserDataVariable),
                               platform::nativePath(dir.filePath(QStringLiteral("home1"))));
    const testsupport::ProcessRun run = testsupport::runProcess(
        QStringLiteral(KIRELA_BINARY), {QStringLiteral("--export"), file, set}, options);
    QVERIFY2(run.finished && run.status == 0, qPrintable(run.err));

    // Nothing has made this folder yet; the import has to create the whole path itself.
    const QString otherSets = dir.filePath(QStringLiteral("home2/kirela/Zestawy"));
    const setfile::Imported imported = setfile::importSet(file, otherSets);
    QVERIFY2(imported.ok, qPrintable(imported.error));
    QCOMPARE(imported.folder, otherSets + QStringLiteral("/Moje sylaby"));
    QCOMPARE(imported.manifest.name, QStringLiteral("Moje sylaby"));
    QVERIFY(imported.manifest.date.isValid());
    QVERIFY(!imported.manifest.version.isEmpty());
    // The listings are compared before the contents. The loop goes over the source's names only,
    // so by itself it would not notice an extra file in the imported set.
    const QStringList names = everything(set);
    QCOMPARE(everything(imported.folder), names);
    for (const QString &name : names)
        if (QFileInfo(set + QLatin1Char('/') + name).isFile())
            QVERIFY2(readAll(set + QLatin1Char('/') + name) == readAll(imported.folder + QLatin1Char('/') + name),
                     qPrintable(name));
    // Nothing but the set in the other sets' folder: the hidden folder is gone.
    QCOMPARE(QDir(otherSets).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Moje sylaby")});
}

void TestSetFile::aTakenNameGetsTheNextNumber()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("z.kirela"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(zip({manifest(), recording("ba.wav")}));
    out.close();
    const QString sets = dir.filePath(QStringLiteral("sets"));
    QDir().mkpath(sets + QStringLiteral("/Zestaw"));
    QFile marker(sets + QStringLiteral("/Zestaw/stary.wav"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("stary");
    marker.close();
    // The same file is imported twice: "Zestaw" is taken by the folder made above, so the first
    // import gets (2), and as that now exists the second gets (3).
    QCOMPARE(setfile::importSet(file, sets).folder, sets + QStringLiteral("/Zestaw (2)"));
    QCOMPARE(setfile::importSet(file, sets).folder, sets + QStringLiteral("/Zestaw (3)"));
    // Nothing replaced.
    QCOMPARE(readAll(sets + QStringLiteral("/Zestaw/stary.wav")), QByteArray("stary"));
    // The import did not merge its recordings into the folder that was there.
    QVERIFY(!QFile::exists(sets + QStringLiteral("/Zestaw/ba.wav")));
    // A long name stays a valid one with its number.
    const QString longName(64, QLatin1Char('a'));
    QDir().mkpath(sets + QLatin1Char('/') + longName);
    // The number takes 4 characters, so the 64 letters are cut to 60 and the result is 64 long
    // again. The folder is made first because a free name would get no number.
    QCOMPARE(setfile::freeName(longName, sets), QString(60, QLatin1Char('a')) + QStringLiteral(" (2)"));
}

void TestSetFile::aGoodHandMadeFileIsTaken()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("z.kirela"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The manifest last, the words folder named; a member that claims to be
    // a pipe is read by the archive library as a plain file, and made so.
    out.write(zip({recording("ba.wav"), {"wyrazy/", {}, Folder | 0755}, recording("wyrazy/baba.wav"),
                   {"be.wav", "x", Pipe | 0644}, manifest()}));
    out.close();
    const setfile::Imported imported = setfile::importSet(file, dir.filePath(QStringLiteral("sets")));
    QVERIFY2(imported.ok, qPrintable(imported.error));
    // The manifest was read although it came last, and it is not among the set's files.
    QCOMPARE(everything(imported.folder),
             (QStringList{QStringLiteral("ba.wav"), QStringLiteral("be.wav"), QStringLiteral("wyrazy"),
                          QStringLiteral("wyrazy/baba.wav")}));
    QVERIFY(testsupport::isPlainFileItself(imported.folder + QStringLiteral("/be.wav")));
    QCOMPARE(readAll(imported.folder + QStringLiteral("/be.wav")), QByteArray("x"));
    // The set's folder has a set's mode, not the hidden folder's (where the
    // system keeps modes).
    if (const std::optional<int> mode = testsupport::modeBits(imported.folder))
        QCOMPARE(*mode, 0755);
}

void TestSetFile::hostileFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("archive");
    // A piece of the expected message, looked for with contains(), so a row shows that the file
    // was refused for its own reason and not for another.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("entryLimit"); // MiB, 0 for the program's own
    QTest::addColumn<int>("totalLimit");
    const Member good = recording("ba.wav");
    const QString name = QStringLiteral("niedozwoloną nazwę");
    const QString link = QStringLiteral("dowiązanie albo plik specjalny");
    const QString big = QStringLiteral("za duży");
    const QString damaged = QStringLiteral("uszkodzony");
    // The good recording stands before the bad name, so the refusal may come when something is
    // already unpacked, and that has to be cleared away too.
    QTest::newRow("dot dot") << zip({manifest(), good, recording("../ba.wav")}) << name << 0 << 0;
    // Starts inside the permitted folder and climbs two levels, ending beside the set's folder:
    // looking only at how the name begins would not catch it.
    QTest::newRow("dot dot inside") << zip({manifest(), recording("wyrazy/../../ba.wav")}) << name << 0 << 0;
    QTest::newRow("absolute path") << zip({manifest(), recording("/tmp/kirela-outside.wav")}) << name << 0 << 0;
    QTest::newRow("symbolic link") << zip({manifest(), good, {"be.wav", "/etc/passwd", Link | 0777}}) << link << 0 << 0;
    // The last member's path leads through the link; were the link made and followed, the
    // recording would land in /tmp.
    QTest::newRow("link as a folder") << zip({manifest(), {"wyrazy", "/tmp", Link | 0777}, recording("wyrazy/x.wav")}) << link << 0 << 0;
    QTest::newRow("character device") << zip({manifest(), {"be.wav", {}, CharDevice | 0644}}) << link << 0 << 0;
    QTest::newRow("block device") << zip({manifest(), {"be.wav", {}, BlockDevice | 0644}}) << link << 0 << 0;
    // The manifest and s0.wav to s199.wav make 201 members, each acceptable alone; only their
    // number is at fault.
    QList<Member> many{manifest()};
    for (int i = 0; i < 200; ++i)
        many << recording(QByteArrayLiteral("s") + QByteArray::number(i) + ".wav");
    QTest::newRow("201 entries") << zip(many) << big << 0 << 0;
    // One byte over: 67108865 zeros, which deflate packs into very little, so the size of the
    // archive itself gives no hint.
    QTest::newRow("entry over 64 MiB")
        << deflated({manifest(), {"ba.wav", QByteArray((64 << 20) + 1, '\0')}}) << big << 0 << 0;
    // Each member within its bound, together over theirs: only counting
    // as they unpack can stop it.
    QTest::newRow("total over the bound")
        << deflated({manifest(), {"ba.wav", QByteArray(3 << 20, '\0')}, {"be.wav", QByteArray(3 << 20, '\0')}})
        << big << 4 << 5;
    QTest::newRow("space in a name") << zip({manifest(), recording("b a.wav")}) << QStringLiteral("spacj") << 0 << 0;
    QTest::newRow("one letter") << zip({manifest(), recording("b.wav")}) << QStringLiteral("b.wav") << 0 << 0;
    // The bytes FF and FE cannot occur in UTF-8, while the flag written by zip() claims that the
    // name is in it.
    QTest::newRow("not UTF-8") << zip({manifest(), recording("b\xff\xfe.wav")}) << name << 0 << 0;
    QTest::newRow("hidden") << zip({manifest(), good, recording(".ba.wav")}) << name << 0 << 0;
    QTest::newRow("not a recording") << zip({manifest(), good, {"run.sh", "rm -rf ~"}}) << name << 0 << 0;
    // One level below "wyrazy" is accepted in the hand-made file above; a second level is not.
    QTest::newRow("deep folder") << zip({manifest(), good, recording("wyrazy/a/ba.wav")}) << name << 0 << 0;
    QTest::newRow("no manifest") << zip({good}) << damaged << 0 << 0;
    // The members are fine here. The name inside the manifest is what would lead out of the sets'
    // folder.
    QTest::newRow("bad set name") << zip({manifest(R"({"name": "../x"})"), good}) << QStringLiteral("nazwę zestawu") << 0 << 0;
    QTest::newRow("no recordings") << zip({manifest()}) << QStringLiteral("nie zawiera nagrań") << 0 << 0;
    QByteArray cut = zip({manifest(), good, recording("be.wav")});
    // Half of the bytes lose at least the end record, which is written last. `cut` itself stays
    // whole and serves the next row.
    QTest::newRow("cut short") << cut.left(cut.size() / 2) << damaged << 0 << 0;
    QByteArray spoilt = cut;
    // Exclusive or with a value other than 0 is sure to change the byte. The length stays the same
    // and the stored checksum no longer fits. This works because the data is stored unpacked, so
    // "RIFF" can be found in it.
    spoilt[spoilt.indexOf("RIFF") + 30] = spoilt[spoilt.indexOf("RIFF") + 30] ^ 0x55;
    QTest::newRow("wrong checksum") << spoilt << damaged << 0 << 0;
    QTest::newRow("not an archive") << QByteArray("To nie jest zestaw.\n") << damaged << 0 << 0;
    QTest::newRow("empty file") << QByteArray() << damaged << 0 << 0;
}

void TestSetFile::hostileFilesAreRefused()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, message);
    QFETCH(int, entryLimit);
    QFETCH(int, totalLimit);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("z.kirela"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(archive);
    out.close();
    const QString sets = dir.filePath(QStringLiteral("sets"));
    setfile::Limits limits;
    // A row's 0 keeps the program's own bound. With 4 and 5 the bounds are 4194304 and 5242880
    // bytes: two members of 3 MiB each pass the first, and their 6 MiB together exceed the second.
    if (entryLimit)
        limits.entryBytes = qint64(entryLimit) << 20;
    if (totalLimit)
        limits.totalBytes = qint64(totalLimit) << 20;
    const setfile::Imported imported = setfile::importSet(file, sets, limits);
    QVERIFY(!imported.ok);
    QVERIFY2(imported.error.contains(message), qPrintable(imported.error));
    QVERIFY(imported.folder.isEmpty());
    // The sets' folder is empty again, hidden folder and all, and nothing
    // was written beside the archive.
    QCOMPARE(everything(dir.path()), (QStringList{QStringLiteral("sets"), QStringLiteral("z.kirela")}));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/kirela-outside.wav")));
}

void TestSetFile::theSetsNameLeadsNowhereElse()
{
    // A set's name that Windows would read as a way out of the sets'
    // folder, and a member's name that it would read as a hidden stream of
    // another file: refused there; on Linux letters of a name like any
    // other. Either way nothing is written outside the sets' folder.
    const QList<Member> sets[] = {
        {manifest(R"({"name": "x\\..\\..\\poza"})"), recording("ba.wav")},
        {manifest(), recording("ba.wav"), recording("be:x.wav")},
    };
    for (const QList<Member> &members : sets) {
        // A new folder for each archive, so the listing below shows what that one import wrote.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("z.kirela"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(zip(members));
        out.close();
        const setfile::Imported imported = setfile::importSet(file, dir.filePath(QStringLiteral("sets")));
        if (testsupport::OnLinux) {
            QVERIFY2(imported.ok, qPrintable(imported.error));
            // The parent is still "sets", so the backslashes in the name were not taken as
            // separators.
            QCOMPARE(QFileInfo(imported.folder).dir().dirName(), QStringLiteral("sets"));
            const QString set = QStringLiteral("sets/") + QFileInfo(imported.folder).fileName();
            QStringList files{QStringLiteral("sets"), set, QStringLiteral("z.kirela")};
            // mid(1) leaves out the manifest, which is not kept in the set; each list above must
            // therefore have it first.
            for (const Member &m : members.mid(1))
                files << set + QLatin1Char('/') + QString::fromUtf8(m.name);
            // Brings the expected names into the order everything() returns.
            files.sort();
            QCOMPARE(everything(dir.path()), files);
        } else {
            QVERIFY(!imported.ok);
            QVERIFY2(imported.error.contains(QStringLiteral("niedozwoloną nazwę")), qPrintable(imported.error));
            QCOMPARE(everything(dir.path()), (QStringList{QStringLiteral("sets"), QStringLiteral("z.kirela")}));
        }
    }
}

void TestSetFile::aSetWithABadNameIsNotWritten()
{
    QTemporaryDir dir;
    testsupport::writeRecordings(dir.filePath(QStringLiteral("set")), {QStringLiteral("b a.wav")});
    QString error;
    const QString file = dir.filePath(QStringLiteral("z.kirela"));
    // The same name with a space that the import refuses, so the program does not write a file it
    // would not take back.
    QVERIFY(!setfile::exportSet(dir.filePath(QStringLiteral("set")), file, &error));
    QVERIFY(error.contains(QStringLiteral("b a.wav")));
    // A refused export leaves no file under the chosen name, not even a partly written one.
    QVERIFY(!QFile::exists(file));
    // A folder without recordings is refused as well, matching the import's "no recordings" row.
    QDir().mkpath(dir.filePath(QStringLiteral("empty")));
    QVERIFY(!setfile::exportSet(dir.filePath(QStringLiteral("empty")), file, &error));
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestSetFile)
#include "tst_set_file.moc"
