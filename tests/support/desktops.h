#pragma once
// Real desktops for the tests that run the program under a compositor or a
// window manager: each is started in a private folder of its own, tells
// where the program's windows are, and presses and types as a person would.
//
// sway: a tiling compositor. It runs headless, as an unprivileged user, in
// a private runtime folder; a virtual pointer and keyboard client presses
// and types, and sway's tree tells what is focused, on top and full screen.
// twm: an X11 window manager that stacks no transient window on its own;
// xdotool presses, and the X server tells focus and stacking.

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace desktops {

// The unprivileged user sway runs as when the tests run as root.
constexpr uid_t Nobody = 65534;
// sway's one output.
constexpr int Width = 1366;
constexpr int Height = 768;

inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 15000)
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
inline QImage imageFrom(const QString &program, const QStringList &args, const QProcessEnvironment &env)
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
    bool fullscreen = false;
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
    // A key, with modifiers as in "alt+F4", and text, typed into the
    // focused window as from a keyboard.
    virtual bool key(const QString &) { return false; }
    virtual bool type(const QString &) { return false; }
    // Where the focus goes with the pointer (twm): the pointer enters the
    // board anew, as a hand moves it after closing a dialog by a key.
    virtual void pointerOver(const View &) {}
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
        // A pointer and a keyboard to press with: sway headless has none of
        // its own.
#ifdef KIRELA_VIRTUAL_POINTER
        QProcessEnvironment pointerEnv = QProcessEnvironment::systemEnvironment();
        pointerEnv.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay());
        pointer_.setProcessEnvironment(pointerEnv);
        pointer_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pointer_.start(QStringLiteral(KIRELA_VIRTUAL_POINTER),
                       {QString::number(Width), QString::number(Height)});
        if (!pointer_.waitForStarted() || !answered("READY")) {
            error_ = QStringLiteral("the virtual pointer and keyboard did not start");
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

    // Keys and text by the virtual keyboard of the pointer's client, which
    // sway hands to the focused window as its own keyboard's. It has one
    // keymap all along: a keyboard that comes, goes or changes its keymap
    // takes the keyboard from the window (through XWayland an open menu
    // closes then), and the window loses the first key of one that comes.
    bool key(const QString &combo) override { return command(QStringLiteral("key ") + combo); }
    bool type(const QString &text) override
    {
        for (const QChar c : text) {
            if (!key(c == QLatin1Char(' ') ? QStringLiteral("space") : QString(c)))
                return false;
        }
        return true;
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
            return got.contains(word) || got.contains("UNKNOWN") || pointer_.state() == QProcess::NotRunning;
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
            v.fullscreen = node.value(QStringLiteral("fullscreen_mode")).toInt() != 0;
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

inline Ran run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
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

// An X window's content on the screen, as xwininfo reports it.
inline QRect contentOf(const QString &id, const QProcessEnvironment &env)
{
    QRect content;
    const Ran info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, env);
    for (const QString &line : info.out.split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char(':'), 0, 0).trimmed();
        const int value = line.section(QLatin1Char(':'), 1).trimmed().toInt();
        if (key == QLatin1String("Absolute upper-left X"))
            content.moveLeft(value);
        else if (key == QLatin1String("Absolute upper-left Y"))
            content.moveTop(value);
        else if (key == QLatin1String("Width"))
            content.setWidth(value);
        else if (key == QLatin1String("Height"))
            content.setHeight(value);
    }
    return content;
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
            v.content = contentOf(id, env_);
            v.outer = v.content.adjusted(-2, -25, 2, 2);
            v.stack = stacking.indexOf(frameOf(id));
            v.floating = true;
            views << v;
        }
        return views;
    }

    bool click(QPoint at) override
    {
        // Away first: a move with --sync to where the pointer is already
        // would wait for good.
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x() + 1), QString::number(at.y())},
            env_);
        return run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                    QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}, env_)
                   .status == 0;
    }

    // By XTEST, to the window that has the focus.
    bool key(const QString &combo) override
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("key"), combo}, env_).status == 0;
    }

    void pointerOver(const View &board) override
    {
        const QPoint at = board.content.center();
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("0"),
                                        QStringLiteral("0")}, env_);
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                        QString::number(at.x()), QString::number(at.y())}, env_);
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

