// The real program in a real X server: started in a folder of its own,
// driven with xdotool, looked at through screenshots, listened to through
// SDL's disk audio driver.

#include "board/layout.h"
#include "support/fixture.h"
#include "support/process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <functional>

namespace {

constexpr int Deadline = 15000;

// Polls `condition` until it holds or `ms` pass.
bool waitFor(const std::function<bool()> &condition, int ms = Deadline)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

struct Result {
    int status = -1;
    QString out;
};

// The window manager the suite runs under, from KIRELA_E2E_WM: empty for
// none, or "openbox".
QString windowManager()
{
    return qEnvironmentVariable("KIRELA_E2E_WM");
}

// Keys the test gives openbox, on top of its usual configuration, to ask
// for what a title-bar button or a window menu would do.
const char *const OpenboxKeys = R"(
  <keybind key="W-F9"><action name="Iconify"/></keybind>
  <keybind key="W-F10"><action name="ToggleMaximize"/></keybind>
  <keybind key="W-F11"><action name="ToggleFullscreen"/></keybind>
  <keybind key="W-F12"><action name="Close"/></keybind>
)";

class XServer {
public:
    // An X server of `size` that never resets (a reset when the last client
    // leaves refuses whoever connects meanwhile), with `manager` running on
    // it when one is named.
    explicit XServer(const QString &size = QStringLiteral("1366x768"),
                     const QString &manager = QString())
    {
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              size + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        server_.start();
        if (!server_.waitForStarted(5000))
            return;
        waitFor([&] {
            server_.waitForReadyRead(100);
            buffer_ += server_.readAllStandardOutput();
            return buffer_.contains('\n');
        });
        bool ok = false;
        const int number = buffer_.trimmed().toInt(&ok);
        if (!ok)
            return;
        name_ = QStringLiteral(":%1").arg(number);
        // The display number comes before the server takes connections.
        if (!waitFor([&] { return run(QStringLiteral("xdpyinfo"), {}).status == 0; })) {
            name_.clear();
            return;
        }
        if (manager == QLatin1String("openbox") && !startOpenbox())
            name_.clear();
    }
    ~XServer()
    {
        if (manager_.state() != QProcess::NotRunning) {
            manager_.terminate();
            manager_.waitForFinished(5000);
        }
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QString name() const { return name_; }
    QString error() const { return error_; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    // Starts the real program in `folder` on this display, with `extra`
    // added to its environment and `arguments` on its command line, and
    // waits for its first window. A start the display refused is tried again.
    bool launch(QProcess &kirela, const QString &folder,
                const QProcessEnvironment &extra = QProcessEnvironment(),
                const QStringList &arguments = QStringList()) const
    {
        QProcessEnvironment env = environment();
        env.insert(extra);
        kirela.setProcessEnvironment(env);
        kirela.setWorkingDirectory(folder);
        for (int attempt = 0; attempt < 3; ++attempt) {
            kirela.start(QStringLiteral(KIRELA_BINARY), arguments);
            if (!kirela.waitForStarted())
                return false;
            waitFor([&] {
                return kirela.state() == QProcess::NotRunning
                       || !windowsOf(kirela.processId()).isEmpty();
            });
            if (kirela.state() != QProcess::NotRunning)
                return true;
            // Qt's own words when the display refuses it (the first line is
            // silent while the qt.qpa log category is off).
            const QByteArray err = kirela.readAllStandardError();
            if (!err.contains("could not connect to display")
                && !err.contains("no Qt platform plugin could be initialized"))
                return true; // ended on its own; the caller looks at how
            qWarning("The display refused the program; starting it again");
        }
        return false;
    }

    Result run(const QString &program, const QStringList &args) const
    {
        const testsupport::ProcessRun p = testsupport::runProcess(program, args, {environment(), {}, 10000});
        Result r;
        r.status = p.status;
        r.out = p.out.trimmed();
        return r;
    }

    QStringList windowsOf(qint64 pid) const
    {
        const Result r = run(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), QString::number(pid)});
        return r.status == 0 ? r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }

    QString nameOf(const QString &window) const
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}).out;
    }

    // The window's own rectangle on the screen, inside any frame.
    QRect geometryOf(const QString &window) const
    {
        const Result r = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        QRect g;
        for (const QString &line : r.out.split(QLatin1Char('\n'))) {
            const QStringList kv = line.trimmed().split(QStringLiteral(": "));
            if (kv.size() != 2)
                continue;
            const int v = kv[1].trimmed().toInt();
            if (kv[0] == QLatin1String("Absolute upper-left X"))
                g.moveLeft(v);
            else if (kv[0] == QLatin1String("Absolute upper-left Y"))
                g.moveTop(v);
            else if (kv[0] == QLatin1String("Width"))
                g.setWidth(v);
            else if (kv[0] == QLatin1String("Height"))
                g.setHeight(v);
        }
        return g;
    }

    // Whether the window is on the screen now (not minimised, not hidden).
    bool viewable(const QString &window) const
    {
        return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
            .out.contains(QLatin1String("Map State: IsViewable"));
    }

    // The window manager's frame around the window, from its own report.
    QMargins frameOf(const QString &window) const
    {
        const Result r = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                                      QStringLiteral("_NET_FRAME_EXTENTS")});
        const qsizetype at = r.out.indexOf(QLatin1Char('='));
        const QStringList v = at < 0 ? QStringList() : r.out.mid(at + 1).split(QLatin1Char(','));
        if (v.size() != 4)
            return QMargins();
        // left, right, top, bottom
        return QMargins(v[0].trimmed().toInt(), v[2].trimmed().toInt(), v[1].trimmed().toInt(),
                        v[3].trimmed().toInt());
    }

    // The window's rectangle inside the frame once the window manager, if
    // there is one, has framed it and the program has moved it down just
    // enough to show the title bar; empty when that does not happen in time.
    QRect settledGeometryOf(const QString &window, bool managed) const
    {
        QRect area = geometryOf(window);
        if (!managed)
            return area;
        const bool settled = waitFor([&] {
            const QMargins frame = frameOf(window);
            area = geometryOf(window);
            return frame.top() > 0 && area.top() == qMax(10, frame.top());
        });
        return settled ? area : QRect();
    }

    QString focused() const
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).out;
    }

    QSize size() const
    {
        const Result r = run(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
        const QStringList v = r.out.split(QLatin1Char(' '));
        return v.size() == 2 ? QSize(v[0].toInt(), v[1].toInt()) : QSize();
    }

    // The visible window of `pid` whose name matches, or empty.
    QString findWindow(qint64 pid, const std::function<bool(const QString &)> &nameMatches) const
    {
        for (const QString &w : windowsOf(pid))
            if (nameMatches(nameOf(w)))
                return w;
        return QString();
    }

    void click(const QPoint &at) const
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                        QString::number(at.y()), QStringLiteral("click"),
                                        QStringLiteral("1")});
    }

    // A click on a menu's title in the menu bar, and the wait for the menu
    // to show (one more window of `pid` on the screen) before any key goes
    // to it.
    bool openMenu(qint64 pid, const QPoint &title) const
    {
        const qsizetype before = windowsOf(pid).size();
        click(title);
        return waitFor([&] { return windowsOf(pid).size() > before; });
    }

    void key(const QString &window, const QString &name) const
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
    }

    // A key to whichever window has the focus now.
    void key(const QString &name) const
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
    }

    // Text typed key by key into whichever window has the focus now.
    void type(const QString &text) const
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                        QStringLiteral("40"), text});
    }

    QImage screenshot(const QString &saveAs = QString()) const
    {
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/shot.png");
        run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
        QImage image(file);
        if (!saveAs.isEmpty())
            image.save(saveAs);
        return image.convertToFormat(QImage::Format_RGB32);
    }

