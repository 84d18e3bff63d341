// The real program's dialogs stay above its board on desktops that do not
// keep a dialog above its parent on their own. A press on the board while
// "Ustawienia" or the about window is open must bring the dialog back on
// top and active; otherwise the board covers it and ignores every press,
// and the program looks frozen.
//
// sway: a tiling compositor that raises whatever is pressed. It runs
// headless, as an unprivileged user, in a private runtime folder; a virtual
// pointer client presses, and sway's tree tells what is focused and on top.
// The program runs natively on Wayland and through XWayland.
// twm: an X11 window manager that stacks no transient window on its own.
// The board is raised over the dialog as its title bar would raise it,
// then pressed; xdotool presses, and the X server tells focus and stacking.

#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The unprivileged user sway runs as when the tests run as root.
constexpr uid_t Nobody = 65534;
// sway's one output.
constexpr int Width = 1366;
constexpr int Height = 768;

bool waitFor(const std::function<bool()> &done, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The image a screenshot tool writes to its standard output.
QImage imageFrom(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    return QImage::fromData(p.readAllStandardOutput());
}

// One window of the program as sway sees it.
struct View {
    QString name;
    bool focused = false;
    QRect content;  // on the output
    QRect outer;    // with sway's border
    int stack = -1; // place among the floating windows, higher is on top
    bool floating = false;
    QString id; // the X window, under an X11 window manager
};

// A desktop the program runs on, as the test sees it.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool start() = 0;
    virtual QString error() const = 0;
    // The program's environment for `platform` ("wayland" or "xcb").
    virtual void prepare(QProcessEnvironment &env, const QString &platform) const = 0;
    virtual QList<View> viewsOf(qint64 pid) const = 0;
    virtual bool click(QPoint at) = 0;
    // Raises the board as the desktop itself would at a press on its title
    // bar; false where the press on the board raises it already.
    virtual bool raise(const View &) { return false; }
    // What the screen shows in `area`.
    virtual QImage shot(const QRect &area) const = 0;
    // Closes the focused dialog, whose OK button is at `ok`.
    virtual bool close(QPoint ok) { return click(ok); }
};

class Sway : public Desktop {
public:
    ~Sway() override { stop(); }

    bool start() override
    {
        for (const char *program : {"sway", "swaymsg", "Xwayland", "grim"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                error_ = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
                return false;
            }
        }
        const bool root = ::geteuid() == 0;
        if (root && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
            error_ = QStringLiteral("setpriv is not installed: sway cannot leave root");
            return false;
        }
        runtime_ = dir_.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime_);
        QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString config = dir_.path() + QStringLiteral("/config");
        {
            QFile f(config);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0\n").arg(Width).arg(Height).toLatin1());
            f.write("xwayland enable\nfocus_follows_mouse no\n");
        }
        QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        if (root) {
            // Only the runtime folder is sway's; the rest it reads.
            if (::chown(runtime_.toLocal8Bit().constData(), Nobody, Nobody) != 0
                || ::chmod(dir_.path().toLocal8Bit().constData(), 0755) != 0) {
                error_ = QStringLiteral("cannot hand the runtime folder to uid %1").arg(Nobody);
                return false;
            }
        }
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        sway_.setProcessEnvironment(env);
        sway_.setProcessChannelMode(QProcess::MergedChannels);
        sway_.setStandardOutputFile(dir_.path() + QStringLiteral("/sway.log"));
        const QStringList swayArgs{QStringLiteral("-c"), config};
        if (root) {
            sway_.start(QStringLiteral("setpriv"),
                        QStringList{QStringLiteral("--reuid=%1").arg(Nobody),
                                    QStringLiteral("--regid=%1").arg(Nobody),
                                    QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                    QStringLiteral("sway")}
                            + swayArgs);
        } else {
            sway_.start(QStringLiteral("sway"), swayArgs);
        }
        if (!sway_.waitForStarted()) {
            error_ = QStringLiteral("sway did not start");
            return false;
        }
        const bool up = waitFor([&] {
            if (sway_.state() == QProcess::NotRunning)
                return true;
            const QStringList sockets = QDir(runtime_).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
            if (sockets.isEmpty() || !QFile::exists(runtime_ + QStringLiteral("/wayland-1")))
                return false;
            ipc_ = runtime_ + QLatin1Char('/') + sockets.first();
            return true;
        });
        if (!up || sway_.state() == QProcess::NotRunning) {
            error_ = QStringLiteral("sway did not come up: ") + log();
            return false;
        }
        // A pointer to press with: sway headless has none of its own.
#ifdef KIRELA_VIRTUAL_POINTER
        QProcessEnvironment pointerEnv = QProcessEnvironment::systemEnvironment();
        pointerEnv.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay());
        pointer_.setProcessEnvironment(pointerEnv);
        pointer_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pointer_.start(QStringLiteral(KIRELA_VIRTUAL_POINTER),
                       {QString::number(Width), QString::number(Height)});
        if (!pointer_.waitForStarted() || !answered("READY")) {
            error_ = QStringLiteral("the virtual pointer did not start");
            return false;
        }
