// The program on a desktop: the folder it starts with, its two arguments,
// a start without a display, an installed copy started from elsewhere,
// the checks of tools/make-recordings and the bundled folders.

#include "app/command_line.h"
#include "app/default_folder.h"
#include "board/recording.h"
#include "board/words.h"
#include "folder/scan.h"
#include "support/fixture.h"
#include "support/process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = testsupport::ProcessRun;

// Hands the environment and the working folder to the shared process helper and returns its record
// of the run. The tests below read four things from it: how the process ended, its exit status,
// and its standard output and error as separate texts.
Run runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env,
               const QString &workingFolder = QString())
{
    return testsupport::runProcess(program, args, {env, workingFolder});
}

// This process's environment without any display or chosen platform.
QProcessEnvironment withoutDisplay()
{
    // A copy: removing names from it leaves this test's own environment, and the later runs that
    // take the system environment, as they were.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The chosen platform has to go along with the two displays. A test run started with
    // QT_QPA_PLATFORM=offscreen would otherwise pass that on, and offscreen counts as reachable
    // with no display at all.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// The slash is joined to the folder's literal at compile time, so the argument is given without a
// leading one, as in "tools/make-recordings".
QString sourcePath(const QString &relative)
{
    return QStringLiteral(KIRELA_SOURCE_DIR "/") + relative;
}

// The lines of a list of the tools, less empty lines and comments.
QStringList listedLines(const QString &path)
{
    QFile list(path);
    // A list that cannot be opened gives the same empty result as one with nothing but comments. A
    // caller that needs entries has to check for that itself, as the test of the bundled folders
    // does for its syllables.
    if (!list.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : list.readAll().split('\n')) {
        // Trimmed before the tests, so a carriage return or an indent does not hide an empty line
        // or a comment. Only a whole line can be a comment: "ma # x" would be kept as it stands.
        const QString s = QString::fromUtf8(line).trimmed();
        if (!s.isEmpty() && !s.startsWith(QLatin1Char('#')))
            lines << s;
    }
    return lines;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls the slot with the _data
// ending first to get the rows for its namesake. The tests share no fields: those that write files
// do so in temporary folders of their own, so one can be run alone or moved.
class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }

    void defaultFolderChoice_data();
    void defaultFolderChoice();
    void displayReachable_data();
    void displayReachable();
    void helpAndVersionWithoutDisplay_data();
    void helpAndVersionWithoutDisplay();
    void noDisplayExit_data();
    void noDisplayExit();
    void installedCopyFromElsewhere();
    void makeRecordingsChecks_data();
    void makeRecordingsChecks();
    void makeRecordingsWritesNothingOnBadList();
    void bundledFoldersPassFolderRules_data();
    void bundledFoldersPassFolderRules();
    void bundledWordsAreTheDictionarys();
};

void TestDesktop::defaultFolderChoice_data()
{
    QTest::addColumn<bool>("ownIsFolder");
    QTest::addColumn<bool>("ownIsFile");
    QTest::addColumn<bool>("installedIsFolder");
    QTest::addColumn<QString>("expected"); // "own" or "installed"

    QTest::newRow("own folder, nothing installed") << true << false << false << "own";
    QTest::newRow("own folder wins over installed") << true << false << true << "own";
    QTest::newRow("no own folder, installed") << false << false << true << "installed";
    // A plain file under the expected name does not count as a folder, so the installed set is
    // taken just as if nothing were there.
    QTest::newRow("own is a file, installed") << false << true << true << "installed";
    QTest::newRow("neither: own, to be reported") << false << false << false << "own";
}

