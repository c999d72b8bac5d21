#include "settings/PreferenceTable.h"

#include <QSet>
#include <QTest>

class TestPreferenceTable : public QObject
{
    Q_OBJECT

private slots:
    void keysAreOneRowEach();
    void defaultsHaveTheirPreferencesType_data();
    void defaultsHaveTheirPreferencesType();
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

QTEST_GUILESS_MAIN(TestPreferenceTable)
#include "tst_preferencetable.moc"
