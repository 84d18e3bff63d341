// The recorder's rules without any window: set names, syllables, where the
// sets live, and the cut and level of a take.

#include "folder/scan.h"
#include "platform/paths.h"
#include "recorder/set_rules.h"
#include "recorder/take.h"
#include "support/file_modes.h"
#include "support/linux_only.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <sndfile.h>

// Qt Test calls each private slot as a test, and a slot ending in _data first fills the table
// whose rows are then fed one by one to the slot of the same name. The name and syllable tables
// pair an input with the exact message expected, where an empty message means the input is
// accepted. The take tests build their sound in memory, so no microphone or sample file is needed.
// Nothing is shared between tests through members; only setsFolder() touches process-wide state,
// an environment variable.
class TestRecorderRules : public QObject {
    Q_OBJECT

private slots:
    void setName_data();
    void setName();
    void syllables_data();
    void syllables();
    void recordingName_data();
    void recordingName();
    void setsFolder();
    void processTake_data();
    void processTake();
    void writeTakeLeavesNoHalfFile();
};

void TestRecorderRules::setName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // A null QString compares equal to an empty one, so these rows hold whichever of the two the
    // rule returns for a good name.
    const QString none;
    QTest::newRow("good") << QStringLiteral("Moje sylaby") << none;
    QTest::newRow("polish") << QStringLiteral("Zażółć gęślą") << none;
    QTest::newRow("empty") << QString() << QStringLiteral("Podaj nazwę zestawu.");
    QTest::newRow("slash") << QStringLiteral("a/b")
                           << QStringLiteral("Nazwa zestawu nie może zawierać znaku „/”.");
    QTest::newRow("dot first") << QStringLiteral(".ukryty")
                               << QStringLiteral("Nazwa zestawu nie może zaczynać się od kropki.");
    QTest::newRow("dot dot") << QStringLiteral("..")
                             << QStringLiteral("Nazwa zestawu nie może zaczynać się od kropki.");
    QTest::newRow("dot inside") << QStringLiteral("a.b") << none;
    // Each of these letters takes two bytes in UTF-8, so the name is 128 bytes long and would be
    // refused if the limit of 64 counted bytes.
    QTest::newRow("64 letters") << QString(64, QChar(0x105)) << none;
    QTest::newRow("65 letters") << QString(65, QLatin1Char('a'))
                                << QStringLiteral("Nazwa zestawu może mieć najwyżej 64 znaki.");
    // Characters, not bytes nor UTF-16 units: 64 letters outside the BMP.
    QTest::newRow("64 wide") << QString::fromUcs4(std::u32string(64, U'\U0001F600').c_str()) << none;
    // Half of a surrogate pair stands for no character and has no UTF-8 form, so it must be
    // refused even though the name is short.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800))
                                    << QStringLiteral("Nazwa zestawu zawiera niedozwolony znak.");
    QTest::newRow("tab") << QStringLiteral("a\tb")
                         << QStringLiteral("Nazwa zestawu zawiera niedozwolony znak.");
    // Windows reads "\" as a folder's end (this name would leave the sets'
    // folder) and ":" as a file's hidden stream; on Linux both are letters
    // of a name like any other.
    const bool onLinux = testsupport::OnLinux;
    QTest::newRow("backslash") << QStringLiteral("a\\..\\..\\x")
                               << (onLinux ? none : QStringLiteral("Nazwa zestawu nie może zawierać znaku „\\”."));
    QTest::newRow("colon") << QStringLiteral("C:x")
                           << (onLinux ? none : QStringLiteral("Nazwa zestawu nie może zawierać znaku „:”."));
}

void TestRecorderRules::setName()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QCOMPARE(recorder::setNameProblem(name), message);
}