private:
    // Openbox with its usual configuration and the test's keys, ready once
    // it has announced itself on the root window.
    bool startOpenbox()
    {
        QFile usual(QStringLiteral("/etc/xdg/openbox/rc.xml"));
        if (!usual.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("openbox is not installed");
            return false;
        }
        QByteArray rc = usual.readAll();
        rc.replace("</keyboard>", QByteArray(OpenboxKeys) + "</keyboard>");
        if (!config_.isValid())
            return false;
        const QString file = config_.filePath(QStringLiteral("rc.xml"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(rc) != rc.size())
            return false;
        out.close();
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), config_.path());
        manager_.setProcessEnvironment(env);
        manager_.start(QStringLiteral("openbox"),
                       {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), file});
        if (!manager_.waitForStarted(5000)) {
            error_ = QStringLiteral("openbox did not start");
            return false;
        }
        if (!waitFor([&] {
                return run(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                                     QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .out.contains(QLatin1String("window id"));
            })) {
            error_ = QStringLiteral("openbox did not take over the display");
            return false;
        }
        return true;
    }

    QProcess server_;
    QProcess manager_;
    QTemporaryDir config_;
    QByteArray buffer_;
    QString name_;
    QString error_;
};

// How many pixels of `image` inside `area` have exactly `colour`.
int countColour(const QImage &image, const QRect &area, QRgb colour)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

// Copies a set of the bundled recordings into `folder`.
void copyRecordings(const QString &folder, const QString &set = QStringLiteral("Zasoby_1"))
{
    const QDir source(QStringLiteral(KIRELA_SOURCE_DIR "/Zasoby/") + set);
    QDir().mkpath(folder);
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), folder + QLatin1Char('/') + name);
}

// The offset of the first byte that is not zero at or after `from`, or -1.
qint64 firstSound(const QString &file, qint64 from)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
        return -1;
    const QByteArray data = f.readAll();
    for (qsizetype i = 0; i < data.size(); ++i)
        if (data[i] != 0)
            return from + i;
    return -1;
}

const QString Caption = QStringLiteral("SPACJA - wielkie/małe litery");
constexpr QRgb Silver = qRgb(192, 192, 192);

// The recording of `folder` whose bytes the file `copy` holds, or empty.
QString recordingIn(const QString &folder, const QString &copy)
{
    QFile f(copy);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray played = f.readAll();
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile r(dir.filePath(name));
        if (r.open(QIODevice::ReadOnly) && r.readAll() == played)
            return name;
    }
    return QString();
}

// Where, from the window's left, a click opens the menu "Zestawy": it is
// the last title shown on the menu bar ("Posłuchaj" is hidden outside
// "Wskazywanie"), so just left of the rightmost dark text in the bar; -1
// when the bar shows no text.
int zestawyTitleX(const QImage &screen, const QRect &area)
{
    const QImage bar = screen.copy(QRect(area.topLeft(), QSize(area.width(), 20)));
    int right = -1;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x)
            if (qGray(bar.pixel(x, y)) < 96)
                right = qMax(right, x);
    return right > 0 ? right - 12 : -1;
}


// The program as a person starts it, and what its tests look at: a working
// folder of its own with the first bundled set copied to Zasoby/Zasoby_1,
// the sound written by SDL's disk driver to audio.raw, the temporary copy
// in temp/, and the main window found and settled on the screen with the
// board drawn. Further folders may be put in the working folder first.
struct Started {
    QTemporaryDir work;
    QProcess kirela;
    QString window;
    QRect area;
    QImage board; // the screen once the board is drawn

    Started() { copyRecordings(path(QStringLiteral("Zasoby/Zasoby_1"))); }
    QString path(const QString &name) const { return work.path() + QLatin1Char('/') + name; }
    QString audio() const { return path(QStringLiteral("audio.raw")); }
    QString temp() const { return path(QStringLiteral("temp")); }
    QString copy() const { return temp() + QStringLiteral("/kopia_ansii.xxx"); }
    qint64 pid() const { return kirela.processId(); }

    // Where tile `k`'s centre is on the screen: the board's layout for the
    // screen, placed where the first tile's face begins on the board drawn
    // (the first silver row in its column, just inside its bevel).
    QPoint tileCentre(const XServer &display, int k) const
    {
        const BoardLayout layout = computeBoardLayout(display.size().width(), display.size().height());
        const int column = area.left() + layout.tiles[0].center().x();
        int face = area.top();
        while (face < area.bottom() && (board.pixel(column, face) & 0xFFFFFF) != (Silver & 0xFFFFFF))
            ++face;
        const QPoint client(area.left(), face - layout.tiles[0].top() - 2);
        return client + layout.tiles[std::size_t(k)].center();
    }
};

