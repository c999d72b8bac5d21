// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QIconEngine>
#include <QPixmap>

// A tray's picture: one square picture, with an optional form for a
// highlighted tray item, that a tray paints at the largest square of whole
// device pixels that fits the slot it gives, centred on the slot's pixels.
// Qt's own pixmap icons round the slot to logical pixels first, which at a
// fractional scale draws the picture a pixel too large and off centre, and
// keep every scaled copy in the application's pixmap cache; this one keeps
// the few it made itself, so nothing outlives the icon.
class TrayPictureEngine : public QIconEngine
{
public:
    // On the window painted into: its size in the display's own pixels,
    // where the platform knows it better than Qt's logical size tells.
    static constexpr char SlotProperty[] = "kestrovaTraySlot";

    explicit TrayPictureEngine(const QPixmap& picture, const QPixmap& highlighted = QPixmap());

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

private:
    const QPixmap& PictureFor(QIcon::Mode mode) const;
    QPixmap Scaled(QIcon::Mode mode, int side) const;

    QPixmap picture;
    QPixmap highlighted;
    // A new chart is scaled to the tray's size to be compared, then again
    // by the tray's painting or by a host's fetch: each side once. The
    // sides a tray asks for are few, and a highlighted form's count as
    // their negatives.
    mutable QHash<int, QPixmap> scaled;
};
