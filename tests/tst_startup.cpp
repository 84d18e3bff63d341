// Start-up, the main window as designed, the menu, the dialogs' placement
// and the end of the program.

#include "about/u_oprogramie.h"
#include "app/command_line.h"
#include "app/sets_menu.h"
#include "board/board.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "board/u_pudlo.h"
#include "platform/paths.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"
#include "support/linux_only.h"
#include "support/process.h"

#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Checks the program's start from three sides: the windows built inside this process, the argument
// parser called directly, and whole runs of the program in child processes. Qt Test calls the
// private slots in the order declared, and a slot ending in _data fills the table whose rows its
// namesake fetches one at a time. The in-process tests work through the globals FOperacje,
// FParametry, FOprogramie and Shared, so each test builds its own windows as locals and lets them
// go at its end. The child-process tests judge a run by its exit status and by the lines it
// prints, compared in order.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the first test, so the application is set up before a
    // window is built.
    void initTestCase() { testsupport::initApp(); }

    void applicationIdentity();
    void creationOrder();
    void mainWindowDesign();
    void tileDesign_data();
    void tileDesign();
    void presentationPanelDesign();
    void timersDesign_data();
    void timersDesign();
    void menu();
    void settingsFollowMainWindow();
    void closingMainWindowEndsProgram();
    void childStartOrder();
    void folderArguments_data();
    void folderArguments();
    void commandLineFolder_data();
    void commandLineFolder();
};

void TestStartup::applicationIdentity()
{
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kirela"));
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    // Read straight from the resource, because a QIcon would not tell the stored pixel format or
    // the size of the colour table.
    const QImage picture(QStringLiteral(":/kirela/kirela.png"));
    QCOMPARE(picture.size(), QSize(150, 150));
    QCOMPARE(picture.format(), QImage::Format_Indexed8);
    QVERIFY(picture.colorCount() <= 256);
}

void TestStartup::creationOrder()
{
    // While the settings dialog is being created it scans the default
    // folder; a folder without recordings says so. At that moment the main
    // window exists and is hidden. The about window is made when it is
    // first asked for, hidden, and once.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Zasoby/Zasoby_1"));
    testsupport::MessageLog log;
    bool checked = false;
    log.onMessage = [&](const platform::Message &) {
        checked = true;
        QVERIFY(FOperacje != nullptr);
        QVERIFY(!FOperacje->isVisible());
        QVERIFY(FParametry != nullptr);
        QVERIFY(FOprogramie == nullptr);
        QVERIFY(FOperacje->board()->Player != nullptr);
    };
    testsupport::Windows windows(dir.path());
    QVERIFY(checked);
    QVERIFY(FOprogramie == nullptr);
    TFOprogramie *about = FOperacje->AboutWindow();
    QVERIFY(about != nullptr);
    QCOMPARE(FOprogramie, about);
    QCOMPARE(FOperacje->AboutWindow(), about);
    QCOMPARE(about->parentWidget(), FOperacje);
    QVERIFY(!FParametry->isVisible());
    QVERIFY(!FOprogramie->isVisible());
    QVERIFY(!FOperacje->isVisible());
}

void TestStartup::mainWindowDesign()
{
    TFOperacje window;
    // The design's position gives way to the centred placement at the
    // first showing; its size stays.
    QCOMPARE(window.geometry().size(), QSize(601, 595));
    QCOMPARE(window.minimumSize(), QSize(601, 595));
    QCOMPARE(window.maximumSize(), QSize(601, 595));
    QCOMPARE(window.windowTitle(), QStringLiteral("SPACJA - wielkie/małe litery"));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!window.windowIcon().isNull());
    // The menu bar lies inside the window's height; the tiles are below it.
    window.layout()->activate();
    QVERIFY(window.menuBar()->geometry().top() == 0);
    QCOMPARE(window.clientArea()->geometry().top(), window.menuBar()->geometry().bottom() + 1);
    QVERIFY(FOperacje->board()->Player != nullptr);
    QCOMPARE(FOperacje, &window);
}

