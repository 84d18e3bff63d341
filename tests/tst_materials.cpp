// The commands of "Zestawy" that take a set out of the program, on the real
// windows: the cards printed from the set in use and opened in the viewer,
// a set exported and imported; and the child's record of the rounds of
// "Wskazywanie", with its window.

#include "app/startup.h"
#include "app/u_operacje.h"
#include "board/board.h"
#include "board/step_wskazywanie.h"
#include "materials/u_dziennik.h"
#include "materials/materials_menu.h"
#include "platform/browser.h"
#include "platform/paths.h"
#include "settings/u_parametry.h"
#include "support/env_guard.h"
#include "support/fixture.h"
#include "support/linux_only.h"

#include <QAction>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QDirIterator>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives the entries below root, hidden and system ones too, as paths relative to it. A directory
// iterator promises no order, so the list is sorted; two listings of the same tree then compare
// equal. An empty folder gives an empty list.
QStringList everything(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// One whole round of "Wskazywanie", as a child plays it: the first syllable
// sought is missed once (a press on the next tile), the others found at
// once. Returns the syllable missed.
QString playRound()
{
    Board *b = FOperacje->board();
    const auto *step = static_cast<WskazywanieStep *>(b->stepNamed(QStringLiteral("Wskazywanie")));
    // Calls a timer's handler by hand instead of waiting out its interval, but only while that
    // timer runs. If a press failed to start the timer, nothing is pushed forward and the round
    // stays where it is.
    const auto tick = [](QTimer *t, const std::function<void()> &handler) {
        if (t->isActive())
            handler();
    };
    QString missed;
    // A three-syllable round takes three passes. The limit of 20 keeps a round that never ends
    // from hanging the test; the loop then stops with the round unfinished.
    for (int guard = 0; guard < 20 && !step->round().over(); ++guard) {
        const int k = step->round().sought();
        if (missed.isEmpty()) {
            missed = b->savedCaption(k);
            // The wrong tile is the next one, wrapped within the round's size so that it is still
            // a tile with a syllable: with three syllables and k = 2 it is tile 0. A round of one
            // syllable would not do, since (0 + 1) % 1 is the sought tile itself.
            b->P1MouseDown(FOperacje->tiles()[(k + 1) % step->round().size()], Qt::LeftButton);
            tick(b->TimerPomylka, [b] { b->TimerPomylkaTimer(); });
        }
        // The right press presents the syllable and locks the panel. Timer1's handler ends the
        // lock, and the press on PFull then returns to the board, or to the summary after the last
        // syllable. Without the tick the press on the panel would be ignored.
        b->P1MouseDown(FOperacje->tiles()[k], Qt::LeftButton);
        tick(b->Timer1, [b] { b->Timer1Timer(); });
        b->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
    }
    // An unfinished round is reported as an empty string, because a QVERIFY in here could not
    // return a value. Callers therefore check that the result is not empty before they use it.
    return step->round().over() ? missed : QString();
}

} // namespace

// QtTest runs the private slots in the order declared, with initTestCase once before them and
// cleanup after each test. The slots work on the global windows, which the local Session opens for
// the test.
class TestMaterials : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }
    void cleanup();
    void printedCardsOpenInTheViewer();
    void aCancelledQuestionWritesNothing();
    void aSetExportedAndImportedFromTheMenuIsInUse();
    void aHostileFileFromTheMenuIsRefusedWithAMessage();
    void withoutAChildARoundWritesNothingAnywhere();
    void aChosenChildsRoundsAreInTheWindow();
    void aRecordThatCannotBeOpenedIsNotSaidToBeRemoved();
    void roundsThatCouldNotBeWrittenAreSaid();
};

// The hooks set by the tests are lambdas that mostly capture the test's locals by reference, and
// the sound output is an object on the test's stack. Left in place, they would be used after those
// locals are gone.
void TestMaterials::cleanup()
{
    materials::setFileQuestionHook(nullptr);
    platform::setBrowserLookup(nullptr);
    platform::setProcessStarter(nullptr);
    // Also after a test that failed half-way: the next one starts clean.
    setConfirmHook(nullptr);
    platform::setSoundOutput(nullptr);
}

