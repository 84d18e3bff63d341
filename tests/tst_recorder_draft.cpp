// The recorder's draft without any window: what a user's actions make of
// the rows, whether the set may be saved, what saving writes, copies and
// removes, and that plan carried out on disk.

#include "board/words.h"
#include "folder/scan.h"
#include "folder/sets.h"
#include "platform/paths.h"
#include "recorder/draft.h"
#include "recorder/set_files.h"
#include "recorder/set_rules.h"
#include "recorder/take.h"

#include "support/file_modes.h"
#include "support/linux_only.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

const QString NothingHeard = QStringLiteral("Nic nie słychać. Nagraj jeszcze raz.");
const QString Space = QStringLiteral("Sylaba nie może zawierać spacji.");
const QString Unrecorded = QStringLiteral("Nagraj tę sylabę albo wyczyść pole.");
const QString WordUnrecorded = QStringLiteral("Nagraj ten wyraz albo wyczyść pole.");

std::vector<float> tone(size_t frames)
{
    std::vector<float> s(frames);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * float(std::sin(double(i) / 10.0));
    return s;
}

// Plays `steps` on `draft`, one action a line:
//   name TEXT            the set's name typed
//   type ROW [TEXT]      a syllable typed (or the row cleared)
//   take ROW             a new take recorded
//   note ROW TEXT        a message about the row's recording
//   load NAME SYL... [/ WORD...]
//                        the set NAME loaded, with a recording for each SYL
//                        and each WORD ("ma-ma") in its words' folder
// A ROW "w0" is the first of the words' rows.
void play(recorder::Draft &draft, const QStringList &steps)
{
    using recorder::Part;
    for (const QString &step : steps) {
        QStringList w = step.split(QLatin1Char(' '));
        const QString verb = w.takeFirst();
        if (verb == QLatin1String("name")) {
            draft.setName(w.join(QLatin1Char(' ')));
        } else if (verb == QLatin1String("load")) {
            const QString folder = recorder::setFolder(w.takeFirst());
            std::vector<recorder::SavedRecording> found, words;
            bool word = false;
            for (const QString &s : std::as_const(w)) {
                if (s == QLatin1String("/"))
                    word = true;
                else if (word)
                    words.push_back({folder + QStringLiteral("/wyrazy/") + recorder::wordRecordingName(s), s, 9600});
                else
                    found.push_back({folder + QLatin1Char('/') + recorder::recordingName(s), s, 4800});
            }
            draft.load(folder, found, words);
        } else {
            QString at = w.takeFirst();
            const Part part = at.startsWith(QLatin1Char('w')) ? Part::Words : Part::Syllables;
            const int row = at.remove(QLatin1Char('w')).toInt();
            const QString text = w.join(QLatin1Char(' '));
            if (verb == QLatin1String("type"))
                draft.setText(part, row, text);
            else if (verb == QLatin1String("take"))
                draft.setTake(part, row, tone(2400), QString());
            else if (verb == QLatin1String("note"))
                draft.setNote(part, row, text);
            else
                QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
        }
    }
}

constexpr QFile::Permissions Mode755 = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser
                                       | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                       | QFile::ExeOther;

// Every entry of `folder`, hidden ones too, by name.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The names a held folder takes beside itself: its own, and on Windows
// that of the lock file that holds it.
QStringList heldNames(const recorder::HeldFolder &held)
{
    const QString name = QFileInfo(held.path()).fileName();
    if (testsupport::OnLinux)
        return {name};
    return {name, name + QStringLiteral(".lock")};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A path below the sets' folder, as the plan's lines name it.
QString shortPath(const QString &path)
{
    return QDir(folder::userSetsFolder()).relativeFilePath(path);
}

// The plan, one line a step: "replace" when it replaces the set there,
// "copy A/ma.wav B/ma.wav", "write Dom/ma.wav". A recording of the old set
// that no line names goes with it.
QStringList planLines(const recorder::SavePlan &plan)
{
    QStringList lines;
    if (plan.replace)
        lines << QStringLiteral("replace");
    for (const auto &c : plan.copies)
        lines << QStringLiteral("copy %1 %2").arg(shortPath(c.source), shortPath(c.target));
    for (const auto &w : plan.writes)
        lines << QStringLiteral("write ") + shortPath(w.target);
    return lines;
}

} // namespace

class TestRecorderDraft : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void state_data();
    void state();
    void wordState_data();
    void wordState();
    void plan_data();
    void plan();
    void carriedOut();
    void wordsCarriedOut();
    void vowelReadBack();
    void failedSaveLeavesNothing();
    void linkInSetsPlaceIsRefused();
    void newFolderOutlivesASweepBeside();
};

