// The presentation cycle: presses, locks, the replay button, SPACE, and the
// recording that each press asks for.

#include "app/shared_state.h"
#include "app/startup.h"
#include "app/colour.h"
#include "app/sets_menu.h"
#include "app/u_operacje.h"
#include "board/recording.h"
#include "board/u_pudlo.h"
#include "platform/pointer.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

using testsupport::centreOf;
using testsupport::pressAt;

namespace {

QString board()
{
    return QStringLiteral("tiles=V full=H handler=A replay=H pointer=S menu=E t1=S tb=S");
}

// A compact picture of the cycle's state.
QString snapshot()
{
    TFOperacje *w = FOperacje;
    bool tilesVisible = true, tilesHidden = true;
    for (CaptionPanel *tile : w->tiles()) {
        tilesVisible = tilesVisible && tile->isVisible();
        tilesHidden = tilesHidden && !tile->isVisible();
    }
    const bool pointerShown = platform::cursorCount() >= 0;
    const bool blank = QGuiApplication::overrideCursor()
        && QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor;
    if (pointerShown == blank)
        return QStringLiteral("pointer count and override disagree");
    const bool menuEnabled = w->Parametry->isEnabled();
    if (menuEnabled != w->OProgramie->isEnabled()
        || menuEnabled != w->Zestawy->menuAction()->isEnabled())
        return QStringLiteral("menu items disagree");
    return QStringLiteral("tiles=%1 full=%2 handler=%3 replay=%4 pointer=%5 menu=%6 t1=%7 tb=%8")
        .arg(tilesVisible ? "V" : tilesHidden ? "H" : "?")
        .arg(w->PFull->isVisible() ? "V" : "H")
        .arg(w->PFull->onMouseDown() ? "A" : "D")
        .arg(w->BReplay->isVisible() ? "V" : "H")
        .arg(pointerShown ? "S" : "H")
        .arg(menuEnabled ? "E" : "D")
        .arg(w->Timer1->isActive() ? "R" : "S")
        .arg(w->TimerBReplay->isActive() ? "R" : "S");
}

} // namespace

class TestPresentation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }
    void init();
    void cleanup();

    void cycle_data();
    void cycle();
    void pressOnEmptyTile();
    void upperCaseTileFindsRecording();
    void replayPlaysAtOnce();
    void spaceNeverPressesReplay();
    void findRecording_data();
    void findRecording();
    void findRecordingSkipsWhatIsNoFile();
    void colour();

private:
    testsupport::RecordingOutput sound_;
    std::unique_ptr<testsupport::Session> session_;
};

void TestPresentation::init()
{
    const QStringList recordings{QStringLiteral("ba.wav"), QStringLiteral("ma.WAV"),
                                 QStringLiteral("źle.wav")};
    session_ = std::make_unique<testsupport::Session>(
        testsupport::Session::Folders{{QStringLiteral("Zasoby/Zasoby_1"), recordings}},
        testsupport::Session::Open::Later);
    QVERIFY(session_->isValid());
    QDir(session_->path()).mkdir(QStringLiteral("temp"));
    qputenv("TEMP", QFile::encodeName(session_->path() + QStringLiteral("/temp")));
    sound_ = {};
    platform::setSoundOutput(&sound_);
    session_->openWindows();
    showMainWindow();
    FOperacje->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FOperacje));
}

void TestPresentation::cleanup()
{
    // Leave the pointer as it was found, whatever a failed test left.
    while (platform::cursorCount() < 0)
        platform::showCursor(true);
    session_->closeWindows();
    platform::setSoundOutput(nullptr);
    qunsetenv("TEMP");
    session_.reset();
}

void TestPresentation::cycle_data()
{
    const QString locked = QStringLiteral("tiles=H full=V handler=D replay=H pointer=H menu=D t1=R tb=S");
    const QString open = QStringLiteral("tiles=H full=V handler=A replay=V pointer=S menu=D t1=S tb=S");
    const QString openNoButton = QStringLiteral("tiles=H full=V handler=A replay=H pointer=S menu=D t1=S tb=S");
    const QString replayLock = QStringLiteral("tiles=H full=V handler=D replay=H pointer=H menu=D t1=S tb=R");

    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("states");

    QTest::newRow("press, lock ignores presses, tick, return")
        << QStringList{"tile 2 left", "full left", "tile 5 left", "tick1", "full left"}
        << QStringList{locked, locked, locked, open, board()};
    QTest::newRow("right and middle buttons act like the left")
        << QStringList{"tile 1 right", "tick1", "full middle"}
        << QStringList{locked, open, board()};
    QTest::newRow("double press presents once")
        << QStringList{"tile 3 double", "tick1", "full left"}
        << QStringList{locked, open, board()};
    QTest::newRow("replay button locks again")
        << QStringList{"tile 1 left", "tick1", "replay", "full left", "tickReplay", "replay",
                       "tickReplay", "full left"}
        << QStringList{locked, open, replayLock, replayLock, open, replayLock, open, board()};
    QTest::newRow("no replay button when unticked")
        << QStringList{"noReplayButton", "tile 1 left", "tick1", "full left"}
        << QStringList{board(), locked, openNoButton, board()};
    QTest::newRow("voice off still locks")
        << QStringList{"voiceOff", "tile 1 left", "tick1", "replay", "tickReplay", "full left"}
        << QStringList{board(), locked, open, replayLock, open, board()};
    QTest::newRow("space during a presentation keeps the state")
        << QStringList{"tile 1 left", "space", "tick1", "space", "full left"}
        << QStringList{locked, locked, open, open, board()};
    QTest::newRow("a press right after the return starts a new presentation")
        << QStringList{"tile 1 left", "tick1", "full left", "tile 1 left"}
        << QStringList{locked, open, board(), locked};
}

