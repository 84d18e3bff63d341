// The real program's dialogs stay above its board on desktops that do not
// keep a dialog above its parent on their own. A press on the board while
// "Ustawienia", the about window or the recorder is open must bring the
// dialog back on top and active; otherwise the board covers it and ignores
// every press, and the program looks frozen.
//
// sway: a tiling compositor that raises whatever is pressed. It runs
// headless, as an unprivileged user, in a private runtime folder; a virtual
// pointer and keyboard client presses and types, and sway's tree tells what
// is focused and on top.
// The program runs natively on Wayland and through XWayland.
// twm: an X11 window manager that stacks no transient window on its own.
// The board is raised over the dialog as its title bar would raise it,
// then pressed; xdotool presses and types, and the X server tells focus and
// stacking.

#include "support/desktops.h"
#include "support/fixture.h"

#include <QtTest>

using namespace desktops;

namespace {

// A point on the board that the dialog does not cover.
QPoint freeSpot(const View &board, const View &dialog)
{
    const QRect b = board.content.adjusted(20, 40, -20, -20);
    const QList<QPoint> candidates{b.bottomLeft(), b.bottomRight(), b.topRight(), b.topLeft(),
                                   QPoint(b.left(), b.center().y()), QPoint(b.right(), b.center().y()),
                                   QPoint(b.center().x(), b.bottom())};
    for (const QPoint &p : candidates) {
        if (!dialog.outer.adjusted(-5, -5, 5, 5).contains(p))
            return p;
    }
    return QPoint(-1, -1);
}

} // namespace

class TestDialogOnTop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }
    void dialogStaysAboveBoard_data();
    void dialogStaysAboveBoard();
};

void TestDialogOnTop::dialogStaysAboveBoard_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("platform");
    // sway 1.7 only marks a window that asks for activation as urgent,
    // and raises none it activates; the program maps the dialog anew (its
    // X window through XWayland, its surface's role natively), which sway
    // answers by focusing it on top.
    QTest::newRow("sway, Wayland") << QStringLiteral("sway") << QStringLiteral("wayland");
    QTest::newRow("sway, XWayland") << QStringLiteral("sway") << QStringLiteral("xcb");
    QTest::newRow("X11, twm") << QStringLiteral("twm") << QStringLiteral("xcb");
}

