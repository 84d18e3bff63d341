// The real program in a real X server: started in a folder of its own,
// driven with xdotool, looked at through screenshots, listened to through
// SDL's disk audio driver.

#include "support/fixture.h"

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

class XServer {
public:
    XServer()
    {
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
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
        if (ok)
            name_ = QStringLiteral(":%1").arg(number);
    }
    ~XServer()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QString name() const { return name_; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    // Starts the real program in `folder` on this display, with `extra`
    // added to its environment.
    bool launch(QProcess &kirela, const QString &folder,
                const QProcessEnvironment &extra = QProcessEnvironment()) const
    {
        QProcessEnvironment env = environment();
        env.insert(extra);
        kirela.setProcessEnvironment(env);
        kirela.setWorkingDirectory(folder);
        kirela.start(QStringLiteral(KIRELA_BINARY), {});
        return kirela.waitForStarted();
    }

    Result run(const QString &program, const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, args);
        Result r;
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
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

    QRect geometryOf(const QString &window) const
    {
        const Result r = run(QStringLiteral("xdotool"),
                             {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        QRect g;
        for (const QString &line : r.out.split(QLatin1Char('\n'))) {
            const QStringList kv = line.split(QLatin1Char('='));
            if (kv.size() != 2)
                continue;
            const int v = kv[1].toInt();
            if (kv[0] == QLatin1String("X"))
                g.moveLeft(v);
            else if (kv[0] == QLatin1String("Y"))
                g.moveTop(v);
            else if (kv[0] == QLatin1String("WIDTH"))
                g.setWidth(v);
            else if (kv[0] == QLatin1String("HEIGHT"))
                g.setHeight(v);
        }
        return g;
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

    void key(const QString &window, const QString &name) const
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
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
    QProcess server_;
    QByteArray buffer_;
    QString name_;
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

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void boardPresentationAndSound();
    void badNameEndsBeforeTheWindow();
    void noRecordingsStartsEmpty();
    void typedFolderKeepsEveryKey();

private:
    std::unique_ptr<XServer> display_;
    QString shots_;
};

void TestEndToEnd::initTestCase()
{
    display_ = std::make_unique<XServer>();
    QVERIFY2(!display_->name().isEmpty(), "Xvfb did not start");
    // Screenshots for the README are kept when this is set.
    shots_ = qEnvironmentVariable("KIRELA_SHOTS");
}

void TestEndToEnd::boardPresentationAndSound()
{
    QTemporaryDir work;
    copyRecordings(work.path() + QStringLiteral("/Zasoby/Zasoby_1"));
    const QString audio = work.path() + QStringLiteral("/audio.raw");
    const QString temp = work.path() + QStringLiteral("/temp");
    QDir().mkpath(temp);

    QProcess kirela;
    QProcessEnvironment env;
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), audio);
    env.insert(QStringLiteral("TEMP"), temp);
    QVERIFY(display_->launch(kirela, work.path(), env));
    const qint64 pid = kirela.processId();

    QString window;
    QVERIFY(waitFor([&] {
        window = display_->findWindow(pid, [](const QString &n) { return n == Caption; });
        return !window.isEmpty();
    }));
    // 1366 x 768: the window's rectangle inside the frame.
    QCOMPARE(display_->geometryOf(window), QRect(179, 10, 1008, 687));

    // The board: silver tiles with syllables.
    const QRect area(179, 10, 1008, 687);
    QImage boardShot;
    QVERIFY(waitFor([&] {
        boardShot = display_->screenshot();
        return countColour(boardShot, area, Silver) > 100000;
    }));
    if (!shots_.isEmpty())
        boardShot.copy(area).save(shots_ + QStringLiteral("/board.png"));

    // SPACE switches the case and switches it back.
    display_->key(window, QStringLiteral("space"));
    QImage upper;
    QVERIFY(waitFor([&] {
        upper = display_->screenshot();
        return upper != boardShot;
    }));
    display_->key(window, QStringLiteral("space"));
    QVERIFY(waitFor([&] { return display_->screenshot() == boardShot; }));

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
    QVERIFY(display_->screenshot() == presented);

    // After the lock a click returns to the board.
    while (sinceClick.elapsed() < 3000)
        QThread::msleep(50);
    display_->click(QPoint(300, 300));
    QVERIFY(waitFor([&] { return display_->screenshot() == boardShot; }));

    // The caption is cleared five seconds after the start; X11 then shows
    // the application's name.
    QVERIFY(waitFor([&] { return display_->nameOf(window) == QLatin1String("Kirela"); }, 10000));

    // "Ustawienia" opens the settings dialog beside the main window.
    display_->click(QPoint(179 + 30, 10 + 8));
    QString dialog;
    QVERIFY(waitFor([&] {
        dialog = display_->findWindow(pid, [](const QString &n) { return n == QLatin1String("Parametry"); });
        return !dialog.isEmpty();
    }));
    const QRect dialogArea = display_->geometryOf(dialog);
    QCOMPARE(dialogArea.topLeft(), QPoint(179 + 8, 10 + 20));
    QImage settings;
    QVERIFY(waitFor([&] {
        settings = display_->screenshot();
        return countColour(settings, dialogArea, qRgb(0, 0, 255)) > 200; // the blue option
    }));
    if (!shots_.isEmpty())
        settings.copy(dialogArea).save(shots_ + QStringLiteral("/settings.png"));

    // "duże" shows at once on the tiles beside the dialog.
    const QRect beside(dialogArea.right() + 10, 60, 1187 - dialogArea.right() - 10, 600);
    const QImage medium = settings.copy(beside);
    display_->click(dialogArea.topLeft() + QPoint(13 + 8 + 30, 126 + 72 + 12));
    QVERIFY(waitFor([&] { return display_->screenshot().copy(beside) != medium; }));

    // A folder pasted into the folder field puts its syllables on the board.
    const QString second = work.path() + QStringLiteral("/Zasoby/Zasoby_2");
    copyRecordings(second, QStringLiteral("Zasoby_2"));
    QProcess clip;
    clip.setProcessEnvironment(display_->environment());
    clip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    clip.write(second.toUtf8());
    clip.closeWriteChannel();
    QVERIFY(clip.waitForFinished(5000));
    const QImage big = display_->screenshot().copy(beside);
    display_->click(dialogArea.topLeft() + QPoint(382 + 100, 240 + 10));
    display_->key(dialog, QStringLiteral("ctrl+a"));
    display_->key(dialog, QStringLiteral("ctrl+v"));
    QVERIFY(waitFor([&] { return display_->screenshot().copy(beside) != big; }));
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
    QTemporaryDir work;
    copyRecordings(work.path() + QStringLiteral("/Zasoby/Zasoby_1"));
    const QString typed = work.path() + QStringLiteral("/Zasoby/Zasoby_2");
    copyRecordings(typed, QStringLiteral("Zasoby_2"));
    QProcess kirela;
    QVERIFY(display_->launch(kirela, work.path()));
    const qint64 pid = kirela.processId();

    QString window;
    QVERIFY(waitFor([&] {
        window = display_->findWindow(pid, [](const QString &n) { return n == Caption; });
        return !window.isEmpty();
    }));
    const QRect area(179, 10, 1008, 687);
    QVERIFY(waitFor([&] { return countColour(display_->screenshot(), area, Silver) > 100000; }));
    display_->click(QPoint(179 + 30, 10 + 8));
    QString dialog;
    QVERIFY(waitFor([&] {
        dialog = display_->findWindow(pid, [](const QString &n) { return n == QLatin1String("Parametry"); });
        return !dialog.isEmpty();
    }));
    const QRect dialogArea = display_->geometryOf(dialog);
    const QRect beside(dialogArea.right() + 10, 60, 1187 - dialogArea.right() - 10, 600);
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

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
