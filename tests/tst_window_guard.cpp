// What a window manager may do to the windows: a frame reaching off the
// screen, a maximise or full-screen request on the fixed board, a minimise
// of the modal settings dialog. The offscreen platform draws a frame of its
// own around each window, which stands in for a window manager's.

#include "app/u_operacje.h"
#include "about/u_oprogramie.h"
#include "app/window_guard.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QScreen>
#include <QWindow>
#include <QTimer>
#include <QtTest>

class TestWindowGuard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }

    void frameBroughtOnScreenOnce();
    void framelessWindowStays();
    void boardKeepsItsSizeAndPlace_data();
    void boardKeepsItsSizeAndPlace();
    void settingsComeBackFromMinimise();
    void dialogsLeftEnlargedOpenNormal_data();
    void dialogsLeftEnlargedOpenNormal();
    void dialogPlacedBesideTheBoard();
    void modalDialogBackOverTheBoard_data();
    void modalDialogBackOverTheBoard();
};

namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

void TestWindowGuard::frameBroughtOnScreenOnce()
{
    QWidget window;
    WindowGuard *guard = WindowGuard::install(&window, WindowGuard::KeepFrameOnScreen);
    QCOMPARE(WindowGuard::of(&window), guard);
    window.setGeometry(100, 0, 200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QMargins frame = WindowGuard::frameOf(&window);
    QVERIFY2(frame.top() > 0, "the platform draws no frame: nothing to keep on screen");

    guard->FrameTimerTimer();
    // Down by just the frame's top; the left and the size stay.
    QCOMPARE(window.geometry(), QRect(100, frame.top(), 200, 100));
    QVERIFY(!guard->FrameTimer->isActive());

    // Once placed, the window is the user's: moved off again, it stays.
    window.setGeometry(100, 0, 200, 100);
    QTest::qWait(150);
    QCOMPARE(window.geometry(), QRect(100, 0, 200, 100));

    // Shown again by the program, it is checked again.
    window.hide();
    window.show();
    QVERIFY(guard->FrameTimer->isActive());
    guard->FrameTimerTimer();
    QCOMPARE(window.geometry(), QRect(100, frame.top(), 200, 100));
}

void TestWindowGuard::framelessWindowStays()
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    WindowGuard *guard = WindowGuard::install(&window, WindowGuard::KeepFrameOnScreen);
    window.setGeometry(100, 0, 200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(WindowGuard::frameOf(&window).isNull());

    // No frame ever comes, as under XWayland on some compositors. The guard
    // looks for it quickly for half a second after each showing, then at
    // most once a second up to ten seconds, then no more. Its wake-ups are
    // counted on the timer's own intervals, each check driven by hand.
    for (int showing = 0; showing < 2; ++showing) {
        window.hide();
        window.show();
        QVERIFY(guard->FrameTimer->isActive());
        QList<int> wakeUps; // ms after the showing
        int at = 0;
        while (guard->FrameTimer->isActive() && wakeUps.size() < 1000) {
            at += guard->FrameTimer->interval();
            wakeUps.append(at);
            guard->FrameTimerTimer();
        }
        QVERIFY(!guard->FrameTimer->isActive());
        QVERIFY2(wakeUps.last() >= 10000 && wakeUps.last() <= 11000,
                 qPrintable(QStringLiteral("last check at %1 ms").arg(wakeUps.last())));
        int quick = 0;
        for (int i = 0; i < wakeUps.size(); ++i) {
            if (wakeUps[i] <= 500) {
                ++quick;
                continue;
            }
            // Past the first half second: never two wake-ups within a second.
            QVERIFY2(wakeUps[i] - wakeUps[i - 1] >= 1000,
                     qPrintable(QStringLiteral("checks at %1 and %2 ms").arg(wakeUps[i - 1]).arg(wakeUps[i])));
        }
        QCOMPARE(quick, 10);
        QCOMPARE(window.geometry(), QRect(100, 0, 200, 100));
    }
}

void TestWindowGuard::boardKeepsItsSizeAndPlace_data()
{
    QTest::addColumn<Qt::WindowStates>("requested");
    QTest::addColumn<Qt::WindowStates>("kept");
    QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized)
                               << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowFullScreen)
                                 << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("maximised and full screen")
        << Qt::WindowStates(Qt::WindowMaximized | Qt::WindowFullScreen)
        << Qt::WindowStates(Qt::WindowNoState);
    // A minimised board is the user's choice; the task bar brings it back.
    QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized)
                               << Qt::WindowStates(Qt::WindowMinimized);
}

void TestWindowGuard::boardKeepsItsSizeAndPlace()
{
    QFETCH(Qt::WindowStates, requested);
    QFETCH(Qt::WindowStates, kept);

    testsupport::Session session;
    FOperacje->show();
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
    const QRect placed = FOperacje->geometry();

    FOperacje->setWindowState(requested);
    QTest::qWait(0);
    QTRY_COMPARE(FOperacje->windowState(), kept);
    if (kept == Qt::WindowNoState) {
        QCOMPARE(FOperacje->geometry(), placed);
        QVERIFY(available().contains(FOperacje->frameGeometry()));
    }
}