// mutter, GNOME's compositor, headless with one virtual monitor, on a
// session bus of its own. Keys come through its remote desktop interface,
// so that they pass its own key bindings (Alt+F4 is its close request)
// as a keyboard's would. Windows through XWayland are seen by the X tools
// on its X display. A native window is seen in the Wayland protocol that
// mutter logs: mutter has no screenshot of a client without a PipeWire
// screencast, so a native window gives no picture.
class Mutter : public Desktop {
public:
    ~Mutter() override
    {
        if (session_)
            session_->call(QStringLiteral("Stop"));
        session_.reset();
        if (!busName_.isEmpty())
            QDBusConnection::disconnectFromBus(busName_);
        for (QProcess *p : {&mutter_, &bus_}) {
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
        for (const char *program : {"mutter", "dbus-daemon", "Xwayland", "xdotool", "xwininfo", "xprop", "import"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                error_ = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
                return false;
            }
        }
        runtime_ = dir_.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime_);
        QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Its settings from a file of the test's own: no "not responding"
        // window over a program that a busy machine slows.
        const QString settings = dir_.path() + QStringLiteral("/config/glib-2.0/settings");
        QDir().mkpath(settings);
        {
            QFile f(settings + QStringLiteral("/keyfile"));
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write("[org/gnome/mutter]\ncheck-alive-timeout=uint32 0\n");
        }

        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QByteArray address;
        if (!bus_.waitForStarted() || !waitFor([&] {
                bus_.waitForReadyRead(50);
                address += bus_.readAllStandardOutput();
                return address.contains('\n') || bus_.state() == QProcess::NotRunning;
            }) || !address.contains('\n')) {
            error_ = QStringLiteral("no session bus for mutter (dbus-daemon)");
            return false;
        }
        const QString busAddress = QString::fromLocal8Bit(address.trimmed());

        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("server"));
        mutter_.setProcessEnvironment(env);
        mutter_.setProcessChannelMode(QProcess::MergedChannels);
        mutter_.setStandardOutputFile(logFile());
        mutter_.start(QStringLiteral("mutter"),
                      {QStringLiteral("--wayland"), QStringLiteral("--headless"), QStringLiteral("--virtual-monitor"),
                       QStringLiteral("%1x%2").arg(Width).arg(Height), QStringLiteral("--wayland-display=wayland-1")});
        if (!mutter_.waitForStarted()) {
            error_ = QStringLiteral("mutter did not start");
            return false;
        }
        const QRegularExpression xDisplay(QStringLiteral("Using public X11 display (:\\d+)"));
        const bool up = waitFor([&] {
            if (mutter_.state() == QProcess::NotRunning)
                return true;
            const QRegularExpressionMatch m = xDisplay.match(log(0));
            if (!m.hasMatch() || !QFile::exists(waylandDisplay()))
                return false;
            display_ = m.captured(1);
            return true;
        }, 30000);
        if (!up || mutter_.state() == QProcess::NotRunning) {
            error_ = QStringLiteral("mutter did not come up: ") + log(2000);
            return false;
        }

