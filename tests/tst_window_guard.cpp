// What a window manager may do to the windows: a frame reaching off the
// screen, a maximise or full-screen request on the fixed board, a minimise
// of the modal settings dialog. The offscreen platform draws a frame of its
// own around each window, which stands in for a window manager's.

#include "app/u_operacje.h"
#include "app/window_guard.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QScreen>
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
    void dialogPlacedBesideTheBoard();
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
    // The frame is looked for 40 times, then no more.
    guard->FrameTimer->stop();
    guard->FrameTimer->start();
    for (int i = 0; i < 39; ++i)
        guard->FrameTimerTimer();
    QVERIFY(guard->FrameTimer->isActive());
    guard->FrameTimerTimer();
    QVERIFY(!guard->FrameTimer->isActive());
    QCOMPARE(window.geometry(), QRect(100, 0, 200, 100));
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

QTEST_MAIN(TestWindowGuard)
#include "tst_window_guard.moc"
