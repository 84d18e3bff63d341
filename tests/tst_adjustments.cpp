// Fitting the board to a child: the switch scan driven by calling its timer's
// handler and its press, with a clock of the test's own, and the options of
// the command line.

#include "app/command_line.h"
#include "app/key_word.h"
#include "board/key_frame.h"
#include "board/layout.h"
#include "board/switch_scan.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using scan::Mode;
using scan::SwitchScan;
using Switch = scan::SwitchScan::Switch;
using State = scan::SwitchScan::State;

Q_DECLARE_METATYPE(scan::Mode)

namespace {

// "x" for a tile with a syllable, "." for an empty one, P1 first.
std::array<bool, 9> board(const char *mask)
{
    std::array<bool, 9> filled{};
    for (int i = 0; i < 9; ++i)
        filled[std::size_t(i)] = mask[i] == 'x';
    return filled;
}

// A scan with a clock that the test moves, a second on at every press unless
// told otherwise, so that no press is a double hit by accident.
struct Fixture {
    SwitchScan scan;
    qint64 now = 10000;
    QSignalSpy chosen{&scan, &SwitchScan::tileChosen};
    QSignalSpy returned{&scan, &SwitchScan::returnChosen};

    Fixture(Mode mode, const char *mask = "xxxxxxxxx")
    {
        scan.setClock([this] { return now; });
        scan.setMode(mode);
        scan.setIntervalMs(1000);
        scan.setFilled(board(mask));
        scan.start();
    }
    bool press(Switch which = Switch::Choose, qint64 after = 1000, qint64 pressedAtMs = 0)
    {
        now += after;
        return scan.press(which, pressedAtMs);
    }
    // The one-switch scan's next position, as its timer would give it.
    void tick()
    {
        QVERIFY(scan.TimerSkan->isActive());
        scan.TimerSkanTimer();
    }
    // Moves the highlight to `target` (a row, or a tile of the chosen row)
    // and returns the steps it took.
    int reach(Mode mode, bool rows, int target)
    {
        int steps = 0;
        while ((rows ? scan.row() : scan.tile()) != target && steps < 10) {
            if (mode == Mode::OneSwitch)
                tick();
            else
                press(Switch::Move);
            ++steps;
        }
        return steps;
    }
};

} // namespace

class TestAdjustments : public QObject {
    Q_OBJECT

private slots:
    void everyTileIsReachedInSixSteps_data();
    void everyTileIsReachedInSixSteps();
    void emptyTilesAndRowsArePassedOver_data();
    void emptyTilesAndRowsArePassedOver();
    void oneSwitchRestsAfterThreeRoundsWithoutAPress();
    void aRowsTilesWithoutAPressGoBackToTheRows();
    void aSecondPressWithin300msIsIgnored_data();
    void aSecondPressWithin300msIsIgnored();
    void aDoubleHitIsTimedByThePressesOwnMoments_data();
    void aDoubleHitIsTimedByThePressesOwnMoments();
    void theLockIgnoresPressesAndThenAPressReturns();
    void commandLineOptions_data();
    void commandLineOptions();
    void theWordKirelaEndsTheChildLock_data();
    void theWordKirelaEndsTheChildLock();
    void theChildLocksBoardFillsTheScreen_data();
    void theChildLocksBoardFillsTheScreen();
    void arrowsMoveTheKeyboardsFrame_data();
    void arrowsMoveTheKeyboardsFrame();
};

void TestAdjustments::everyTileIsReachedInSixSteps_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("tile");
    for (int t = 0; t < 9; ++t) {
        QTest::addRow("one switch, P%d", t + 1) << Mode::OneSwitch << t;
        QTest::addRow("two switches, P%d", t + 1) << Mode::TwoSwitches << t;
    }
}

void TestAdjustments::everyTileIsReachedInSixSteps()
{
    QFETCH(Mode, mode);
    QFETCH(int, tile);
    Fixture f(mode);
    QCOMPARE(f.scan.row(), 0);
    QCOMPARE(f.scan.highlighted(), (QList<int>{0, 1, 2}));
    // With two switches nothing moves by itself.
    QCOMPARE(f.scan.TimerSkan->isActive(), mode == Mode::OneSwitch);

    const int rowSteps = f.reach(mode, true, tile / 3);
    QVERIFY(f.press(Switch::Choose));
    QCOMPARE(f.scan.state(), State::Tiles);
    const int tileSteps = f.reach(mode, false, tile);
    QCOMPARE(f.scan.highlighted(), QList<int>{tile});
    QVERIFY(rowSteps < 3 && tileSteps < 3); // positions 1..3 of each
    QVERIFY(f.chosen.isEmpty());

    QVERIFY(f.press(Switch::Choose));
    QCOMPARE(f.chosen.size(), 1);
    QCOMPARE(f.chosen.first().first().toInt(), tile);
    QCOMPARE(f.scan.state(), State::Locked);
    QVERIFY(f.scan.highlighted().isEmpty());
    QVERIFY(!f.scan.TimerSkan->isActive());
}

