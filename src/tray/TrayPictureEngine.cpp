// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray/TrayPictureEngine.h"

#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <algorithm>

TrayPictureEngine::TrayPictureEngine(const QPixmap& shown, const QPixmap& highlightedForm)
    : picture(shown)
    , highlighted(highlightedForm)
{}

void TrayPictureEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    const QPixmap& source = PictureFor(mode);
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The slot in the target's own pixels. Its logical size is the window's
    // rounded to whole points, which at a fractional scale can reach past
    // the window's last row, and so can the picture the painter draws into.
    QRect slot = painter->deviceTransform().mapRect(QRectF(rect)).toAlignedRect();
    if (const QPaintDevice* target = painter->paintEngine()->paintDevice())
        slot &= QRect(0, 0, target->width(), target->height());
    if (painter->device()->devType() == QInternal::Widget) {
        const QSize window = static_cast<QWidget*>(painter->device())->property(SlotProperty).toSize();
        if (window.isValid())
            slot &= QRect(QPoint(0, 0), window);
    }
    // Never larger than the picture is meant to be shown, in points.
    const int natural = qRound(source.width() / source.devicePixelRatio() * ratio);
    const int side = std::min({slot.width(), slot.height(), natural});
    if (side <= 0)
        return;
    const QPoint corner = slot.topLeft() + QPoint((slot.width() - side) / 2, (slot.height() - side) / 2);
    QPixmap drawn = Scaled(mode, side);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(painter->deviceTransform().inverted().map(QPointF(corner)), drawn);
}

QSize TrayPictureEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    // The whole slot: QIcon::paint would otherwise hand paint() a square it
    // centred in logical pixels, and the slot's own centre would be lost.
    return size;
}

QPixmap TrayPictureEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State)
{
    // As Qt's pixmap icons do: scaled down to fit, never up.
    const QPixmap& source = PictureFor(mode);
    return Scaled(mode, std::min({size.width(), size.height(), source.width()}));
}

QList<QSize> TrayPictureEngine::availableSizes(QIcon::Mode mode, QIcon::State)
{
    return {PictureFor(mode).size()};
}

QIconEngine* TrayPictureEngine::clone() const
{
    return new TrayPictureEngine(*this);
}

const QPixmap& TrayPictureEngine::PictureFor(QIcon::Mode mode) const
{
    return mode == QIcon::Selected && !highlighted.isNull() ? highlighted : picture;
}

QPixmap TrayPictureEngine::Scaled(QIcon::Mode mode, int side) const
{
    // More than a tray asks for in a run means sizes that keep changing.
    constexpr qsizetype MostSides = 4;
    const QPixmap& source = PictureFor(mode);
    if (side == source.width())
        return source;
    const int key = &source == &highlighted ? -side : side;
    if (const auto known = scaled.constFind(key); known != scaled.constEnd())
        return *known;
    if (scaled.size() >= MostSides)
        scaled.clear();
    return *scaled.insert(key, source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