void TestDesktop::defaultFolderChoice()
{
    QFETCH(bool, ownIsFolder);
    QFETCH(bool, ownIsFile);
    QFETCH(bool, installedIsFolder);
    QFETCH(QString, expected);
    // One folder stands for the place the program is started in, the other for an install prefix.
    // Both are new for each row and removed at its end, so what one row creates cannot decide the
    // next.
    QTemporaryDir work;
    QTemporaryDir prefix;
    const QString own = work.path() + QStringLiteral("/Zasoby/Zasoby_1");
    if (ownIsFolder)
        QVERIFY(QDir().mkpath(own));
    if (ownIsFile) {
        // Only the parent is made as a folder. Opening for writing then creates the file under the
        // last name, which would fail if the parent were missing.
        QVERIFY(QDir().mkpath(work.path() + QStringLiteral("/Zasoby")));
        QFile f(own);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The function is given the program's own folder, <prefix>/bin, and has to answer with a place
    // under the same prefix. The two checks fix the beginning and the end of that path and leave
    // the part between them open.
    const QString installed = app::installedRecordingsFolder(prefix.path() + QStringLiteral("/bin"));
    QVERIFY(installed.startsWith(prefix.path() + QLatin1Char('/')));
    QVERIFY(installed.endsWith(QStringLiteral("/kirela/Zasoby/Zasoby_1")));
    if (installedIsFolder)
        QVERIFY(QDir().mkpath(installed));
    QCOMPARE(app::chooseDefaultFolder(work.path(), installed), expected == QLatin1String("own") ? own : installed);
}

void TestDesktop::displayReachable_data()
{
    QTest::addColumn<QString>("platformArgument");
    QTest::addColumn<QString>("qpa");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("reachable");

    QTest::newRow("nothing") << "" << "" << "" << "" << false;
    QTest::newRow("X display") << "" << "" << ":0" << "" << true;
    QTest::newRow("Wayland display") << "" << "" << "" << "wayland-0" << true;
    // A platform asked for by name needs its own kind of display: the Wayland one that is present
    // does not help xcb, and two rows down :0 does not help wayland.
    QTest::newRow("xcb without X") << "" << "xcb" << "" << "wayland-0" << false;
    // What follows the colon is options for the platform, so "xcb:nograb" is judged as xcb, for
    // which :1 is enough.
    QTest::newRow("xcb with options") << "" << "xcb:nograb" << ":1" << "" << true;
    QTest::newRow("wayland without it") << "" << "wayland" << ":0" << "" << false;
    // One usable entry of the list is enough: wayland finds no display here, but xcb has :0.
    QTest::newRow("fallback list") << "" << "wayland;xcb" << ":0" << "" << true;
    QTest::newRow("offscreen needs none") << "" << "offscreen" << "" << "" << true;
    // The argument is judged in place of the variable, not along with it. Here offscreen passes
    // although xcb would fail, and the next row has the two exchanged and the opposite result.
    QTest::newRow("argument beats variable") << "offscreen" << "xcb" << "" << "" << true;
    QTest::newRow("argument asks for xcb") << "xcb" << "offscreen" << "" << "" << false;
}

void TestDesktop::displayReachable()
{
    QFETCH(QString, platformArgument);
    QFETCH(QString, qpa);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(bool, reachable);
    // All four values are strings, so exchanging two of them would still compile. The order is
    // argument, variable, X display, Wayland display.
    QCOMPARE(platform::displayReachable({platformArgument, qpa, display, wayland}), reachable);
}

void TestDesktop::helpAndVersionWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");
    // Text that belongs to the other answer. Its absence shows that one answer was printed and not
    // both.
    QTest::addColumn<QString>("absent");

    QTest::newRow("--help") << QStringList{QStringLiteral("--help")}
                            << QStringList{QStringLiteral("Użycie: kirela [--help | --version]"),
                                           QStringLiteral("Usage: kirela [--help | --version]")}
                            << QStringLiteral("GPL");
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")}
                               << QStringList{QStringLiteral("Kirela " KIRELA_VERSION_TEXT),
                                              QStringLiteral("GPL-3.0-or-later")}
                               << QStringLiteral("Usage");
    // The unknown "x" is passed over and --version stands before --help, so the version is printed
    // and the usage is not.
    QTest::newRow("first one wins") << QStringList{QStringLiteral("x"), QStringLiteral("--version"),
                                                   QStringLiteral("--help")}
                                    << QStringList{QStringLiteral("Kirela " KIRELA_VERSION_TEXT)}
                                    << QStringLiteral("Usage");
}

void TestDesktop::helpAndVersionWithoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    QFETCH(QString, absent);
    // With no display the answer has to come before Qt's graphical application object is made.
    // Without a usable platform that object aborts the process, which the check for a normal exit
    // would catch.
    const Run r = runProgram(QStringLiteral(KIRELA_BINARY), args, withoutDisplay());
    QCOMPARE(r.how, QProcess::NormalExit);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
    for (const QString &line : expected)
        QVERIFY2(r.out.contains(line), qPrintable(r.out));
    QVERIFY(!r.out.contains(absent));
}

void TestDesktop::noDisplayExit_data()
{
    QTest::addColumn<QString>("qpa");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("platform not set") << QString() << QStringList();
    QTest::newRow("xcb") << QStringLiteral("xcb") << QStringList();
    QTest::newRow("other arguments ignored") << QString() << QStringList{QStringLiteral("--foo"), QStringLiteral("plik")};
}

