// The about window: its texts, its placement beside the main window, and
// the opening of the maker's web page in a browser process.

#include "about/u_oprogramie.h"
#include "app/u_operacje.h"
#include "platform/browser.h"
#include "support/fixture.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// One start request as the replaced process starter received it, kept so that a test can compare
// program and arguments after the clicks.
struct StartCall {
    QString program;
    QStringList arguments;
};

// Reads the memo by text block, one for each line of the text, so empty lines are counted and word
// wrap does not change the number.
QStringList memoLines()
{
    QStringList lines;
    for (QTextBlock b = FOprogramie->Memo1->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

} // namespace

// Drives the real about window through one session shared by the tests, with the browser lookup
// and the process starter replaced where a test needs it. The window and the message log outlive
// each test, so cleanup() has to bring them back to a known state; anything else a test changes
// would be met by the next one.
class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void completeParams_data();
    void completeParams();
    void lookup_data();
    void lookup();
    void windowsOpenCommand_data();
    void windowsOpenCommand();

    void notes();
    void showingFollowsMainWindow();
    void linkControls_data();
    void linkControls();
    void clicksStartOneProcessEach();
    void startFailureIsReported_data();
    void startFailureIsReported();
    void browserRunsOnItsOwn();

private:
    // Lives from initTestCase() to cleanupTestCase(). Tests read its log to tell a quiet run from
    // one that reported an error.
    std::unique_ptr<testsupport::Session> session_;
};

void TestAbout::initTestCase()
{
    testsupport::initApp();
    session_ = std::make_unique<testsupport::Session>(
        QStringList{QStringLiteral("ba.wav"), QStringLiteral("ma.wav")});
    QVERIFY(session_->isValid());
    // cleanup() dereferences FOprogramie after every test, even those that only compare strings,
    // so the window has to exist before the first of them.
    QVERIFY(FOperacje->AboutWindow());
    // Tests count messages from zero, so whatever the setup logged is dropped.
    session_->log.messages.clear();
}

// Runs after each data row, not just after each test function. The replaced lookup and starter
// must go here because the starter of clicksStartOneProcessEach() holds a reference to a local
// list that ends with that test. Hiding the window lets the next test begin from a closed one,
// also when a check failed halfway.
void TestAbout::cleanup()
{
    platform::setBrowserLookup(nullptr);
    platform::setProcessStarter(nullptr);
    FOprogramie->hide();
    session_->log.messages.clear();
}

void TestAbout::cleanupTestCase()
{
    session_.reset();
}

// Each row gives a template, the text after the address is put in, and that text split into
// arguments. The first "%s" is replaced; without one the address goes in front, with nothing added
// between the two. So " --new-window" gives two arguments thanks to its own leading space, while
// "-x" runs into the address and gives one.
void TestAbout::completeParams_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("completed");
    QTest::addColumn<QStringList>("arguments");

    const QString a = QStringLiteral("https://example.net/p?x=1");
    QTest::newRow("handler template") << QStringLiteral("url.dll,FileProtocolHandler %s")
                                      << QStringLiteral("url.dll,FileProtocolHandler ") + a
                                      << QStringList{QStringLiteral("url.dll,FileProtocolHandler"), a};
    QTest::newRow("address alone") << QStringLiteral("%s") << a << QStringList{a};
    QTest::newRow("quoted") << QStringLiteral("\"%s\"") << QLatin1Char('"') + a + QLatin1Char('"')
                            << QStringList{a};
    QTest::newRow("no mark: address in front")
        << QStringLiteral(" --new-window") << a + QStringLiteral(" --new-window")
        << QStringList{a, QStringLiteral("--new-window")};
    QTest::newRow("no mark, joined") << QStringLiteral("-x") << a + QStringLiteral("-x")
                                     << QStringList{a + QStringLiteral("-x")};
    QTest::newRow("empty template") << QString() << a << QStringList{a};
    QTest::newRow("only the first mark") << QStringLiteral("%s -t %s") << a + QStringLiteral(" -t %s")
                                         << QStringList{a, QStringLiteral("-t"), QStringLiteral("%s")};
    // Neither "% s" nor "%S" is a mark: the match is exact, in spacing and in letter case.
    QTest::newRow("percent not a mark") << QStringLiteral("100% s%S%s")
                                        << QStringLiteral("100% s%S") + a
                                        << QStringList{QStringLiteral("100%"), QStringLiteral("s%S") + a};
}