// Each row holds a whole list of syllables and a list of messages of the same length, where
// message n belongs to syllable n.
void TestRecorderRules::syllables_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");
    const QString ok;
    const QString space = QStringLiteral("Sylaba nie może zawierać spacji.");
    const QString stop = QStringLiteral("Sylaba nie może zawierać znaku „/” ani „.”.");
    const QString utf8 = QStringLiteral("Sylaba zawiera znak, którego nie da się zapisać w UTF-8.");
    // An empty row among filled ones is no error: it gets an empty message like the good ones.
    QTest::newRow("good and empty") << QStringList{QStringLiteral("ma"), QString(), QStringLiteral("łódź")}
                                    << QStringList{ok, ok, ok};
    QTest::newRow("space") << QStringList{QStringLiteral("m a"), QStringLiteral("ma ")}
                           << QStringList{space, space};
    // A vowel is written as "a.1.wav", which the folder's rules take.
    QTest::newRow("one letter") << QStringList{QStringLiteral("a"), QStringLiteral("I"),
                                               QStringLiteral("y"), QStringLiteral("ą")}
                                << QStringList{ok, ok, ok, ok};
    QTest::newRow("slash and dot") << QStringList{QStringLiteral("m/a"), QStringLiteral("ma.wav"),
                                                  QStringLiteral("..")}
                                   << QStringList{stop, stop, stop};
    // The second half of a surrogate pair standing alone cannot be encoded, even after a good
    // letter.
    QTest::newRow("not utf-8") << QStringList{QStringLiteral("m") + QChar(0xDC00)}
                               << QStringList{utf8};
    // What Windows keeps out of a name (see setName_data()).
    QTest::newRow("backslash and colon")
        << QStringList{QStringLiteral("m\\a"), QStringLiteral("m:a")}
        << (testsupport::OnLinux ? QStringList{ok, ok}
                                 : QStringList{QStringLiteral("Sylaba nie może zawierać znaku „\\”."),
                                               QStringLiteral("Sylaba nie może zawierać znaku „:”.")});
    // Row numbers in the messages count from 1 and point to the first holder. "MA" in row 3
    // clashes with "Ma" in row 1, and "łódź" in row 5 with "ŁÓDŹ" in row 4, so the case must be
    // folded for Polish letters too, not just for ASCII.
    QTest::newRow("twice, case ignored")
        << QStringList{QStringLiteral("Ma"), QStringLiteral("me"), QStringLiteral("MA"),
                       QStringLiteral("ŁÓDŹ"), QStringLiteral("łódź")}
        << QStringList{ok, ok, QStringLiteral("Ta sylaba jest już w wierszu 1."), ok,
                       QStringLiteral("Ta sylaba jest już w wierszu 4.")};
    // A bad row is no earlier holder of the syllable.
    QTest::newRow("twice after a bad row") << QStringList{QStringLiteral("m a"), QStringLiteral("m a")}
                                           << QStringList{space, space};
    // With the four characters of ".wav", 251 letters make a file name of 255 bytes, the usual
    // limit on Linux file systems, while 252 make 256. Two different letters are used so that the
    // rows can't be taken for repeats.
    QTest::newRow("too long") << QStringList{QString(252, QLatin1Char('a')), QString(251, QLatin1Char('b'))}
                              << QStringList{QStringLiteral("Sylaba jest za długa."), ok};
}

void TestRecorderRules::recordingName_data()
{
    QTest::addColumn<QString>("syllable");
    QTest::addColumn<QString>("file");
    QTest::newRow("syllable") << "ma" << "ma.wav";
    QTest::newRow("a vowel") << "a" << "a.1.wav";
    QTest::newRow("y") << "y" << "y.1.wav";
    // Case matters here: the capital gets no ".1", while the small vowels above do.
    QTest::newRow("I as the folder's rule allows it") << "I" << "I.wav";
    // One letter but two bytes in UTF-8, and it too goes without the ".1".
    QTest::newRow("two bytes") << QStringLiteral("ó") << QStringLiteral("ó.wav");
}