void TestDesktop::noDisplayExit()
{
    QFETCH(QString, qpa);
    QFETCH(QStringList, args);
    QProcessEnvironment env = withoutDisplay();
    // The xcb row puts the platform back while DISPLAY stays removed. An empty value leaves the
    // variable unset, which is a different case from setting it to nothing.
    if (!qpa.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), qpa);
    const Run r = runProgram(QStringLiteral(KIRELA_BINARY), args, env);
    QCOMPARE(r.how, QProcess::NormalExit);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    // The newline at the end would give an empty last piece, so empty parts are dropped. The count
    // of two is checked before the lines are indexed: QCOMPARE leaves the function when it fails.
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].contains(QStringLiteral("brak ekranu graficznego")));
    QVERIFY(lines[0].contains(QStringLiteral("uruchom program z sesji pulpitu")));
    QVERIFY(lines[1].contains(QStringLiteral("no graphical display")));
    QVERIFY(lines[1].contains(QStringLiteral("start it from a desktop session")));
}

void TestDesktop::installedCopyFromElsewhere()
{
    // Install into a prefix of its own, then start from a folder that has no
    // Zasoby: the bundled default set is shown, with no message.
    QTemporaryDir prefix;
    QTemporaryDir elsewhere;
    // Installs what the build folder already holds, so the program has to be built before this
    // test runs. The prefix given here replaces the configured one, which keeps the test out of
    // the system's folders.
    const Run install = runProgram(QStringLiteral(KIRELA_CMAKE),
                                   {QStringLiteral("--install"), QStringLiteral(KIRELA_BUILD_DIR),
                                    QStringLiteral("--prefix"), prefix.path()},
                                   QProcessEnvironment::systemEnvironment());
    QVERIFY2(install.status == 0, qPrintable(install.out + install.err));
    const QString bin = prefix.path() + QStringLiteral("/bin/");
    QVERIFY(QFileInfo(bin + QStringLiteral("kirela")).isExecutable());
    // A recording from each of two sets stands for the recordings as a whole. The names with the
    // application's id are put together at compile time, and a missing file is named in the
    // failure.
    for (const char *file : {"share/kirela/Zasoby/Zasoby_1/ba.wav", "share/kirela/Zasoby/01_ma-me-mi/ma.wav",
                             "share/applications/" KIRELA_APP_ID_TEXT ".desktop",
                             "share/metainfo/" KIRELA_APP_ID_TEXT ".metainfo.xml",
                             "share/mime/packages/" KIRELA_APP_ID_TEXT ".xml",
                             "share/icons/hicolor/scalable/apps/" KIRELA_APP_ID_TEXT ".svg",
                             "share/icons/hicolor/48x48/apps/" KIRELA_APP_ID_TEXT ".png",
                             "share/icons/hicolor/256x256/apps/" KIRELA_APP_ID_TEXT ".png",
                             "share/man/man6/kirela.6.gz", "share/man/pl/man6/kirela.6.gz",
                             "share/doc/kirela/copyright", "share/doc/kirela/changelog.gz"})
        QVERIFY2(QFileInfo::exists(prefix.path() + QLatin1Char('/') + QString::fromUtf8(file)), file);

    // The installed program answers from there too.
    const Run version = runProgram(bin + QStringLiteral("kirela"), {QStringLiteral("--version")}, withoutDisplay(),
                                   elsewhere.path());
    QCOMPARE(version.status, 0);

    // The child program placed beside the installed one starts as it would.
    QVERIFY(QFile::copy(QStringLiteral(KIRELA_TEST_CHILD), bin + QStringLiteral("kirela_testchild")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIRELA_CHILD_SHOW_TILES"), QStringLiteral("1"));
    const Run child = runProgram(bin + QStringLiteral("kirela_testchild"), {}, env, elsewhere.path());
    QCOMPARE(child.status, 3);
    const QStringList lines = child.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        QVERIFY2(!line.startsWith(QStringLiteral("MESSAGE")), qPrintable(line));
    // The list is searched for a whole equal line, so a longer or different path does not pass.
    // The working folder is empty, so this is the case "no own folder, installed" from the folder
    // choice above, now with a real installation.
    QVERIFY2(lines.contains(QStringLiteral("FOLDER ") + prefix.path() + QStringLiteral("/share/kirela/Zasoby/Zasoby_1")),
             qPrintable(child.out));
    QVERIFY2(lines.contains(QStringLiteral("TILES ba|bo|la|le|ma|mi|mu|pa|ta")), qPrintable(child.out));
}

void TestDesktop::makeRecordingsChecks_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("reported"); // each on a line of its own, in order

    // Besides skipped comments and empty lines, this shows that a syllable is not counted by vowel
    // letters alone: "się" and "dzia" have two each and pass, while "mama" is refused further
    // down.
    QTest::newRow("good") << "# komentarz\nma\n\nmę\nsię\ndzia\nkoń\n" << 0 << QStringList{};
    QTest::newRow("Windows line ends") << "ma\r\nmu\r\n" << 0 << QStringList{};
    // The number reported is that of the line in the file, counted from 1.
    QTest::newRow("space") << "ma\nma ma\n" << 1 << QStringList{QStringLiteral(":2: „ma ma” – spacja")};
    QTest::newRow("trailing space") << "mu \n" << 1 << QStringList{QStringLiteral(":1: „mu ” – spacja")};
    QTest::newRow("one letter, a vowel") << "a\ny\nó\n" << 0 << QStringList{};
    QTest::newRow("upper case I") << "I\n" << 1 << QStringList{QStringLiteral(":1: „I” – dozwolone są tylko małe litery")};
    QTest::newRow("not a letter") << "m4\n" << 1 << QStringList{QStringLiteral(":1: „m4” – dozwolone")};
    QTest::newRow("two syllables") << "mama\n" << 1 << QStringList{QStringLiteral(":1: „mama” – to nie jest jedna sylaba")};
    QTest::newRow("no vowel") << "ść\n" << 1 << QStringList{QStringLiteral(":1: „ść” – to nie jest jedna sylaba")};
    QTest::newRow("twice") << "ma\nmu\nma\n" << 1 << QStringList{QStringLiteral(":3: „ma” – sylaba powtórzona (pierwszy raz w wierszu 1)")};
    QTest::newRow("empty") << "\n# nic\n" << 1 << QStringList{QStringLiteral(": lista nie ma żadnej sylaby")};
    QTest::newRow("every bad line at once")
        << "a\nma ma\nbo\nmama\nbo\n" << 1
        << QStringList{QStringLiteral(":2: „ma ma”"), QStringLiteral(":4: „mama”"),
                       QStringLiteral(":5: „bo”")};
    // Too many syllables is a warning and not a fault: the text is still looked for among the
    // error output, but the status stays 0.
    QTest::newRow("ten warns only") << "ma\nme\nmi\nmo\nmu\nmy\nla\nle\nli\nlo\n" << 0
                                    << QStringList{QStringLiteral("ma 10 sylab; program pokaże tylko 9 pierwszych")};
}

void TestDesktop::makeRecordingsChecks()
{
    QFETCH(QString, list);
    QFETCH(int, status);
    QFETCH(QStringList, reported);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/lista.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(list.toUtf8());
    // Closed before the tool is started, so that the buffered text is in the file when another
    // process reads it.
    f.close();
    const Run r = runProgram(sourcePath(QStringLiteral("tools/make-recordings")),
                             {QStringLiteral("--check-list"), path}, QProcessEnvironment::systemEnvironment());
    QCOMPARE(r.how, QProcess::NormalExit);
    QVERIFY2(r.status == status, qPrintable(r.err));
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The position only moves forward and steps past each match. Reports in the wrong order
    // therefore fail, and one line cannot answer for two expected texts.
    int at = 0;
    for (const QString &text : reported) {
        while (at < lines.size() && !lines[at].contains(text))
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(text + QStringLiteral(" not in:\n") + r.err));
        ++at;
    }
    // The number of lines is checked only for a refused list. A good one may carry a warning, as
    // the row with ten syllables does.
    if (status == 0) {
        QVERIFY(r.out.contains(QStringLiteral(": dobrze")));
    } else {
        // One line for each bad line, then the closing advice.
        QCOMPARE(lines.size(), reported.size() + 1);
        QVERIFY(lines.last().startsWith(QStringLiteral("Nic nie zostało zapisane.")));
    }
}

