// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMenu>

class QAction;

// The main window's context menu, opened by a right click anywhere in the
// window, by the menu key or by Shift+F10: "Memory Details..." first, then,
// while no tray shows the tray's menu, that menu's entries below a separator.
class WindowContextMenu : public QMenu
{
    Q_OBJECT

public:
    // Becomes window's child, and its context menu.
    explicit WindowContextMenu(QWidget* window);

    // Puts the tray menu's entries below the details, or takes them out.
    void OfferTrayEntries(const QList<QAction*>& entries, bool offered);

signals:
    void DetailsChosen();

private:
    void PopUpAt(const QPoint& windowPosition);

    QWidget* window;
    QAction* separator;
};