void TestRecorderDraft::initTestCase()
{
    qputenv(platform::UserDataVariable, "/dane");
}

void TestRecorderDraft::state_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("mayBeSaved");
    QTest::addColumn<bool>("ownWork");
    // The messages of the first three rows.
    QTest::addColumn<QStringList>("messages");
    // The rows the synthetic voice would fill.
    QTest::addColumn<std::vector<int>>("unrecorded");
    const QString ok;
    const QStringList quiet{ok, ok, ok};

    QTest::newRow("empty") << QStringList{} << false << false << quiet << std::vector<int>{};
    QTest::newRow("one take") << QStringList{"name Dom", "type 0 ma", "take 0"} << true << true << quiet
                              << std::vector<int>{};
    QTest::newRow("no name") << QStringList{"type 0 ma", "take 0"} << false << true << quiet
                             << std::vector<int>{};
    QTest::newRow("bad name") << QStringList{"name .Dom", "type 0 ma", "take 0"} << false << true << quiet
                              << std::vector<int>{};
    QTest::newRow("take without a syllable")
        << QStringList{"name Dom", "take 0"} << false << true << quiet << std::vector<int>{};
    QTest::newRow("a bad row beside a good one")
        << QStringList{"name Dom", "type 0 ma", "take 0", "type 1 m e"} << false << true
        << QStringList{ok, Space, ok} << std::vector<int>{};
    QTest::newRow("twice")
        << QStringList{"name Dom", "type 0 ma", "take 0", "type 2 MA", "take 2"} << false << true
        << QStringList{ok, ok, QStringLiteral("Ta sylaba jest już w wierszu 1.")} << std::vector<int>{};
    QTest::newRow("typed rows without takes")
        << QStringList{"name Dom", "type 0 ma", "type 1 m e", "type 2 mi"} << false << true
        << QStringList{Unrecorded, Space, Unrecorded} << std::vector<int>{0, 2};
    // Saved, the typed syllable would be lost without a word.
    QTest::newRow("a typed row without a take beside a good one")
        << QStringList{"name Dom", "type 0 ma", "take 0", "type 1 ku"} << false << true
        << QStringList{ok, Unrecorded, ok} << std::vector<int>{1};
    QTest::newRow("loaded, unchanged")
        << QStringList{"name Dom", "load Dom ma me"} << true << false << quiet << std::vector<int>{};
    QTest::newRow("loaded, a syllable changed")
        << QStringList{"name Dom", "load Dom ma", "type 0 mo"} << false << true
        << QStringList{Unrecorded, ok, ok} << std::vector<int>{0};
    QTest::newRow("loaded, changed and back")
        << QStringList{"name Dom", "load Dom ma", "type 0 mo", "type 0 ma"} << true << false << quiet
        << std::vector<int>{};
    QTest::newRow("loaded, a row cleared")
        << QStringList{"name Dom", "load Dom ma me", "type 1"} << true << false << quiet
        << std::vector<int>{};
    // A note stays while the syllable is good, a take or a broken rule
    // ends it.
    QTest::newRow("note shown") << QStringList{"type 0 ma", "note 0 " + NothingHeard} << false << true
                                << QStringList{NothingHeard, ok, ok} << std::vector<int>{0};
    QTest::newRow("note ended by a take")
        << QStringList{"type 0 ma", "note 0 " + NothingHeard, "take 0"} << false << true << quiet
        << std::vector<int>{};
    QTest::newRow("note ended by a broken rule")
        << QStringList{"type 0 ma", "note 0 " + NothingHeard, "type 0 m a", "type 0 ma"} << false << true
        << QStringList{Unrecorded, ok, ok} << std::vector<int>{0};
    QTest::newRow("note kept while typing")
        << QStringList{"type 0 ma", "note 0 " + NothingHeard, "type 0 mo"} << false << true
        << QStringList{NothingHeard, ok, ok} << std::vector<int>{0};
    QTest::newRow("note of the first of twins kept")
        << QStringList{"type 0 ma", "note 0 " + NothingHeard, "type 1 ma"} << false << true
        << QStringList{NothingHeard, QStringLiteral("Ta sylaba jest już w wierszu 1."), ok}
        << std::vector<int>{0};
    QTest::newRow("load drops takes and notes")
        << QStringList{"type 3 mu", "take 3", "note 0 x", "load Dom ma"} << false << false << quiet
        << std::vector<int>{};
}

