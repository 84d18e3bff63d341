// The child lock on the main window: the board over the whole screen, the
// menu bar gone, the keys and the close request that would leave it
// swallowed, and the word "kirela" that ends it; the window
// "Dostosowanie…" that edits the same options; the sound's delay and the
// presentation's lock taken from them.

#include "app/adjust_board.h"
#include "app/board_input.h"
#include "app/child_lock.h"
#include "board/board.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "board/board.h"
#include "board/layout.h"
#include "board/u_pudlo.h"
#include "settings/u_dostosowanie.h"
#include "support/fixture.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

class TestChildLock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }
    void kioskFillsTheScreenUntilTheWordIsTyped();
    void keysThatWouldLeaveDoNothing_data();
    void keysThatWouldLeaveDoNothing();
    void adjustmentsWindowShowsAndReturnsTheValue();
    void practiceMenuItems();
    void enterIsPosluchajUnderTheLock();
    void soundDelayAndLockFollowTheAdjustments_data();
    void soundDelayAndLockFollowTheAdjustments();
};

namespace {

QSize screenSize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

// The main window with the child lock on, as "--kiosk" starts it.
struct Kiosk {
    testsupport::Session session;
    ChildLock *lock = nullptr;
    Kiosk() : session({{QStringLiteral("Zasoby/Zasoby_1"), {QStringLiteral("ba.wav"), QStringLiteral("be.wav")}}},
                      testsupport::Session::Open::Later)
    {
        session.openWindows();
        BoardAdjustments kiosk;
        kiosk.kiosk = true;
        FOperacje->board()->setAdjustments(kiosk);
        showMainWindow();
        lock = ChildLock::of(FOperacje);
    }
};

} // namespace

void TestChildLock::kioskFillsTheScreenUntilTheWordIsTyped()
{
    Kiosk k;
    QVERIFY(k.lock && k.lock->locked());
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
    QTRY_COMPARE(FOperacje->geometry(), QRect(QPoint(0, 0), screenSize()));
    QVERIFY(FOperacje->isFullScreen());
    QVERIFY(!FOperacje->menuBar()->isVisible());
    const BoardLayout full = computeFullScreenBoardLayout(screenSize().width(), screenSize().height());
    const auto tiles = FOperacje->tiles();
    for (int i = 0; i < 9; ++i)
        QCOMPARE(tiles[i]->geometry(), full.tiles[i]);

    // The window's close request (the title bar's cross, Alt+F4 through a
    // window manager) is refused.
    QVERIFY(!FOperacje->close());
    QVERIFY(FOperacje->isVisible());
    // A desktop's own minimise (Super+H under mutter) is undone: the board
    // comes back over the whole screen.
    FOperacje->setWindowState(FOperacje->windowState() | Qt::WindowMinimized);
    QVERIFY(FOperacje->isMinimized());
    QTRY_VERIFY(!FOperacje->isMinimized());
    QVERIFY(FOperacje->isFullScreen());

    // A child's keys, then the word: the lock ends on its last letter.
    QSignalSpy changed(k.lock, &ChildLock::lockedChanged);
    QTest::keyClicks(FOperacje, QStringLiteral("kxkirel"));
    QVERIFY(k.lock->locked());
    QTest::keyClicks(FOperacje, QStringLiteral("a"));
    QVERIFY(!k.lock->locked());
    QCOMPARE(changed.size(), 1);
    QTRY_VERIFY(!FOperacje->isFullScreen());
    QVERIFY(FOperacje->menuBar()->isVisible());
    const BoardLayout normal = computeBoardLayout(screenSize().width(), screenSize().height());
    QCOMPARE(FOperacje->size(), normal.window.size());
    QCOMPARE(tiles[4]->geometry(), normal.tiles[4]);

    // Locked again from the menu's item, and open again by the word.
    k.lock->lock();
    QVERIFY(!FOperacje->close());
    QTest::keyClicks(FOperacje, QStringLiteral("KIRELA"));
    QVERIFY(!k.lock->locked());
    // Now the window may be minimised and closed.
    FOperacje->setWindowState(FOperacje->windowState() | Qt::WindowMinimized);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(FOperacje->isMinimized());
    QVERIFY(FOperacje->close());
}