#else
        error_ = QStringLiteral("built without wayland-client: no pointer to press with");
        return false;
#endif
        // The X display sway's XWayland answers on, from sway's own
        // environment.
        const QString displayFile = runtime_ + QStringLiteral("/display");
        msg({QStringLiteral("exec"), QStringLiteral("echo $DISPLAY > ") + displayFile});
        waitFor([&] { return QFileInfo(displayFile).size() > 0; });
        QFile f(displayFile);
        if (f.open(QIODevice::ReadOnly))
            display_ = QString::fromLocal8Bit(f.readAll()).trimmed();
        // XWayland lets in its own user only: sway's user lets this one in.
        if (root && !display_.isEmpty()) {
            QProcessEnvironment xenv = env;
            xenv.insert(QStringLiteral("DISPLAY"), display_);
            QProcess xhost;
            xhost.setProcessEnvironment(xenv);
            xhost.start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
                         QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral("xhost"),
                         QStringLiteral("+si:localuser:root")});
            if (!xhost.waitForFinished(20000) || xhost.exitCode() != 0) {
                error_ = QStringLiteral("xhost could not let root into XWayland (x11-xserver-utils)");
                display_.clear();
            }
        }
        return true;
    }

    void stop()
    {
        if (pointer_.state() != QProcess::NotRunning) {
            pointer_.closeWriteChannel();
            if (!pointer_.waitForFinished(5000)) {
                pointer_.kill();
                pointer_.waitForFinished();
            }
        }
        if (sway_.state() != QProcess::NotRunning) {
            sway_.terminate();
            if (!sway_.waitForFinished(5000)) {
                sway_.kill();
                sway_.waitForFinished();
            }
        }
    }

    QString error() const override { return error_; }
    void prepare(QProcessEnvironment &env, const QString &platform) const override
    {
        if (platform == QLatin1String("wayland")) {
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay());
            env.remove(QStringLiteral("DISPLAY"));
        } else {
            env.insert(QStringLiteral("DISPLAY"), xDisplay());
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
    }
    bool close(QPoint) override
    {
        msg({QStringLiteral("kill")});
        return true;
    }

    QString log() const
    {
        QFile f(dir_.path() + QStringLiteral("/sway.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)) : QString();
    }
    QString waylandDisplay() const { return runtime_ + QStringLiteral("/wayland-1"); }
    QString xDisplay() const { return display_; }

    QByteArray msg(const QStringList &args) const
    {
        QProcess p;
        p.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), ipc_} + args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
        }
        return p.readAllStandardOutput();
    }

    // A press and release of the left button at `at` on the output, by
    // the virtual pointer.
    bool click(QPoint at) override
    {
        if (!command(QStringLiteral("move %1 %2").arg(at.x()).arg(at.y())))
            return false;
        // A press on the heels of the pointer's arrival is lost by the
        // toolkit on Wayland, as no hand would make it.
        QThread::msleep(250);
        return command(QStringLiteral("click"));
    }

    QImage shot(const QRect &area) const override
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay());
        return imageFrom(QStringLiteral("grim"),
                         {QStringLiteral("-g"),
                          QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()),
                          QStringLiteral("-")},
                         env);
    }

    // The windows of process `pid`, by name.
    QList<View> viewsOf(qint64 pid) const override
    {
        QList<View> views;
        const QJsonObject tree = QJsonDocument::fromJson(msg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object();
        collect(tree, pid, views, -1, false);
        return views;
    }

private:
    bool answered(const char *word)
    {
        QByteArray got;
        const bool ok = waitFor([&] {
            pointer_.waitForReadyRead(20);
            got += pointer_.readAll();
            return got.contains(word) || pointer_.state() == QProcess::NotRunning;
        });
        return ok && got.contains(word);
    }

    bool command(const QString &line)
    {
        pointer_.write(line.toLatin1() + '\n');
        return answered("OK");
    }

    static QRect rectOf(const QJsonObject &o)
    {
        return QRect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                     o.value(QStringLiteral("width")).toInt(), o.value(QStringLiteral("height")).toInt());
    }

    static void collect(const QJsonObject &node, qint64 pid, QList<View> &views, int stack, bool floating)
    {
        if (node.value(QStringLiteral("pid")).toInteger() == pid) {
            View v;
            v.name = node.value(QStringLiteral("name")).toString().trimmed();
            v.focused = node.value(QStringLiteral("focused")).toBool();
            v.outer = rectOf(node.value(QStringLiteral("rect")).toObject());
            const QRect inner = rectOf(node.value(QStringLiteral("window_rect")).toObject());
            v.content = inner.translated(v.outer.topLeft());
            v.stack = stack;
            v.floating = floating;
            views << v;
        }
        const QJsonArray tiled = node.value(QStringLiteral("nodes")).toArray();
        for (const QJsonValue &child : tiled)
            collect(child.toObject(), pid, views, -1, false);
        const QJsonArray floatingNodes = node.value(QStringLiteral("floating_nodes")).toArray();
        for (int i = 0; i < floatingNodes.size(); ++i)
            collect(floatingNodes[i].toObject(), pid, views, i, true);
    }

    QTemporaryDir dir_;
    QProcess sway_;
    QProcess pointer_;
    QString runtime_;
    QString ipc_;
    QString display_;
    QString error_;
};