        // A remote desktop session's keyboard: it lasts as long as the
        // connection that made it.
        busName_ = QStringLiteral("mutter-%1").arg(quintptr(this));
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, busName_);
        QDBusInterface desktop(QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
                               QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                               QStringLiteral("org.gnome.Mutter.RemoteDesktop"), bus);
        QDBusReply<QDBusObjectPath> made;
        waitFor([&] {
            made = desktop.call(QStringLiteral("CreateSession"));
            return made.isValid();
        });
        if (!made.isValid()) {
            error_ = QStringLiteral("mutter made no remote desktop session: ") + made.error().message();
            return false;
        }
        session_ = std::make_unique<QDBusInterface>(QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
                                                    made.value().path(),
                                                    QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), bus);
        const QDBusMessage started = session_->call(QStringLiteral("Start"));
        if (started.type() == QDBusMessage::ErrorMessage) {
            error_ = QStringLiteral("the remote desktop session did not start: ") + started.errorMessage();
            return false;
        }
        // The session's keyboard joins the seat at its first key, which no
        // window receives: a Shift alone, before any window is there.
        return press(KEY_LEFTSHIFT, true) && press(KEY_LEFTSHIFT, false);
    }

    QString error() const override { return error_; }

    void prepare(QProcessEnvironment &env, const QString &platform) const override
    {
        platform_ = platform;
        if (platform == QLatin1String("wayland")) {
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay());
            env.remove(QStringLiteral("DISPLAY"));
        } else {
            env.insert(QStringLiteral("DISPLAY"), display_);
            env.insert(QStringLiteral("XAUTHORITY"), xAuthority());
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
    }

    QList<View> viewsOf(qint64 pid) const override
    {
        return platform_ == QLatin1String("wayland") ? nativeViews() : xViewsOf(pid);
    }

    bool click(QPoint) override { return false; }
    // The close request is mutter's own key binding.
    bool close(QPoint) override { return key(QStringLiteral("alt+F4")); }

    bool key(const QString &combo) override
    {
        QList<quint32> codes;
        for (const QString &name : combo.split(QLatin1Char('+'))) {
            const quint32 code = codeOf(name);
            if (code == 0)
                return false;
            codes << code;
        }
        for (quint32 code : codes) {
            if (!press(code, true))
                return false;
        }
        for (auto it = codes.crbegin(); it != codes.crend(); ++it) {
            if (!press(*it, false))
                return false;
        }
        return true;
    }

    bool type(const QString &text) override
    {
        for (const QChar c : text) {
            if (!key(QString(c)))
                return false;
        }
        return true;
    }

    QImage shot(const QRect &area) const override
    {
        if (platform_ == QLatin1String("wayland"))
            return QImage();
        // Rootless XWayland has no picture of its root: the window's own.
        const View v = lastX_;
        if (v.id.isEmpty())
            return QImage();
        QProcessEnvironment env = xEnv();
        const QRect inWindow = area.translated(-v.content.topLeft());
        return imageFrom(QStringLiteral("import"),
                         {QStringLiteral("-window"), v.id, QStringLiteral("-crop"),
                          QStringLiteral("%1x%2+%3+%4")
                              .arg(inWindow.width())
                              .arg(inWindow.height())
                              .arg(inWindow.x())
                              .arg(inWindow.y()),
                          QStringLiteral("png:-")},
                         env);
    }

    QString log(int tail) const
    {
        QFile f(logFile());
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray all = f.readAll();
        return QString::fromLocal8Bit(tail > 0 ? all.right(tail) : all);
    }

