#include "app/window_guard.h"

#include "app/frame_fit.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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
// On an X display where no window manager has announced itself, no frame
// will come: the quick checks alone.
constexpr int UnmanagedFrameChecks = QuickFrameChecks;

// Whether the X server has a window manager that announces itself the
// usual way (_NET_SUPPORTING_WM_CHECK on the root window). Other platforms
// are taken as managed.
bool x11WindowManagerMissing()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return false;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    if (check == XCB_ATOM_NONE)
        return true;
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!property)
        return false;
    const bool missing = xcb_get_property_value_length(property) < int(sizeof(xcb_window_t));
    std::free(property);
    return missing;
}

constexpr Qt::WindowStates Enlarged = Qt::WindowMaximized | Qt::WindowFullScreen;

// The toolkit drops a press on a window blocked by a modal one before any
// event reaches it, and passes the focus a window manager gives such a
// window straight on to the modal one, without a word to the program; on
// X11 both are seen here, as the server sends them. A compositor that
// activates the window it pressed is seen through the focus change instead.
class BlockedPressWatch : public QAbstractNativeEventFilter {
public:
    explicit BlockedPressWatch(WindowGuard *guard) : guard_(guard) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        xcb_window_t target = XCB_WINDOW_NONE;
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS:
            target = reinterpret_cast<const xcb_button_press_event_t *>(event)->event;
            break;
        case XCB_FOCUS_IN: {
            const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
            if ((focus->mode == XCB_NOTIFY_MODE_NORMAL || focus->mode == XCB_NOTIFY_MODE_WHILE_GRABBED)
                && focus->detail != XCB_NOTIFY_DETAIL_INFERIOR && focus->detail != XCB_NOTIFY_DETAIL_POINTER)
                target = focus->event;
            break;
        }
        default:
            return false;
        }
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->handle() && window->winId() == target) {
                QPointer<QWindow> pressed(window);
                QMetaObject::invokeMethod(
                    guard_, [guard = guard_, pressed] { guard->BlockedWindowActivated(pressed); },
                    Qt::QueuedConnection);
                break;
            }
        }
        return false;
    }

private:
    WindowGuard *guard_;
};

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
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            pressWatch_ = std::make_unique<BlockedPressWatch>(this);
            qApp->installNativeEventFilter(pressWatch_.get());
        }
    }
}

WindowGuard::~WindowGuard()
{
    if (pressWatch_ && qApp)
        qApp->removeNativeEventFilter(pressWatch_.get());
}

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
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The compositor's own word: the keyboard is still on the board.
        // The window is then given to the compositor anew; the toolkit's
        // window and the dialog's modal run stay as they are.
        if (QGuiApplication::focusWindow() != blocked_ || !own->handle())
            return;
        own->handle()->setVisible(false);
        own->handle()->setVisible(true);
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    // The server's own word: the toolkit passes the focus on to the modal
    // window by itself and may report it there while the window manager
    // has left it on the board. Only then is the window mapped anew.
    const auto id = xcb_window_t(own->winId());
    const auto board = xcb_window_t(blocked_->winId());
    xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool left = focus && focus->focus == board;
    std::free(focus);
    if (!left)
        return;
    xcb_unmap_window(c, id);
    xcb_map_window(c, id);
    xcb_flush(c);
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
            frameCheckLimit_ = x11WindowManagerMissing() ? UnmanagedFrameChecks : FrameChecks;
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
