#pragma once
// What a window manager may do to our windows, answered: a frame that would
// reach off the screen, a maximise or full-screen request on a window of
// fixed size, and a minimise of a modal dialog that would hide the program.
// One guard watches one window; the window owns it.

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>

class QTimer;
class QWidget;
class QWindow;

namespace platform {
class BlockedWindowWatch;
}

class WindowGuard : public QObject {
    Q_OBJECT

public:
    enum Rule {
        // After the window is shown, once the window manager has framed it,
        // move it just enough to bring the whole frame on screen (once).
        KeepFrameOnScreen = 0x1,
        // A maximised or full-screen window goes back to its size and place.
        KeepNormalState = 0x2,
        // A minimised window comes straight back, its parent with it.
        StayShown = 0x4,
        // Hidden by the program while maximised, full screen or minimised,
        // the window goes back to its normal state and last normal size, so
        // that it opens again where its opener places it.
        ReopenNormal = 0x8,
        // Shown modal, the window comes back on top and active when a
        // window it blocks is pressed or activated: a window manager that
        // does not keep a dialog above its parent may raise the board over
        // it, and the board then ignores every press and key.
        StayAboveBlocked = 0x10,
    };
    Q_DECLARE_FLAGS(Rules, Rule)

    static WindowGuard *install(QWidget *window, Rules rules);
    // The guard installed on `window`, or none.
    static WindowGuard *of(const QWidget *window);

    // The rules in force; the child lock lifts KeepNormalState while the
    // board fills the screen, and adds StayShown.
    Rules rules() const { return rules_; }
    void setRules(Rules rules) { rules_ = rules; }

    // The frame the window manager draws around `window`, as margins around
    // its own rectangle: null without a window manager, for a frameless one,
    // and while it is not known yet. Kept from the last showing while the
    // window is hidden.
    static QMargins frameOf(const QWidget *window);

    // `rect`, meant for `window`, moved just enough for the window's frame to
    // stay on its screen's available area. The frame is the window's own when
    // known, else that of `like` (a window framed alike).
    static QRect onScreen(const QWidget *window, const QRect &rect, const QWidget *like = nullptr);

    // Handlers, also called by tests.
    // The frame check that runs after a showing until the window manager's
    // frame is known: every 50 ms for half a second, then once a second up
    // to about 10 s (on an X display without a window manager, the half
    // second alone).
    void FrameTimerTimer();
    // The window's state has changed.
    void StateChange();
    // `window` was activated or pressed: if this modal window blocks it,
    // this one is raised and activated again.
    void BlockedWindowActivated(QWindow *window);
    // A quarter of a second after such a request: a window manager that
    // only marks the window as asking for attention (sway by default) has
    // left the focus on the blocked window; this one is then mapped anew
    // (on X11 and on Wayland), which such a window manager answers by
    // focusing it on top.
    void ActivationTimerTimer();

    QTimer *FrameTimer = nullptr;
    QTimer *ActivationTimer = nullptr;

    ~WindowGuard() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowGuard(QWidget *window, Rules rules);
    // Whether this window, shown as the topmost modal one, blocks `other`.
    bool blocks(const QWindow *other) const;

    QWidget *window_;
    Rules rules_;
    int frameChecks_ = 0;
    int frameCheckLimit_ = 0;
    // The window's place and size while in its normal state.
    QRect normal_;
    // Its size when last hidden in its normal state, or when first shown.
    QSize reopenSize_;
    // Presses on blocked windows, seen before the toolkit drops them, where
    // the window system shows them.
    std::unique_ptr<platform::BlockedWindowWatch> pressWatch_;
    // The blocked window last pressed or activated.
    QPointer<QWindow> blocked_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WindowGuard::Rules)