void TestRecorderDraft::state()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, mayBeSaved);
    QFETCH(bool, ownWork);
    QFETCH(QStringList, messages);
    QFETCH(std::vector<int>, unrecorded);
    recorder::Draft draft;
    play(draft, steps);
    QCOMPARE(draft.mayBeSaved(), mayBeSaved);
    QCOMPARE(draft.holdsOwnWork(), ownWork);
    QCOMPARE((QStringList{draft.message(0), draft.message(1), draft.message(2)}), messages);
    QCOMPARE(draft.rowsWithoutRecording(), unrecorded);
}

void TestRecorderDraft::wordState_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("mayBeSaved");
    QTest::addColumn<bool>("ownWork");
    // The messages of the first two words' rows.
    QTest::addColumn<QStringList>("messages");
    // The words' rows the synthetic voice would fill.
    QTest::addColumn<std::vector<int>>("unrecorded");
    const QString ok;
    const QStringList quiet{ok, ok};
    const QStringList set{"name Dom", "type 0 ma", "take 0", "type 1 ta", "take 1"};
    const QString oneSyllable = QStringLiteral("Oddziel sylaby wyrazu znakiem „-”, np. „ma-ma”.");
    const QString empty = QStringLiteral("Każdy znak „-” musi stać między dwiema sylabami.");

    QTest::newRow("a word recorded") << set + QStringList{"type w0 ma-ma", "take w0"} << true << true << quiet
                                     << std::vector<int>{};
    QTest::newRow("a word of three syllables, one twice")
        << set + QStringList{"type w0 ma-ta-ma", "take w0"} << true << true << quiet << std::vector<int>{};
    // Typed without a take, it would be lost at "Zapisz".
    QTest::newRow("a word without a take")
        << set + QStringList{"type w0 ta-ma"} << false << true << QStringList{WordUnrecorded, ok}
        << std::vector<int>{0};
    // The names the board would not read as a word.
    QTest::newRow("no dash") << set + QStringList{"type w0 mama", "take w0"} << false << true
                             << QStringList{oneSyllable, ok} << std::vector<int>{};
    QTest::newRow("an empty part") << set + QStringList{"type w0 ma--ma", "take w0", "type w1 -ma"} << false
                                   << true << QStringList{empty, empty} << std::vector<int>{};
    QTest::newRow("a dash at the end") << set + QStringList{"type w1 ma-"} << false << true
                                       << QStringList{ok, empty} << std::vector<int>{};
    QTest::newRow("a space") << set + QStringList{"type w0 ma -ma"} << false << true
                             << QStringList{QStringLiteral("Wyraz nie może zawierać spacji."), ok}
                             << std::vector<int>{};
    QTest::newRow("a full stop") << set + QStringList{"type w0 ma.ta-ma"} << false << true
                                 << QStringList{QStringLiteral("Wyraz nie może zawierać znaku „/” ani „.”."), ok}
                                 << std::vector<int>{};
    // What Windows keeps out of a name; on Linux a letter like any other.
    QTest::newRow("a backslash")
        << set + QStringList{"type w0 ma-t\\a", "take w0"} << testsupport::OnLinux << true
        << QStringList{testsupport::OnLinux ? QStringLiteral("Sylaby „t\\a” nie ma w zestawie; „Składanie” go pominie.")
                                            : QStringLiteral("Wyraz nie może zawierać znaku „\\”."),
                       ok}
        << std::vector<int>{};
    QTest::newRow("twice, in another case")
        << set + QStringList{"type w0 ma-ta", "take w0", "type w1 MA-TA", "take w1"} << false << true
        << QStringList{ok, QStringLiteral("Ten wyraz jest już w wierszu 1.")} << std::vector<int>{};
    QTest::newRow("Polish letters")
        << QStringList{"name Dom", "type 0 łó", "take 0", "type 1 dź", "take 1", "type w0 łó-dź", "take w0"}
        << true << true << quiet << std::vector<int>{};
    // The board finds a word's syllable in any letter case.
    QTest::newRow("a syllable in another case")
        << set + QStringList{"type w0 MA-ta", "take w0"} << true << true << quiet << std::vector<int>{};
    // Saved, it would never be offered: said, but no bar to "Zapisz". A
    // word without its take is first asked for it, which is the bar.
    QTest::newRow("a syllable not in the set")
        << set + QStringList{"type w0 ma-ko", "type w1 ko-ta", "take w1"} << false << true
        << QStringList{WordUnrecorded, QStringLiteral("Sylaby „ko” nie ma w zestawie; „Składanie” go pominie.")}
        << std::vector<int>{0};
    QTest::newRow("a syllable not in the set, recorded")
        << set + QStringList{"type w0 ma-ko", "take w0", "type w1 ko-ta", "take w1"} << true << true
        << QStringList{QStringLiteral("Sylaby „ko” nie ma w zestawie; „Składanie” go pominie."),
                       QStringLiteral("Sylaby „ko” nie ma w zestawie; „Składanie” go pominie.")}
        << std::vector<int>{};
    QTest::newRow("a long syllable not in the set, shortened")
        << set + QStringList{"type w0 ma-abcdefghij", "take w0"} << true << true
        << QStringList{QStringLiteral("Sylaby „abcde…” nie ma w zestawie; „Składanie” go pominie."), ok}
        << std::vector<int>{};
    QTest::newRow("a syllable row with a broken rule is no tile")
        << QStringList{"name Dom", "type 0 m a", "type 1 ma", "take 1", "type w0 ma-ma", "take w0"} << false << true
        << quiet << std::vector<int>{};
    QTest::newRow("words alone make no set")
        << QStringList{"name Dom", "type w0 ma-ma", "take w0"} << false << true
        << QStringList{QStringLiteral("Sylaby „ma” nie ma w zestawie; „Składanie” go pominie."), ok}
        << std::vector<int>{};
    QTest::newRow("a note on a word") << set + QStringList{"type w0 ma-ma", "note w0 " + NothingHeard} << false
                                      << true << QStringList{NothingHeard, ok} << std::vector<int>{0};
    QTest::newRow("loaded, unchanged") << QStringList{"name Dom", "load Dom ma ta / ma-ta ta-ta"} << true << false
                                       << quiet << std::vector<int>{};
    QTest::newRow("loaded, a word changed")
        << QStringList{"name Dom", "load Dom ma ta / ma-ta", "type w0 ta-ma"} << false << true
        << QStringList{WordUnrecorded, ok} << std::vector<int>{0};
    QTest::newRow("loaded, a word cleared")
        << QStringList{"name Dom", "load Dom ma ta / ma-ta ta-ta", "type w0"} << true << false << quiet
        << std::vector<int>{};
    QTest::newRow("loaded, a word recorded again")
        << QStringList{"name Dom", "load Dom ma ta / ma-ta", "take w0"} << true << true << quiet
        << std::vector<int>{};
    QTest::newRow("load drops words' takes")
        << QStringList{"type w3 ma-ma", "take w3", "load Dom ma"} << false << false << quiet
        << std::vector<int>{};
}

