// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

// Checks how SettingsStore fills in defaults, loads and saves its map and names its file, each
// time against a default-constructed QSettings. initTestCase() runs once and sets the names such
// an object depends on; init() then empties the store before every test and every data row. A test
// therefore starts with nothing stored, and what load() writes for one row cannot reach the next.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QSettings().clear(); }

    void defaultsFillAnEmptyMap();
    void storedValuesKeepTheirTypeAndValue();
    void load_data();
    void load();
    void savedMapComesBackWhole();
    void filePathIsTheStoresOwn();
};

void TestSettingsStore::initTestCase()
{
    // All three calls must come before the first QSettings(), which init() makes right after this
    // function: a default-constructed one finds its place from the organization and application
    // names.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlecove"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
}

void TestSettingsStore::defaultsFillAnEmptyMap()
{
    SettingsMap settings;
    SettingsStore::FillDefaults(settings);
    const SettingsMap expected{
        {SettingsKey::AutoLaunch, false},    {SettingsKey::StayOnTop, true},      {SettingsKey::AutoHide, false},
        {SettingsKey::HideAtStartUp, false}, {SettingsKey::WindowStyle, 0},       {SettingsKey::PieChartIcon, true},
        {SettingsKey::Remind, false},        {SettingsKey::RemindThreshold, 1.0}, {SettingsKey::NoTitleBar, false},
        {SettingsKey::UpdateFrequency, 0},
    };
    QCOMPARE(settings, expected);
    // QVariant compares numbers by value across types, so an int 1 would pass for 1.0 in the map
    // comparison above; the types need checks of their own.
    QCOMPARE(settings.value(SettingsKey::RemindThreshold).typeId(), QMetaType::Double);
    QCOMPARE(settings.value(SettingsKey::WindowStyle).typeId(), QMetaType::Int);
    // MonoColor gets no default, so a map without it stays distinguishable from one that holds
    // false.
    QVERIFY(!settings.contains(SettingsKey::MonoColor));
}

void TestSettingsStore::storedValuesKeepTheirTypeAndValue()
{
    SettingsMap settings{{SettingsKey::WindowStyle, QStringLiteral("2")},
                         {SettingsKey::StayOnTop, false},
                         {SettingsKey::MonoColor, true}};
    SettingsStore::FillDefaults(settings);
    // Text stays text: a QVariant holding "2" does not equal one holding the int 2, so this fails
    // if the value is converted.
    QCOMPARE(settings.value(SettingsKey::WindowStyle), QVariant(QStringLiteral("2")));
    QCOMPARE(settings.value(SettingsKey::StayOnTop), QVariant(false));
    QCOMPARE(settings.value(SettingsKey::MonoColor), QVariant(true));
    // Of the three given entries two take the place of defaults and MonoColor has none: 10
    // defaults + 1 = 11.
    QCOMPARE(settings.size(), 11);
}

void TestSettingsStore::load_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("keys");

    QTest::newRow("nothing stored") << QVariant() << 0;
    QTest::newRow("a text, not a map") << QVariant(QStringLiteral("garbage")) << 0;
    QTest::newRow("a list, not a map") << QVariant(QVariantList{1, 2}) << 0;
    QTest::newRow("a map") << QVariant(QVariantMap{{SettingsKey::Remind, true}}) << 1;
}

void TestSettingsStore::load()
{
    QFETCH(QVariant, stored);
    QFETCH(int, keys);
    // An invalid QVariant stands for the absent key, so nothing is written and the store stays as
    // init() left it.
    if (stored.isValid())
        QSettings().setValue(SettingsKey::Stored, stored);
    QCOMPARE(SettingsStore::Load().size(), keys);
}

void TestSettingsStore::savedMapComesBackWhole()
{
    // A key without a default and a fraction, so that saving only the default keys or losing the
    // type would show.
    SettingsMap settings{{SettingsKey::MonoColor, true}, {SettingsKey::RemindThreshold, 99.99}};
    SettingsStore::FillDefaults(settings);
    SettingsStore::Save(settings);
    QCOMPARE(SettingsStore::Load(), settings);
}

void TestSettingsStore::filePathIsTheStoresOwn()
{
    QCOMPARE(SettingsStore::FilePath(), QSettings().fileName());
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