// Starts the program of `run` on `display` with `extra` in its environment
// and `arguments` on its command line; what went wrong, or an empty text.
QString start(const XServer &display, Started &run, const QProcessEnvironment &extra = QProcessEnvironment(),
              const QStringList &arguments = QStringList())
{
    QDir().mkpath(run.temp());
    QProcessEnvironment env;
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), run.audio());
    env.insert(QStringLiteral("TEMP"), run.temp());
    env.insert(extra);
    if (!display.launch(run.kirela, run.work.path(), env, arguments))
        return QStringLiteral("the program did not start");
    if (!waitFor([&] {
            run.window = display.findWindow(run.pid(), [](const QString &n) {
                return n == Caption || n == QLatin1String("Kirela");
            });
            return !run.window.isEmpty();
        }))
        return QStringLiteral("no main window");
    // A window manager's frame moves the window down just enough to show
    // the title bar.
    run.area = display.settledGeometryOf(run.window, !windowManager().isEmpty());
    if (run.area.isEmpty())
        return QStringLiteral("the window did not settle");
    if (!waitFor([&] {
            run.board = display.screenshot();
            return countColour(run.board, run.area, Silver) > 100000;
        }))
        return QStringLiteral("no board on the screen");
    return QString();
}
} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void boardPresentationAndSound();
    void badNameEndsBeforeTheWindow();
    void noRecordingsStartsEmpty();
    void typedFolderKeepsEveryKey();
    void setFromMenu();
    void findStepFromTheMenu();
    void wordBuiltFromTheMenu();
    void recorderMakesASet();
    void twoSwitchesPresentTheFifthTile();
    void childLockCoversTheScreen();
    void underWindowManager_data();
    void underWindowManager();

private:
    std::unique_ptr<XServer> display_;
    QString shots_;
};

void TestEndToEnd::initTestCase()
{
    display_ = std::make_unique<XServer>(QStringLiteral("1366x768"), windowManager());
    QVERIFY2(!display_->name().isEmpty(), qPrintable(QStringLiteral("Xvfb did not start ")
                                                     + display_->error()));
    // Screenshots for the README are kept when this is set.
    shots_ = qEnvironmentVariable("KIRELA_SHOTS");
}

void TestEndToEnd::boardPresentationAndSound()
{
    Started run;
    const QString failed = start(*display_, run);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QProcess &kirela = run.kirela;
    const qint64 pid = run.pid();
    const QString &window = run.window;
    const QRect area = run.area;
    const QString audio = run.audio();
    const QString temp = run.temp();
    // 1366 x 768: the window's rectangle inside the frame, below the title
    // bar under a window manager.
    if (windowManager().isEmpty())
        QCOMPARE(area, QRect(179, 10, 1008, 687));
    else
        QCOMPARE(area, QRect(179, qMax(10, display_->frameOf(window).top()), 1008, 687));

    // The board: silver tiles with syllables.
    const QImage boardShot = run.board;
    if (!shots_.isEmpty())
        boardShot.copy(area).save(shots_ + QStringLiteral("/board.png"));

    // SPACE switches the case and switches it back.
    display_->key(window, QStringLiteral("space"));
    QImage upper;
    QVERIFY(waitFor([&] {
        upper = display_->screenshot();
        return upper.copy(area) != boardShot.copy(area);
    }));
    display_->key(window, QStringLiteral("space"));
    QVERIFY(waitFor([&] { return display_->screenshot().copy(area) == boardShot.copy(area); }));

    // A click on the first tile presents its syllable over the window.
    // The audio device opens only at the press.
    QVERIFY(!QFileInfo::exists(audio));
    const qint64 before = 0;
    QElapsedTimer sinceClick;
    display_->click(QPoint(179 + 4 + 164, 10 + 40 + 100));
    sinceClick.start();
    QImage presented;
    QVERIFY(waitFor([&] {
        presented = display_->screenshot();
        // The letters' smoothed edges may hold a few grey pixels of any shade.
        return countColour(presented, area, Silver) < 2000;
    }, 3000));
    QVERIFY(countColour(presented, area, qRgb(0, 0, 0)) > 500);
    if (!shots_.isEmpty())
        presented.copy(area).save(shots_ + QStringLiteral("/presented.png"));

    // The recording reaches the audio output about a second after the click.
    qint64 onset = -1;
    QVERIFY(waitFor([&] {
        onset = firstSound(audio, before);
        return onset >= 0;
    }, 5000));
    const qint64 heardAfter = sinceClick.elapsed();
    QVERIFY2(heardAfter >= 800, qPrintable(QString::number(heardAfter)));
    QVERIFY(QFileInfo::exists(temp + QStringLiteral("/kopia_ansii.xxx")));

    // A click during the lock changes nothing.
    display_->click(QPoint(300, 300));
    QThread::msleep(300);
    QVERIFY(display_->screenshot().copy(area) == presented.copy(area));

    // After the lock a click returns to the board.
    while (sinceClick.elapsed() < 3000)
        QThread::msleep(50);
    display_->click(QPoint(300, 300));
    QVERIFY(waitFor([&] { return display_->screenshot().copy(area) == boardShot.copy(area); }));

    // The caption is cleared five seconds after the start; X11 then shows
    // the application's name.
    QVERIFY(waitFor([&] { return display_->nameOf(window) == QLatin1String("Kirela"); }, 10000));

    // "Ustawienia" opens the settings dialog beside the main window.
    display_->click(area.topLeft() + QPoint(30, 8));
    QString dialog;
    QVERIFY(waitFor([&] {
        dialog = display_->findWindow(pid, [](const QString &n) { return n == QLatin1String("Parametry"); });
        return !dialog.isEmpty();
    }));
    const QRect dialogArea = display_->geometryOf(dialog);
    QCOMPARE(dialogArea.topLeft(), area.topLeft() + QPoint(8, 20));
    QImage settings;
    QVERIFY(waitFor([&] {
        settings = display_->screenshot();
        return countColour(settings, dialogArea, qRgb(0, 0, 255)) > 200; // the blue option
    }));
    if (!shots_.isEmpty())
        settings.copy(dialogArea).save(shots_ + QStringLiteral("/settings.png"));

    // "duże" shows at once on the tiles beside the dialog.
    const QRect beside(dialogArea.right() + 10, area.top() + 50, area.right() - dialogArea.right() - 10, 600);
    const QImage medium = settings.copy(beside);
    display_->click(dialogArea.topLeft() + QPoint(13 + 8 + 30, 126 + 72 + 12));
    QVERIFY(waitFor([&] { return display_->screenshot().copy(beside) != medium; }));

    // A folder pasted into the folder field puts its syllables on the board.
    const QString second = run.path(QStringLiteral("Zasoby/Zasoby_2"));
    copyRecordings(second, QStringLiteral("Zasoby_2"));
    const QImage big = display_->screenshot().copy(beside);
    // The field clicked, its text selected and the clipboard pasted over
    // it; a busy display may lose the keys' way into the field, so this is
    // tried again, three times at the most.
    bool pasted = false;
    for (int attempt = 0; attempt < 3 && !pasted; ++attempt) {
        QProcess clip;
        clip.setProcessEnvironment(display_->environment());
        clip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
        clip.write(second.toUtf8());
        clip.closeWriteChannel();
        QVERIFY(clip.waitForFinished(5000));
        display_->click(dialogArea.topLeft() + QPoint(382 + 100, 240 + 10));
        display_->key(dialog, QStringLiteral("ctrl+a"));
        display_->key(dialog, QStringLiteral("ctrl+v"));
        pasted = waitFor([&] { return display_->screenshot().copy(beside) != big; }, 5000);
    }
    QVERIFY(pasted);
    // OK closes the dialog.
    display_->click(dialogArea.topLeft() + QPoint(27 + 55, 415 + 23));
    QVERIFY(waitFor([&] { return display_->findWindow(pid, [](const QString &n) {
                                 return n == QLatin1String("Parametry"); }).isEmpty(); }));
    if (!shots_.isEmpty())
        display_->screenshot().copy(area).save(shots_ + QStringLiteral("/board-zasoby2.png"));

    kirela.terminate();
    QVERIFY(kirela.waitForFinished(5000));
}