void TestRecorderDraft::wordState()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, mayBeSaved);
    QFETCH(bool, ownWork);
    QFETCH(QStringList, messages);
    QFETCH(std::vector<int>, unrecorded);
    using recorder::Part;
    recorder::Draft draft;
    play(draft, steps);
    QCOMPARE(draft.mayBeSaved(), mayBeSaved);
    QCOMPARE(draft.holdsOwnWork(), ownWork);
    // "Odrzucić nagrania?" is asked for a word's take too.
    bool wordTake = false;
    for (int i = 0; i < recorder::WordRowCount; ++i)
        wordTake = wordTake || !draft.row(Part::Words, i).take.empty();
    QCOMPARE(draft.hasTakes(), wordTake || !draft.row(0).take.empty() || !draft.row(1).take.empty());
    QCOMPARE((QStringList{draft.message(Part::Words, 0), draft.message(Part::Words, 1)}), messages);
    QCOMPARE(draft.rowsWithoutRecording(Part::Words), unrecorded);
}

void TestRecorderDraft::plan_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("plan");
    QTest::newRow("new set") << QStringList{"name Dom", "type 0 ma", "take 0", "type 2 łódź", "take 2"}
                             << QStringList{"write Dom/ma.wav", "write Dom/łódź.wav"};
    QTest::newRow("a vowel written as a.1.wav")
        << QStringList{"name Dom", "type 0 a", "take 0", "type 1 I", "take 1"}
        << QStringList{"write Dom/a.1.wav", "write Dom/I.wav"};
    QTest::newRow("rows without a recording are left out")
        << QStringList{"name Dom", "type 0 ma", "take 0", "type 1 me", "take 4"}
        << QStringList{"write Dom/ma.wav"};
    // The set the rows came from is made anew, with what the rows keep.
    QTest::newRow("loaded, unchanged")
        << QStringList{"load Dom ma me", "name Dom"}
        << QStringList{"replace", "copy Dom/ma.wav Dom/ma.wav", "copy Dom/me.wav Dom/me.wav"};
    QTest::newRow("loaded, one recorded again")
        << QStringList{"load Dom ma me", "name Dom", "take 1"}
        << QStringList{"replace", "copy Dom/ma.wav Dom/ma.wav", "write Dom/me.wav"};
    QTest::newRow("loaded, a row cleared")
        << QStringList{"load Dom ma me", "name Dom", "type 0"}
        << QStringList{"replace", "copy Dom/me.wav Dom/me.wav"};
    QTest::newRow("loaded, a row renamed and recorded")
        << QStringList{"load Dom ma me", "name Dom", "type 0 mo", "take 0"}
        << QStringList{"replace", "copy Dom/me.wav Dom/me.wav", "write Dom/mo.wav"};
    QTest::newRow("loaded, a row given another's name and recorded")
        << QStringList{"load Dom ma me", "name Dom", "type 0 mo", "type 1 ma", "take 1"}
        << QStringList{"replace", "write Dom/ma.wav"};
    // Saved under another name: the kept recordings are copied, the loaded
    // set is left as it is, and a set of the new name is not replaced
    // unless asked.
    QTest::newRow("loaded, saved as another set")
        << QStringList{"load Dom ma me", "name Nowy", "take 1", "type 2 mi", "take 2"}
        << QStringList{"copy Dom/ma.wav Nowy/ma.wav", "write Nowy/me.wav", "write Nowy/mi.wav"};
    // Words go to the words' folder, under the name the board reads.
    QTest::newRow("new set with words")
        << QStringList{"name Dom", "type 0 ma", "take 0", "type 1 łó", "take 1", "type w0 ma-ma", "take w0",
                       "type w2 łó-ma", "take w2"}
        << QStringList{"write Dom/ma.wav", "write Dom/łó.wav", "write Dom/wyrazy/ma-ma.wav",
                       "write Dom/wyrazy/łó-ma.wav"};
    QTest::newRow("a word without a take is left out")
        << QStringList{"name Dom", "type 0 ma", "take 0", "type w0 ma-ma"} << QStringList{"write Dom/ma.wav"};
    QTest::newRow("loaded with words, unchanged")
        << QStringList{"load Dom ma / ma-ma", "name Dom"}
        << QStringList{"replace", "copy Dom/ma.wav Dom/ma.wav", "copy Dom/wyrazy/ma-ma.wav Dom/wyrazy/ma-ma.wav"};
    QTest::newRow("loaded, a word recorded again and one cleared")
        << QStringList{"load Dom ma / ma-ma ma-ma-ma", "name Dom", "take w0", "type w1"}
        << QStringList{"replace", "copy Dom/ma.wav Dom/ma.wav", "write Dom/wyrazy/ma-ma.wav"};
    QTest::newRow("loaded with words, saved as another set")
        << QStringList{"load Dom ma / ma-ma", "name Nowy"}
        << QStringList{"copy Dom/ma.wav Nowy/ma.wav", "copy Dom/wyrazy/ma-ma.wav Nowy/wyrazy/ma-ma.wav"};
}

