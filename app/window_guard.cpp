#include "app/window_guard.h"

#include "board/layout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// How often and how long the frame is looked for after a showing. A window
// manager frames a window within a few tens of milliseconds of its showing;
// without one the frame never comes and the window stays where it is.
constexpr int FrameCheckInterval = 50;
constexpr int FrameChecks = 40;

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
    window->installEventFilter(this);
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
        if (++frameChecks_ >= FrameChecks)
            FrameTimer->stop();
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

bool WindowGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        // The program's own showing; a window restored by the window manager
        // keeps the frame it had.
        if ((rules_ & KeepFrameOnScreen) && !event->spontaneous()) {
            frameChecks_ = 0;
            FrameTimer->start();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The place to return to: only while the window is in its normal
        // state and at its fixed size (a window manager may resize it before
        // it reports the new state).
        if (window_->windowState() == Qt::WindowNoState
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