struct Ran {
    int status = -1;
    QString out;
};

Ran run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return r;
}

// Xvfb with twm, placing new windows where they ask to be.
class Twm : public Desktop {
public:
    ~Twm() override
    {
        for (QProcess *p : {&twm_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished();
                }
            }
        }
    }

    bool start() override
    {
        for (const char *program : {"Xvfb", "twm", "xdotool", "xwininfo", "import"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                error_ = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
                return false;
            }
        }
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(Width).arg(Height),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QByteArray number;
        if (!server_.waitForStarted() || !waitFor([&] {
                server_.waitForReadyRead(50);
                number += server_.readAllStandardOutput();
                return number.contains('\n') || server_.state() == QProcess::NotRunning;
            }) || !number.contains('\n')) {
            error_ = QStringLiteral("Xvfb did not start");
            return false;
        }
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), display_);
        env_.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        const QString rc = dir_.path() + QStringLiteral("/twmrc");
        QFile f(rc);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // The X server's own font, so that no font package is needed.
        f.write("RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n"
                "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n");
        f.close();
        twm_.setProcessEnvironment(env_);
        twm_.setStandardOutputFile(QProcess::nullDevice());
        twm_.setStandardErrorFile(QProcess::nullDevice());
        twm_.start(QStringLiteral("twm"), {QStringLiteral("-f"), rc});
        // twm is in charge once it redirects the root window's children:
        // a second manager is then refused.
        if (!twm_.waitForStarted() || !waitFor([&] {
                return run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}, env_)
                           .out.contains(QLatin1String("child"))
                       && twm_.state() == QProcess::Running;
            })) {
            error_ = QStringLiteral("twm did not start");
            return false;
        }
        QThread::msleep(300);
        return twm_.state() == QProcess::Running;
    }

    QString error() const override { return error_; }

    void prepare(QProcessEnvironment &env, const QString &) const override
    {
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    QList<View> viewsOf(qint64 pid) const override
    {
        QList<View> views;
        const Ran found = run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--pid"), QString::number(pid)}, env_);
        if (found.status != 0)
            return views;
        const QString focus = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}, env_).out;
        // The root's children (twm's frames), which xwininfo lists top
        // first: kept bottom first.
        QStringList stacking;
        const Ran root = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}, env_);
        for (const QString &line : root.out.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (t.startsWith(QLatin1String("0x")))
                stacking.prepend(t.section(QLatin1Char(' '), 0, 0));
        }
        for (const QString &id : found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            View v;
            v.id = id;
            v.name = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}, env_).out.trimmed();
            v.focused = id == focus;
            const Ran info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, env_);
            for (const QString &line : info.out.split(QLatin1Char('\n'))) {
                const QString key = line.section(QLatin1Char(':'), 0, 0).trimmed();
                const int value = line.section(QLatin1Char(':'), 1).trimmed().toInt();
                if (key == QLatin1String("Absolute upper-left X"))
                    v.content.moveLeft(value);
                else if (key == QLatin1String("Absolute upper-left Y"))
                    v.content.moveTop(value);
                else if (key == QLatin1String("Width"))
                    v.content.setWidth(value);
                else if (key == QLatin1String("Height"))
                    v.content.setHeight(value);
            }
            v.outer = v.content.adjusted(-2, -25, 2, 2);
            v.stack = stacking.indexOf(frameOf(id));
            v.floating = true;
            views << v;
        }
        return views;
    }

    bool click(QPoint at) override
    {
        return run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                    QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}, env_)
                   .status == 0;
    }

    QImage shot(const QRect &area) const override
    {
        return imageFrom(QStringLiteral("import"),
                         {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                          QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
                          QStringLiteral("png:-")},
                         env_);
    }

    bool raise(const View &board) override
    {
        // The board's frame goes on top.
        return !board.id.isEmpty()
               && run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), frameOf(board.id)}, env_)
                          .status == 0;
    }