void TestRecorderDraft::plan()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, plan);
    recorder::Draft draft;
    play(draft, steps);
    const recorder::SavePlan p = draft.savePlan();
    QCOMPARE(shortPath(p.folder), draft.name());
    QCOMPARE(planLines(p), plan);
}

void TestRecorderDraft::carriedOut()
{
    QTemporaryDir dir;
    qputenv(platform::UserDataVariable, QFile::encodeName(dir.path()));
    const QString sets = folder::userSetsFolder();
    // A set "Dom" on disk, with what a killed program left: a hidden file
    // inside, a hidden folder beside it; and a save of "Dom" that another
    // program is making right now.
    const QString dom = recorder::setFolder(QStringLiteral("Dom"));
    QVERIFY(QDir().mkpath(dom));
    QVERIFY(recorder::writeTake(dom + QStringLiteral("/ma.wav"), tone(4800)));
    QVERIFY(recorder::writeTake(dom + QStringLiteral("/me.wav"), tone(9600)));
    QVERIFY(QFile(dom + QStringLiteral("/.me.wav.Ab12Cd")).open(QIODevice::WriteOnly));
    QVERIFY(QDir().mkpath(sets + QStringLiteral("/.Dom.Xy34Zw")));
    QVERIFY(QFile(sets + QStringLiteral("/.Dom.Xy34Zw/ma.wav")).open(QIODevice::WriteOnly));
    recorder::HeldFolder otherSave(sets, recorder::stagingPrefix(dom), 0755);
    QVERIFY(otherSave.isValid());
    const QByteArray maBytes = readAll(dom + QStringLiteral("/ma.wav"));

    const std::vector<recorder::SavedRecording> found = recorder::readSet(dom);
    QCOMPARE(found.size(), size_t(2));
    QCOMPARE(found[0].syllable, QStringLiteral("ma"));
    QCOMPARE(found[1].file, dom + folder::Delimiter + QStringLiteral("me.wav"));
    QCOMPARE(found[1].frames, std::int64_t(9600));

    // Loaded, saved again with one row cleared and one recorded anew.
    recorder::Draft draft;
    draft.load(dom, found);
    draft.setName(QStringLiteral("Dom"));
    draft.setSyllable(1, QString());
    draft.setSyllable(2, QStringLiteral("mi"));
    draft.setTake(2, tone(2400), QString());
    QCOMPARE(recorder::carryOut(draft.savePlan()), recorder::SaveResult::Saved);
    QCOMPARE(entries(dom), (QStringList{QStringLiteral("ma.wav"), QStringLiteral("mi.wav")}));
    QCOMPARE(readAll(dom + QStringLiteral("/ma.wav")), maBytes);
    QCOMPARE(recorder::recordingFrames(dom + QStringLiteral("/mi.wav")), std::int64_t(2400));
    if (testsupport::fileModesKept(dir.path()))
        QCOMPARE(QFileInfo(dom).permissions() & 0x7777, Mode755);
    // The leftover went; the save in progress did not.
    QCOMPARE(entries(sets), heldNames(otherSave) + QStringList{QStringLiteral("Dom")});

    // Saved as "Nowy": the loaded set stays as it is.
    draft.load(dom, recorder::readSet(dom));
    draft.setName(QStringLiteral("Nowy"));
    QCOMPARE(recorder::carryOut(draft.savePlan()), recorder::SaveResult::Saved);
    const QString nowy = recorder::setFolder(QStringLiteral("Nowy"));
    QCOMPARE(entries(nowy), (QStringList{QStringLiteral("ma.wav"), QStringLiteral("mi.wav")}));
    QCOMPARE(readAll(nowy + QStringLiteral("/ma.wav")), maBytes);
    if (testsupport::fileModesKept(dir.path()))
        QCOMPARE(QFileInfo(nowy).permissions() & 0x7777, Mode755);
    QCOMPARE(entries(dom).size(), 2);

    // "Nowy" once more, from a draft with only "pa": not replaced unless
    // asked, and then exactly the rows.
    recorder::Draft other;
    other.setName(QStringLiteral("Nowy"));
    other.setSyllable(0, QStringLiteral("pa"));
    other.setTake(0, tone(1200), QString());
    recorder::SavePlan plan = other.savePlan();
    QCOMPARE(recorder::carryOut(plan), recorder::SaveResult::Exists);
    QCOMPARE(entries(nowy), (QStringList{QStringLiteral("ma.wav"), QStringLiteral("mi.wav")}));
    plan.replace = true;
    QCOMPARE(recorder::carryOut(plan), recorder::SaveResult::Saved);
    QCOMPARE(entries(nowy), QStringList{QStringLiteral("pa.wav")});
    QCOMPARE(entries(sets), heldNames(otherSave) + (QStringList{QStringLiteral("Dom"), QStringLiteral("Nowy")}));
    qputenv(platform::UserDataVariable, "/dane");
}