void TestEndToEnd::badNameEndsBeforeTheWindow()
{
    QTemporaryDir work;
    testsupport::writeRecordings(work.path() + QStringLiteral("/Zasoby/Zasoby_1"),
                                 {QStringLiteral("ba.wav"), QStringLiteral("b a.wav")});
    QProcess kirela;
    QVERIFY(display_->launch(kirela, work.path()));
    const qint64 pid = kirela.processId();

    QString message;
    bool mainSeen = false;
    QVERIFY(waitFor([&] {
        for (const QString &w : display_->windowsOf(pid)) {
            const QString n = display_->nameOf(w);
            if (n == Caption)
                mainSeen = true;
            if (n == QLatin1String("Kirela"))
                message = w;
        }
        return !message.isEmpty();
    }));
    display_->key(message, QStringLiteral("Return"));
    QVERIFY(kirela.waitForFinished(10000));
    QCOMPARE(kirela.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kirela.exitCode(), 0);
    QVERIFY(!mainSeen);
}

void TestEndToEnd::noRecordingsStartsEmpty()
{
    QTemporaryDir work;
    QDir(work.path()).mkpath(QStringLiteral("Zasoby/Zasoby_1"));
    QProcess kirela;
    QVERIFY(display_->launch(kirela, work.path()));
    const qint64 pid = kirela.processId();

    QString message;
    QVERIFY(waitFor([&] {
        message = display_->findWindow(pid, [](const QString &n) { return n == QLatin1String("Error"); });
        return !message.isEmpty();
    }));
    QVERIFY(display_->findWindow(pid, [](const QString &n) { return n == Caption; }).isEmpty());
    display_->key(message, QStringLiteral("Return"));

    QString window;
    QVERIFY(waitFor([&] {
        window = display_->findWindow(pid, [](const QString &n) { return n == Caption; });
        return !window.isEmpty();
    }));
    // Nine empty tiles: silver faces and no letters on them.
    QImage shot;
    const QRect firstTile(179 + 4 + 10, 10 + 40 + 10, 300, 180);
    QVERIFY(waitFor([&] {
        shot = display_->screenshot();
        return countColour(shot, firstTile, Silver) == firstTile.width() * firstTile.height();
    }));
    kirela.terminate();
    QVERIFY(kirela.waitForFinished(5000));
}

void TestEndToEnd::typedFolderKeepsEveryKey()
{
    // A folder typed key by key, 50 ms apart, over the one in the field:
    // no text on the way ("/", "/t", ...) is taken for the folder, no
    // message appears, every key lands in the field, and the board changes
    // once, to the typed folder's syllables.
    Started run;
    const QString typed = run.path(QStringLiteral("Zasoby/Zasoby_2"));
    copyRecordings(typed, QStringLiteral("Zasoby_2"));
    const QString failed = start(*display_, run);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QProcess &kirela = run.kirela;
    const qint64 pid = run.pid();
    const QString &window = run.window;
    const QRect area = run.area;
    display_->click(area.topLeft() + QPoint(30, 8));
    QString dialog;
    QVERIFY(waitFor([&] {
        dialog = display_->findWindow(pid, [](const QString &n) { return n == QLatin1String("Parametry"); });
        return !dialog.isEmpty();
    }));
    const QRect dialogArea = display_->geometryOf(dialog);
    const QRect beside(dialogArea.right() + 10, area.top() + 50, area.right() - dialogArea.right() - 10, 600);
    QImage board;
    QVERIFY(waitFor([&] {
        board = display_->screenshot().copy(beside);
        return countColour(board, board.rect(), Silver) > 10000;
    }));

    display_->click(dialogArea.topLeft() + QPoint(382 + 100, 240 + 10));
    display_->key(dialog, QStringLiteral("ctrl+a"));
    QProcess typing;
    typing.setProcessEnvironment(display_->environment());
    typing.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                             QStringLiteral("50"), typed});
    QVERIFY(typing.waitForStarted());
    // The board as it looks while the keys go in and a while after.
    QList<QImage> looks{board};
    auto look = [&] {
        const QImage now = display_->screenshot().copy(beside);
        if (now != looks.last())
            looks << now;
    };
    while (typing.state() != QProcess::NotRunning) {
        look();
        typing.waitForFinished(50);
    }
    QCOMPARE(typing.exitCode(), 0);
    QElapsedTimer still;
    still.start();
    while (still.elapsed() < 2500)
        look();

    const QStringList others = display_->windowsOf(pid);
    for (const QString &w : others)
        QVERIFY2(w == window || w == dialog, qPrintable(display_->nameOf(w)));
    QCOMPARE(looks.size(), 2);

    // The field holds the whole typed text.
    display_->key(dialog, QStringLiteral("ctrl+a"));
    display_->key(dialog, QStringLiteral("ctrl+c"));
    QVERIFY(waitFor([&] {
        return display_->run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                        QStringLiteral("clipboard")}).out == typed;
    }, 5000));
    kirela.terminate();
    QVERIFY(kirela.waitForFinished(5000));
}

