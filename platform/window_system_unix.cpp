// The window system's specifics on X11 (Qt's "xcb" platform, XWayland
// included) and on Wayland.
#include "platform/window_system.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

xcb_connection_t *x11Connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// On X11 the presses and focus changes are seen here, as the server sends
// them. A compositor that activates the window it pressed is seen through
// the focus change Qt reports instead.
class X11BlockedWindowWatch : public BlockedWindowWatch, public QAbstractNativeEventFilter {
public:
    X11BlockedWindowWatch(QObject *context, std::function<void(QWindow *)> seen)
        : context_(context), seen_(std::move(seen))
    {
        qApp->installNativeEventFilter(this);
    }

    ~X11BlockedWindowWatch() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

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
                    context_, [seen = seen_, pressed] { seen(pressed.data()); }, Qt::QueuedConnection);
                break;
            }
        }
        return false;
    }

private:
    QObject *context_;
    std::function<void(QWindow *)> seen_;
};

} // namespace

BlockedWindowWatch::~BlockedWindowWatch() = default;

bool windowManagerMissing()
{
    // A window manager that announces itself the usual way sets
    // _NET_SUPPORTING_WM_CHECK on the root window.
    if (!onX11())
        return false;
    xcb_connection_t *c = x11Connection();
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

std::unique_ptr<BlockedWindowWatch> watchBlockedWindows(QObject *context,
                                                        std::function<void(QWindow *)> seen)
{
    if (!onX11())
        return nullptr;
    return std::make_unique<X11BlockedWindowWatch>(context, std::move(seen));
}

void showAgainIfFocusStayed(QWindow *dialog, QWindow *blocked)
{
    if (!dialog || !blocked)
        return;
    if (onWayland()) {
        // The compositor's own word: the keyboard is still on the blocked
        // window. The surface is then given to the compositor anew.
        if (QGuiApplication::focusWindow() != blocked || !dialog->handle())
            return;
        dialog->handle()->setVisible(false);
        dialog->handle()->setVisible(true);
        return;
    }
    if (!onX11())
        return;
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    // The server's own word: Qt passes the focus on to the modal window by
    // itself and may report it there while the window manager has left it
    // on the blocked one. Only then is the window mapped anew.
    const auto id = xcb_window_t(dialog->winId());
    const auto other = xcb_window_t(blocked->winId());
    xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool left = focus && focus->focus == other;
    std::free(focus);
    if (!left)
        return;
    xcb_unmap_window(c, id);
    xcb_map_window(c, id);
    xcb_flush(c);
}

} // namespace platform