void TestRecorderDraft::wordsCarriedOut()
{
    using recorder::Part;
    QTemporaryDir dir;
    qputenv(platform::UserDataVariable, QFile::encodeName(dir.path()));
    const QString sets = folder::userSetsFolder();
    // "Dom" on disk: ma, ta, and the words ma-ma, ta-ma (kept as ta-ma.1.wav)
    // and ma--ma.wav, which the board reads as no word.
    const QString dom = recorder::setFolder(QStringLiteral("Dom"));
    const QString words = dom + QStringLiteral("/wyrazy");
    QVERIFY(QDir().mkpath(words));
    for (const QString &name : {QStringLiteral("ma.wav"), QStringLiteral("ta.wav")})
        QVERIFY(recorder::writeTake(dom + QLatin1Char('/') + name, tone(4800)));
    QVERIFY(recorder::writeTake(words + QStringLiteral("/ma-ma.wav"), tone(9600)));
    QVERIFY(recorder::writeTake(words + QStringLiteral("/ta-ma.1.wav"), tone(7200)));
    QVERIFY(recorder::writeTake(words + QStringLiteral("/ma--ma.wav"), tone(7200)));
    const QByteArray mamaBytes = readAll(words + QStringLiteral("/ma-ma.wav"));

    // Read back as the board reads it: the words typed as they were.
    const std::vector<recorder::SavedRecording> found = recorder::readSetWords(dom);
    QCOMPARE(found.size(), size_t(2));
    QCOMPARE(found[0].syllable, QStringLiteral("ma-ma"));
    QCOMPARE(found[0].frames, std::int64_t(9600));
    QCOMPARE(found[1].syllable, QStringLiteral("ta-ma"));
    QCOMPARE(QDir::fromNativeSeparators(found[1].file), QDir::fromNativeSeparators(words + QStringLiteral("/ta-ma.1.wav")));

    // Loaded, one word recorded anew in a new row, saved over itself.
    recorder::Draft draft;
    draft.load(dom, recorder::readSet(dom), found);
    draft.setName(QStringLiteral("Dom"));
    QVERIFY(!draft.holdsOwnWork());
    draft.setText(Part::Words, 2, QStringLiteral("ta-ta"));
    draft.setTake(Part::Words, 2, tone(2400), QString());
    QVERIFY(draft.mayBeSaved());
    QCOMPARE(recorder::carryOut(draft.savePlan()), recorder::SaveResult::Saved);
    QCOMPARE(entries(dom), (QStringList{QStringLiteral("ma.wav"), QStringLiteral("ta.wav"), QStringLiteral("wyrazy")}));
    QCOMPARE(entries(words), (QStringList{QStringLiteral("ma-ma.wav"), QStringLiteral("ta-ma.wav"),
                                          QStringLiteral("ta-ta.wav")}));
    QCOMPARE(readAll(words + QStringLiteral("/ma-ma.wav")), mamaBytes);
    QCOMPARE(recorder::recordingFrames(words + QStringLiteral("/ta-ta.wav")), std::int64_t(2400));
    if (testsupport::fileModesKept(dir.path()))
        QCOMPARE(QFileInfo(words).permissions() & 0x7777, Mode755);
    // Nothing hidden stays beside the set.
    QCOMPARE(entries(sets), QStringList{QStringLiteral("Dom")});
    // What "Składanie" offers on the saved set's board.
    const std::array<QString, 9> tiles{QStringLiteral("ma"), QStringLiteral("ta")};
    QList<QString> offered;
    for (const words::Word &w : words::offeredWords(words::readWords(dom), tiles))
        offered << w.text;
    QCOMPARE(offered, (QList<QString>{QStringLiteral("mama"), QStringLiteral("tama"), QStringLiteral("tata")}));

    // A save that fails (a kept word's recording has gone) leaves the set,
    // its words' folder with it, as it was.
    draft.load(dom, recorder::readSet(dom), recorder::readSetWords(dom));
    QVERIFY(QFile::remove(words + QStringLiteral("/ta-ma.wav")));
    QCOMPARE(recorder::carryOut(draft.savePlan()), recorder::SaveResult::Failed);
    QCOMPARE(entries(dom), (QStringList{QStringLiteral("ma.wav"), QStringLiteral("ta.wav"), QStringLiteral("wyrazy")}));
    QCOMPARE(entries(words), (QStringList{QStringLiteral("ma-ma.wav"), QStringLiteral("ta-ta.wav")}));
    QCOMPARE(entries(sets), QStringList{QStringLiteral("Dom")});

    // Saved with no word left: the words' folder goes with the old set.
    draft.load(dom, recorder::readSet(dom), {});
    QCOMPARE(recorder::carryOut(draft.savePlan()), recorder::SaveResult::Saved);
    QCOMPARE(entries(dom), (QStringList{QStringLiteral("ma.wav"), QStringLiteral("ta.wav")}));
    qputenv(platform::UserDataVariable, "/dane");
}