void TestWindowGuard::settingsComeBackFromMinimise()
{
    testsupport::Session session;
    FOperacje->show();
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
    FParametry->setWindowModality(Qt::ApplicationModal);
    FParametry->show();
    QVERIFY(QTest::qWaitForWindowExposed(FParametry));

    // A window manager minimises the modal dialog together with its parent.
    FOperacje->setWindowState(Qt::WindowMinimized);
    FParametry->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!FParametry->isMinimized());
    QVERIFY(!FOperacje->isMinimized());
    QVERIFY(FParametry->isVisible());
    QVERIFY(FOperacje->isVisible());

    // Once closed, the dialog is left alone.
    FParametry->BOKClick();
    QVERIFY(!FParametry->isVisible());
    FOperacje->setWindowState(Qt::WindowMinimized);
    QTest::qWait(0);
    QTest::qWait(0);
    QVERIFY(FOperacje->isMinimized());
}

void TestWindowGuard::dialogsLeftEnlargedOpenNormal_data()
{
    QTest::addColumn<Qt::WindowState>("left");
    QTest::newRow("maximised") << Qt::WindowMaximized;
    QTest::newRow("full screen") << Qt::WindowFullScreen;
}

void TestWindowGuard::dialogsLeftEnlargedOpenNormal()
{
    QFETCH(Qt::WindowState, left);

    testsupport::Session session;
    FOperacje->show();
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
    for (QDialog *dialog : std::initializer_list<QDialog *>{FParametry, FOperacje->AboutWindow()}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QSize designed = dialog->size();
        dialog->setWindowState(left);
        QTRY_VERIFY(dialog->size() != designed);
        // Closed while enlarged, it is shown again at its own size, in the
        // normal state, so the opener's offsets hold.
        dialog->hide();
        QCOMPARE(dialog->windowState(), Qt::WindowNoState);
        QCOMPARE(dialog->size(), designed);
    }
}

void TestWindowGuard::dialogPlacedBesideTheBoard()
{
    testsupport::Session session;
    FOperacje->show();
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
    const QRect board = FOperacje->geometry();
    const QMargins frame = WindowGuard::frameOf(FOperacje);
    QVERIFY(!frame.isNull());

    // Where the offsets leave the whole frame on screen, they hold.
    const QRect beside(board.topLeft() + QPoint(8, 20), FParametry->size());
    QVERIFY(available().contains(beside.marginsAdded(frame)));
    QCOMPARE(WindowGuard::onScreen(FParametry, beside, FOperacje), beside);

    // Past the bottom right corner, the dialog (never shown, its own frame
    // unknown) is framed like the board and moved back just enough.
    QVERIFY(WindowGuard::frameOf(FParametry).isNull());
    const QRect screen = available();
    const QRect past(screen.right() - 100, screen.bottom() - 100, 670, 528);
    const QRect placed = WindowGuard::onScreen(FParametry, past, FOperacje);
    QCOMPARE(placed.size(), past.size());
    QCOMPARE(placed.marginsAdded(frame).bottomRight(), screen.bottomRight());
}

void TestWindowGuard::modalDialogBackOverTheBoard_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("settings") << QStringLiteral("settings");
    QTest::newRow("about") << QStringLiteral("about");
}

void TestWindowGuard::modalDialogBackOverTheBoard()
{
    QFETCH(QString, which);

    testsupport::Session session;
    FOperacje->show();
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
    QDialog *dialog = which == QLatin1String("settings") ? static_cast<QDialog *>(FParametry)
                                                         : static_cast<QDialog *>(FOperacje->AboutWindow());
    WindowGuard *guard = WindowGuard::of(dialog);
    QVERIFY(guard);
    QWindow *board = FOperacje->windowHandle();

    // Shown without modality, the dialog leaves the board alone.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    FOperacje->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), board);
    guard->BlockedWindowActivated(board);
    QTest::qWait(0);
    QCOMPARE(QGuiApplication::focusWindow(), board);
    dialog->hide();

    // Shown modal, as the menu shows it: a compositor that activates the
    // board at a press on it gets the dialog back on top and active.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
    QList<QWindow *> focused;
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, dialog,
            [&](QWindow *w) { focused << w; });
    board->requestActivate();
    QTRY_VERIFY(focused.contains(board));
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());

    // Closed, it is left closed.
    dialog->hide();
    dialog->setWindowModality(Qt::NonModal);
    FOperacje->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), board);
    guard->BlockedWindowActivated(board);
    QTest::qWait(0);
    QCOMPARE(QGuiApplication::focusWindow(), board);
    QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(TestWindowGuard)
#include "tst_window_guard.moc"