// Checks the way there and back: the file name made from a syllable must give the same syllable
// again, so the ".1" put in for a vowel has to be taken off. The name must also pass the folder's
// own check, or a recorded set could not be read back.
void TestRecorderRules::recordingName()
{
    QFETCH(QString, syllable);
    QFETCH(QString, file);
    QCOMPARE(recorder::recordingName(syllable), file);
    QCOMPARE(recorder::syllableOf(file), syllable);
    QVERIFY(folder::checkNames({file}).pass);
}

// The list is judged in one call because a repeated syllable can be found only by comparing rows.
void TestRecorderRules::syllables()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    QCOMPARE(recorder::syllableProblems(rows), messages);
}

void TestRecorderRules::setsFolder()
{
    const QByteArray saved = qgetenv(platform::UserDataVariable);
    // Building on the root path gives an absolute folder on Linux and Windows alike; on Linux it
    // is "/dane".
    const QString data = QDir::rootPath() + QStringLiteral("dane");
    qputenv(platform::UserDataVariable, QFile::encodeName(data));
    const QChar d = folder::Delimiter;
    const QString sets = platform::nativePath(data) + d + QStringLiteral("kirela") + d + QStringLiteral("Zestawy");
    QCOMPARE(recorder::setsFolder(), sets);
    QCOMPARE(recorder::setFolder(QStringLiteral("Moje")), sets + d + QStringLiteral("Moje"));
    // An unusable variable is passed over for the system's own folder.
    for (const char *unusable : {"", "relative/path"}) {
        qputenv(platform::UserDataVariable, unusable);
        QVERIFY(QDir::isAbsolutePath(recorder::setsFolder()));
        // Being absolute is not enough: a relative value joined to the current folder would pass
        // the check above, so its text must not appear at all.
        QVERIFY(!recorder::setsFolder().contains(QLatin1String("relative")));
        // The exact fallback is compared only where the variable is the XDG one, whose standard
        // default is .local/share in the home folder.
        if (QLatin1String(platform::UserDataVariable) == QLatin1String("XDG_DATA_HOME"))
            QCOMPARE(recorder::setsFolder(), QDir::homePath() + QStringLiteral("/.local/share/kirela/Zestawy"));
    }
    qputenv(platform::UserDataVariable, saved);
}

// Up to 50 ms are kept before the sound and up to 100 ms after it, or less if the take has less.
// So "middle" gives 50 + 300 + 100 = 450, "sound at the start" 0 + 300 + 100 = 400, and "short
// margins" 20 + 300 + 30 = 350.
void TestRecorderRules::processTake_data()
{
    QTest::addColumn<int>("silenceBefore"); // ms
    QTest::addColumn<int>("sound");         // ms
    QTest::addColumn<int>("silenceAfter");  // ms
    QTest::addColumn<int>("keptLength");    // ms
    QTest::newRow("middle") << 500 << 300 << 500 << 450;
    QTest::newRow("sound at the start") << 0 << 300 << 500 << 400;
    QTest::newRow("sound to the end") << 500 << 300 << 0 << 350;
    QTest::newRow("short margins") << 20 << 300 << 30 << 350;
    QTest::newRow("silence") << 1000 << 0 << 0 << 0;
}