void TestAdjustments::emptyTilesAndRowsArePassedOver_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("mask");
    // The rows highlighted from the start, one step after another, then the
    // tiles after a choice of the first row, up to the return to the rows.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("tiles");

    for (Mode mode : {Mode::OneSwitch, Mode::TwoSwitches}) {
        const char *m = mode == Mode::OneSwitch ? "one" : "two";
        QTest::addRow("%s: full board", m)
            << mode << "xxxxxxxxx" << QList<int>{0, 1, 2, 0} << QList<int>{0, 1, 2, -1};
        QTest::addRow("%s: middle row empty", m)
            << mode << "xxx...xxx" << QList<int>{0, 2, 0} << QList<int>{0, 1, 2, -1};
        QTest::addRow("%s: first row empty", m)
            << mode << "...xxxxxx" << QList<int>{1, 2, 1} << QList<int>{3, 4, 5, -1};
        QTest::addRow("%s: holes in the rows", m)
            << mode << "x.x.x...x" << QList<int>{0, 1, 2, 0} << QList<int>{0, 2, -1};
        QTest::addRow("%s: five syllables", m)
            << mode << "xxxxx...." << QList<int>{0, 1, 0} << QList<int>{0, 1, 2, -1};
        QTest::addRow("%s: one syllable", m)
            << mode << ".......x." << QList<int>{2, 2} << QList<int>{7, -1};
    }
}

void TestAdjustments::emptyTilesAndRowsArePassedOver()
{
    QFETCH(Mode, mode);
    QFETCH(QString, mask);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, tiles);
    const auto next = [&](Fixture &f) {
        if (mode == Mode::OneSwitch)
            f.tick();
        else
            f.press(Switch::Move);
    };

    Fixture f(mode, mask.toLatin1().constData());
    QList<int> seenRows{f.scan.row()};
    while (seenRows.size() < rows.size()) {
        next(f);
        seenRows << f.scan.row();
    }
    QCOMPARE(seenRows, rows);

    Fixture g(mode, mask.toLatin1().constData());
    QVERIFY(g.press(Switch::Choose));
    QList<int> seenTiles{g.scan.tile()};
    while (seenTiles.size() < tiles.size()) {
        next(g);
        seenTiles << g.scan.tile();
    }
    QCOMPARE(seenTiles, tiles);
    // Past the last tile the rows are scanned again, from the first.
    QCOMPARE(g.scan.state(), State::Rows);
    QCOMPARE(g.scan.row(), rows.first());
    for (int t : tiles)
        if (t >= 0)
            QVERIFY(mask[t] == QLatin1Char('x'));
}

void TestAdjustments::oneSwitchRestsAfterThreeRoundsWithoutAPress()
{
    Fixture f(Mode::OneSwitch);
    QSignalSpy moved(&f.scan, &SwitchScan::highlightChanged);
    // The first position stays half as long again as the others.
    QCOMPARE(f.scan.TimerSkan->interval(), 1500);
    int ticks = 0;
    while (f.scan.state() == State::Rows && ticks < 20) {
        f.tick();
        ++ticks;
        if (f.scan.state() == State::Rows)
            QCOMPARE(f.scan.TimerSkan->interval(), 1000);
    }
    // Rows 1, 2, 3 three times; the ninth step ends the third round.
    QCOMPARE(ticks, 9);
    QCOMPARE(f.scan.state(), State::Resting);
    QCOMPARE(moved.size(), 9);
    QVERIFY(f.scan.highlighted().isEmpty());
    QVERIFY(!f.scan.TimerSkan->isActive());

    // A press wakes the scan at row 1 and chooses nothing.
    QVERIFY(f.press());
    QCOMPARE(f.scan.state(), State::Rows);
    QCOMPARE(f.scan.row(), 0);
    QCOMPARE(f.scan.TimerSkan->interval(), 1500);
    QVERIFY(f.chosen.isEmpty());

    // A press in the middle of the rounds counts them anew.
    f.tick();
    f.tick();
    f.tick(); // row 1 again: one round gone
    QCOMPARE(f.scan.idleRounds(), 1);
    QVERIFY(f.press());               // row 1 chosen
    QVERIFY(f.press(Switch::Move));   // with one switch, Move chooses as well
    QCOMPARE(f.chosen.size(), 1);
    QCOMPARE(f.chosen.first().first().toInt(), 0);
}