void TestPresentation::cycle()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, states);
    QCOMPARE(snapshot(), board());
    const auto tiles = FOperacje->tiles();
    const int countBefore = platform::cursorCount();

    for (int i = 0; i < steps.size(); ++i) {
        const QStringList w = steps[i].split(QLatin1Char(' '));
        const QString &what = w[0];
        auto button = [&](const QString &name) {
            return name == QLatin1String("right")    ? Qt::RightButton
                : name == QLatin1String("middle") ? Qt::MiddleButton
                                                   : Qt::LeftButton;
        };
        if (what == QLatin1String("tile")) {
            const QPoint at = centreOf(tiles[w[1].toInt() - 1]);
            if (w[2] == QLatin1String("double")) {
                QTest::mouseDClick(FOperacje->windowHandle(), Qt::LeftButton, {}, at);
            } else {
                pressAt(at, button(w[2]));
            }
        } else if (what == QLatin1String("full")) {
            pressAt(centreOf(FOperacje->PFull), button(w[1]));
        } else if (what == QLatin1String("tick1")) {
            FOperacje->Timer1Timer();
        } else if (what == QLatin1String("tickReplay")) {
            FOperacje->TimerBReplayTimer();
        } else if (what == QLatin1String("replay")) {
            QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
        } else if (what == QLatin1String("space")) {
            QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
        } else if (what == QLatin1String("voiceOff")) {
            FParametry->CBNoGlos->setChecked(true);
        } else if (what == QLatin1String("noReplayButton")) {
            FParametry->CBReplay->setChecked(false);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + steps[i]));
        }
        QCOMPARE(snapshot(), states[i]);
        if (FOperacje->PFull->isVisible())
            QCOMPARE(FOperacje->PFull->geometry(), FOperacje->clientArea()->rect());
    }
    if (snapshot() == board())
        QCOMPARE(platform::cursorCount(), countBefore);
}

void TestPresentation::pressOnEmptyTile()
{
    // The folder has three recordings: P4 is empty. It presents an empty
    // panel under the same lock and asks for no recording.
    QVERIFY(FOperacje->P4->caption().isEmpty());
    pressAt(centreOf(FOperacje->P4), Qt::LeftButton);
    QVERIFY(FOperacje->PFull->isVisible());
    QCOMPARE(FOperacje->PFull->caption(), QString());
    QVERIFY(FOperacje->Timer1->isActive());
    QVERIFY(!FOperacje->TimerOpozniacz->isActive());
    QCOMPARE(Shared.PresentedTile, FOperacje->P4);
}

void TestPresentation::upperCaseTileFindsRecording()
{
    FOperacje->SyllableColour = 0x0000FF;
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(Shared.TilesUpper, 1);
    QCOMPARE(FOperacje->P1->caption(), QStringLiteral("BA"));

    pressAt(centreOf(FOperacje->P1), Qt::LeftButton);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("BA"));
    QCOMPARE(FOperacje->PFull->fontColour(), QColor(255, 0, 0));
    QCOMPARE(Shared.PresentUpper, 1);
    QVERIFY(FOperacje->TimerOpozniacz->isActive());
    QCOMPARE(Shared.Player->FileName, Shared.SyllableDir + QStringLiteral("ba.wav"));
    QVERIFY(Shared.Player->Delayed);

    // SPACE shows the loaded caption on the panel; the board keeps its case.
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("ba"));
    FOperacje->Timer1Timer();
    pressAt(centreOf(FOperacje->PFull), Qt::LeftButton);
    QCOMPARE(FOperacje->P1->caption(), QStringLiteral("BA"));

    // "ma" is recorded as "ma.WAV", "źle" in Polish letters.
    for (auto [tile, file] : {std::pair{FOperacje->P2, "ma.WAV"}, std::pair{FOperacje->P3, "źle.wav"}}) {
        FOperacje->TimerOpozniacz->stop();
        pressAt(centreOf(tile), Qt::LeftButton);
        QCOMPARE(Shared.Player->FileName, Shared.SyllableDir + QString::fromUtf8(file));
        QVERIFY(FOperacje->TimerOpozniacz->isActive());
        FOperacje->Timer1Timer();
        pressAt(centreOf(FOperacje->PFull), Qt::LeftButton);
    }
}

