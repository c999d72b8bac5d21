// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray/TrayIcon.h"

#include "platform/SelectionOwnerWatch.h"
#include "tray/StatusNotifierHostWatch.h"
#include "tray/TextOnlyMenuUpdate.h"
#include "tray/TraySlotSize.h"

#include <QGuiApplication>
#include <QMenu>

#include <algorithm>

namespace {

// A panel's tray item, in points: the middle one of the sizes Qt hands a
// StatusNotifierItem host, between 16 and the picture's own.
constexpr int StatusNotifierItemPoints = 22;

// Only these desktops may have no tray yet, or one of either kind; elsewhere
// the platform's tray is always there.
bool TrayMayComeLate()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
}

}

TrayIcon::TrayIcon(const QIcon& picture, const QString& text, QObject* parent)
    : QObject(parent)
    , icon(picture)
    , toolTip(text)
{
    if (!TrayMayComeLate()) {
        Create(Kind::Platform);
        bShown = true;
        return;
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        xembedSlot = std::make_unique<TraySlotSize>();
        QCoreApplication::instance()->installNativeEventFilter(xembedSlot.get());
    }
    statusNotifierHost = new StatusNotifierHostWatch(this);
    xembedTray = new SelectionOwnerWatch(QByteArrayLiteral("_NET_SYSTEM_TRAY_S"), this);
    connect(statusNotifierHost, &StatusNotifierHostWatch::Changed, this, &TrayIcon::Follow);
    connect(statusNotifierHost, &StatusNotifierHostWatch::HostAppeared, this, &TrayIcon::OnHostAppeared);
    connect(xembedTray, &SelectionOwnerWatch::Changed, this, &TrayIcon::Follow);
    Follow();
}

TrayIcon::~TrayIcon()
{
    // The icon's tray window goes before the application's platform does.
    delete systemTrayIcon;
}

int TrayIcon::ShownSide() const
{
    if (kind == Kind::StatusNotifier)
        return qRound(StatusNotifierItemPoints * qGuiApp->devicePixelRatio());
    const QSize slot = kind == Kind::XEmbed && xembedSlot ? xembedSlot->Slot() : QSize();
    return slot.isValid() ? std::min(slot.width(), slot.height()) : 0;
}

void TrayIcon::SetIcon(const QIcon& picture)
{
    icon = picture;
    if (systemTrayIcon)
        systemTrayIcon->setIcon(icon);
}

void TrayIcon::SetContextMenu(QMenu* menu)
{
    if (menu && !menu->findChild<TextOnlyMenuUpdate*>(QString(), Qt::FindDirectChildrenOnly))
        new TextOnlyMenuUpdate(menu);
    contextMenu = menu;
    if (systemTrayIcon)
        systemTrayIcon->setContextMenu(menu);
}

void TrayIcon::Follow()
{
    // Without the bus's answer a StatusNotifierItem tray may still be there.
    if (!statusNotifierHost->IsKnown())
        return;
    if (kind == Kind::None) {
        if (statusNotifierHost->IsThere())
            Create(Kind::StatusNotifier);
        else if (xembedTray->IsOwned())
            Create(Kind::XEmbed);
    }
    const bool nowShown = kind == Kind::StatusNotifier ? statusNotifierHost->IsThere()
        : kind == Kind::XEmbed                         ? xembedTray->IsOwned()
                                                       : false;
    if (nowShown != bShown) {
        bShown = nowShown;
        emit ShownChanged(bShown);
    }
}

void TrayIcon::OnHostAppeared()
{
    // A new host knows nothing of the items registered before it; a new
    // item registers itself.
    if (kind == Kind::StatusNotifier)
        Create(Kind::StatusNotifier);
    Follow();
}

void TrayIcon::Create(Kind chosen)
{
    delete systemTrayIcon;
    kind = chosen;
    systemTrayIcon = new QSystemTrayIcon(icon, this);
    systemTrayIcon->setToolTip(toolTip);
    systemTrayIcon->setContextMenu(contextMenu);
    connect(systemTrayIcon, &QSystemTrayIcon::activated, this, &TrayIcon::Activated);
    systemTrayIcon->setVisible(true);
}