void TestDesktop::makeRecordingsWritesNothingOnBadList()
{
    // A bad list stops before anything is installed or written.
    QTemporaryDir dir;
    const QString list = dir.path() + QStringLiteral("/lista.txt");
    QFile f(list);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("ma\nm a\nmama\n");
    f.close();
    const QString dest = dir.path() + QStringLiteral("/nowy");
    // Run without --check-list and with a destination, so this is the call that would really make
    // recordings. Only the two bad lines of the list stand in its way.
    const Run r = runProgram(sourcePath(QStringLiteral("tools/make-recordings")), {list, dest},
                             QProcessEnvironment::systemEnvironment());
    QCOMPARE(r.status, 1);
    QVERIFY(!r.out.contains(QStringLiteral("Instaluję")));
    QVERIFY(r.err.contains(QStringLiteral(":2: „m a”")));
    QVERIFY(r.err.contains(QStringLiteral(":3: „mama”")));
    // Not even an empty destination folder may be left behind.
    QVERIFY(!QFileInfo::exists(dest));
}

void TestDesktop::bundledFoldersPassFolderRules_data()
{
    QTest::addColumn<QString>("name");
    // The rows come from the disk, so a folder added to the set is tested without a change here,
    // and it then needs a syllable list of the same name.
    const QStringList folders = QDir(sourcePath(QStringLiteral("Zasoby"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // A wrong source path would give an empty list of folders and so no rows to test. These three
    // checks turn that into a failure.
    QVERIFY(folders.contains(QStringLiteral("Zasoby_1")));
    QVERIFY(folders.contains(QStringLiteral("Zasoby_2")));
    QVERIFY(folders.size() >= 20);
    for (const QString &name : folders)
        QTest::newRow(name.toUtf8().constData()) << name;
}

void TestDesktop::bundledFoldersPassFolderRules()
{
    // Each bundled folder is what its word list says, and the program takes
    // it without a message: recordings only, one to nine, names that pass.
    QFETCH(QString, name);
    const QString path = sourcePath(QStringLiteral("Zasoby/") + name);
    const QStringList names = folder::listRecordings(path);
    QVERIFY(!names.isEmpty());
    // Also what keeps the loop over the tiles further down inside its array of nine.
    QVERIFY(names.size() <= 9);
    const folder::NameCheck check = folder::checkNames(names);
    QVERIFY2(check.pass, qPrintable(check.name));
    // Beside the recordings only the words' folder, when the set has words.
    const QString wordList = sourcePath(QStringLiteral("tools/words/") + name + QStringLiteral(".txt"));
    const bool hasWords = QFileInfo::exists(wordList);
    // Hidden entries are counted too, so a stray file of any kind shows. Nine recordings with a
    // word list must give ten entries, and without one nine.
    QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             names.size() + (hasWords ? 1 : 0));

    const QStringList syllables = listedLines(sourcePath(QStringLiteral("tools/syllables/") + name + QStringLiteral(".txt")));
    QVERIFY(!syllables.isEmpty());
    QStringList listed;
    // A vowel of one byte is kept as "a.1.wav", the board's syllable "a".
    for (const QString &s : syllables)
        listed << s + (s.toUtf8().size() == 1 ? QStringLiteral(".1.wav") : QStringLiteral(".wav"));
    // Both sides are put in order by the same function, so the comparison is about which names
    // there are and not how they were listed. A name too many or too few still fails.
    folder::sortNames(listed);
    QStringList found = names;
    folder::sortNames(found);
    QCOMPARE(found, listed);

    // The words are those of the list, each offered on the set's board.
    std::array<QString, 9> tiles;
    // Takes the names as the program listed them, not the sorted copy. With fewer than nine
    // recordings the remaining tiles stay empty strings.
    for (qsizetype k = 0; k < names.size(); ++k)
        tiles[std::size_t(k)] = syllableOfEntry(folder::Recordings(names).at(k));
    QStringList wanted = hasWords ? listedLines(wordList) : QStringList{};
    QStringList got;
    for (const words::Word &w : words::readWords(path)) {
        QVERIFY2(words::offered(w, tiles), qPrintable(w.file));
        // Joined with hyphens because that is how the word list writes its entries; the two are
        // compared as whole strings below.
        got << w.syllables.join(QLatin1Char('-'));
    }
    // Each entry in the words' folder must have been read as a word, so a file that the reader
    // passed over shows up as a difference. For a set without words the folder is missing, which
    // lists as 0 entries and matches.
    QCOMPARE(QDir(path + QStringLiteral("/wyrazy")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             got.size());
    std::sort(wanted.begin(), wanted.end());
    std::sort(got.begin(), got.end());
    QCOMPARE(got, wanted);
}

void TestDesktop::bundledWordsAreTheDictionarys()
{
    // The lists of words are what tools/find-words takes from the word list
    // today: nobody typed or changed them by hand.
    const Run r = runProgram(sourcePath(QStringLiteral("tools/find-words")), {QStringLiteral("--check")},
                             QProcessEnvironment::systemEnvironment());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // A status of 0 alone would also come from a run that looked at nothing, so a line for a known
    // set is asked for as well.
    QVERIFY(r.out.contains(QStringLiteral("01_ma-me-mi: ")));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated
// code has to be included here, after the definition, or the test would not link.
QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