void TestAbout::completeParams()
{
    QFETCH(QString, params);
    QFETCH(QString, completed);
    QFETCH(QStringList, arguments);
    // The same address as `a` in the data function; the two have to be changed together.
    const QString got = completeBrowserParams(params, QStringLiteral("https://example.net/p?x=1"));
    QCOMPARE(got, completed);
    // Splitting checks what the program would really receive: quotes around the address are gone
    // by then, and they keep it one argument.
    QCOMPARE(QProcess::splitCommand(got), arguments);
}

void TestAbout::lookup_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("params");

    // Firefox stands first in the installed list and still loses, so the order of preference
    // belongs to the search and not to what is installed.
    QTest::newRow("desktop opener first")
        << QStringList{QStringLiteral("firefox"), QStringLiteral("xdg-open")}
        << QStringLiteral("/opt/bin/xdg-open") << QStringLiteral("%s");
    QTest::newRow("a known browser") << QStringList{QStringLiteral("chromium")}
                                     << QStringLiteral("/opt/bin/chromium") << QStringLiteral("\"%s\"");
    QTest::newRow("nothing found") << QStringList{QStringLiteral("lynx-like-unknown")} << QString()
                                   << QString();
}

void TestAbout::lookup()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, path);
    QFETCH(QString, params);
    // The search asks this function for one name at a time; an empty string means not installed.
    // No real program is looked up, so the result does not depend on the machine.
    const platform::BrowserCommand found = platform::findDefaultBrowser([&](const QString &name) {
        return installed.contains(name) ? QStringLiteral("/opt/bin/") + name : QString();
    });
    QCOMPARE(found.path, path);
    QCOMPARE(found.params, params);
}

// Rows are open commands in the Windows manner, with the program path and the template expected
// from each. "%1" and "%L" both become "%s" with their quotes kept, and a command with no place
// for the address gets " %s" at its end, so "-nohome" becomes "-nohome %s". This differs from
// completeBrowserParams(), which puts the address in front when there is no mark.
void TestAbout::windowsOpenCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("quoted path, quoted address")
        << QStringLiteral("\"C:\\Program Files\\Mozilla Firefox\\firefox.exe\" -osint -url \"%1\"")
        << QStringLiteral("C:\\Program Files\\Mozilla Firefox\\firefox.exe")
        << QStringLiteral("-osint -url \"%s\"")
        << QStringList{QStringLiteral("-osint"), QStringLiteral("-url"), QStringLiteral("https://example.net/")};
    // The path itself holds a space, so cutting at the first space would yield only "C:\Program".
    QTest::newRow("unquoted path with a space")
        << QStringLiteral("C:\\Program Files\\Web\\web.exe %1")
        << QStringLiteral("C:\\Program Files\\Web\\web.exe") << QStringLiteral("%s")
        << QStringList{QStringLiteral("https://example.net/")};
    QTest::newRow("no place for the address")
        << QStringLiteral("\"C:\\windows\\system32\\winebrowser.exe\" -nohome")
        << QStringLiteral("C:\\windows\\system32\\winebrowser.exe") << QStringLiteral("-nohome %s")
        << QStringList{QStringLiteral("-nohome"), QStringLiteral("https://example.net/")};
    QTest::newRow("long name place") << QStringLiteral("\"b.exe\" \"%L\"") << QStringLiteral("b.exe")
                                     << QStringLiteral("\"%s\"")
                                     << QStringList{QStringLiteral("https://example.net/")};
    QTest::newRow("empty") << QString() << QString() << QString() << QStringList();
    // With no closing quote the end of the path is unknown, and both parts are expected empty
    // rather than guessed.
    QTest::newRow("unclosed quote") << QStringLiteral("\"C:\\b.exe %1") << QString() << QString()
                                    << QStringList();
}

