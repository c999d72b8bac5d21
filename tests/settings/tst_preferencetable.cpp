// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PreferenceTable.h"
#include "settings/SettingsKeys.h"

#include <QSet>
#include <QTest>

class TestPreferenceTable : public QObject
{
    Q_OBJECT

private slots:
    void keysAreOneRowEach();
    void defaultsHaveTheirPreferencesType_data();
    void defaultsHaveTheirPreferencesType();
    void changesAreReadInEachPreferencesType_data();
    void changesAreReadInEachPreferencesType();
};

// A second row for a key would give it a second default and a second type.
void TestPreferenceTable::keysAreOneRowEach()
{
    QStringList repeated;
    QSet<QString> seen;
    for (const PreferenceRow& preference : PreferenceTable()) {
        if (seen.contains(preference.key))
            repeated << preference.key;
        seen.insert(preference.key);
    }
    QCOMPARE(repeated, QStringList());
}

void TestPreferenceTable::defaultsHaveTheirPreferencesType_data()
{
    QTest::addColumn<QVariant>("byDefault");
    QTest::addColumn<int>("type");
    for (const PreferenceRow& preference : PreferenceTable()) {
        if (preference.byDefault.isValid())
            QTest::newRow(qPrintable(preference.key)) << preference.byDefault << int(preference.type);
    }
}

// A first run stores its defaults, and a later run reads them back as they
// were stored: a default of 1 for an amount would be stored as a whole number.
void TestPreferenceTable::defaultsHaveTheirPreferencesType()
{
    QFETCH(QVariant, byDefault);
    QFETCH(int, type);
    QCOMPARE(QMetaType::Type(byDefault.typeId()), QMetaType::Type(type));
}

void TestPreferenceTable::changesAreReadInEachPreferencesType_data()
{
    QTest::addColumn<SettingsMap>("before");
    QTest::addColumn<SettingsMap>("after");
    QTest::addColumn<QStringList>("changed");

    const SettingsMap shown{{SettingsKey::WindowStyle, 1},
                            {SettingsKey::UpdateFrequency, 1},
                            {SettingsKey::StayOnTop, true},
                            {SettingsKey::RemindThreshold, 2.5}};
    QTest::newRow("the same values") << shown << shown << QStringList();
    QTest::newRow("numbers and a box stored as text")
        << SettingsMap{{SettingsKey::WindowStyle, QStringLiteral("1")},
                       {SettingsKey::UpdateFrequency, QStringLiteral("1")},
                       {SettingsKey::StayOnTop, QStringLiteral("true")},
                       {SettingsKey::RemindThreshold, QStringLiteral("2.5")}}
        << shown << QStringList();
    QTest::newRow("missing reads as false, 0 or 0.0") << SettingsMap()
                                                      << SettingsMap{{SettingsKey::MonoColor, false},
                                                                     {SettingsKey::WindowStyle, 0},
                                                                     {SettingsKey::RemindThreshold, 0.0}}
                                                      << QStringList();
    QTest::newRow("a style of 2 shown as 1 is another number")
        << SettingsMap{{SettingsKey::WindowStyle, 2}, {SettingsKey::UpdateFrequency, 7}}
        << SettingsMap{{SettingsKey::WindowStyle, 1}, {SettingsKey::UpdateFrequency, 1}}
        << QStringList{SettingsKey::UpdateFrequency, SettingsKey::WindowStyle};
    QTest::newRow("boxes turned on and off")
        << SettingsMap{{SettingsKey::NoTitleBar, true}}
        << SettingsMap{{SettingsKey::NoTitleBar, false}, {SettingsKey::PieChartIcon, true}}
        << QStringList{SettingsKey::NoTitleBar, SettingsKey::PieChartIcon};
}

// What differs is what the program applies again: a value stored as text is
// no change, a style of 2 turned into 1 is one.
void TestPreferenceTable::changesAreReadInEachPreferencesType()
{
    QFETCH(SettingsMap, before);
    QFETCH(SettingsMap, after);
    QFETCH(QStringList, changed);
    QStringList found = ChangedPreferences(before, after).values();
    found.sort();
    QCOMPARE(found, changed);
}

QTEST_GUILESS_MAIN(TestPreferenceTable)
#include "tst_preferencetable.moc"
