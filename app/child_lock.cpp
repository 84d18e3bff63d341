/*
 * Holds the main window over the whole screen and stops the keys and close requests that would
 * leave it. lock() saves the window guard's rules, hides the menu bar, lays the board out anew and
 * goes full screen; unlock() takes all of this back. In between, an application-wide filter drops
 * the swallowed keys and feeds the text of the others to the word that ends the lock.
 */
#include "app/child_lock.h"

#include "app/u_operacje.h"
#include "app/window_guard.h"
#include "board/layout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

ChildLock::ChildLock(TFOperacje *window)
    : QObject(window), w_(window), word_(QStringLiteral("kirela"))
{
    setObjectName(QStringLiteral("TrybDziecka"));
}

ChildLock *ChildLock::of(const TFOperacje *window)
{
    return window->findChild<ChildLock *>(QStringLiteral("TrybDziecka"), Qt::FindDirectChildrenOnly);
}

void ChildLock::layOut(bool wholeScreen)
{
    // Without any screen to ask, 1366 by 768 is used, so there is a size to compute the layout
    // from.
    QScreen *screen = w_->screen() ? w_->screen() : QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(1366, 768);
    const BoardLayout layout = wholeScreen ? computeFullScreenBoardLayout(size.width(), size.height())
                                           : computeBoardLayout(size.width(), size.height());
    const auto all = w_->tiles();
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i]->setGeometry(layout.tiles[i]);
    w_->BReplay->setGeometry(layout.replay);
    // The board's normal layout fixes the window's size, which would stop it from filling the
    // screen, so both limits are lifted here and set again on the way back.
    if (wholeScreen) {
        w_->setMinimumSize(0, 0);
        w_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        w_->setFixedSize(layout.window.size());
        w_->setGeometry(WindowGuard::onScreen(w_, layout.window));
    }
}

void ChildLock::lock()
{
    // A second call would save the already changed guard rules over the original ones, and
    // unlock() could no longer restore them.
    if (locked_)
        return;
    locked_ = true;
    word_.clear();
    if (WindowGuard *guard = WindowGuard::of(w_)) {
        guardRules_ = unsigned(guard->rules());
        // Full screen it may be; minimised (a desktop's own key, such as
        // Super+H under mutter) it comes straight back.
        guard->setRules((guard->rules() & ~WindowGuard::Rules(WindowGuard::KeepNormalState
                                                              | WindowGuard::KeepFrameOnScreen))
                        | WindowGuard::StayShown);
    }
    w_->menuBar()->hide();
    layOut(true);
    // Where no window manager makes it full screen (X11 alone), the window
    // covers the screen by its own size and place; asked for before the
    // full-screen state, which a window manager then keeps.
    if (QScreen *screen = w_->screen())
        w_->setGeometry(screen->geometry());
    w_->showFullScreen();
    // Keys meant for any widget of the window, before its shortcuts.
    qApp->installEventFilter(this);
    emit lockedChanged(true);
}

void ChildLock::unlock()
{
    if (!locked_)
        return;
    locked_ = false;
    qApp->removeEventFilter(this);
    w_->menuBar()->show();
    // The window leaves full screen before the board's fixed size and place are set, and the guard
    // gets its old rules back last, when the window is normal again.
    w_->showNormal();
    layOut(false);
    if (WindowGuard *guard = WindowGuard::of(w_))
        guard->setRules(WindowGuard::Rules(guardRules_));
    emit lockedChanged(false);
}

bool ChildLock::swallowed(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F10:
    case Qt::Key_F11:
    case Qt::Key_Menu:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        break;
    }
    // Alt+F4, the menus' Alt+letter, and Ctrl's shortcuts. AltGr gives
    // Polish letters and stays.
    const Qt::KeyboardModifiers mods = event->modifiers();
    // AltGr shows either as the group switch or as Alt and Ctrl together with a letter as text. So
    // AltGr+A giving "ą" passes, while Ctrl+S, or Ctrl+Alt+F1 with no letter in its text, is
    // swallowed.
    const bool altGr = mods.testFlag(Qt::GroupSwitchModifier)
                       || (mods.testFlag(Qt::AltModifier) && mods.testFlag(Qt::ControlModifier)
                           && !event->text().isEmpty() && event->text().at(0).isLetter());
    return !altGr && (mods & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
}

bool ChildLock::eventFilter(QObject *watched, QEvent *event)
{
    if (!locked_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        if (watched == w_) {
            // A close event starts out accepted, so stopping it here is not enough: ignore() is
            // what keeps the window open.
            event->ignore();
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != w_)
            break;
        // Accepting the ShortcutOverride too keeps the key from being matched against shortcuts
        // before it arrives as a press.
        if (swallowed(key)) {
            event->accept();
            return true;
        }
        // One letter arrives as an override, a press and a release, and repeats while held.
        // Counting just the first press adds each letter once; the press that completes the word
        // is not passed on.
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat() && word_.typed(key->text())) {
            unlock();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