void TestAbout::windowsOpenCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, path);
    QFETCH(QString, params);
    QFETCH(QStringList, arguments);
    const platform::BrowserCommand found = platform::browserFromOpenCommand(command);
    QCOMPARE(found.path, path);
    QCOMPARE(found.params, params);
    // Rows without a path are left out: completing an empty template gives the address alone,
    // which would not match their empty argument list.
    if (!path.isEmpty()) {
        const QString completed = completeBrowserParams(found.params, QStringLiteral("https://example.net/"));
        QCOMPARE(QProcess::splitCommand(completed), arguments);
    }
}

// Checks the fixed content of the window: its size, the wording and paragraph shape of the memo,
// the fit of the text, the link label and the picture. The first checks need only the text; the
// fit can be measured once the window is shown and laid out.
void TestAbout::notes()
{
    QCOMPARE(FOprogramie->windowTitle(), QStringLiteral("  O programie..."));
    QCOMPARE(FOprogramie->size(), QSize(565, 510));

    const QStringList lines = memoLines();
    QCOMPARE(lines.size(), 22);
    QCOMPARE(lines.at(0), QStringLiteral("KirelaPlus - wersja " KIRELA_VERSION_TEXT));
    QCOMPARE(lines.at(1), QString());
    QCOMPARE(lines.at(2), QStringLiteral("Pomoc w nauce czytania - odczytywanie sylab."));
    QCOMPARE(lines.at(3), QString());
    // Lines 5 to 22: eight paragraphs of 1, 2, 1, 2, 2, 1, 1 and 1 lines,
    // single empty lines between them.
    QString shape;
    for (int i = 4; i < 22; ++i)
        shape += lines.at(i).trimmed().isEmpty() ? QLatin1Char('-') : QLatin1Char('x');
    QCOMPARE(shape, QStringLiteral("x-xx-x-xx-xx-x-x-x"));
    // Index 11 is the first line of the fourth paragraph's successor, position 7 in the shape
    // being where the fourth begins; index 21 is the last line.
    QVERIFY(lines.at(11).contains(makerWebDomain()));
    QVERIFY(lines.at(21).contains(makerWebDomain()));
    QVERIFY(!FOprogramie->Memo1->toPlainText().contains(QLatin1Char('{')));
    QVERIFY(FOprogramie->Memo1->isReadOnly());

    // The memo has no scroll bars: every line must fit its width unwrapped
    // and the last line its height.
    FOprogramie->show();
    QVERIFY(QTest::qWaitForWindowExposed(FOprogramie));
    const QTextDocument *doc = FOprogramie->Memo1->document();
    // lineCount() is the number of lines a block takes up after wrapping, so 2 would mean that the
    // text was too wide.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        QVERIFY2(b.lineCount() == 1, qPrintable(b.text()));
    QTextCursor end(FOprogramie->Memo1->document());
    end.movePosition(QTextCursor::End);
    // cursorRect() is in viewport coordinates, so the bottom of the last line compares directly
    // with the viewport's height.
    QVERIFY(FOprogramie->Memo1->cursorRect(end).bottom() < FOprogramie->Memo1->viewport()->height());

    QCOMPARE(FOprogramie->LWebLink->text(), makerWebDomain());
    const QPixmap picture = FOprogramie->Image1->pixmap();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QSize(40, 40));
}

