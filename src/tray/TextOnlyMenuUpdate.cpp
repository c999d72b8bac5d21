// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray/TextOnlyMenuUpdate.h"

#include <QActionEvent>
#include <QIconEngine>
#include <QMenu>

namespace {

// While true, every marker reads as no picture: the menu is taking in an
// entry whose text alone changed.
bool markersLeftOut = false;

// A picture that says it is none while markersLeftOut is set: Qt's D-Bus
// menu then sends the entry's text without it. Everything else it hands
// on to the picture's own engine, through the picture.
class MarkerEngine : public QIconEngine
{
public:
    explicit MarkerEngine(const QIcon& shown)
        : picture(shown)
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        picture.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return picture.actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return picture.pixmap(size, 1.0, mode, state);
    }
    // An icon asks in device pixels, its own size times the density, and
    // the picture's engine chooses its square by the density: the same size
    // in points, at that density, makes the picture's icon ask its engine
    // exactly that.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (!(scale > 1.0))
            return pixmap(size, mode, state);
        return picture.pixmap(QSize(qRound(size.width() / scale), qRound(size.height() / scale)), scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return picture.availableSizes(mode, state);
    }
    bool isNull() override { return markersLeftOut || picture.isNull(); }
    QIconEngine* clone() const override { return new MarkerEngine(picture); }

private:
    QIcon picture;
};

}

TextOnlyMenuUpdate::TextOnlyMenuUpdate(QMenu* menu)
    : QObject(menu)
{
    for (const QAction* entry : menu->actions())
        pictures.insert(entry, entry->icon().cacheKey());
    menu->installEventFilter(this);
}

QIcon TextOnlyMenuUpdate::Marker(const QIcon& picture)
{
    return QIcon(new MarkerEngine(picture));
}

bool TextOnlyMenuUpdate::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ActionAdded && type != QEvent::ActionChanged && type != QEvent::ActionRemoved)
        return QObject::eventFilter(watched, event);
    const QAction* entry = static_cast<QActionEvent*>(event)->action();
    if (type == QEvent::ActionRemoved) {
        pictures.remove(entry);
        return QObject::eventFilter(watched, event);
    }
    const qint64 picture = entry->icon().cacheKey();
    const auto known = pictures.constFind(entry);
    const bool samePicture = type == QEvent::ActionChanged && known != pictures.constEnd() && *known == picture;
    pictures.insert(entry, picture);
    // A menu on screen lays its entries out anew, markers and all, as it
    // takes in the change.
    if (!samePicture || static_cast<QWidget*>(watched)->isVisible())
        return QObject::eventFilter(watched, event);
    markersLeftOut = true;
    const bool handled = watched->event(event);
    markersLeftOut = false;
    return handled;
}
