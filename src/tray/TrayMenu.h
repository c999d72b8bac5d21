// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/StatsMap.h"

#include <QMenu>

class QAction;

// The tray's menu, built here alone: the four figures, each with the colour
// of its slice, then the program's commands. actions() hands out every
// entry in the order shown, separators included, for the main window's
// context menu, which offers them while no tray shows the menu.
class TrayMenu : public QMenu
{
    Q_OBJECT

public:
    // Every entry becomes a child of owner.
    explicit TrayMenu(QObject* owner);

    // The figures of the latest sample, each after its translated prefix.
    void ShowFigures(const StatsMap& stats);

signals:
    void FigureChosen();
    void FreeMemoryChosen();
    void PreferencesChosen();
    void AboutChosen();
    void QuitChosen();

private:
    QAction* AddEntry(const QString& text, void (TrayMenu::*chosen)(), QObject* owner);

    QAction* actionFree;
    QAction* actionWired;
    QAction* actionActive;
    QAction* actionInactive;
};