void TestEndToEnd::setFromMenu()
{
    // The board of a set as the command line opens it; then a start on the
    // default set, the same set chosen from "Zestawy": the tiles become that
    // very board, and no message comes on the way.
    QTemporaryDir work;
    copyRecordings(work.path() + QStringLiteral("/Zasoby/Zasoby_1"));
    const QString set = work.path() + QStringLiteral("/Zasoby/06_da-de-do");
    copyRecordings(set, QStringLiteral("06_da-de-do"));
    const bool managed = !windowManager().isEmpty();

    // The tiles below the menu bar, once they stand still.
    auto settledTiles = [&](const QRect &area) {
        const QRect tiles = area.adjusted(0, 40, 0, 0);
        QImage last;
        waitFor([&] {
            const QImage now = display_->screenshot().copy(tiles);
            const bool still = now == last && countColour(now, now.rect(), Silver) > 100000;
            last = now;
            return still;
        });
        return last;
    };
    auto mainWindow = [&](const QProcess &kirela) {
        QString window;
        waitFor([&] {
            window = display_->findWindow(kirela.processId(), [](const QString &n) { return n == Caption; });
            return !window.isEmpty();
        });
        return window;
    };

    QImage expected;
    {
        QProcess kirela;
        QVERIFY(display_->launch(kirela, work.path(), QProcessEnvironment(), {set}));
        const QString window = mainWindow(kirela);
        QVERIFY(!window.isEmpty());
        const QRect area = display_->settledGeometryOf(window, managed);
        QVERIFY(!area.isEmpty());
        expected = settledTiles(area);
        kirela.terminate();
        QVERIFY(kirela.waitForFinished(5000));
    }

    QProcess kirela;
    QVERIFY(display_->launch(kirela, work.path()));
    const QString window = mainWindow(kirela);
    QVERIFY(!window.isEmpty());
    const QRect area = display_->settledGeometryOf(window, managed);
    QVERIFY(!area.isEmpty());
    const QImage before = settledTiles(area);
    QVERIFY(before != expected);

    const int title = zestawyTitleX(display_->screenshot(), area);
    QVERIFY(title > 0);
    display_->click(area.topLeft() + QPoint(title, 10));
    // The menu opens over the tiles. Its items: "Zestaw podstawowy", then
    // "Kurs", whose first step is "06 da de do".
    QVERIFY(waitFor([&] { return display_->screenshot().copy(area.adjusted(0, 40, 0, 0)) != before; }));
    display_->key(QStringLiteral("Down"));
    display_->key(QStringLiteral("Down"));
    display_->key(QStringLiteral("Right"));
    display_->key(QStringLiteral("Return"));
    QVERIFY(waitFor([&] { return display_->screenshot().copy(area.adjusted(0, 40, 0, 0)) == expected; }));
    const QStringList windows = display_->windowsOf(kirela.processId());
    for (const QString &w : windows)
        QVERIFY2(w == window, qPrintable(display_->nameOf(w)));
    kirela.terminate();
    QVERIFY(kirela.waitForFinished(5000));
}

namespace {

// The scan's highlight and the keyboard's frame: yellow outside, black in.
constexpr QRgb FrameYellow = qRgb(255, 210, 0);

} // namespace

void TestEndToEnd::twoSwitchesPresentTheFifthTile()
{
    // Two switches through XTEST, as a switch interface sends them: Space
    // moves the highlight, Return chooses; row 2, then its second tile.
    Started run;
    const QString failed = start(*display_, run, QProcessEnvironment(), {QStringLiteral("--switch=2")});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString folder = run.path(QStringLiteral("Zasoby/Zasoby_1"));
    const QRect area = run.area;
    const BoardLayout layout = computeBoardLayout(display_->size().width(), display_->size().height());
    // The band of each row, in the screen's pixels (the menu bar above).
    const auto rowBand = [&](int row) {
        const QRect t = layout.tiles[std::size_t(3 * row)];
        return QRect(area.left(), area.bottom() - (layout.window.height() - t.top()) + 1, area.width(),
                     t.height());
    };
    const auto litRow = [&](const QImage &shot) {
        int best = -1, most = 0;
        for (int r = 0; r < 3; ++r) {
            const int n = countColour(shot, rowBand(r), FrameYellow);
            if (n > most) {
                most = n;
                best = r;
            }
        }
        return best;
    };
    QCOMPARE(litRow(run.board), 0);
    if (!shots_.isEmpty())
        run.board.copy(area).save(shots_ + QStringLiteral("/scan-row.png"));

    // A press within 0.3 s of the last is a double hit: the keys come apart.
    const auto press = [&](const char *key) {
        display_->key(run.window, QString::fromLatin1(key));
        QThread::msleep(450);
    };
    press("space");
    QVERIFY(waitFor([&] { return litRow(display_->screenshot()) == 1; }, 3000));
    press("Return");
    press("space");
    // One tile framed now: the second of row 2, P5.
    const QRect p5 = layout.tiles[4].translated(area.left(), rowBand(1).top() - layout.tiles[4].top());
    QImage tileShot;
    QVERIFY(waitFor([&] {
        tileShot = display_->screenshot();
        return countColour(tileShot, p5, FrameYellow) > 1000
               && countColour(tileShot, rowBand(1).adjusted(0, 0, -area.width() + p5.left() - area.left(), 0),
                              FrameYellow) == 0;
    }, 3000));
    if (!shots_.isEmpty())
        tileShot.copy(area).save(shots_ + QStringLiteral("/scan-tile.png"));
    press("Return");
    QVERIFY(waitFor([&] { return countColour(display_->screenshot(), area, Silver) < 2000; }, 3000));
    // The fifth syllable of the folder is the one played.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    QString played;
    QVERIFY(waitFor([&] { return !(played = recordingIn(folder, run.copy())).isEmpty(); }, 5000));
    QCOMPARE(played, names.value(4));

    run.kirela.terminate();
    QVERIFY(run.kirela.waitForFinished(5000));
}

