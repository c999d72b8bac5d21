// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SelectionOwnerWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace {

// Tells whether a client owns an X selection and reports when that changes. Watch resolves the
// screen, root window and atom over Qt's own connection, asks XFixes for owner events, then reads
// the current owner once. From then on Qt passes events to nativeEventFilter, which updates bOwned
// and emits Changed. OwnedNow takes the same path to the atom and owner but keeps no state.
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// libxcb allocates replies with malloc and leaves freeing them to the caller. A null reply from a
// failed request may be passed in, since unique_ptr calls no deleter on null.
template <typename Reply> ReplyPointer<Reply> Owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

// The connection belongs to Qt and must not be closed here. Null also stands for having no
// QGuiApplication yet.
xcb_connection_t* QtConnection()
{
    // Other platforms may answer for X11 too, without a connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The screen that DISPLAY names, as the program's own connection chose it.
int DefaultScreen()
{
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name makes xcb read DISPLAY itself: ":0.1" gives screen 1. The host string is
    // allocated only on success, so the failing path has nothing to free.
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        return 0;
    std::free(host);
    return screen;
}

xcb_window_t RootOf(xcb_connection_t* connection, int screenNumber)
{
    // Screens can only be stepped through in order; a number past the last one leaves rem at 0 and
    // gives XCB_WINDOW_NONE.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skipped = 0; screens.rem > 0 && skipped < screenNumber; ++skipped)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t SelectionOf(xcb_connection_t* connection, const QByteArray& prefix)
{
    const QByteArray name = prefix + QByteArray::number(DefaultScreen());
    // The 0 asks the server to create the atom if it doesn't exist, so a selection that nobody has
    // owned yet can still be watched.
    const auto atom = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData()),
        nullptr));
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool HasOwner(xcb_connection_t* connection, xcb_atom_t selection)
{
    const auto owner =
        Owned(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}

SelectionOwnerWatch::SelectionOwnerWatch(const QByteArray& prefix, QObject* parent)
    : QObject(parent)
{
    if (Watch(prefix))
        QCoreApplication::instance()->installNativeEventFilter(this);
}

SelectionOwnerWatch::~SelectionOwnerWatch()
{
    // Set only once Watch has passed all its checks, so a filter is removed exactly when one was
    // installed.
    if (connection)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<bool> SelectionOwnerWatch::OwnedNow(const QByteArray& prefix)
{
    xcb_connection_t* const x = QtConnection();
    if (!x)
        return std::nullopt;
    const xcb_atom_t atom = SelectionOf(x, prefix);
    return atom != XCB_ATOM_NONE && HasOwner(x, atom);
}

bool SelectionOwnerWatch::Watch(const QByteArray& prefix)
{
    xcb_connection_t* const x = QtConnection();
    if (!x)
        return false;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(x, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return false;
    // XFixes expects each client to negotiate a version before its other requests, so this must
    // come before the selection of events.
    const auto version = Owned(xcb_xfixes_query_version_reply(
        x, xcb_xfixes_query_version(x, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    const xcb_window_t root = RootOf(x, DefaultScreen());
    const xcb_atom_t atom = SelectionOf(x, prefix);
    if (!version || root == XCB_WINDOW_NONE || atom == XCB_ATOM_NONE)
        return false;

    connection = x;
    selection = atom;
    // The server assigns each extension its event numbers at run time, so the code to compare with
    // is a base plus an offset.
    notifyEvent = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    // Selected before the owner is read, so no change falls in between.
    xcb_xfixes_select_selection_input(x, root, selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    bOwned = HasOwner(x, selection);
    return true;
}

bool SelectionOwnerWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client through SendEvent; the type is in the
    // lower seven.
    if ((event->response_type & 0x7f) != notifyEvent)
        return false;
    const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
    if (notify->selection != selection)
        return false;
    // The other two subtypes, a destroyed owner window and a closed client, both mean that the
    // selection has lost its owner. One owner replacing another leaves bOwned true and emits
    // nothing.
    const bool ownedNow =
        notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_WINDOW_NONE;
    if (ownedNow != bOwned) {
        bOwned = ownedNow;
        emit Changed();
    }
    // Qt follows selections of its own in the same events.
    return false;
}
