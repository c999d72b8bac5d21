// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray/TrayMenu.h"

#include "tray/TrayIconPicture.h"

#include <QAction>
#include <QCoreApplication>

// Builds the entries once and afterwards changes only the texts of the four figures. Each entry's
// trigger is passed on as one of the menu's own signals, the four figures sharing FigureChosen, so
// listeners need not know the actions. The figures have no text until the first call of
// ShowFigures, which relies on the actions kept here.
TrayMenu::TrayMenu(QObject* owner)
{
    actionFree = AddEntry(QString(), &TrayMenu::FigureChosen, owner);
    actionWired = AddEntry(QString(), &TrayMenu::FigureChosen, owner);
    actionActive = AddEntry(QString(), &TrayMenu::FigureChosen, owner);
    actionInactive = AddEntry(QString(), &TrayMenu::FigureChosen, owner);
    actionFree->setIcon(ColorMarker(Qt::green));
    actionWired->setIcon(ColorMarker(Qt::red));
    actionActive->setIcon(ColorMarker(Qt::yellow));
    actionInactive->setIcon(ColorMarker(Qt::blue));
    addSeparator();
    AddEntry(QCoreApplication::translate("MyApp", "Free Memory Now!"), &TrayMenu::FreeMemoryChosen, owner);
    addSeparator();
    AddEntry(QCoreApplication::translate("MyApp", "Kestrova Preferences..."), &TrayMenu::PreferencesChosen, owner);
    AddEntry(QCoreApplication::translate("MyApp", "About Kestrova"), &TrayMenu::AboutChosen, owner);
    addSeparator();
    AddEntry(QCoreApplication::translate("MyApp", "Quit"), &TrayMenu::QuitChosen, owner);
}

QAction* TrayMenu::AddEntry(const QString& text, void (TrayMenu::*chosen)(), QObject* owner)
{
    // addAction only lists the entry and takes no ownership, so owner, as parent, decides how long
    // it lives.
    auto* entry = new QAction(text, owner);
    addAction(entry);
    // chosen is itself a signal, so this chains signal to signal.
    connect(entry, &QAction::triggered, this, chosen);
    return entry;
}

void TrayMenu::ShowFigures(const StatsMap& stats)
{
    // Only texts are set, never icons, so that TextOnlyMenuUpdate can see the picture as
    // unchanged. A key missing from stats gives an empty string, leaving the prefix alone.
    actionFree->setText(QCoreApplication::translate("MyApp", "Free: ")
                        + stats.value(StatsKey::FormattedFree).toString());
    actionActive->setText(QCoreApplication::translate("MyApp", "Active: ")
                          + stats.value(StatsKey::FormattedActive).toString());
    actionInactive->setText(QCoreApplication::translate("MyApp", "Inactive: ")
                            + stats.value(StatsKey::FormattedInactive).toString());
    actionWired->setText(QCoreApplication::translate("MyApp", "Wired: ")
                         + stats.value(StatsKey::FormattedWired).toString());
}