// Opens the about window twice from different places and ends it in two ways. The second round
// shows that the window follows the main one instead of keeping its old place, and that it can be
// shown again after OK.
void TestAbout::showingFollowsMainWindow()
{
    // Both places leave the whole window on the screen (800 wide here), where
    // the offsets hold exactly.
    const QPoint places[] = {QPoint(100, 120), QPoint(200, 60)};
    for (int showing = 0; showing < 2; ++showing) {
        FOperacje->move(places[showing]);
        // Measured from the client area, without the frame: a main window whose client area starts
        // at (100, 120) puts the about window's at (108, 157).
        const QPoint expected = FOperacje->geometry().topLeft() + QPoint(8, 37);

        QPoint seen;
        bool visible = false;
        // Queued before the window is opened, because OProgramieClick() is expected to return only
        // once the window is closed; the timer fires inside that call. The lambda only records
        // what it sees, since a failed QVERIFY in it would leave the lambda and not the test, and
        // the window would stay open.
        QTimer::singleShot(0, FOprogramie, [&, showing] {
            visible = FOprogramie->isVisible();
            seen = FOprogramie->geometry().topLeft();
            // The first time OK ends the showing, the second time the close box.
            if (showing == 0)
                QTest::mouseClick(FOprogramie->Button1, Qt::LeftButton);
            else
                FOprogramie->close();
        });
        FOperacje->OProgramieClick();

        QVERIFY(visible);
        QCOMPARE(seen, expected);
        QVERIFY(FOprogramie);
        QVERIFY(!FOprogramie->isVisible());
    }
    // Still 22 lines after two showings: the text is not added again each time.
    QCOMPARE(memoLines().value(0), QStringLiteral("KirelaPlus - wersja " KIRELA_VERSION_TEXT));
    QCOMPARE(memoLines().size(), 22);
    QVERIFY(session_->log.messages.isEmpty());
}

void TestAbout::linkControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::newRow("picture") << QStringLiteral("Image1") << makerWebHost();
    QTest::newRow("label") << QStringLiteral("LWebLink") << QString();
}

// Sends enter and leave events straight to each control, so the result does not depend on where
// the real pointer is.
void TestAbout::linkControls()
{
    QFETCH(QString, name);
    QFETCH(QString, hint);
    // Found by object name, so renaming a control in the window breaks the row that names it.
    auto *control = FOprogramie->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->toolTip(), hint);

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(control, &enter);
    QCOMPARE(control->cursor().shape(), Qt::PointingHandCursor);
    // The rest of the window keeps the default pointer.
    QVERIFY(!FOprogramie->testAttribute(Qt::WA_SetCursor));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(control, &leave);
    // Both checks are needed: setting an arrow cursor would give the same shape but leave the
    // attribute on, and the control would no longer take its parent's pointer.
    QVERIFY(!control->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(control->cursor().shape(), Qt::ArrowCursor);
}

void TestAbout::clicksStartOneProcessEach()
{
    platform::setBrowserLookup([] {
        return platform::BrowserCommand{QStringLiteral("/opt/web/opener"),
                                        QStringLiteral("--new-tab \"%s\"")};
    });
    QList<StartCall> calls;
    // Returning true reports a successful start, so no process runs and no error is due; the error
    // text argument is not needed.
    platform::setProcessStarter([&](const QString &program, const QStringList &args, QString *) {
        calls.append({program, args});
        return true;
    });
    FOprogramie->show();

    // The template is logged as found, before the address is put in.
    const char *line = "Path=/opt/web/opener Params=--new-tab \"%s\"";
    // One expected message for each left click. A missing one fails the test, while an extra start
    // is caught by the count of calls.
    for (int i = 0; i < 3; ++i)
        QTest::ignoreMessage(QtDebugMsg, line);
    QTest::mouseClick(FOprogramie->Image1, Qt::LeftButton);
    QTest::mouseClick(FOprogramie->LWebLink, Qt::LeftButton);
    QTest::mouseClick(FOprogramie->Image1, Qt::LeftButton);
    // Only the left button clicks.
    QTest::mouseClick(FOprogramie->LWebLink, Qt::RightButton);

    QCOMPARE(calls.size(), 3);
    for (const StartCall &call : calls) {
        QCOMPARE(call.program, QStringLiteral("/opt/web/opener"));
        // The quotes of the template group the address and are not passed on. The outer
        // parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(call.arguments, (QStringList{QStringLiteral("--new-tab"), makerWebAddress()}));
    }
    QVERIFY(FOprogramie->isVisible());
    QVERIFY(session_->log.messages.isEmpty());
}