private:
    // The top-level ancestor of window `id` (decimal): twm's frame, in hex.
    QString frameOf(const QString &id) const
    {
        QString current = QStringLiteral("0x") + QString::number(id.toULongLong(), 16);
        for (int depth = 0; depth < 8; ++depth) {
            const Ran tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), current, QStringLiteral("-tree")}, env_);
            const qsizetype at = tree.out.indexOf(QLatin1String("Parent window id: "));
            if (at < 0)
                return current;
            const QString parent = tree.out.mid(at + 18).section(QLatin1Char(' '), 0, 0);
            if (tree.out.mid(at).section(QLatin1Char('\n'), 0, 0).contains(QLatin1String("(the root window)")))
                return current;
            current = parent;
        }
        return current;
    }

    QTemporaryDir dir_;
    QProcess server_;
    QProcess twm_;
    QString display_;
    QProcessEnvironment env_;
    QString error_;
};

View find(const QList<View> &views, const std::function<bool(const QString &)> &named)
{
    for (const View &v : views) {
        if (named(v.name))
            return v;
    }
    return View();
}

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

// How many colours an image holds (a drawn dialog: its text's shades).
int colours(const QImage &image)
{
    QSet<QRgb> seen;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            seen.insert(line[x]);
    }
    return int(seen.size());
}

QString describe(const QList<View> &views)
{
    QStringList parts;
    for (const View &v : views) {
        parts << QStringLiteral("\"%1\" focused=%2 floating=%3 stack=%4 at %5,%6 %7x%8")
                     .arg(v.name)
                     .arg(v.focused)
                     .arg(v.floating)
                     .arg(v.stack)
                     .arg(v.outer.x())
                     .arg(v.outer.y())
                     .arg(v.outer.width())
                     .arg(v.outer.height());
    }
    return parts.join(QStringLiteral("; "));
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
    };
    // The about window first: a close request ends it. The settings refuse
    // one, and are left open at the end.
    const QList<Dialog> dialogs{
        {"the about window", QPoint(125, 8), QPoint(223 + 55, 468 + 14),
         [](const QString &n) { return n.contains(QLatin1String("O programie")); }},
        {"the settings", QPoint(30, 8), QPoint(27 + 55, 415 + 23),
         [](const QString &n) { return n == QLatin1String("Parametry"); }},
    };
    for (const Dialog &d : dialogs) {
        // A first press may come before the board takes presses: tried
        // again a few times.
        View dialog;
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            QVERIFY(on->click(board.content.topLeft() + d.menu));
            opened = waitFor([&] {
                dialog = find(on->viewsOf(pid), d.named);
                return dialog.focused;
            }, 5000);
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
        // Closed (its OK button under twm, a close request under sway), the
        // board has the focus again.
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            dialog = find(on->viewsOf(pid), d.named);
            QVERIFY(on->close(dialog.content.topLeft() + d.ok));
            closed = waitFor([&] { return find(on->viewsOf(pid), d.named).name.isEmpty(); }, 5000);
        }
        QVERIFY2(closed,
                 qPrintable(QStringLiteral("%1 did not close: ").arg(QLatin1String(d.what))
                            + describe(on->viewsOf(pid))));
        QVERIFY(waitFor([&] {
            const QList<View> now = on->viewsOf(pid);
            return now.size() == 1 && now.first().focused;
        }));
        board = on->viewsOf(pid).value(0);
    }
}

QTEST_MAIN(TestDialogOnTop)
#include "tst_dialog_on_top.moc"