void TestAdjustments::aRowsTilesWithoutAPressGoBackToTheRows()
{
    Fixture f(Mode::OneSwitch);
    f.tick(); // row 2
    QVERIFY(f.press());
    QCOMPARE(f.scan.tile(), 3);
    QCOMPARE(f.scan.TimerSkan->interval(), 1500);
    f.tick();
    f.tick();
    QCOMPARE(f.scan.tile(), 5);
    f.tick();
    QCOMPARE(f.scan.state(), State::Rows);
    QCOMPARE(f.scan.row(), 0);
    // A row chosen by mistake does not bring the rest nearer.
    QCOMPARE(f.scan.idleRounds(), 0);
}

void TestAdjustments::aSecondPressWithin300msIsIgnored_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("actedOn");
    for (Mode mode : {Mode::OneSwitch, Mode::TwoSwitches}) {
        const char *m = mode == Mode::OneSwitch ? "one" : "two";
        QTest::addRow("%s: at once", m) << mode << 0 << false;
        QTest::addRow("%s: 299 ms", m) << mode << 299 << false;
        QTest::addRow("%s: 300 ms", m) << mode << 300 << true;
        QTest::addRow("%s: 450 ms", m) << mode << 450 << true;
    }
}

void TestAdjustments::aSecondPressWithin300msIsIgnored()
{
    QFETCH(Mode, mode);
    QFETCH(int, gap);
    QFETCH(bool, actedOn);
    Fixture f(mode);
    QVERIFY(f.press(Switch::Choose)); // row 1
    QCOMPARE(f.press(Switch::Choose, gap), actedOn);
    QCOMPARE(f.chosen.size(), actedOn ? 1 : 0);
    QCOMPARE(f.scan.state(), actedOn ? State::Locked : State::Tiles);
    // The window counts from the last press acted upon, not from the hit
    // that was ignored.
    if (!actedOn) {
        QVERIFY(f.press(Switch::Choose, 300 - gap));
        QCOMPARE(f.chosen.size(), 1);
    }
}

void TestAdjustments::aDoubleHitIsTimedByThePressesOwnMoments_data()
{
    // Two presses with the window system's times `first` and `second` (0:
    // none), handled `handledApart` ms apart.
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<int>("handledApart");
    QTest::addColumn<bool>("actedOn");
    QTest::newRow("pressed 450 ms apart, handled together") << qint64(5000) << qint64(5450) << 5 << true;
    QTest::newRow("pressed 100 ms apart, handled late") << qint64(5000) << qint64(5100) << 800 << false;
    QTest::newRow("pressed 300 ms apart") << qint64(5000) << qint64(5300) << 0 << true;
    QTest::newRow("the second without a time: by handling") << qint64(5000) << qint64(0) << 800 << true;
    QTest::newRow("the first without a time: by handling") << qint64(0) << qint64(5100) << 100 << false;
    QTest::newRow("the clock wrapped: by handling") << qint64(5000) << qint64(20) << 800 << true;
}

void TestAdjustments::aDoubleHitIsTimedByThePressesOwnMoments()
{
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QFETCH(int, handledApart);
    QFETCH(bool, actedOn);
    Fixture f(Mode::TwoSwitches);
    QVERIFY(f.press(Switch::Choose, 1000, first)); // row 1
    QCOMPARE(f.press(Switch::Choose, handledApart, second), actedOn);
    QCOMPARE(f.chosen.size(), actedOn ? 1 : 0);
}

void TestAdjustments::theLockIgnoresPressesAndThenAPressReturns()
{
    Fixture f(Mode::TwoSwitches);
    QVERIFY(f.press(Switch::Choose));
    QVERIFY(f.press(Switch::Choose));
    QCOMPARE(f.chosen.size(), 1);
    f.scan.lock(); // the board says so too; nothing changes

    for (Switch s : {Switch::Move, Switch::Choose, Switch::Choose})
        QVERIFY(!f.press(s));
    QCOMPARE(f.chosen.size(), 1);
    QVERIFY(f.returned.isEmpty());
    QVERIFY(f.scan.highlighted().isEmpty());

    f.scan.awaitReturn();
    QVERIFY(f.press(Switch::Move, 100)); // 100 ms after an ignored press
    QCOMPARE(f.returned.size(), 1);
    QVERIFY(!f.press(Switch::Choose)); // until the board is back
    QCOMPARE(f.returned.size(), 1);

    // Back on the board the scan starts again at row 1.
    f.scan.start();
    QCOMPARE(f.scan.state(), State::Rows);
    QCOMPARE(f.scan.row(), 0);
}