// Three ways to fail: no path at all, a path where nothing exists, and a file that exists but
// cannot be run.
void TestAbout::startFailureIsReported_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("no browser found") << QString();
    QTest::newRow("missing program") << QStringLiteral("/nonexistent/kirela/browser");
    QTest::newRow("not a program") << QString::fromLocal8Bit(KIRELA_SOURCE_DIR "/CMakeLists.txt");
}

// Replaces only the lookup, so the program's own starter meets the failure. The click handler is
// called directly, and one error message must follow with the window left open.
void TestAbout::startFailureIsReported()
{
    QFETCH(QString, path);
    platform::setBrowserLookup([path] { return platform::BrowserCommand{path, QStringLiteral("%s")}; });
    FOprogramie->show();

    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Path=") + path + QStringLiteral(" Params=%s")));
    FOprogramie->Image1Click();

    QCOMPARE(session_->log.messages.size(), 1);
    const platform::Message &m = session_->log.messages.first();
    QCOMPARE(m.icon, platform::MessageIcon::Error);
    QCOMPARE(m.title, platform::standardErrorTitle());
    // The name is expected in quotes even when empty, so the first row looks for two quotes side
    // by side.
    QVERIFY2(m.text.contains(QLatin1Char('"') + path + QLatin1Char('"')), qPrintable(m.text));
    // The platform's reason follows the program's name.
    QVERIFY2(m.text.size() > path.size() + 20, qPrintable(m.text));
    QVERIFY(FOprogramie->isVisible());
}

// Starts a real program three times through the program's own starter and reads what each process
// received, which covers the whole way from template to argument list.
void TestAbout::browserRunsOnItsOwn()
{
    // A stand-in opener that writes each argument it gets on a line of its
    // own, into a file named after its process.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    // Set before the first start, as a child process takes its copy of the environment when it
    // begins.
    qputenv("KIRELA_OPENER_OUT", QFile::encodeName(out.path()));
    const QString opener = QCoreApplication::applicationDirPath() + QStringLiteral("/" KIRELA_TEST_OPENER);
    // Characters a shell would act on reach the program as written.
    platform::setBrowserLookup([opener] {
        // Splits into three arguments after the address is put in: the address, then $HOME;echo
        // and then a b without its quotes. A shell would have expanded the variable and run a
        // second command.
        return platform::BrowserCommand{opener, QStringLiteral("%s $HOME;echo \"a b\"")};
    });

    for (int i = 0; i < 3; ++i) {
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Path=") + opener + QStringLiteral(" Params=%s $HOME;echo \"a b\"")));
        FOprogramie->Image1Click();
    }
    QVERIFY2(session_->log.messages.isEmpty(), qPrintable(session_->log.messages.value(0).text));

    const QDir dir(out.path());
    // The processes run on their own, so their files may appear after the clicks return; the check
    // is repeated until three are there or the time runs out. Names that do not end in a digit are
    // not counted.
    QTRY_COMPARE(dir.entryList({QStringLiteral("run.*[0-9]")}, QDir::Files).size(), 3);
    for (const QString &name : dir.entryList({QStringLiteral("run.*[0-9]")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 makerWebAddress() + QStringLiteral("\n$HOME;echo\na b\n"));
    }
    qunsetenv("KIRELA_OPENER_OUT");
}

// The test class is declared in a source file, so its moc code has to be included below, after the
// class.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
