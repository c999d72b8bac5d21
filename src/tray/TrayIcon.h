// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;
class SelectionOwnerWatch;
class StatusNotifierHostWatch;
class TraySlotSize;

// The program's icon in the desktop's tray, whenever a tray comes and of
// whichever kind. Qt decides once per process, at its first tray icon,
// whether that icon is a StatusNotifierItem or an XEmbed one, so no tray
// icon is made, nor Qt asked about trays, before a tray of either kind is
// there; a StatusNotifierItem tray is preferred. A tray that is restarted
// gets the icon again, with what it showed before.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    TrayIcon(const QIcon& picture, const QString& toolTip, QObject* parent = nullptr);
    ~TrayIcon() override;

    void SetIcon(const QIcon& picture);
    QIcon Icon() const { return icon; }
    void SetContextMenu(QMenu* menu);
    // Whether a tray that is there now holds the icon.
    bool IsShown() const { return bShown; }
    // The side, in the display's pixels, of the square the tray shows the
    // picture in, or 0 where the tray does not say.
    int ShownSide() const;

signals:
    void Activated(QSystemTrayIcon::ActivationReason reason);
    void ShownChanged(bool shown);

private:
    enum class Kind {
        None,
        StatusNotifier,
        XEmbed,
        Platform
    };

    void Follow();
    void OnHostAppeared();
    void Create(Kind kind);

    StatusNotifierHostWatch* statusNotifierHost = nullptr;
    SelectionOwnerWatch* xembedTray = nullptr;
    QPointer<QSystemTrayIcon> systemTrayIcon;
    Kind kind = Kind::None;
    bool bShown = false;
    QIcon icon;
    QString toolTip;
    QPointer<QMenu> contextMenu;
    std::unique_ptr<TraySlotSize> xembedSlot;
};
