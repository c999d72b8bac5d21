#include "platform/Global.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>

#ifdef KESTROVA_X11
#include <xcb/xcb.h>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

// The screen the program was started on, as the display name says.
int DisplayScreen()
{
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        return 0;
    std::free(host);
    return screen;
}

}
#endif

bool Global::CompositorRunning()
{
#ifdef KESTROVA_X11
    // Other platforms may answer for X11 too, without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection) {
        // A compositing manager owns this selection for as long as it runs.
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DisplayScreen());
        const ReplyPointer<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE)
            return false;
        const ReplyPointer<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
        return owner && owner->owner != XCB_WINDOW_NONE;
    }
#endif
    // Wayland, and the desktops of the other platforms, always composite.
    return true;
}
