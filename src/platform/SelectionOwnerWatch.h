// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// Whether a client owns an X selection of the program's screen, named by a
// prefix and the screen's number (_NET_SYSTEM_TRAY_S0, _NET_WM_CM_S0). The X
// server reports every change of owner (XFixes), so nothing is polled.
class SelectionOwnerWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Watches nothing, and never sees an owner, outside an X11 session.
    SelectionOwnerWatch(const QByteArray& prefix, QObject* parent = nullptr);
    ~SelectionOwnerWatch() override;

    bool IsOwned() const { return bOwned; }

    // Asked once, without watching; nothing outside an X11 session.
    static std::optional<bool> OwnedNow(const QByteArray& prefix);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void Changed();

private:
    bool Watch(const QByteArray& prefix);

    xcb_connection_t* connection = nullptr;
    std::uint32_t selection = 0;
    std::uint8_t notifyEvent = 0;
    bool bOwned = false;
};