void TestAdjustments::commandLineOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("switches");
    QTest::addColumn<int>("scanMs");
    QTest::addColumn<bool>("kiosk");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("lockMs");
    // Empty when the options are right, else an option the error names.
    QTest::addColumn<QString>("error");

    const auto row = [](const char *name, QStringList args, int sw, int scanMs, bool kiosk,
                        int delay, int lock, const char *error = "") {
        QTest::newRow(name) << args << sw << scanMs << kiosk << delay << lock
                            << QString::fromUtf8(error);
    };
    row("none", {}, 0, 1500, false, 1000, 2800);
    row("a folder and Qt's options", {"-platform", "offscreen", "Zasoby/x"}, 0, 1500, false, 1000, 2800);
    row("the shortcut's line", {"--switch=1", "--scan=1.5", "--kiosk", "/usr/share/kirela/Zasoby/05_ba-be-bi"},
        1, 1500, true, 1000, 2800);
    row("two switches", {"--switch=2"}, 2, 1500, false, 1000, 2800);
    row("decimal comma", {"--scan=2,25", "--delay=0,5", "--lock=10"}, 0, 2250, false, 500, 10000);
    row("the ends of the ranges", {"--scan=0.5", "--delay=5", "--lock=1"}, 0, 500, false, 5000, 1000);
    row("the last one counts", {"--switch=1", "--switch=2", "--lock=3", "--lock=4"}, 2, 1500, false, 1000, 4000);
    row("switch 3", {"--switch=3"}, 0, 1500, false, 1000, 2800, "--switch=3");
    row("switch without a value", {"--switch"}, 0, 1500, false, 1000, 2800, "--switch");
    row("scan too short", {"--switch=1", "--scan=0.4"}, 0, 1500, false, 1000, 2800, "--scan=0.4");
    row("scan too long", {"--scan=5.01"}, 0, 1500, false, 1000, 2800, "--scan=5.01");
    row("scan not a number", {"--scan=szybko"}, 0, 1500, false, 1000, 2800, "--scan=szybko");
    row("scan as a separate word", {"--scan", "2"}, 0, 1500, false, 1000, 2800, "--scan");
    row("delay too short", {"--delay=0.49"}, 0, 1500, false, 1000, 2800, "--delay=0.49");
    row("delay negative", {"--delay=-1"}, 0, 1500, false, 1000, 2800, "--delay=-1");
    row("lock too long", {"--lock=11"}, 0, 1500, false, 1000, 2800, "--lock=11");
    row("lock infinite", {"--lock=inf"}, 0, 1500, false, 1000, 2800, "--lock=inf");
    row("kiosk with a value", {"--kiosk=yes"}, 0, 1500, false, 1000, 2800, "--kiosk=yes");
}

void TestAdjustments::commandLineOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, switches);
    QFETCH(int, scanMs);
    QFETCH(bool, kiosk);
    QFETCH(int, delayMs);
    QFETCH(int, lockMs);
    QFETCH(QString, error);

    const cli::AdjustmentsFromCommandLine r = cli::adjustmentsFor(arguments);
    QCOMPARE(int(r.adjustments.switches), switches);
    QCOMPARE(r.adjustments.scanMs, scanMs);
    QCOMPARE(r.adjustments.kiosk, kiosk);
    QCOMPARE(r.adjustments.delayMs, delayMs);
    QCOMPARE(r.adjustments.lockMs, lockMs);
    if (error.isEmpty()) {
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    } else {
        // One line that names the option as given and the range in Polish.
        QVERIFY(r.error.startsWith(QStringLiteral("Kirela: ") + error + QStringLiteral(" – ")));
        QVERIFY(r.error.endsWith(QLatin1Char('\n')));
        QCOMPARE(r.error.count(QLatin1Char('\n')), 1);
        QVERIFY(r.error.contains(QStringLiteral("podaj")));
    }
}