void TestEndToEnd::childLockCoversTheScreen()
{
    // "--kiosk": the window over the whole screen, Alt+F4 (the window
    // manager's close request where there is one) refused, and the word
    // "kirela" typed on the board bringing the menu bar back.
    Started run;
    QDir().mkpath(run.temp());
    QProcessEnvironment env;
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("TEMP"), run.temp());
    QVERIFY(display_->launch(run.kirela, run.work.path(), env, {QStringLiteral("--kiosk")}));
    const QRect screen(QPoint(0, 0), display_->size());
    QVERIFY(waitFor([&] {
        run.window = display_->findWindow(run.pid(), [](const QString &n) {
            return n == Caption || n == QLatin1String("Kirela");
        });
        return !run.window.isEmpty() && display_->geometryOf(run.window) == screen;
    }));
    const BoardLayout full = computeFullScreenBoardLayout(screen.width(), screen.height());
    QVERIFY(waitFor([&] { return countColour(display_->screenshot(), full.tiles[4], Silver) > 10000; }));

    display_->key(run.window, QStringLiteral("alt+F4"));
    display_->key(run.window, QStringLiteral("Escape"));
    display_->key(run.window, QStringLiteral("F11"));
    QThread::msleep(800);
    QCOMPARE(run.kirela.state(), QProcess::Running);
    QCOMPARE(display_->geometryOf(run.window), screen);

    display_->key(run.window, QStringLiteral("k"));
    display_->type(QStringLiteral("irela"));
    const QSize normal = computeBoardLayout(screen.width(), screen.height()).window.size();
    QVERIFY(waitFor([&] { return display_->geometryOf(run.window).size() == normal; }));
    // The menu bar is back above the board: the first tile's face starts
    // below it.
    const QRect area = display_->geometryOf(run.window);
    QVERIFY(waitFor([&] {
        const QImage shot = display_->screenshot();
        return (shot.pixel(area.left() + 100, area.top() + 5) & 0xFFFFFF) != (Silver & 0xFFFFFF)
               && countColour(shot, area, Silver) > 100000;
    }));
    if (!windowManager().isEmpty()) {
        // Under a window manager the window may be closed now.
        display_->key(run.window, QStringLiteral("alt+F4"));
        QVERIFY(run.kirela.waitForFinished(5000));
    } else {
        run.kirela.terminate();
        QVERIFY(run.kirela.waitForFinished(5000));
    }
}

void TestEndToEnd::findStepFromTheMenu()
{
    // "Wskazywanie" chosen from the menu: the syllable played is read from
    // the temporary copy; a wrong tile leaves the board, the right one is
    // presented.
    Started run;
    const QString failed = start(*display_, run);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QProcess &kirela = run.kirela;
    const QString folder = run.path(QStringLiteral("Zasoby/Zasoby_1"));
    const QString copy = run.copy();
    const QRect area = run.area;
    const QImage board = run.board;
    const auto tileAt = [&](int k) { return run.tileCentre(*display_, k); };

    // "Ćwiczenie" on the menu bar, then its second item.
    QVERIFY(!QFileInfo::exists(copy));
    QVERIFY(display_->openMenu(run.pid(), area.topLeft() + QPoint(212, 8)));
    display_->key(QStringLiteral("Down"));
    display_->key(QStringLiteral("Down"));
    display_->key(QStringLiteral("Return"));

    // A second later the sought syllable is copied and played.
    QString sought;
    QVERIFY(waitFor([&] { return !(sought = recordingIn(folder, copy)).isEmpty(); }, 5000));
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    const int right = int(names.indexOf(sought));
    QVERIFY(right >= 0);
    const int wrong = (right + 4) % int(names.size());
    const QDateTime firstCall = QFileInfo(copy).lastModified();

    // A wrong tile: no presentation; the sought syllable plays again
    // (0.7 s later, once the tile is no longer dimmed), and the board is
    // there all along.
    display_->click(tileAt(wrong));
    if (!shots_.isEmpty()) {
        // The dimmed tile for the README, when the screenshot is quick
        // enough to catch it.
        const QRect wrongTile(tileAt(wrong) - QPoint(60, 60), QSize(120, 120));
        const QImage dimmed = display_->screenshot();
        if (countColour(dimmed, wrongTile, qRgb(150, 150, 150)) > 5000)
            dimmed.copy(area).save(shots_ + QStringLiteral("/wskazywanie-wrong.png"));
    }
    // The repeat is prepared at once (its copy made), and heard as the tile
    // is no longer dimmed.
    QVERIFY(waitFor([&] { return QFileInfo(copy).lastModified() > firstCall; }, 5000));
    QCOMPARE(recordingIn(folder, copy), sought);
    const QRect wrongFace(tileAt(wrong) - QPoint(60, 60), QSize(120, 120));
    QVERIFY(waitFor([&] { return countColour(display_->screenshot(), wrongFace, Silver) > 5000; }, 5000));
    QVERIFY(countColour(display_->screenshot(), area, Silver) > 100000);

    // The right tile: its syllable over the whole window.
    display_->click(tileAt(right));
    QVERIFY(waitFor([&] { return countColour(display_->screenshot(), area, Silver) < 2000; }, 3000));

    kirela.terminate();
    QVERIFY(kirela.waitForFinished(5000));
}

void TestEndToEnd::wordBuiltFromTheMenu()
{
    // "Składanie" chosen from the menu on the bundled default set: the word
    // played is read from the temporary copy, its syllables are pressed in
    // order, and the word is presented over the whole window.
    Started run;
    const QString folder = run.path(QStringLiteral("Zasoby/Zasoby_1"));
    copyRecordings(folder + QStringLiteral("/wyrazy"), QStringLiteral("Zasoby_1/wyrazy"));
    const QString failed = start(*display_, run);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QProcess &kirela = run.kirela;
    const QString copy = run.copy();
    const QRect area = run.area;
    const QImage board = run.board;
    const auto tileAt = [&](int k) { return run.tileCentre(*display_, k); };

    // "Ćwiczenie" on the menu bar, then its fourth item.
    QVERIFY(display_->openMenu(run.pid(), area.topLeft() + QPoint(212, 8)));
    for (int i = 0; i < 4; ++i)
        display_->key(QStringLiteral("Down"));
    display_->key(QStringLiteral("Return"));

    // A second later the word is copied and played.
    QString word;
    QVERIFY(waitFor([&] { return !(word = recordingIn(folder + QStringLiteral("/wyrazy"), copy)).isEmpty(); },
                    5000));
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    const QStringList syllables = QFileInfo(word).completeBaseName().split(QLatin1Char('-'));
    QVERIFY(syllables.size() >= 2);
    for (qsizetype i = 0; i < syllables.size(); ++i) {
        const int k = int(names.indexOf(syllables[i] + QStringLiteral(".wav")));
        QVERIFY2(k >= 0, qPrintable(syllables[i]));
        display_->click(tileAt(k));
        if (i + 1 < syllables.size()) {
            // Still the board, the tile marked and the part built shown.
            QThread::msleep(300);
            const QImage building = display_->screenshot();
            QVERIFY(countColour(building, area, Silver) > 50000);
            if (i == 0 && !shots_.isEmpty())
                building.copy(area).save(shots_ + QStringLiteral("/skladanie-building.png"));
        }
    }
    // The word whole over the whole window.
    QVERIFY(waitFor([&] { return countColour(display_->screenshot(), area, Silver) < 2000; }, 3000));
    if (!shots_.isEmpty()) {
        QThread::msleep(300);
        display_->screenshot().copy(area).save(shots_ + QStringLiteral("/skladanie-word.png"));
    }

    kirela.terminate();
    QVERIFY(kirela.waitForFinished(5000));
}

