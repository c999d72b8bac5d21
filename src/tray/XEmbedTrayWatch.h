#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

struct xcb_connection_t;

// Whether the X screen has an XEmbed tray: an owner of its
// _NET_SYSTEM_TRAY_S<n> selection. The X server reports every change of
// owner (XFixes), so nothing is polled.
class XEmbedTrayWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Watches nothing, and never sees a tray, outside an X11 session.
    explicit XEmbedTrayWatch(QObject* parent = nullptr);
    ~XEmbedTrayWatch() override;

    bool IsThere() const { return there; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void Changed();

private:
    bool Watch();

    xcb_connection_t* connection = nullptr;
    std::uint32_t selection = 0;
    std::uint8_t notifyEvent = 0;
    bool there = false;
};
