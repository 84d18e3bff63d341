#pragma once
// The child lock ("Tryb dziecka"): the board over the whole screen with the
// menu bar hidden, and no key or request that leaves it or opens a menu:
// Alt+F4 and the window's close request, Escape, F11, F10, the menu key
// and Alt with any key do nothing. An adult types the word "kirela" on the
// board to end it: the menu bar comes back and the window may be closed.
// What a window manager keeps for itself (switching windows, another
// virtual terminal) is beyond a program's reach.

#include "app/key_word.h"

#include <QObject>

class TFOperacje;

class ChildLock : public QObject {
    Q_OBJECT

public:
    // Made once with the main window, which owns it; unlocked.
    explicit ChildLock(TFOperacje *window);
    static ChildLock *of(const TFOperacje *window);

    bool locked() const { return locked_; }
    // The window fills its screen with the board laid out for it.
    void lock();
    // The window goes back to the board's own size and place.
    void unlock();

signals:
    void lockedChanged(bool locked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether a key press is one the lock swallows.
    static bool swallowed(const class QKeyEvent *event);
    void layOut(bool wholeScreen);

    TFOperacje *w_;
    app::KeyWord word_;
    bool locked_ = false;
    unsigned guardRules_ = 0;
};