void TestEndToEnd::recorderMakesASet()
{
    // "Zestawy" -> "Nagraj własny zestaw…": a set named, "ma" typed and
    // recorded from a prepared microphone input, saved; the board shows it
    // and a press plays the saved recording.
    Started run;
    const QString audio = run.audio();
    const QString input = run.path(QStringLiteral("mikrofon.raw"));
    const QString temp = run.temp();
    const QString data = run.path(QStringLiteral("dane"));
    // A long vowel, so that the level meter shows it while the screenshot
    // is taken; the recording stops by itself after 5 s.
    QVERIFY(testsupport::writeRawFloat(input, testsupport::spokenSyllable(300, 2500, 500).samples));

    QProcessEnvironment env;
    env.insert(QStringLiteral("SDL_DISKAUDIOFILEIN"), input);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    const QString failed = start(*display_, run, env);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QProcess &kirela = run.kirela;
    const qint64 pid = run.pid();
    const QRect area = run.area;
    const QImage board = run.board;

    // The menu "Zestawy", its item before the last ("Inny katalog…").
    QVERIFY(display_->openMenu(pid, area.topLeft() + QPoint(zestawyTitleX(display_->screenshot(), area), 10)));
    display_->key(QStringLiteral("Up"));
    display_->key(QStringLiteral("Up"));
    display_->key(QStringLiteral("Return"));
    QString recorder;
    QVERIFY(waitFor([&] {
        recorder = display_->findWindow(pid, [](const QString &n) {
            return n == QStringLiteral("Nagrywanie własnego zestawu");
        });
        return !recorder.isEmpty();
    }));
    // The name field has the focus; then the first syllable, then its
    // "Nagraj".
    display_->key(recorder, QStringLiteral("Tab"));
    display_->key(recorder, QStringLiteral("shift+Tab"));
    display_->type(QStringLiteral("Mama"));
    display_->key(QStringLiteral("Tab"));
    display_->type(QStringLiteral("ma"));
    display_->key(QStringLiteral("Tab"));
    const QImage before = display_->screenshot();
    display_->key(QStringLiteral("space"));
    const QRect recorderArea = display_->geometryOf(recorder);
    // While it records: the button reads "Zatrzymaj" and the meter moves.
    QImage recording;
    QVERIFY(waitFor([&] {
        recording = display_->screenshot();
        return recording.copy(recorderArea) != before.copy(recorderArea);
    }));
    QThread::msleep(1200);
    recording = display_->screenshot();
    if (!shots_.isEmpty())
        recording.copy(recorderArea).save(shots_ + QStringLiteral("/recorder.png"));

    // It stops by itself after 5 s; until then "Zapisz" (Alt+Z) is
    // disabled and the key does nothing.
    const QString saved = data + QStringLiteral("/kirela/Zestawy/Mama/ma.wav");
    QVERIFY(waitFor([&] {
        display_->key(recorder, QStringLiteral("alt+z"));
        QThread::msleep(300);
        return display_->findWindow(pid, [](const QString &n) {
            return n == QStringLiteral("Nagrywanie własnego zestawu");
        }).isEmpty();
    }, 30000));
    QVERIFY(QFileInfo::exists(saved));

    // The board holds the set now: a press presents "ma" and plays it.
    QImage mine;
    QVERIFY(waitFor([&] {
        mine = display_->screenshot();
        return mine.copy(area) != board.copy(area) && countColour(mine, area, Silver) > 100000;
    }));
    QVERIFY(!QFileInfo::exists(audio) || firstSound(audio, 0) < 0);
    display_->click(QPoint(area.left() + 4 + 164, area.top() + 40 + 100));
    QVERIFY(waitFor([&] { return firstSound(audio, 0) >= 0; }, 8000));
    QFile copy(temp + QStringLiteral("/kopia_ansii.xxx")), original(saved);
    QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), original.readAll());

    kirela.terminate();
    QVERIFY(kirela.waitForFinished(5000));
}

void TestEndToEnd::underWindowManager_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QRect>("laidOut");
    QTest::newRow("1366x768") << QStringLiteral("1366x768") << QRect(179, 10, 1008, 687);
    QTest::newRow("1024x768") << QStringLiteral("1024x768") << QRect(131, 10, 762, 687);
}

