// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QVariant>

#include <vector>

// The user's preferences, stored whole under "Application/Settings".
using SettingsMap = QMap<QString, QVariant>;

// One preference of the map: a row of the table that the store, the
// preferences window and the applying of a change all read.
struct PreferenceRow
{
    QString key;
    // What the preferences window writes, and what a value is read as,
    // whatever it was stored as.
    QMetaType::Type type;
    // Put in by the store where the stored map lacks the key. Invalid for a
    // preference without one: it stays missing, and so reads as false.
    QVariant byDefault;

    // value in this preference's type, as QVariant's toBool(), toInt() or
    // toDouble() reads it: a missing or unreadable value gives false, 0 or 0.0.
    QVariant Read(const QVariant& value) const;
};

// Every preference, in the order in which the store fills in defaults.
const std::vector<PreferenceRow>& PreferenceTable();

// The keys of the preferences whose values, each read in its type, differ
// between before and after.
QSet<QString> ChangedPreferences(const SettingsMap& before, const SettingsMap& after);
