// The child lock ("--kiosk") of the real program under real compositors,
// with keys from a keyboard that the compositor itself sees: sway (its
// virtual keyboard protocol, through the tests' own client) and mutter (its
// remote desktop interface), each with the program native on Wayland and
// through XWayland. The window covers the screen, the menu bar is gone, Alt+F4 and
// the compositor's close request leave it open, Escape, F10, F11, the menu
// key and Alt+Space do nothing, a minimise by mutter's Super+H is undone,
// and the word "kirela" typed on the board brings the menu bar back, after
// which the window closes at the close request.

#include "board/layout.h"
#include "support/desktops.h"
#include "support/fixture.h"

#include <QtTest>

using namespace desktops;

namespace {

constexpr QRgb Silver = qRgb(192, 192, 192);

int countColour(const QImage &image, QRgb colour)
{
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return n;
}

} // namespace

class TestChildLockDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }
    void lockHoldsUntilTheWordIsTyped_data();
    void lockHoldsUntilTheWordIsTyped();
};

void TestChildLockDesktop::lockHoldsUntilTheWordIsTyped_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("platform");
    // Super+H: mutter's own minimise, which the program undoes where it is
    // told of it. mutter does not tell a native Wayland window, which then
    // stays hidden with the keyboard gone: that row leaves the key out.
    QTest::addColumn<bool>("minimiseUndone");
    QTest::newRow("sway, Wayland") << QStringLiteral("sway") << QStringLiteral("wayland") << true;
    QTest::newRow("sway, XWayland") << QStringLiteral("sway") << QStringLiteral("xcb") << true;
    QTest::newRow("mutter, Wayland") << QStringLiteral("mutter") << QStringLiteral("wayland") << false;
    QTest::newRow("mutter, XWayland") << QStringLiteral("mutter") << QStringLiteral("xcb") << true;
}