void TestRecorderDraft::vowelReadBack()
{
    // A vowel saved as "a.1.wav" is read back as the syllable "a", and a
    // set loaded unchanged keeps its recording as it is.
    QTemporaryDir dir;
    qputenv(platform::UserDataVariable, QFile::encodeName(dir.path()));
    recorder::Draft draft;
    draft.setName(QStringLiteral("Samogloski"));
    draft.setSyllable(0, QStringLiteral("a"));
    draft.setTake(0, tone(2400), QString());
    QCOMPARE(recorder::carryOut(draft.savePlan()), recorder::SaveResult::Saved);
    const QString set = recorder::setFolder(QStringLiteral("Samogloski"));
    QCOMPARE(QDir(set).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.1.wav")});
    const std::vector<recorder::SavedRecording> found = recorder::readSet(set);
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].syllable, QStringLiteral("a"));
    recorder::Draft again;
    again.load(set, found);
    again.setName(QStringLiteral("Samogloski"));
    QCOMPARE(planLines(again.savePlan()),
             (QStringList{QStringLiteral("replace"), QStringLiteral("copy Samogloski/a.1.wav Samogloski/a.1.wav")}));
    qputenv(platform::UserDataVariable, "/dane");
}

void TestRecorderDraft::failedSaveLeavesNothing()
{
    QTemporaryDir dir;
    qputenv(platform::UserDataVariable, QFile::encodeName(dir.path()));
    const QString sets = folder::userSetsFolder();
    const QString dom = recorder::setFolder(QStringLiteral("Dom"));
    QVERIFY(QDir().mkpath(dom));
    QVERIFY(recorder::writeTake(dom + QStringLiteral("/ma.wav"), tone(4800)));
    QVERIFY(recorder::writeTake(dom + QStringLiteral("/me.wav"), tone(4800)));
    const QByteArray meBytes = readAll(dom + QStringLiteral("/me.wav"));
    // A recording of the loaded set has gone before "Zapisz": the save
    // fails, the set is as it was, and no hidden folder stays.
    recorder::Draft draft;
    draft.load(dom, recorder::readSet(dom));
    draft.setName(QStringLiteral("Dom"));
    draft.setSyllable(2, QStringLiteral("mi"));
    draft.setTake(2, tone(2400), QString());
    QVERIFY(QFile::remove(dom + QStringLiteral("/ma.wav")));
    QCOMPARE(recorder::carryOut(draft.savePlan()), recorder::SaveResult::Failed);
    QCOMPARE(entries(dom), QStringList{QStringLiteral("me.wav")});
    QCOMPARE(readAll(dom + QStringLiteral("/me.wav")), meBytes);
    QCOMPARE(entries(sets), QStringList{QStringLiteral("Dom")});
    qputenv(platform::UserDataVariable, "/dane");
}