void TestMaterials::printedCardsOpenInTheViewer()
{
    testsupport::Session session({QStringLiteral("ma.wav"), QStringLiteral("mą.wav")});
    QVERIFY(session.isValid());
    const QString pdf = session.filePath(QStringLiteral("karty"));
    QString proposed;
    // Stands in for the file dialog: it keeps the name the program proposes and answers with a
    // path, here one without a suffix.
    materials::setFileQuestionHook([&](const materials::FileQuestion &q) {
        proposed = q.proposed;
        return pdf;
    });
    platform::setBrowserLookup([] { return platform::BrowserCommand{QStringLiteral("/usr/bin/viewer"), QStringLiteral("%s")}; });
    QStringList opened;
    platform::setProcessStarter([&](const QString &program, const QStringList &arguments, QString *) {
        // The program and its arguments go into one list, so a viewer started with one file leaves
        // exactly two entries. The wait below counts on that number, and the comparison after it
        // shows that "%s" was replaced by the path of the cards.
        opened << program << arguments;
        return true;
    });
    // Times New Roman in the settings: the cards are in its stand-in.
    FParametry->RBTimesNewRoman->setChecked(true);
    QCOMPARE(materials::chosenFontFamily(), QStringLiteral("Times New Roman"));
    auto *print = FOperacje->findChild<QAction *>(QStringLiteral("DrukujKarty"));
    QVERIFY(print);
    QCOMPARE(print->text(), QStringLiteral("Drukuj karty…"));
    // The cards need not be ready when the trigger returns, so the test waits up to a minute for
    // the viewer to be started, and reads the file after that.
    print->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 2, 60000);
    // The suffix is added to a name given without one.
    QCOMPARE(opened, (QStringList{QStringLiteral("/usr/bin/viewer"), pdf + QStringLiteral(".pdf")}));
    QFile file(pdf + QStringLiteral(".pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    // The proposed name is built from the folder of the set in use, here Zasoby_1.
    QVERIFY(proposed.endsWith(QStringLiteral("/karty Zasoby_1.pdf")));
    QVERIFY(session.log.messages.isEmpty());
}

void TestMaterials::aCancelledQuestionWritesNothing()
{
    testsupport::Session session({QStringLiteral("ma.wav")});
    int asked = 0;
    // An empty path is how the hook says that the question was cancelled.
    materials::setFileQuestionHook([&](const materials::FileQuestion &) {
        ++asked;
        return QString();
    });
    bool started = false;
    platform::setProcessStarter([&](const QString &, const QStringList &, QString *) { return started = true; });
    FOperacje->findChild<QAction *>(QStringLiteral("DrukujKarty"))->trigger();
    QCOMPARE(asked, 1);
    // Printing may go on after the trigger has returned, so the event loop runs for a short while
    // before the test concludes that no viewer was started.
    QTest::qWait(50);
    QVERIFY(!started);
}

void TestMaterials::aSetExportedAndImportedFromTheMenuIsInUse()
{
    testsupport::Session session({QStringLiteral("ma.wav"), QStringLiteral("mą.wav")});
    QTemporaryDir data;
    const testsupport::EnvGuard dataVariable(platform::UserDataVariable);
    // Points the program's data folder at a temporary one, so the imported set lands there and not
    // among the user's own sets.
    qputenv(platform::UserDataVariable, QFile::encodeName(data.path()));
    const QString file = session.filePath(QStringLiteral("zestaw"));
    // One hook answers both dialogs. The export, a question with save set, gets the bare name and
    // must add ".kirela" itself; the import is given the full name of the file that the export
    // wrote.
    materials::setFileQuestionHook([&](const materials::FileQuestion &q) {
        return q.save ? file : file + QStringLiteral(".kirela");
    });
    FOperacje->findChild<QAction *>(QStringLiteral("EksportujZestaw"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file + QStringLiteral(".kirela")), 60000);
    FOperacje->findChild<QAction *>(QStringLiteral("ImportujZestaw"))->trigger();
    // An imported set goes into kirela/Zestawy below the data folder, under the name of the folder
    // it was exported from. The settings field changing to this path is the sign that the import
    // is over and the set is in use.
    const QString imported = data.filePath(QStringLiteral("kirela/Zestawy/Zasoby_1"));
    // The folder field spells the path as the system does.
    QTRY_COMPARE_WITH_TIMEOUT(FParametry->DEKatalog->text(), platform::nativePath(imported), 60000);
    // A recording with a Polish letter in its name must come through the export and the import
    // with that name intact.
    QVERIFY(QFile::exists(imported + QStringLiteral("/mą.wav")));
    QVERIFY(session.log.messages.isEmpty());
}

void TestMaterials::aHostileFileFromTheMenuIsRefusedWithAMessage()
{
    testsupport::Session session({QStringLiteral("ma.wav")});
    QTemporaryDir data;
    const testsupport::EnvGuard dataVariable(platform::UserDataVariable);
    qputenv(platform::UserDataVariable, QFile::encodeName(data.path()));
    const QString file = session.filePath(QStringLiteral("zły.kirela"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The first four bytes are the signature that begins a ZIP entry, and plain text follows. A
    // look at the signature alone would accept this file; the refusal has to come from reading
    // further.
    out.write("PK\x03\x04 to nie jest zestaw");
    out.close();
    const QString before = FParametry->DEKatalog->text();
    materials::setFileQuestionHook([&](const materials::FileQuestion &) { return file; });
    FOperacje->findChild<QAction *>(QStringLiteral("ImportujZestaw"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(session.log.messages.size(), 1, 60000);
    QCOMPARE(session.log.messages[0].title, QStringLiteral("Kirela"));
    QVERIFY(session.log.messages[0].text.contains(QStringLiteral("uszkodzony")));
    QCOMPARE(FParametry->DEKatalog->text(), before);
    // Hidden entries are listed too, so a half-unpacked set left under a dotted name would show. A
    // folder that was never made also gives an empty list, which is as good here.
    QCOMPARE(QDir(data.filePath(QStringLiteral("kirela/Zestawy"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestMaterials::withoutAChildARoundWritesNothingAnywhere()
{
    testsupport::RecordingOutput sound;
    platform::setSoundOutput(&sound);
    QTemporaryDir data, temp;
    const testsupport::EnvGuard dataVariable(platform::UserDataVariable);
    qputenv(platform::UserDataVariable, QFile::encodeName(data.path()));
    const testsupport::EnvGuard tempVariable("TEMP");
    // Playing a recording makes a copy in the folder named by TEMP. With a folder of its own, the
    // test can list what playing left there.
    qputenv("TEMP", QFile::encodeName(temp.path()));
    testsupport::Session session({QStringLiteral("ba.wav"), QStringLiteral("be.wav"), QStringLiteral("bi.wav")});
    // Listed once the windows are open and before the round, so the comparison at the end shows
    // what the round itself added.
    const QStringList before = everything(session.path());
    QVERIFY(materials::recordKeeper());
    QCOMPARE(materials::recordKeeper()->child(), QString());
    FOperacje->stepAction(QStringLiteral("Wskazywanie"))->trigger();
    int rounds = 0;
    // Counts the board's signal that a round has ended. Without it, the empty folders below would
    // prove little, as they would be just as empty if no round had been completed.
    connect(FOperacje->board(), &Board::roundEnded, this, [&] { ++rounds; });
    QVERIFY(!playRound().isEmpty());
    QCOMPARE(rounds, 1);
    // Comes before the folders are listed, so that a write still waiting in the keeper cannot turn
    // up after the check.
    materials::recordKeeper()->flush();
    // Nothing in the data folder, nothing new beside the recordings; the
    // temporary folder holds only the copy that playing makes.
    QCOMPARE(everything(data.path()), QStringList());
    QCOMPARE(everything(session.path()), before);
    for (const QString &name : everything(temp.path()))
        QVERIFY2(name.startsWith(QStringLiteral("kopia_ansii")), qPrintable(name));
    platform::setSoundOutput(nullptr);
}

void TestMaterials::aChosenChildsRoundsAreInTheWindow()
{
    testsupport::RecordingOutput sound;
    platform::setSoundOutput(&sound);
    QTemporaryDir data, temp;
    const testsupport::EnvGuard dataVariable(platform::UserDataVariable);
    qputenv(platform::UserDataVariable, QFile::encodeName(data.path()));
    const testsupport::EnvGuard tempVariable("TEMP");
    qputenv("TEMP", QFile::encodeName(temp.path()));
    testsupport::Session session({QStringLiteral("ba.wav"), QStringLiteral("be.wav"), QStringLiteral("bi.wav")});
    auto *window = new TFDziennik(materials::recordKeeper(), FOperacje);
    // Before a child is chosen the box reads "bez zapisu" and there is nobody to remove, so the
    // button is disabled.
    QCOMPARE(window->CBDziecko->currentText(), QStringLiteral("bez zapisu"));
    QVERIFY(!window->BUsun->isEnabled());
    window->CBDziecko->setCurrentText(QStringLiteral("Ala"));
    window->BWybierzClick();
    QCOMPARE(materials::recordKeeper()->child(), QStringLiteral("Ala"));

    FOperacje->stepAction(QStringLiteral("Wskazywanie"))->trigger();
    const QString missed = playRound();
    QVERIFY(!missed.isEmpty());
    window->refresh();
    QVERIFY(QFile::exists(data.filePath(QStringLiteral("kirela/dziennik.sqlite"))));
    QCOMPARE(window->TSesje->rowCount(), 1);
    QCOMPARE(window->TSesje->item(0, 1)->text(), QStringLiteral("Zasoby_1"));
    QCOMPARE(window->TSesje->item(0, 2)->text(), QStringLiteral("Wskazywanie"));
    // Three syllables were sought and one of them was missed once, so two were found at the first
    // press: "2 z 3".
    QCOMPARE(window->TSesje->item(0, 3)->text(), QStringLiteral("2 z 3"));
    // The syllable missed comes first: the weakest.
    QCOMPARE(window->TSylaby->rowCount(), 3);
    QCOMPARE(window->TSylaby->item(0, 0)->text(), missed);
    // The round seeks a syllable once, so the missed one has 0 first-time finds out of 1, and the
    // next row, found at once, shows 100%.
    QCOMPARE(window->TSylaby->item(0, 1)->text(), QStringLiteral("0 z 1"));
    QCOMPARE(window->TSylaby->item(1, 2)->text(), QStringLiteral("100%"));
    QVERIFY(!window->Wykres->grab().isNull());

    // Two more rounds, for the picture of the window kept on request.
    if (const QString shots = qEnvironmentVariable("KIRELA_SHOTS"); !shots.isEmpty()) {
        for (int i = 0; i < 2; ++i) {
            // After a round the summary is up and TimerBrawo runs. Its handler ends the summary
            // and begins the next round; otherwise playRound would find the round already over and
            // return an empty string.
            if (FOperacje->board()->TimerBrawo->isActive())
                FOperacje->board()->TimerBrawoTimer();
            QVERIFY(!playRound().isEmpty());
        }
        window->refresh();
        window->show();
        QVERIFY(window->grab().save(shots + QStringLiteral("/dziennik.png")));
        window->hide();
        QCOMPARE(window->TSesje->rowCount(), 3);
    }
    const int sessions = window->TSesje->rowCount();

    // The CSV holds the round's three syllables.
    const QString csv = session.filePath(QStringLiteral("ala.csv"));
    materials::setFileQuestionHook([&](const materials::FileQuestion &) { return csv; });
    window->BEksportujCsvClick();
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // One header line and three lines a round: 4 line ends after one round, 10 after three.
    QCOMPARE(file.readAll().count('\n'), 1 + 3 * sessions);

    // The report: the child's name and each syllable in the PDF, opened
    // in the viewer.
    const QString report = session.filePath(QStringLiteral("ala.pdf"));
    materials::setFileQuestionHook([&](const materials::FileQuestion &) { return report; });
    QStringList opened;
    platform::setProcessStarter([&](const QString &, const QStringList &arguments, QString *) {
        opened << arguments;
        return true;
    });
    platform::setBrowserLookup([] { return platform::BrowserCommand{QStringLiteral("/usr/bin/viewer"), QStringLiteral("%s")}; });
    window->BDrukujRaportClick();
    // Unlike the cards, the report is already opened when the click handler returns, so no wait is
    // needed.
    QCOMPARE(opened, QStringList{report});

    // Removing asks first; "no" keeps everything.
    QString asked;
    // The first answer is "no", with the question kept so that the child's name in it can be
    // checked. The second hook says "yes", and the same button then removes the child and the
    // rounds.
    setConfirmHook([&](const QString &q) {
        asked = q;
        return false;
    });
    window->BUsunClick();
    QVERIFY(asked.contains(QStringLiteral("Ala")));
    QCOMPARE(window->TSesje->rowCount(), sessions);
    setConfirmHook([](const QString &) { return true; });
    window->BUsunClick();
    QCOMPARE(materials::recordKeeper()->child(), QString());
    QCOMPARE(window->CBDziecko->count(), 1);
    QCOMPARE(window->TSesje->rowCount(), 0);
    setConfirmHook(nullptr);
    QVERIFY(session.log.messages.isEmpty());

    // The report read back once the record is done with: a child process
    // started while the writer's thread works confuses ThreadSanitizer.
    delete window;
    session.closeWindows();
    platform::setSoundOutput(nullptr);
    // Placed after the other checks, so that those do not depend on Linux or on pdftotext being
    // installed.
    KIRELA_LINUX_ONLY("poppler's pdftotext reads the report back");
    QProcess text;
    // The "-" makes pdftotext write the text to its standard output, where the test reads it.
    text.start(QStringLiteral("pdftotext"), {report, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("Dziennik – Ala")), qPrintable(printed));
    for (const QString &syllable : {QStringLiteral("ba"), QStringLiteral("be"), QStringLiteral("bi")})
        QVERIFY2(printed.contains(syllable), qPrintable(printed));
}

void TestMaterials::aRecordThatCannotBeOpenedIsNotSaidToBeRemoved()
{
    QTemporaryDir data;
    const testsupport::EnvGuard dataVariable(platform::UserDataVariable);
    qputenv(platform::UserDataVariable, QFile::encodeName(data.path()));
    testsupport::Session session({QStringLiteral("ba.wav")});
    // A record that is there but cannot be read (not a database at all).
    const QString path = data.filePath(QStringLiteral("kirela/dziennik.sqlite"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    // 4096 bytes of "x" lack the header that an SQLite file starts with, so the file exists but
    // cannot be used as a database.
    const QByteArray junk(4096, 'x');
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(junk);
    file.close();
    materials::recordKeeper()->setChild(QStringLiteral("Ola"));
    auto *window = new TFDziennik(materials::recordKeeper(), FOperacje);
    window->refresh();
    setConfirmHook([](const QString &) { return true; });
    // The removal is confirmed and still fails. One message must say so, the child must stay
    // chosen, and the file must be the same byte for byte.
    window->BUsunClick();
    setConfirmHook(nullptr);
    QCOMPARE(session.log.messages.size(), 1);
    QCOMPARE(session.log.messages[0].text, QStringLiteral("Nie można usunąć danych dziecka."));
    QCOMPARE(materials::recordKeeper()->child(), QStringLiteral("Ola"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), junk);
    delete window;
    session.closeWindows();
}

void TestMaterials::roundsThatCouldNotBeWrittenAreSaid()
{
    // The record's folder is taken by a file: no round can be written.
    QTemporaryDir data;
    const testsupport::EnvGuard dataVariable(platform::UserDataVariable);
    qputenv(platform::UserDataVariable, QFile::encodeName(data.path()));
    // An empty file takes the name of the folder that the record would be kept in, so neither the
    // folder nor the database inside it can be made.
    QFile blocker(data.filePath(QStringLiteral("kirela")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    testsupport::Session session({QStringLiteral("ba.wav")});
    materials::recordKeeper()->setChild(QStringLiteral("Ola"));
    auto *window = new TFDziennik(materials::recordKeeper(), FOperacje);
    window->refresh();
    // The state line first shows its ordinary text, so the change further down is due to the round
    // that is lost.
    QVERIFY(window->LStan->text().startsWith(QStringLiteral("Rundy ćwiczeń")));
    // The round is handed straight to the keeper, without playing it on the board. The window
    // learns of the failed write at the next refresh.
    materials::recordKeeper()->roundEnded(QStringLiteral("Wskazywanie"), {{QStringLiteral("ba"), true, 0}});
    window->refresh();
    QVERIFY2(window->LStan->text().startsWith(QStringLiteral("Rund niezapisanych w dzienniku: 1.")),
             qPrintable(window->LStan->text()));
    delete window;
    materials::recordKeeper()->setChild(QString());
    session.closeWindows();
}

// The tests use real widgets, so the main function has to make a QApplication. The .moc file is
// included because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMaterials)
#include "tst_materials.moc"