void TestChildLockDesktop::lockHoldsUntilTheWordIsTyped()
{
    QFETCH(QString, desktop);
    QFETCH(QString, platform);
    QFETCH(bool, minimiseUndone);

    std::unique_ptr<Desktop> on;
    if (desktop == QLatin1String("sway")) {
        on = std::make_unique<Sway>();
    } else {
        on = std::make_unique<Mutter>();
    }
    if (!on->start())
        QSKIP(qPrintable(on->error()));
    if (platform == QLatin1String("xcb") && desktop == QLatin1String("sway")
        && static_cast<Sway *>(on.get())->xDisplay().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no XWayland display: ") + on->error()));

    QTemporaryDir work;
    QVERIFY(work.isValid());
    testsupport::writeRecordings(work.path() + QStringLiteral("/Zasoby/Zasoby_1"),
                                 {QStringLiteral("ma.wav"), QStringLiteral("me.wav"), QStringLiteral("mi.wav")});
    const QString runtime = work.path() + QStringLiteral("/runtime");
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(QDir().mkpath(work.path() + QStringLiteral("/temp")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TEMP"), work.path() + QStringLiteral("/temp"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    on->prepare(env, platform);
    QProcess kirela;
    kirela.setProcessEnvironment(env);
    kirela.setWorkingDirectory(work.path());
    kirela.setProcessChannelMode(QProcess::MergedChannels);
    kirela.start(QStringLiteral(KIRELA_BINARY), {QStringLiteral("--kiosk")});
    QVERIFY(kirela.waitForStarted());
    auto stop = qScopeGuard([&] {
        kirela.kill();
        kirela.waitForFinished();
    });
    const qint64 pid = kirela.processId();
    const QRect screen(0, 0, Width, Height);
    const auto output = [&] { return QString::fromLocal8Bit(kirela.readAll()); };

    // Full screen, with the name the window has once it is settled (a key
    // before may go to the start-up's focus instead of the board).
    View window;
    QVERIFY2(waitFor([&] {
        const QList<View> views = on->viewsOf(pid);
        if (views.size() != 1)
            return false;
        window = views.first();
        return window.fullscreen && window.content == screen && window.focused
               && window.name == QLatin1String("Kirela");
    }, 30000), qPrintable(QStringLiteral("not full screen: ") + describe(on->viewsOf(pid)) + QLatin1Char('\n')
                   + output()));
    // The board laid out for the whole screen, with no menu bar above it:
    // the first tile's face a few pixels below the top, where a menu bar
    // would be. (mutter gives no picture of a native window; its full
    // screen is the size it gave.)
    const BoardLayout full = computeFullScreenBoardLayout(Width, Height);
    QImage locked = on->shot(screen);
    const bool pictured = !locked.isNull();
    if (pictured) {
        // Drawn whole: the same picture twice, a moment apart.
        QImage before;
        QVERIFY(waitFor([&] {
            before = locked;
            QThread::msleep(300);
            locked = on->shot(screen);
            return countColour(locked.copy(full.tiles[4]), Silver) > full.tiles[4].width() * full.tiles[4].height() / 2
                   && locked == before;
        }, 30000));
        QCOMPARE(locked.pixel(full.tiles[0].left() + 20, full.tiles[0].top() + 8) & 0xFFFFFF, Silver & 0xFFFFFF);
    }

    // The keys that would leave or open a menu, and the close request:
    // nothing changes.
    QStringList combos{QStringLiteral("alt+F4"), QStringLiteral("Escape"), QStringLiteral("F10"),
                       QStringLiteral("F11"), QStringLiteral("Menu"), QStringLiteral("alt+space")};
    if (minimiseUndone)
        combos << QStringLiteral("super+h");
    for (const QString &combo : combos)
        QVERIFY2(on->key(combo), qPrintable(combo));
    QVERIFY(on->close(QPoint()));
    QThread::msleep(1000);
    QCOMPARE(kirela.state(), QProcess::Running);
    // Full screen and focused, at once or once the minimise is undone (a
    // busy machine may take its time over it).
    QList<View> views;
    QVERIFY2(waitFor([&] {
        views = on->viewsOf(pid);
        return views.size() == 1 && views.first().fullscreen && views.first().content == screen
               && views.first().focused;
    }), qPrintable(describe(views)));
    QCOMPARE(kirela.state(), QProcess::Running);
    if (pictured) {
        // No menu opened over the board.
        QImage now;
        QVERIFY2(waitFor([&] {
            now = on->shot(screen);
            return now == locked;
        }, 5000), "the board changed under the lock's keys");
    }

    // The word ends the lock: the window's own size again, the menu bar
    // back above the board.
    QVERIFY(on->type(QStringLiteral("kirela")));
    QVERIFY2(waitFor([&] {
        views = on->viewsOf(pid);
        return views.size() == 1 && !views.first().fullscreen && views.first().content.size() != screen.size()
               && !views.first().content.isEmpty();
    }), qPrintable(QStringLiteral("still locked: ") + describe(on->viewsOf(pid))));
    if (pictured) {
        QVERIFY(waitFor([&] {
            const View v = on->viewsOf(pid).value(0);
            const QImage shot = on->shot(v.content);
            return !shot.isNull() && (shot.pixel(100, 5) & 0xFFFFFF) != (Silver & 0xFFFFFF)
                   && countColour(shot, Silver) > 100000;
        }));
    }

    // And the close request now closes it (asked again, as a person
    // would, where a busy machine lost it).
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        QVERIFY(on->close(QPoint()));
        closed = kirela.state() == QProcess::NotRunning || kirela.waitForFinished(10000);
    }
    QVERIFY2(closed, qPrintable(QStringLiteral("state %1, error %2: ").arg(int(kirela.state())).arg(int(kirela.error()))
                                + describe(on->viewsOf(pid)) + QLatin1Char('\n') + output()));
    QCOMPARE(kirela.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kirela.exitCode(), 0);
}

QTEST_MAIN(TestChildLockDesktop)
#include "tst_child_lock_desktop.moc"