void TestChildLock::keysThatWouldLeaveDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    // Whether the board still gets the key while locked.
    QTest::addColumn<bool>("reaches");
    QTest::newRow("Alt+F4") << int(Qt::Key_F4) << int(Qt::AltModifier) << QString() << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << QString() << false;
    QTest::newRow("F11") << int(Qt::Key_F11) << 0 << QString() << false;
    QTest::newRow("F10") << int(Qt::Key_F10) << 0 << QString() << false;
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << int(Qt::AltModifier) << QString() << false;
    QTest::newRow("menu key") << int(Qt::Key_Menu) << 0 << QString() << false;
    QTest::newRow("Alt+U (a menu's letter)") << int(Qt::Key_U) << int(Qt::AltModifier) << "u" << false;
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "q" << false;
    QTest::newRow("a letter") << int(Qt::Key_B) << 0 << "b" << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << " " << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "\r" << true;
    QTest::newRow("AltGr+a gives a Polish letter")
        << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::AltModifier) << "ą" << true;
}

namespace {

// Counts the key presses that reach the watched widget.
struct KeySpy : QObject {
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

} // namespace

void TestChildLock::keysThatWouldLeaveDoNothing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, reaches);
    Kiosk k;
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
    KeySpy spy;
    FOperacje->installEventFilter(&spy);
    const auto send = [&] {
        QTest::sendKeyEvent(QTest::Press, FOperacje, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QTest::sendKeyEvent(QTest::Release, FOperacje, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QCoreApplication::processEvents();
    };
    send();
    QCOMPARE(spy.presses > 0, reaches);
    QVERIFY(FOperacje->isVisible());
    QVERIFY(FOperacje->isFullScreen());
    QVERIFY(!FOperacje->menuBar()->isVisible());
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(k.lock->locked());

    // Without the lock the same key reaches the window.
    k.lock->unlock();
    spy.presses = 0;
    send();
    QVERIFY(spy.presses > 0);
    FOperacje->removeEventFilter(&spy);
}

void TestChildLock::adjustmentsWindowShowsAndReturnsTheValue()
{
    TFDostosowanie window;
    BoardAdjustments given;
    given.switches = scan::Mode::TwoSwitches;
    given.scanMs = 2250;
    given.delayMs = 500;
    given.lockMs = 10000;
    given.kiosk = true;
    window.setAdjustments(given);
    QVERIFY(window.RBDwa->isChecked());
    // The step only counts with one switch.
    QVERIFY(!window.SEKrok->isEnabled());
    QCOMPARE(window.adjustments(), given);

    window.RBJeden->setChecked(true);
    QVERIFY(window.SEKrok->isEnabled());
    window.SEKrok->setValue(0.1); // below the range: held at its end
    window.SEBlokada->setValue(1.5);
    window.CBTrybDziecka->setChecked(false);
    const BoardAdjustments changed = window.adjustments();
    QCOMPARE(changed.switches, scan::Mode::OneSwitch);
    QCOMPARE(changed.scanMs, scan::MinIntervalMs);
    QCOMPARE(changed.lockMs, 1500);
    QCOMPARE(changed.delayMs, 500);
    QVERIFY(!changed.kiosk);

    // Every control carries its name for a screen reader.
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isWindow() && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSpinBox *>(w)))
            QVERIFY2(!QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty(),
                     qPrintable(w->objectName()));
    }
}