void TestPresentation::replayPlaysAtOnce()
{
    pressAt(centreOf(FOperacje->P1), Qt::LeftButton);
    FOperacje->TimerOpozniaczTimer();
    FOperacje->Timer1Timer();
    QCOMPARE(sound_.paths.size(), 1);
    QVERIFY(FOperacje->BReplay->isVisible());
    Shared.Player->FileName.clear();
    QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
    QCOMPARE(Shared.Player->FileName, Shared.SyllableDir + QStringLiteral("ba.wav"));
    QVERIFY(!Shared.Player->Delayed);
    QVERIFY(!FOperacje->TimerOpozniacz->isActive());
    // Played at once through the temporary copy, which holds the recording.
    QCOMPARE(sound_.paths.size(), 2);
    QCOMPARE(sound_.paths[1], session_->path() + QStringLiteral("/temp/kopia_ansii.xxx"));
    QCOMPARE(sound_.contents[1], testsupport::tinyWav());
    QCOMPARE(sound_.alerts, 0);

    // With the voice off the replay button plays nothing.
    FOperacje->TimerBReplayTimer();
    FParametry->CBNoGlos->setChecked(true);
    QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
    QCOMPARE(sound_.paths.size(), 2);
    FOperacje->TimerBReplayTimer();

    // After the replay button the panel holds the focus and takes SPACE.
    QCOMPARE(QApplication::focusWidget(), FOperacje->PFull);
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("BA"));
    QCOMPARE(Shared.TilesUpper, 0);
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("ba"));
}

void TestPresentation::spaceNeverPressesReplay()
{
    pressAt(centreOf(FOperacje->P1), Qt::LeftButton);
    FOperacje->Timer1Timer();
    QVERIFY(FOperacje->BReplay->isVisible());

    // Another window takes the focus and gives it back; then Tab.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    other.hide();
    FOperacje->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FOperacje));
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != FOperacje->BReplay);

    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("BA"));
    QVERIFY(!FOperacje->TimerBReplay->isActive());
    QVERIFY(FOperacje->BReplay->isVisible());
}

void TestPresentation::findRecording_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("syllable");
    QTest::addColumn<QString>("found");

    const QStringList both = {QStringLiteral("BA.wav"), QStringLiteral("ba.wav")};
    QTest::newRow("exact") << both << "ba" << "ba.wav";
    QTest::newRow("exact upper") << both << "BA" << "BA.wav";
    QTest::newRow("first in list order") << both << "Ba" << "BA.wav";
    QTest::newRow("extension in capitals") << QStringList{"ma.WAV"} << "ma" << "ma.WAV";
    QTest::newRow("polish letters") << QStringList{QStringLiteral("źle.wav")} << QStringLiteral("ŹLE")
                                    << QStringLiteral("źle.wav");
    QTest::newRow("all nine letters")
        << QStringList{QStringLiteral("ąćęłńśóżź.wav")} << QStringLiteral("ĄĆĘŁŃŚÓŻŹ")
        << QStringLiteral("ąćęłńśóżź.wav");
    QTest::newRow("not listed") << QStringList{"ba.wav"} << "be" << "";
    QTest::newRow("empty syllable, no listing") << QStringList{"ba.wav"} << "" << "";
}

void TestPresentation::findRecording()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, syllable);
    QFETCH(QString, found);
    QTemporaryDir dir;
    testsupport::writeRecordings(dir.path(), entries);
    const QString base = dir.path() + QLatin1Char('/');
    const QString expected = found.isEmpty() ? QString() : base + found;
    QCOMPARE(::findRecording(base, syllable, entries), expected);
}

void TestPresentation::findRecordingSkipsWhatIsNoFile()
{
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    QVERIFY(mkfifo(QFile::encodeName(base + QStringLiteral("fi.wav")).constData(), 0600) == 0);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ka.wav")));
    testsupport::writeRecordings(dir.path(), {QStringLiteral("ba.wav")});
    QVERIFY(QFile::link(base + QStringLiteral("ba.wav"), base + QStringLiteral("li.wav")));
    const QStringList entries = {"ba.wav", "fi.wav", "ka.wav", "li.wav", "go.wav"};
    QCOMPARE(::findRecording(base, "fi", entries), QString());
    QCOMPARE(::findRecording(base, "ka", entries), QString());
    // Listed, but removed since.
    QCOMPARE(::findRecording(base, "go", entries), QString());
    // A link to a recording counts.
    QCOMPARE(::findRecording(base, "li", entries), base + QStringLiteral("li.wav"));
}

void TestPresentation::colour()
{
    QCOMPARE(colourFromBgr(0x000000), QColor(0, 0, 0));
    QCOMPARE(colourFromBgr(0x0000FF), QColor(255, 0, 0));
    QCOMPARE(colourFromBgr(0xFF0000), QColor(0, 0, 255));
    QCOMPARE(colourFromBgr(0x008000), QColor(0, 128, 0));
    QCOMPARE(colourFromBgr(0x000080), QColor(128, 0, 0));
}

QTEST_MAIN(TestPresentation)
#include "tst_presentation.moc"