void TestRecorderRules::processTake()
{
    QFETCH(int, silenceBefore);
    QFETCH(int, sound);
    QFETCH(int, silenceAfter);
    QFETCH(int, keptLength);
    const int r = recorder::TakeRate;
    std::vector<float> in;
    // Noise just under the silence level stays silence.
    const float floor = float(recorder::fromDb(-41.0));
    // The sign flips at every sample, so the noise sits at its full level throughout. Multiplying
    // before dividing keeps the count exact: 20 ms at 48000 samples a second are 960 samples.
    for (int i = 0; i < silenceBefore * r / 1000; ++i)
        in.push_back(i % 2 ? floor : -floor);
    // A 220 Hz tone with a peak of 0.3, about -10.5 dB, stands well above the noise at -41 dB.
    for (int i = 0; i < sound * r / 1000; ++i)
        in.push_back(0.3f * float(std::sin(2 * M_PI * 220.0 * i / r)));
    for (int i = 0; i < silenceAfter * r / 1000; ++i)
        in.push_back(i % 2 ? floor : -floor);

    const recorder::ProcessedTake take = recorder::processTake(in);
    QCOMPARE(take.heard, sound > 0);
    // An unheard take has no samples, so the checks below, which read the first and last one, must
    // not be reached.
    if (!take.heard) {
        QVERIFY(take.samples.empty());
        return;
    }
    // The 2 ms of slack allow for rounding and for the tone starting from zero, which crosses the
    // silence level slightly after its first sample.
    QVERIFY2(std::abs(recorder::lengthMilliseconds(std::int64_t(take.samples.size())) - keptLength) <= 2,
             qPrintable(QString::number(take.samples.size())));
    QVERIFY(std::abs(recorder::toDb(recorder::peakOf(take.samples)) - recorder::TargetPeakDb) < 0.01);
    // Faded to nothing at both ends, and in 10 ms.
    QCOMPARE(take.samples.front(), 0.0f);
    QVERIFY(std::fabs(take.samples.back()) < 0.01f);
    const int fade = r * recorder::FadeMilliseconds / 1000;
    const auto &s = take.samples;
    float early = 0;
    // Looks at the first quarter of the fade only. When the sound starts the take, the tone
    // reaches its first crest after about 1.1 ms, inside the 2.5 ms that are a quarter of 10 ms,
    // so a start without a fade would show its full height here.
    for (int i = 0; i < fade / 4; ++i)
        early = std::max(early, std::fabs(s[size_t(i)]));
    QVERIFY(early < 0.3f);
}

void TestRecorderRules::writeTakeLeavesNoHalfFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ma.wav"));
    std::vector<float> samples(4800);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * float(std::sin(double(i) / 10.0));
    QVERIFY(recorder::writeTake(path, samples));
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // fail the comparison.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ma.wav")});
    // Qt reports the owner's rights twice, as Owner and as User, the latter for the user running
    // the test, so both sets are expected. Together they mean rw-r--r--.
    if (testsupport::fileModesKept(dir.path()))
        QCOMPARE(QFileInfo(path).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                     | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    // libsndfile wants the format field to be zero when a file is opened for reading, hence the
    // empty braces; sf_open() then fills the structure in.
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    QVERIFY(f);
    // Closed before the comparisons because a failed one returns at once. The structure is the
    // test's own, so its values outlive the handle.
    sf_close(f);
    QCOMPARE(info.samplerate, 48000);
    QCOMPARE(info.channels, 1);
    QCOMPARE(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QCOMPARE(info.frames, sf_count_t(4800));

    // A folder that cannot be written: false, and the old file stays.
    // (The superuser writes there all the same, and Windows keeps no such
    // mode on a folder: there the folder is seen to take a file.)
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Trying to create a file shows whether the folder really refuses writes, whatever the user or
    // system. If the probe was created, it is removed again.
    QFile probe(dir.filePath(QStringLiteral("probe")));
    const bool folderRefuses = !probe.open(QIODevice::WriteOnly);
    probe.remove();
    // Ten samples instead of 4800, so the length alone tells which of the two takes the file holds
    // afterwards.
    const bool written = recorder::writeTake(path, std::vector<float>(10, 0.1f));
    // The rights come back before any check, since a failed check leaves the function and the
    // temporary folder could then not be emptied.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (folderRefuses) {
        QVERIFY(!written);
        QCOMPARE(recorder::recordingFrames(path), std::int64_t(4800));
    }
    // A folder that does not exist: false, nothing made.
    QVERIFY(!recorder::writeTake(dir.filePath(QStringLiteral("brak/ma.wav")), samples));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("brak"))));
}

QTEST_GUILESS_MAIN(TestRecorderRules)
#include "tst_recorder_rules.moc"
