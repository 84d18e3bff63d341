#include "app/window_guard.h"

#include "app/frame_fit.h"
#include "platform/window_system.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// How often and how long the frame is looked for after a showing. A window
// manager frames a window within a few tens of milliseconds of its showing,
// later on a busy machine: the frame is looked for twenty times a second for
// half a second, then once a second up to ten seconds after the showing.
// Some compositors never report a frame (XWayland under a tiling one), and a
// board left idle there should not wake up twenty times a second for nothing.
constexpr int FrameCheckInterval = 50;
constexpr int QuickFrameChecks = 10;
constexpr int SlowFrameCheckInterval = 1000;
constexpr int FrameChecks = QuickFrameChecks + 10;
// Where no window manager runs, no frame will come: the quick checks alone.
constexpr int UnmanagedFrameChecks = QuickFrameChecks;

constexpr Qt::WindowStates Enlarged = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

WindowGuard::WindowGuard(QWidget *window, Rules rules)
    : QObject(window), window_(window), rules_(rules)
{
    setObjectName(QStringLiteral("WindowGuard"));
    FrameTimer = new QTimer(this);
    FrameTimer->setObjectName(QStringLiteral("FrameTimer"));
    FrameTimer->setInterval(FrameCheckInterval);
    connect(FrameTimer, &QTimer::timeout, this, &WindowGuard::FrameTimerTimer);
    ActivationTimer = new QTimer(this);
    ActivationTimer->setObjectName(QStringLiteral("ActivationTimer"));
    ActivationTimer->setInterval(250);
    ActivationTimer->setSingleShot(true);
    connect(ActivationTimer, &QTimer::timeout, this, &WindowGuard::ActivationTimerTimer);
    window->installEventFilter(this);
    if (rules & StayAboveBlocked) {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
                &WindowGuard::BlockedWindowActivated);
        pressWatch_ = platform::watchBlockedWindows(
            this, [this](QWindow *pressed) { BlockedWindowActivated(pressed); });
    }
}

WindowGuard::~WindowGuard() = default;

WindowGuard *WindowGuard::install(QWidget *window, Rules rules)
{
    return new WindowGuard(window, rules);
}

WindowGuard *WindowGuard::of(const QWidget *window)
{
    return window ? window->findChild<WindowGuard *>(QStringLiteral("WindowGuard"),
                                                     Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QMargins WindowGuard::frameOf(const QWidget *window)
{
    if (!window || !window->isWindow())
        return QMargins();
    // The window system's own report while the window is shown: the
    // widget's copy is taken at the window's last move and may predate the
    // frame.
    if (window->isVisible()) {
        if (const QWindow *handle = window->windowHandle())
            return handle->frameMargins();
    }
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

QRect WindowGuard::onScreen(const QWidget *window, const QRect &rect, const QWidget *like)
{
    QMargins frame = frameOf(window);
    if (frame.isNull())
        frame = frameOf(like);
    const QWidget *placed = like ? like : window;
    QScreen *screen = placed->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return rect;
    return keepFrameOnScreen(rect, frame, screen->availableGeometry());
}

void WindowGuard::FrameTimerTimer()
{
    if (!window_->isVisible()) {
        FrameTimer->stop();
        return;
    }
    if (frameOf(window_).isNull()) {
        if (++frameChecks_ >= frameCheckLimit_)
            FrameTimer->stop();
        else if (frameChecks_ == QuickFrameChecks)
            FrameTimer->setInterval(SlowFrameCheckInterval);
        return;
    }
    FrameTimer->stop();
    if (window_->isMinimized() || (window_->windowState() & Enlarged))
        return;
    const QRect now = window_->geometry();
    const QRect wanted = onScreen(window_, now);
    if (wanted != now)
        window_->setGeometry(wanted);
}

void WindowGuard::StateChange()
{
    const Qt::WindowStates state = window_->windowState();
    if ((rules_ & KeepNormalState) && (state & Enlarged)) {
        window_->setWindowState(state & ~Enlarged);
        if (normal_.isValid())
            window_->setGeometry(normal_);
    }
    if ((rules_ & StayShown) && (state & Qt::WindowMinimized) && window_->isVisible()) {
        // A window manager may minimise the dialog's parent along with it;
        // both come back, the dialog on top.
        if (QWidget *parent = window_->parentWidget()) {
            QWidget *top = parent->window();
            if (top->isMinimized())
                top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
        }
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->raise();
        window_->activateWindow();
    }
}

bool WindowGuard::blocks(const QWindow *other) const
{
    if (!other || !window_->isVisible() || !window_->isModal())
        return false;
    const QWindow *own = window_->windowHandle();
    if (!own || QApplication::activeModalWidget() != window_)
        return false;
    // Its own menus, lists and the windows it opened are not blocked.
    if (other->type() == Qt::Popup || other->type() == Qt::ToolTip)
        return false;
    for (const QWindow *w = other; w; w = w->transientParent()) {
        if (w == own)
            return false;
    }
    if (window_->windowModality() == Qt::WindowModal) {
        const QWidget *parent = window_->parentWidget();
        return parent && parent->window()->windowHandle() == other;
    }
    return true;
}

void WindowGuard::BlockedWindowActivated(QWindow *window)
{
    if (!(rules_ & StayAboveBlocked) || !blocks(window))
        return;
    window_->raise();
    window_->activateWindow();
    blocked_ = window;
    ActivationTimer->start();
}

void WindowGuard::ActivationTimerTimer()
{
    if (!window_->isVisible() || !window_->isModal() || QApplication::activeModalWidget() != window_)
        return;
    QWindow *own = window_->windowHandle();
    if (!own || !blocked_)
        return;
    // The window system's own word decides whether the window manager has
    // left the keyboard on the blocked window; only then is the window
    // given to it anew.
    platform::showAgainIfFocusStayed(own, blocked_);
}

bool WindowGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        // The program's own showing; a window restored by the window manager
        // keeps the frame it had.
        if ((rules_ & ReopenNormal) && !event->spontaneous() && !reopenSize_.isValid())
            reopenSize_ = window_->size();
        if ((rules_ & KeepFrameOnScreen) && !event->spontaneous()) {
            frameChecks_ = 0;
            frameCheckLimit_ = platform::windowManagerMissing() ? UnmanagedFrameChecks : FrameChecks;
            FrameTimer->start(FrameCheckInterval);
        }
        break;
    case QEvent::Hide:
        if ((rules_ & ReopenNormal) && !event->spontaneous()) {
            if (window_->windowState() & (Enlarged | Qt::WindowMinimized)) {
                window_->setWindowState(Qt::WindowNoState);
                if (reopenSize_.isValid())
                    window_->resize(reopenSize_);
            } else {
                reopenSize_ = window_->size();
            }
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The place to return to: only while the window is in its normal
        // state and at its fixed size (a window manager may resize it before
        // it reports the new state).
        if (!(window_->windowState() & (Enlarged | Qt::WindowMinimized))
            && window_->minimumSize() == window_->maximumSize()
            && window_->size() == window_->minimumSize())
            normal_ = window_->geometry();
        break;
    case QEvent::WindowStateChange:
        // Answered once the window system has finished its own handling.
        QMetaObject::invokeMethod(this, &WindowGuard::StateChange, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
