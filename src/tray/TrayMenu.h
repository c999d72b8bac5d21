// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/StatsMap.h"

#include <QMenu>

class QAction;

// The tray's menu, built here alone: the four figures, each with the colour
// of its slice, then the program's commands. actions() hands out every
// entry in the order shown, separators included, for a window that offers
// them as well; while no tray shows the menu, OfferIn makes them a window's
// context menu.
class TrayMenu : public QMenu
{
    Q_OBJECT

public:
    // Every entry becomes a child of owner.
    explicit TrayMenu(QObject* owner);

    // The figures of the latest sample, each after its translated prefix.
    void ShowFigures(const StatsMap& stats);
    // Puts the entries into window's context menu, or takes them out.
    void OfferIn(QWidget* window, bool offered);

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