void TestAdjustments::theWordKirelaEndsTheChildLock_data()
{
    // The key presses' texts, one a key; the press (counted from 0) that
    // completes the word, or -1.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QList<int>>("completes");
    const QStringList word{"k", "i", "r", "e", "l", "a"};
    QTest::newRow("the word") << word << QList<int>{5};
    QTest::newRow("capitals") << QStringList{"K", "I", "R", "E", "L", "A"} << QList<int>{5};
    QTest::newRow("after a child's keys") << QStringList{"a", "k", "k", "i", "r", "e", "l", "a"}
                                           << QList<int>{7};
    QTest::newRow("a key between its letters")
        << QStringList{"k", "i", "r", " ", "e", "l", "a"} << QList<int>{};
    QTest::newRow("keys that type nothing do not break it")
        << QStringList{"k", "i", "", "r", "e", "", "l", "a"} << QList<int>{7};
    QTest::newRow("twice, each whole") << (word + QStringList{"a"} + word) << QList<int>{5, 12};
    QTest::newRow("its end is no new start")
        << QStringList{"k", "i", "r", "e", "l", "a", "i", "r", "e", "l", "a"} << QList<int>{5};
    QTest::newRow("a text of several letters") << QStringList{"xki", "rela"} << QList<int>{1};
    QTest::newRow("too short") << QStringList{"k", "i", "r", "e", "l"} << QList<int>{};
}

void TestAdjustments::theWordKirelaEndsTheChildLock()
{
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, completes);
    app::KeyWord word(QStringLiteral("kirela"));
    QList<int> seen;
    for (int i = 0; i < keys.size(); ++i)
        if (word.typed(keys[i]))
            seen << i;
    QCOMPARE(seen, completes);
}

void TestAdjustments::theChildLocksBoardFillsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("tile");
    QTest::newRow("1366 x 768") << QSize(1366, 768) << QSize(448, 250);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(633, 354);
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(334, 250);
    QTest::newRow("800 x 600") << QSize(800, 600) << QSize(259, 194);
}

void TestAdjustments::theChildLocksBoardFillsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, tile);
    const BoardLayout layout = computeFullScreenBoardLayout(screen.width(), screen.height());
    QCOMPARE(layout.window, QRect(QPoint(0, 0), screen));
    const int w = tile.width(), h = tile.height();
    // The board's own grid: columns 4, W + 10, 2W + 16; rows 2, H + 8, 2H + 14.
    const int lefts[3] = {4, w + 10, 2 * w + 16};
    const int tops[3] = {2, h + 8, 2 * h + 14};
    for (int i = 0; i < 9; ++i)
        QCOMPARE(layout.tiles[i], QRect(lefts[i % 3], tops[i / 3], w, h));
    // Inside the screen, and no room left for a larger tile.
    QVERIFY(layout.tiles[8].right() < screen.width() && layout.tiles[8].bottom() + 2 < screen.height());
    QVERIFY(3 * (w + 1) + 21 > screen.width());
    QVERIFY(3 * (h + 1) + 16 > screen.height());
    QCOMPARE(layout.replay.size(), QSize(w / 3, w / 5));
}

void TestAdjustments::arrowsMoveTheKeyboardsFrame_data()
{
    // L, R, U, D: the arrows; H: Escape. The tile framed after each key
    // (-1: none).
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<int>>("framed");
    QTest::newRow("the first arrow frames tile 1, whichever it is")
        << "D" << QList<int>{0};
    QTest::newRow("over the board to tile 9") << "RRRDDD" << QList<int>{0, 1, 2, 5, 8, 8};
    QTest::newRow("held at the left and top edges") << "LULU" << QList<int>{0, 0, 0, 0};
    QTest::newRow("held at the right edge, not wrapped to the next row")
        << "RRRR" << QList<int>{0, 1, 2, 2};
    QTest::newRow("Escape hides it; the next arrow starts again at tile 1")
        << "RDHHR" << QList<int>{0, 3, -1, -1, 0};
    QTest::newRow("back up and left") << "RDDRUL" << QList<int>{0, 3, 6, 7, 4, 3};
}

void TestAdjustments::arrowsMoveTheKeyboardsFrame()
{
    QFETCH(QString, keys);
    QFETCH(QList<int>, framed);
    KeyFrame frame;
    QVERIFY(!frame.shown());
    QList<int> seen;
    for (QChar k : keys) {
        switch (k.toLatin1()) {
        case 'L': frame.arrow(KeyFrame::Arrow::Left); break;
        case 'R': frame.arrow(KeyFrame::Arrow::Right); break;
        case 'U': frame.arrow(KeyFrame::Arrow::Up); break;
        case 'D': frame.arrow(KeyFrame::Arrow::Down); break;
        default: frame.hide(); break;
        }
        seen << frame.tile();
    }
    QCOMPARE(seen, framed);
}

QTEST_GUILESS_MAIN(TestAdjustments)
#include "tst_adjustments.moc"