private:
    // Linux's input event codes.
    static constexpr quint32 KEY_LEFTSHIFT = 42;

    static quint32 codeOf(const QString &name)
    {
        static const QHash<QString, quint32> codes{
            {QStringLiteral("Escape"), 1}, {QStringLiteral("Tab"), 15}, {QStringLiteral("Return"), 28},
            {QStringLiteral("ctrl"), 29}, {QStringLiteral("shift"), 42}, {QStringLiteral("alt"), 56},
            {QStringLiteral("space"), 57}, {QStringLiteral("F4"), 62}, {QStringLiteral("F10"), 68},
            {QStringLiteral("F11"), 87}, {QStringLiteral("super"), 125}, {QStringLiteral("Menu"), 127},
        };
        if (codes.contains(name))
            return codes.value(name);
        // The letters, by their place on a US keyboard.
        static const QString rows[] = {QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
                                       QStringLiteral("zxcvbnm")};
        static const quint32 firsts[] = {16, 30, 44};
        if (name.size() == 1) {
            for (int r = 0; r < 3; ++r) {
                const qsizetype at = rows[r].indexOf(name.at(0));
                if (at >= 0)
                    return firsts[r] + quint32(at);
            }
        }
        return 0;
    }

    bool press(quint32 code, bool down)
    {
        if (!session_)
            return false;
        const QDBusMessage m = session_->call(QStringLiteral("NotifyKeyboardKeycode"), code, down);
        if (m.type() == QDBusMessage::ErrorMessage) {
            error_ = m.errorMessage();
            return false;
        }
        // A key's press and release a person's moment apart.
        QThread::msleep(30);
        return true;
    }

    QString logFile() const { return dir_.path() + QStringLiteral("/mutter.log"); }
    QString waylandDisplay() const { return runtime_ + QStringLiteral("/wayland-1"); }
    QString xAuthority() const
    {
        const QStringList files = QDir(runtime_).entryList({QStringLiteral(".mutter-Xwaylandauth.*")},
                                                           QDir::Files | QDir::Hidden);
        return files.isEmpty() ? QString() : runtime_ + QLatin1Char('/') + files.first();
    }
    QProcessEnvironment xEnv() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("XAUTHORITY"), xAuthority());
        return env;
    }

    // The program's windows through XWayland, as the X server has them.
    QList<View> xViewsOf(qint64 pid) const
    {
        QList<View> views;
        const QProcessEnvironment env = xEnv();
        const Ran found = run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--pid"), QString::number(pid)}, env);
        if (found.status != 0)
            return views;
        const QString focus = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}, env).out;
        for (const QString &id : found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            View v;
            v.id = id;
            v.name = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}, env).out.trimmed();
            v.focused = id == focus;
            v.content = contentOf(id, env);
            v.outer = v.content;
            v.fullscreen = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")}, env)
                               .out.contains(QLatin1String("_NET_WM_STATE_FULLSCREEN"));
            v.floating = true;
            views << v;
            lastX_ = v;
        }
        return views;
    }

    // The one native window, from what mutter and the program told each
    // other: its title, whether it last asked for full screen, and the
    // size mutter last gave it (none: its own, the size of what it drew).
    QList<View> nativeViews() const
    {
        const QString all = log(0);
        static const QRegularExpression line(QStringLiteral(
            R"re((-> )?xdg_toplevel@\d+\.(set_title\("([^"]*)"\)|set_fullscreen|unset_fullscreen|configure\((\d+), (\d+),|destroy\(\)))re"
            R"re(|wl_shm_pool@\d+\.create_buffer\(new id wl_buffer@\d+, \d+, (\d+), (\d+),)re"));
        View v;
        bool alive = false;
        bool wantsFull = false;
        QSize configured;
        QSize drawn;
        QRegularExpressionMatchIterator it = line.globalMatch(all);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString what = m.captured(2);
            if (!m.captured(6).isEmpty()) {
                // The window's, not a pointer's or a menu's small one.
                const QSize s(m.captured(6).toInt(), m.captured(7).toInt());
                if (s.width() >= 300 && s.height() >= 300)
                    drawn = s;
            } else if (what.startsWith(QLatin1String("set_title"))) {
                v.name = m.captured(3);
                alive = true;
            } else if (what == QLatin1String("set_fullscreen")) {
                wantsFull = true;
            } else if (what == QLatin1String("unset_fullscreen")) {
                wantsFull = false;
            } else if (what.startsWith(QLatin1String("configure"))) {
                configured = QSize(m.captured(4).toInt(), m.captured(5).toInt());
            } else if (what == QLatin1String("destroy()")) {
                alive = false;
            }
        }
        if (!alive)
            return {};
        const QSize size = configured.isEmpty() ? drawn : configured;
        v.content = QRect(QPoint(0, 0), size);
        v.outer = v.content;
        v.fullscreen = wantsFull && size == QSize(Width, Height);
        v.focused = true;
        return {v};
    }

    QTemporaryDir dir_;
    QProcess bus_;
    QProcess mutter_;
    QString busName_;
    std::unique_ptr<QDBusInterface> session_;
    QString runtime_;
    QString display_;
    QString error_;
    mutable QString platform_;
    mutable View lastX_;
};

inline View find(const QList<View> &views, const std::function<bool(const QString &)> &named)
{
    for (const View &v : views) {
        if (named(v.name))
            return v;
    }
    return View();
}

// How many colours an image holds (a drawn dialog: its text's shades).
inline int colours(const QImage &image)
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

inline QString describe(const QList<View> &views)
{
    QStringList parts;
    for (const View &v : views) {
        parts << QStringLiteral("\"%1\" focused=%2 floating=%3 stack=%4 at %5,%6 %7x%8%9")
                     .arg(v.name)
                     .arg(v.focused)
                     .arg(v.floating)
                     .arg(v.stack)
                     .arg(v.outer.x())
                     .arg(v.outer.y())
                     .arg(v.outer.width())
                     .arg(v.outer.height())
                     .arg(v.fullscreen ? QStringLiteral(" full screen") : QString());
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace desktops