void TestChildLock::practiceMenuItems()
{
    // "Wielkie litery" and W switch the tiles' letter case, the item's
    // check following either; "Tryb dziecka" locks the window.
    testsupport::Session session({QStringLiteral("ba.wav")});
    showMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
    BoardInput *input = BoardInput::of(FOperacje);
    QVERIFY(input);
    QCOMPARE(FOperacje->MenuCwiczenie->actions().contains(input->Dostosowanie), true);
    input->WielkieLitery->trigger();
    QCOMPARE(FOperacje->P1->caption(), QStringLiteral("BA"));
    QVERIFY(input->WielkieLitery->isChecked());
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_W);
    QCOMPARE(FOperacje->P1->caption(), QStringLiteral("ba"));
    QVERIFY(!input->WielkieLitery->isChecked());
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCoreApplication::processEvents();
    QVERIFY(input->WielkieLitery->isChecked());

    // With a switch, SPACE is the switch and leaves the letter case.
    BoardAdjustments one;
    one.switches = scan::Mode::OneSwitch;
    adjustBoard(FOperacje, one);
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->P1->caption(), QStringLiteral("BA"));
    QCOMPARE(input->scan()->state(), scan::SwitchScan::State::Tiles);

    // A modal window over the board rests the scan; it starts again at
    // row 1 once the window has closed.
    QDialog dialog(FOperacje);
    auto under = scan::SwitchScan::State::Off;
    bool stepping = true;
    QTimer::singleShot(0, &dialog, [&] {
        under = input->scan()->state();
        stepping = input->scan()->TimerSkan->isActive();
        dialog.reject();
    });
    dialog.exec();
    QCOMPARE(under, scan::SwitchScan::State::Locked);
    QVERIFY(!stepping);
    QCOMPARE(input->scan()->state(), scan::SwitchScan::State::Rows);
    QCOMPARE(input->scan()->row(), 0);

    input->TrybDziecka->trigger();
    QVERIFY(ChildLock::of(FOperacje)->locked());
    QVERIFY(FOperacje->board()->adjustments().kiosk);
    QTest::keyClicks(FOperacje, QStringLiteral("kirela"));
    QVERIFY(!FOperacje->board()->adjustments().kiosk);
}

void TestChildLock::enterIsPosluchajUnderTheLock()
{
    // The menu bar, and "Posłuchaj" on it, is hidden in the child lock;
    // Enter still plays the sought syllable again.
    testsupport::RecordingOutput sound;
    platform::setSoundOutput(&sound);
    {
        Kiosk k;
        QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
        Board *board = FOperacje->board();
        FOperacje->stepAction(QStringLiteral("Wskazywanie"))->trigger();
        QVERIFY(board->callPending());
        board->TimerOpozniaczTimer();
        const qsizetype heard = sound.paths.size();
        QVERIFY(heard > 0);
        QVERIFY(!FOperacje->menuBar()->isVisible());
        QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Return);
        QCOMPARE(sound.paths.size(), heard + 1);
        QCOMPARE(board->phase(), Board::Phase::Tiles);
    }
    platform::setSoundOutput(nullptr);
}

void TestChildLock::soundDelayAndLockFollowTheAdjustments_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("lockMs");
    QTest::newRow("the defaults") << 1000 << 2800;
    QTest::newRow("a later sound") << 2000 << 2800;
    QTest::newRow("the shortest") << 500 << 1000;
    QTest::newRow("the longest") << 5000 << 10000;
}

void TestChildLock::soundDelayAndLockFollowTheAdjustments()
{
    QFETCH(int, delayMs);
    QFETCH(int, lockMs);
    testsupport::RecordingOutput sound;
    platform::setSoundOutput(&sound);
    testsupport::Session session({QStringLiteral("ba.wav")});
    BoardAdjustments value;
    value.delayMs = delayMs;
    value.lockMs = lockMs;
    adjustBoard(FOperacje, value);
    showMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));

    const auto before = std::chrono::steady_clock::now();
    Board *board = FOperacje->board();
    board->P1MouseDown(FOperacje->P1, Qt::LeftButton);
    const auto after = std::chrono::steady_clock::now();
    QVERIFY(board->Timer1->isActive());
    QCOMPARE(board->Timer1->interval(), lockMs);
    QVERIFY(board->TimerOpozniacz->isActive());
    QCOMPARE(board->TimerOpozniacz->interval(), delayMs);
    // The sound is due the delay after the press, to the millisecond.
    const auto due = board->Player->Due;
    QVERIFY(due >= before + std::chrono::milliseconds(delayMs));
    QVERIFY(due <= after + std::chrono::milliseconds(delayMs));

    board->Timer1Timer();
    board->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
    session.closeWindows();
    platform::setSoundOutput(nullptr);
}

QTEST_MAIN(TestChildLock)
#include "tst_child_lock.moc"
