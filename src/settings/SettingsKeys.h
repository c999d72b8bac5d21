// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The preferences, each a key of the map stored whole under Stored.
namespace SettingsKey {

// Names the one QSettings entry and the keys inside the map it holds, shared by all code that
// reads or writes preferences.
inline const QString Stored = QStringLiteral("Application/Settings");

// These strings are what is written to disk: with one altered, values saved earlier are no longer
// found and the preference falls back to its default.
inline const QString AutoLaunch = QStringLiteral("AutoLaunch");
inline const QString StayOnTop = QStringLiteral("StayOnTop");
inline const QString AutoHide = QStringLiteral("AutoHide");
inline const QString HideAtStartUp = QStringLiteral("HideAtStartUp");
inline const QString WindowStyle = QStringLiteral("WindowStyle");
inline const QString PieChartIcon = QStringLiteral("PieChartIcon");
inline const QString Remind = QStringLiteral("Remind");
inline const QString RemindThreshold = QStringLiteral("RemindThreshold");
inline const QString NoTitleBar = QStringLiteral("NoTitleBar");
inline const QString UpdateFrequency = QStringLiteral("UpdateFrequency");
inline const QString MonoColor = QStringLiteral("MonoColor");

}