void TestDialogOnTop::dialogStaysAboveBoard()
{
    QFETCH(QString, desktop);
    QFETCH(QString, platform);

    std::unique_ptr<Desktop> on;
    if (desktop == QLatin1String("sway"))
        on = std::make_unique<Sway>();
    else
        on = std::make_unique<Twm>();
    if (!on->start())
        QSKIP(qPrintable(on->error()));
    if (platform == QLatin1String("xcb") && desktop.startsWith(QLatin1String("sway"))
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
    kirela.start(QStringLiteral(KIRELA_BINARY), {});
    QVERIFY(kirela.waitForStarted());
    auto stop = qScopeGuard([&] {
        kirela.kill();
        kirela.waitForFinished();
    });
    const qint64 pid = kirela.processId();

    View board;
    QVERIFY2(waitFor([&] {
        const QList<View> views = on->viewsOf(pid);
        if (views.size() != 1 || views.first().content.width() < 100)
            return false;
        board = views.first();
        // Laid out and settled once the start-up caption gives way to the
        // program's name: a press before may land on a tile instead.
        return board.focused && board.name == QLatin1String("Kirela");
    }, 30000), qPrintable(QStringLiteral("no board: ") + describe(on->viewsOf(pid)) + QLatin1Char('\n')
                   + QString::fromLocal8Bit(kirela.readAll())));

    struct Dialog {
        const char *what;
        QPoint menu; // the menu item, from the board's top left
        QPoint ok;   // its OK button, from the dialog's top left
        std::function<bool(const QString &)> named;
        // Keys that choose the item in the menu opened at `menu`, and the
        // key that closes the dialog (else its OK button or a close request).
        QStringList choose = {};
        QString closeBy = {};
    };
    // The about window first: a close request ends it. The recorder is
    // chosen in "Zestawy" by the keyboard (its item is the last but one)
    // and closed by Escape, which only the window that has the keyboard
    // gets. The settings refuse a close request, and are left open at the end.
    const QList<Dialog> dialogs{
        {"the about window", QPoint(125, 8), QPoint(223 + 55, 468 + 14),
         [](const QString &n) { return n.contains(QLatin1String("O programie")); }},
        {"the recorder", QPoint(277, 8), QPoint(),
         [](const QString &n) { return n.startsWith(QLatin1String("Nagrywanie")); },
         {QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")}, QStringLiteral("Escape")},
        {"the settings", QPoint(30, 8), QPoint(27 + 55, 415 + 23),
         [](const QString &n) { return n == QLatin1String("Parametry"); }},
    };
    for (const Dialog &d : dialogs) {
        // A first press may come before the board takes presses: tried
        // again a few times.
        View dialog;
        bool opened = false;
        // A keyboard that joins the seat takes the keyboard from the window
        // that has it, and an open menu closes: the first key (Escape, which
        // the board lets pass) goes before the menu opens.
        if (!d.choose.isEmpty() && !on->key(QStringLiteral("Escape")))
            QSKIP("no key could be typed");
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            QVERIFY(on->click(board.content.topLeft() + d.menu));
            if (!d.choose.isEmpty()) {
                // The menu takes keys once it is shown.
                QThread::msleep(500);
                for (const QString &k : d.choose) {
                    if (!on->key(k))
                        QSKIP(qPrintable(QStringLiteral("no key could be typed")));
                }
            }
            opened = waitFor([&] {
                dialog = find(on->viewsOf(pid), d.named);
                return dialog.focused;
            }, 5000);
            // A menu left open by a lost key goes before the next try.
            if (!opened && !d.choose.isEmpty())
                on->key(QStringLiteral("Escape"));
        }
        QVERIFY2(opened, qPrintable(QStringLiteral("%1 did not open: ").arg(QLatin1String(d.what))
                       + describe(on->viewsOf(pid))));

        // A press on the board, beside the dialog: sway focuses the board
        // and raises it; under twm the board is raised first, as by its
        // title bar. The program brings the dialog back on top.
        board = find(on->viewsOf(pid), [&](const QString &n) { return !d.named(n); });
        if (on->raise(board)) {
            QVERIFY2(waitFor([&] {
                const QList<View> now = on->viewsOf(pid);
                return find(now, [&](const QString &n) { return !d.named(n); }).stack
                       > find(now, d.named).stack;
            }), qPrintable(QStringLiteral("the board was not raised: ") + describe(on->viewsOf(pid))));
        }
        const QPoint spot = freeSpot(board, dialog);
        QVERIFY2(spot.x() >= 0, qPrintable(QStringLiteral("no free spot: ") + describe(on->viewsOf(pid))));
        QVERIFY(on->click(spot));
        QList<View> views;
        const bool back = waitFor([&] {
            views = on->viewsOf(pid);
            const View dl = find(views, d.named);
            const View bd = find(views, [&](const QString &n) { return !d.named(n); });
            return dl.focused && (!bd.floating || dl.stack > bd.stack);
        });
        QVERIFY2(back, qPrintable(QStringLiteral("%1 stayed behind the board: ").arg(QLatin1String(d.what))
                                  + describe(views)));
        // Stays so: the compositor does not take it back.
        QThread::msleep(300);
        views = on->viewsOf(pid);
        QVERIFY2(find(views, d.named).focused, qPrintable(describe(views)));
        // And drawn: a window given to the compositor anew must be painted
        // again, not left blank.
        const QImage drawn = on->shot(find(views, d.named).content);
        QVERIFY2(!drawn.isNull(), "no screenshot of the dialog");
        QVERIFY2(colours(drawn) >= 16, qPrintable(QStringLiteral("%1 is not drawn: %2 colours")
                                                      .arg(QLatin1String(d.what)).arg(colours(drawn))));

        if (&d == &dialogs.last())
            break;
        // Closed (its OK button under twm, a close request under sway, or
        // its key), the board has the focus again.
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            dialog = find(on->viewsOf(pid), d.named);
            if (d.closeBy.isEmpty())
                QVERIFY(on->close(dialog.content.topLeft() + d.ok));
            else
                QVERIFY(on->key(d.closeBy));
            closed = waitFor([&] { return find(on->viewsOf(pid), d.named).name.isEmpty(); }, 5000);
        }
        QVERIFY2(closed,
                 qPrintable(QStringLiteral("%1 did not close: ").arg(QLatin1String(d.what))
                            + describe(on->viewsOf(pid))));
        if (!d.closeBy.isEmpty())
            on->pointerOver(board);
        QVERIFY2(waitFor([&] {
            const QList<View> now = on->viewsOf(pid);
            return now.size() == 1 && now.first().focused;
        }), qPrintable(QStringLiteral("the board has not the focus after %1: ").arg(QLatin1String(d.what))
                       + describe(on->viewsOf(pid))));
        board = on->viewsOf(pid).value(0);
    }
}

QTEST_MAIN(TestDialogOnTop)
#include "tst_dialog_on_top.moc"
