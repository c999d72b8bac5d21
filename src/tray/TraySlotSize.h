// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QSize>

// Follows the size, in the X server's own pixels, that an XEmbed tray gives
// Qt's window of the tray icon, and keeps it on that window as the property
// TrayPictureEngine reads. Qt knows the window's size only in logical pixels,
// rounded: at 1.5 a 22 pixel tall slot is 15 points, which Qt's backing
// store makes 23 pixels, a row more than the tray shows.
class TraySlotSize : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The last size seen, or an invalid one before the tray gave one.
    QSize Slot() const { return slot; }

private:
    QSize slot;
};