void TestStartup::tileDesign_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("caption");
    // Columns are 200 apart and rows 198; with tiles of 194 by 194 that leaves gaps of 6 across
    // and 4 down.
    const int lefts[3] = {3, 203, 403};
    const int tops[3] = {2, 200, 398};
    const QStringList captions = {QStringLiteral("a"), QStringLiteral("ą"), QStringLiteral("e"),
                                  QStringLiteral("ę"), QStringLiteral("i"), QStringLiteral("o"),
                                  QStringLiteral("ó"), QStringLiteral("u"), QStringLiteral("y")};
    // Row by row from the top left: i = 5 gives P6, column 5 % 3 = 2 and row 5 / 3 = 1, so the
    // place (403, 200) and the caption "o".
    for (int i = 0; i < 9; ++i)
        QTest::newRow(qPrintable(QStringLiteral("P%1").arg(i + 1)))
            << i << QPoint(lefts[i % 3], tops[i / 3]) << captions[i];
}

void TestStartup::tileDesign()
{
    QFETCH(int, index);
    QFETCH(QPoint, place);
    QFETCH(QString, caption);
    TFOperacje window;
    CaptionPanel *tile = window.tiles()[index];
    QCOMPARE(tile->objectName(), QStringLiteral("P%1").arg(index + 1));
    QCOMPARE(tile->geometry(), QRect(place, QSize(194, 194)));
    QCOMPARE(tile->caption(), caption);
    QCOMPARE(tile->face(), QColor(192, 192, 192));
    QCOMPARE(tile->bevelWidth(), 2);
    QCOMPARE(tile->frameShadow(), QFrame::Raised);
    QCOMPARE(tile->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(tile->font().family(), QStringLiteral("Arial"));
    QVERIFY(tile->font().bold());
    QCOMPARE(tile->font().pixelSize(), 29);
    QCOMPARE(tile->fontColour(), QColor(Qt::black));
    // Its presses go to the board.
    QVERIFY(QObject::disconnect(tile, &CaptionPanel::mouseDown, window.board(), &Board::P1MouseDown));
    QVERIFY(!tile->isHidden());
}

void TestStartup::presentationPanelDesign()
{
    TFOperacje window;
    CaptionPanel *full = window.PFull;
    QVERIFY(full->isHidden());
    QCOMPARE(full->geometry(), QRect(248, 72, 144, 120));
    QCOMPARE(full->caption(), QStringLiteral("PFull"));
    QCOMPARE(full->bevelWidth(), 1);
    QCOMPARE(full->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(full->font().family(), QStringLiteral("Arial"));
    QVERIFY(full->font().bold());
    QCOMPARE(full->font().pixelSize(), 213);
    // Its presses go to the board.
    QVERIFY(QObject::disconnect(full, &CaptionPanel::mouseDown, window.board(), &Board::PFullMouseDown));
    // It lies above the tiles.
    const QObjectList siblings = window.clientArea()->children();
    QVERIFY(siblings.indexOf(full) > siblings.indexOf(window.P9));
    QCOMPARE(window.BReplay->parentWidget(), full);
    QVERIFY(window.BReplay->isHidden());
    QCOMPARE(window.BReplay->geometry(), QRect(112, 56, 24, 24));
    QCOMPARE(window.BReplay->text(), QString());
}

void TestStartup::timersDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("interval");
    QTest::newRow("Timer1") << "Timer1" << 2800;
    QTest::newRow("TimerBelka") << "TimerBelka" << 5000;
    QTest::newRow("TimerBReplay") << "TimerBReplay" << 2000;
    QTest::newRow("TimerOpozniacz") << "TimerOpozniacz" << 1000;
}

void TestStartup::timersDesign()
{
    QFETCH(QString, name);
    QFETCH(int, interval);
    TFOperacje window;
    // Looked up by object name, so renaming a timer object breaks this test even if its member
    // keeps its name.
    auto *timer = window.findChild<QTimer *>(name);
    QVERIFY(timer);
    QCOMPARE(timer->interval(), interval);
    // Creating the window must not start a timer.
    QVERIFY(!timer->isActive());
    // Qt's default coarse timers may be off by about 5 %, 140 ms on 2800; TimerBelka is left out
    // of the demand for precision.
    if (name != QLatin1String("TimerBelka"))
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
}

void TestStartup::menu()
{
    testsupport::Session session;
    TFOperacje &window = *FOperacje;
    const QList<QAction *> items = window.menuBar()->actions();
    // After them the practice menu, the menu "Zestawy" and "Posłuchaj",
    // hidden until its step.
    QCOMPARE(items.size(), 6);
    // The size is compared first because a failed QCOMPARE leaves the test, so these indexes
    // cannot run past the list.
    QCOMPARE(items[0], window.Parametry);
    QCOMPARE(items[1], window.MenuItem6);
    QCOMPARE(items[2], window.OProgramie);
    QCOMPARE(items[3], window.MenuCwiczenie->menuAction());
    QCOMPARE(items[4], window.Zestawy->menuAction());
    QCOMPARE(items[5], window.Posluchaj);
    QVERIFY(!window.Posluchaj->isVisible());
    QCOMPARE(window.Zestawy->title(), QStringLiteral("Zestawy"));
    // The recorder in "Zestawy", before "Inny katalog…", once it opens.
    emit window.Zestawy->aboutToShow();
    // Read after aboutToShow is emitted by hand, because the order of the entries counts from the
    // menu's opening.
    const QList<QAction *> sets = window.Zestawy->actions();
    QCOMPARE(sets.indexOf(window.NagrajZestaw) + 1, sets.indexOf(window.Zestawy->otherFolderAction()));
    QCOMPARE(window.NagrajZestaw->text(), QStringLiteral("Nagraj własny zestaw…"));
    QCOMPARE(window.Parametry->text(), QStringLiteral("Ustawienia"));
    QCOMPARE(window.OProgramie->text(), QStringLiteral("o programie"));
    // The spacer's text is exactly 23 spaces.
    QCOMPARE(window.MenuItem6->text(), QString(23, QLatin1Char(' ')));
    QVERIFY(!window.MenuItem6->isVisible());
    QVERIFY(!window.MenuItem6->isEnabled());
    // The first three entries act directly; the practice menu and "Zestawy" after them open
    // submenus.
    for (QAction *item : items.first(3))
        QVERIFY(!item->menu());
    // Showing the window and unlocking the menu after a presentation leave
    // the spacer hidden.
    showMainWindow();
    window.LockMenu();
    window.UnlockMenu();
    QVERIFY(!window.MenuItem6->isVisible());
    // A hidden action must take no room in the bar either, or a gap would remain.
    QVERIFY(window.menuBar()->actionGeometry(window.MenuItem6).isEmpty());
}

void TestStartup::settingsFollowMainWindow()
{
    testsupport::Session session;
    showMainWindow();

    // Two places, so that an offset worked out once and kept would fail on the second pass.
    for (const QPoint &to : {QPoint(40, 30), QPoint(120, 60)}) {
        QRect main = FOperacje->geometry();
        main.moveTopLeft(to);
        FOperacje->setGeometry(main);
        QRect seen;
        bool modal = false;
        // Queued before the click because ParametryClick() does not return while the dialog is
        // open. The timer fires in the dialog's own event loop, notes what it sees and closes the
        // dialog, which lets the click return.
        QTimer::singleShot(0, [&] {
            seen = FParametry->geometry();
            modal = FParametry->isModal() && FParametry->isVisible();
            FParametry->done(0);
        });
        FOperacje->ParametryClick();
        QVERIFY(modal);
        // The dialog opens 8 right of and 20 below the main window's current corner: (40, 30)
        // gives (48, 50), and (120, 60) gives (128, 80).
        QCOMPARE(seen.topLeft(), FOperacje->geometry().topLeft() + QPoint(8, 20));
        QVERIFY(!FParametry->isVisible());
    }
}

void TestStartup::closingMainWindowEndsProgram()
{
    testsupport::Session session;
    showMainWindow();
    // Closing has to wait until exec() is running, so it is queued as the loop's first work.
    QTimer::singleShot(0, [] { FOperacje->close(); });
    // Should the window refuse to close, this ends the loop with another status.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    // Status 0 shows that closing the window ended the loop; the guard would give 99 after ten
    // seconds.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(session.log.messages.isEmpty());
}

void TestStartup::childStartOrder()
{
    // The whole start of the program in a process of its own: the windows are
    // created before the main window is shown, and the scan's message comes
    // before either.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Zasoby/Zasoby_1"));
    testsupport::ProcessOptions options;
    options.workingFolder = dir.path();
    options.timeoutMs = 60000;
    // Runs without arguments, so the program falls back on the default folder under its working
    // folder.
    const testsupport::ProcessRun child = testsupport::runProcess(QStringLiteral(KIRELA_TEST_CHILD), {}, options);
    QVERIFY(child.finished);
    const QStringList lines = child.lines();
    QCOMPARE(child.status, 3);
    // Guards the indexing below: one message line and the two closing lines are the least that can
    // be right.
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(lines[0].startsWith(QStringLiteral("MESSAGE error Error | ")));
    // Taken from the end, so further lines between the message and these two would not fail the
    // test.
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("WINDOWS CREATED"), QStringLiteral("MAIN SHOWN")}));
}