void TestRecorderDraft::linkInSetsPlaceIsRefused()
{
    // A link in the set's place: a set there to be asked about, and not
    // replaced even then; nothing is written through it.
    KIRELA_LINUX_ONLY("a symbolic link (Windows gives the right to make one to few users)");
    QTemporaryDir dir;
    qputenv(platform::UserDataVariable, QFile::encodeName(dir.path()));
    const QString sets = folder::userSetsFolder();
    QVERIFY(QDir().mkpath(recorder::setFolder(QStringLiteral("Dom"))));
    const QString elsewhere = dir.filePath(QStringLiteral("Zasoby_1"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString link = recorder::setFolder(QStringLiteral("Link"));
    QVERIFY(QFile::link(elsewhere, link));
    recorder::Draft linked;
    linked.setName(QStringLiteral("Link"));
    linked.setSyllable(0, QStringLiteral("ma"));
    linked.setTake(0, tone(2400), QString());
    recorder::SavePlan plan = linked.savePlan();
    QVERIFY(recorder::pathTaken(link));
    QCOMPARE(recorder::carryOut(plan), recorder::SaveResult::Exists);
    plan.replace = true;
    QCOMPARE(recorder::carryOut(plan), recorder::SaveResult::Failed);
    QVERIFY(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QCOMPARE(QFileInfo(link).symLinkTarget(), elsewhere);
    QCOMPARE(entries(sets), (QStringList{QStringLiteral("Dom"), QStringLiteral("Link")}));
    qputenv(platform::UserDataVariable, "/dane");
}

void TestRecorderDraft::newFolderOutlivesASweepBeside()
{
    // Another program (a thread here, with descriptors of its own) sweeps
    // the leftovers of a set's saves again and again while this one makes
    // its own hidden folders there: each is made and held, none is taken
    // for a leftover between its making and its lock.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString prefix = QStringLiteral(".Dom.");
    std::atomic<bool> stop{false};
    std::thread sweeper([&] {
        while (!stop.load())
            recorder::removeUnheld(dir.path(), prefix);
    });
    int lost = 0;
    for (int i = 0; i < 3000; ++i) {
        recorder::HeldFolder made(dir.path(), prefix, 0755);
        if (!made.isValid() || !QFileInfo(made.path()).isDir())
            ++lost;
    }
    stop.store(true);
    sweeper.join();
    QCOMPARE(lost, 0);
}

QTEST_GUILESS_MAIN(TestRecorderDraft)
#include "tst_recorder_draft.moc"
