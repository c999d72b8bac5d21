// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMenu>

class QAction;

// The tray's menu: the four figures, then the program's commands. While no
// tray shows it, the main window's context menu offers the same entries.
class TrayMenu : public QMenu
{
    Q_OBJECT

public:
    // The figures in the order shown; the commands become children of
    // owner, as the figures are.
    TrayMenu(const QList<QAction*>& figures, QObject* owner);

signals:
    void FreeMemoryChosen();
    void PreferencesChosen();
    void AboutChosen();
    void QuitChosen();
};