void TestStartup::folderArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("one") << QStringList{"05"} << QStringList{"05"};
    QTest::newRow("two") << QStringList{"a", "b"} << QStringList{"a", "b"};
    // Each of the three options here takes the word after it as its value, so "offscreen",
    // "fusion" and ":1" drop out and "x" alone remains.
    QTest::newRow("Qt's values are no folders")
        << QStringList{"-platform", "offscreen", "--style", "fusion", "-display", ":1", "x"} << QStringList{"x"};
    // An unknown option takes no value: "plik" after "--foo" still counts as a folder.
    QTest::newRow("other options left to Qt") << QStringList{"--foo", "plik", "-reverse"} << QStringList{"plik"};
}

void TestStartup::folderArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, folders);
    QCOMPARE(cli::folderArguments(arguments), folders);
}

void TestStartup::commandLineFolder_data()
{
    // The program's command line, in the working folder that holds
    // sets/06 (da de do) and a default Zasoby/Zasoby_1 (ba); "@" stands for
    // that working folder; "#" ends a line. The exit status (3: the start went on to the
    // event loop), then what the start printed, line by line: the messages,
    // the folder text and the tiles; standard error last.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("err");
    const QString windows = QStringLiteral("WINDOWS CREATED#MAIN SHOWN#");
    const QString noRecordings = QStringLiteral(
        "MESSAGE error Error | Brak plików typu wav w wybranym katalogu. Wybierz inny katalog !#");
    auto lines = [](const QString &joined) { return joined.split(QLatin1Char('#')); };
    QTest::newRow("none: the default") << QStringList() << 3
        << lines(windows + "FOLDER @/Zasoby/Zasoby_1#TILES ba||||||||") << "";
    QTest::newRow("good folder") << QStringList{"@/sets/06"} << 3
        << lines(windows + "FOLDER @/sets/06#TILES da|de|do||||||") << "";
    QTest::newRow("relative") << QStringList{"sets/../sets/06/"} << 3
        << lines(windows + "FOLDER @/sets/06#TILES da|de|do||||||") << "";
    QTest::newRow("missing") << QStringList{"brak"} << 3
        << lines(noRecordings + windows + "FOLDER @/brak#TILES ||||||||") << "";
    QTest::newRow("a file") << QStringList{"@/sets/06/da.wav"} << 3
        << lines(noRecordings + windows + "FOLDER @/sets/06/da.wav#TILES ||||||||") << "";
    QTest::newRow("bad name ends the program") << QStringList{"zle"} << 0
        << lines("MESSAGE error Kirela | Wykryto spacje w jednej z nazw plików :\\n\\nd a.wav\\n\\nPopraw nazwę!\\nProgram zostanie zamknięty.")
        << "";
    // "\0377" is the byte 0xFF: a folder whose name is not UTF-8 opens by
    // its bytes; the field names it through the program's handle of it.
    QTest::newRow("a folder named in bytes that are not UTF-8") << QStringList{"bad\\0377\\0376"} << 3
        << lines(windows + "FOLDER /proc/self/fd/N#TILES ma|pa|||||||") << "";
    QTest::newRow("two arguments") << QStringList{"@/sets/06", "brak"} << 2 << QStringList()
        << "Kirela: za dużo argumentów – podaj najwyżej jeden katalog z nagraniami (kirela --help) / "
           "too many arguments – give at most one folder of recordings (kirela --help)\n";
}

