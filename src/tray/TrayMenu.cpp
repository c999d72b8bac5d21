// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray/TrayMenu.h"

#include <QAction>
#include <QCoreApplication>

TrayMenu::TrayMenu(const QList<QAction*>& figures, QObject* owner)
{
    addActions(figures);
    addSeparator();
    const auto addCommand = [this, owner](const char* text, void (TrayMenu::*chosen)()) {
        auto* command = new QAction(QCoreApplication::translate("MyApp", text), owner);
        addAction(command);
        connect(command, &QAction::triggered, this, chosen);
    };
    addCommand(QT_TRANSLATE_NOOP("MyApp", "Free Memory Now!"), &TrayMenu::FreeMemoryChosen);
    addSeparator();
    addCommand(QT_TRANSLATE_NOOP("MyApp", "Kestrova Preferences..."), &TrayMenu::PreferencesChosen);
    addCommand(QT_TRANSLATE_NOOP("MyApp", "About Kestrova"), &TrayMenu::AboutChosen);
    addSeparator();
    addCommand(QT_TRANSLATE_NOOP("MyApp", "Quit"), &TrayMenu::QuitChosen);
}