void TestEndToEnd::underWindowManager()
{
    QFETCH(QString, screen);
    QFETCH(QRect, laidOut);
    if (windowManager().isEmpty())
        QSKIP("runs in the pass under a window manager (KIRELA_E2E_WM)");

    XServer display(screen, windowManager());
    QVERIFY2(!display.name().isEmpty(), qPrintable(display.error()));
    const QRect screenArea(QPoint(0, 0), display.size());
    QTemporaryDir work;
    copyRecordings(work.path() + QStringLiteral("/Zasoby/Zasoby_1"));
    QProcess kirela;
    QVERIFY(display.launch(kirela, work.path()));
    const qint64 pid = kirela.processId();

    // The whole frame, title bar included, on the screen; the window moved
    // down just enough, its size and left as laid out.
    QString main;
    QVERIFY(waitFor([&] {
        main = display.findWindow(pid, [](const QString &n) { return n == Caption; });
        return !main.isEmpty();
    }));
    QMargins frame;
    QRect area;
    QVERIFY(waitFor([&] {
        frame = display.frameOf(main);
        area = display.geometryOf(main);
        return frame.top() > 0 && area.top() == qMax(laidOut.top(), frame.top());
    }));
    QCOMPARE(area, QRect(laidOut.left(), qMax(laidOut.top(), frame.top()), laidOut.width(),
                         laidOut.height()));
    QVERIFY(screenArea.contains(area.marginsAdded(frame)));
    QImage board;
    QVERIFY(waitFor([&] {
        board = display.screenshot();
        return countColour(board, area, Silver) > 100000;
    }));
    if (!shots_.isEmpty())
        board.save(shots_ + QStringLiteral("/openbox-") + screen + QStringLiteral(".png"));

    // Full screen and maximise leave the board at its size and place.
    for (const QString &request : {QStringLiteral("super+F11"), QStringLiteral("super+F10")}) {
        display.key(main, request);
        QThread::msleep(500);
        QVERIFY(waitFor([&] { return display.geometryOf(main) == area; }));
    }

    // SPACE switches the case, the focus on the board.
    const auto spaceSwitches = [&] {
        const QImage before = display.screenshot();
        display.key(QStringLiteral("space"));
        if (!waitFor([&] { return display.screenshot().copy(area) != before.copy(area); }, 5000))
            return false;
        display.key(QStringLiteral("space"));
        return waitFor([&] { return display.screenshot().copy(area) == before.copy(area); }, 5000);
    };

    // The settings dialog: beside the board, wholly on screen.
    const auto settingsOpen = [&] {
        return display.findWindow(pid, [](const QString &n) { return n == QLatin1String("Parametry"); });
    };
    display.click(area.topLeft() + QPoint(30, 8));
    QString dialog;
    QVERIFY(waitFor([&] { return !(dialog = settingsOpen()).isEmpty(); }));
    QRect dialogArea;
    QMargins dialogFrame;
    QVERIFY(waitFor([&] {
        dialogFrame = display.frameOf(dialog);
        dialogArea = display.geometryOf(dialog);
        return dialogFrame.top() > 0;
    }));
    QCOMPARE(dialogArea.topLeft(), area.topLeft() + QPoint(8, 20));
    QVERIFY(screenArea.contains(dialogArea.marginsAdded(dialogFrame)));
    if (!shots_.isEmpty())
        display.screenshot(shots_ + QStringLiteral("/openbox-settings-") + screen
                           + QStringLiteral(".png"));

    // Minimised (with the board, as the window manager does), it comes
    // straight back; a close request leaves it open.
    display.run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), dialog});
    QThread::msleep(300);
    QVERIFY(waitFor([&] { return display.viewable(dialog) && display.viewable(main); }));
    display.key(dialog, QStringLiteral("super+F12"));
    QThread::msleep(500);
    QVERIFY(display.viewable(dialog));
    QCOMPARE(display.geometryOf(dialog).topLeft(), dialogArea.topLeft());

    // Closed while maximised, it opens again beside the board at its size.
    display.key(dialog, QStringLiteral("super+F10"));
    QRect enlarged;
    QVERIFY(waitFor([&] { return (enlarged = display.geometryOf(dialog)).size() != dialogArea.size(); }));
    display.click(enlarged.topLeft() + QPoint(27 + 55, 415 + 23));
    QVERIFY(waitFor([&] { return settingsOpen().isEmpty(); }));
    display.click(area.topLeft() + QPoint(30, 8));
    QVERIFY(waitFor([&] { return !(dialog = settingsOpen()).isEmpty(); }));
    QVERIFY(waitFor([&] { return display.geometryOf(dialog) == dialogArea; }));

    // OK closes it; the focus is back on the board and SPACE works at once.
    display.click(dialogArea.topLeft() + QPoint(27 + 55, 415 + 23));
    QVERIFY(waitFor([&] { return settingsOpen().isEmpty(); }));
    QVERIFY(waitFor([&] { return display.focused() == main; }));
    QVERIFY(spaceSwitches());

    // The about window: beside the board, wholly on screen; after its OK
    // the focus is back on the board.
    display.click(area.topLeft() + QPoint(125, 8));
    QString about;
    QVERIFY(waitFor([&] {
        about = display.findWindow(pid, [](const QString &n) {
            return n == QLatin1String("O programie..."); // leading spaces trimmed
        });
        return !about.isEmpty();
    }));
    QRect aboutArea;
    QMargins aboutFrame;
    QVERIFY(waitFor([&] {
        aboutFrame = display.frameOf(about);
        aboutArea = display.geometryOf(about);
        return aboutFrame.top() > 0;
    }));
    QCOMPARE(aboutArea.topLeft(), area.topLeft() + QPoint(8, 37));
    QVERIFY(screenArea.contains(aboutArea.marginsAdded(aboutFrame)));
    display.click(aboutArea.topLeft() + QPoint(223 + 55, 468 + 14));
    QVERIFY(waitFor([&] { return !display.viewable(about); }));
    QVERIFY(waitFor([&] { return display.focused() == main; }));
    QVERIFY(spaceSwitches());

    // The lock holds through a click on the title bar and a minimise and
    // restore: the syllable stays until the lock ends, then a click returns
    // to the board.
    display.click(area.topLeft() + QPoint(168, 140));
    QElapsedTimer sinceClick;
    sinceClick.start();
    const auto presented = [&] { return countColour(display.screenshot(), area, Silver) < 2000; };
    QVERIFY(waitFor(presented, 2000));
    display.click(QPoint(area.center().x(), area.top() - frame.top() / 2));
    display.run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), main});
    QVERIFY(waitFor([&] { return !display.viewable(main); }, 2000));
    display.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), main});
    QVERIFY(waitFor([&] { return display.viewable(main); }, 2000));
    QVERIFY(waitFor(presented, 2000));
    if (sinceClick.elapsed() < 2400) {
        display.click(area.center());
        QThread::msleep(200);
        QVERIFY2(presented() || sinceClick.elapsed() >= 2800, "a click ended the lock");
    }
    while (sinceClick.elapsed() < 3000)
        QThread::msleep(50);
    QVERIFY(presented());
    display.click(area.center());
    QVERIFY(waitFor([&] { return countColour(display.screenshot(), area, Silver) > 100000; }));
    QCOMPARE(display.geometryOf(main), area);

    kirela.terminate();
    QVERIFY(kirela.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