void TestStartup::commandLineFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    QFETCH(QString, err);
    if (arguments.join(QString()).contains(QLatin1Char('\\')))
        KIRELA_LINUX_ONLY("a name in bytes that are not UTF-8, made by the shell, named through /proc");
    QTemporaryDir dir;
    testsupport::writeRecordings(dir.path() + QStringLiteral("/Zasoby/Zasoby_1"), {QStringLiteral("ba.wav")});
    testsupport::writeRecordings(dir.path() + QStringLiteral("/sets/06"),
                                 {QStringLiteral("da.wav"), QStringLiteral("de.wav"), QStringLiteral("do.wav")});
    testsupport::writeRecordings(dir.path() + QStringLiteral("/zle"), {QStringLiteral("d a.wav")});
    for (QString &a : arguments)
        a.replace(QLatin1Char('@'), dir.path());
    for (QString &l : lines) {
        l.replace(QLatin1Char('@'), dir.path());
        // The default folder is named in the system's own spelling.
        if (arguments.isEmpty() && l.startsWith(QLatin1String("FOLDER ")))
            l = QStringLiteral("FOLDER ") + platform::nativePath(l.mid(7));
    }

    // A folder named in bytes that are not UTF-8.
    const testsupport::BytesFolder bad(QFile::encodeName(dir.path()) + "/bad\xff\xfe",
                                       {QStringLiteral("ma.wav"), QStringLiteral("pa.wav")});

    // The program's own start-up, its messages answered and printed.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIRELA_CHILD_SHOW_TILES"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(dir.path());
    const QStringList command = QStringList{QStringLiteral("--kirela")} + arguments;
    if (arguments.join(QString()).contains(QLatin1Char('\\'))) {
        // QProcess hands over text alone: the shell's printf makes the bytes
        // of the octal escapes.
        child.start(QStringLiteral("/bin/sh"),
                    QStringList{QStringLiteral("-c"),
                                QStringLiteral("p=$1; shift; for a; do set -- \"$@\" \"$(printf '%b' \"$a\")\"; "
                                               "shift; done; exec \"$p\" \"$@\""),
                                QStringLiteral("sh"), QStringLiteral(KIRELA_TEST_CHILD)}
                        + command);
    } else {
        child.start(QStringLiteral(KIRELA_TEST_CHILD), command);
    }
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), status);
    // The number of the program's handle of a folder is its own.
    QString out = testsupport::printedText(child.readAllStandardOutput());
    out.replace(QRegularExpression(QStringLiteral("/proc/self/fd/[0-9]+")), QStringLiteral("/proc/self/fd/N"));
    QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);
    // Qt may add notes of its own; the program's own line starts "Kirela:".
    const QString childErr = testsupport::printedText(child.readAllStandardError());
    if (err.isEmpty())
        QVERIFY2(!childErr.contains(QStringLiteral("Kirela:")), qPrintable(childErr));
    else
        QCOMPARE(childErr, err);

    if (status != 2)
        return;
    // The real program ends the same way before it looks for a display:
    // without one it would say so and end with 1.
    QProcess real;
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    bare.remove(QStringLiteral("DISPLAY"));
    bare.remove(QStringLiteral("WAYLAND_DISPLAY"));
    bare.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    real.setProcessEnvironment(bare);
    real.setWorkingDirectory(dir.path());
    real.start(QStringLiteral(KIRELA_BINARY), arguments);
    QVERIFY(real.waitForFinished(60000));
    QCOMPARE(real.exitCode(), 2);
    QCOMPARE(testsupport::printedText(real.readAllStandardError()), err);
    QCOMPARE(real.readAllStandardOutput(), QByteArray());
}

// Supplies main() with the application object that widgets need; the include after it brings in
// the moc code for a class declared in a .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
