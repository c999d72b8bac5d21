#include "app/Reminder.h"
#include "app/SettingsKeys.h"

#include <QTest>

namespace {

constexpr qint64 GiB = 1024LL * 1024 * 1024;

SettingsMap Reminding(const QVariant& threshold)
{
    return {{SettingsKey::Remind, true}, {SettingsKey::RemindThreshold, threshold}};
}

StatsMap Inactive(qint64 bytes)
{
    return {{StatsKey::Inactive, bytes}};
}

}

class TestReminder : public QObject
{
    Q_OBJECT

private slots:
    void due_data();
    void due();
    void messageCarriesTheFigureAsShown();
};

void TestReminder::due_data()
{
    QTest::addColumn<SettingsMap>("settings");
    QTest::addColumn<StatsMap>("stats");
    QTest::addColumn<bool>("expected");

    QTest::newRow("exactly the threshold") << Reminding(1.0) << Inactive(GiB) << false;
    QTest::newRow("one byte over") << Reminding(1.0) << Inactive(GiB + 1) << true;
    QTest::newRow("fractional threshold, just under") << Reminding(2.5) << Inactive(5 * GiB / 2) << false;
    QTest::newRow("fractional threshold, just over") << Reminding(2.5) << Inactive(5 * GiB / 2 + 1) << true;
    QTest::newRow("threshold 0, one byte") << Reminding(0.0) << Inactive(1) << true;
    QTest::newRow("threshold 0, nothing inactive") << Reminding(0.0) << Inactive(0) << false;
    QTest::newRow("no figure read yet") << Reminding(0.0) << StatsMap() << false;
    QTest::newRow("reminder off") << SettingsMap{{SettingsKey::Remind, false}, {SettingsKey::RemindThreshold, 0.0}}
                                  << Inactive(64 * GiB) << false;
    QTest::newRow("no preferences") << SettingsMap() << Inactive(64 * GiB) << false;
    QTest::newRow("past the largest threshold") << Reminding(99.99) << Inactive(100 * GiB) << true;
}

void TestReminder::due()
{
    QFETCH(SettingsMap, settings);
    QFETCH(StatsMap, stats);
    QFETCH(bool, expected);
    QCOMPARE(ReminderDue(settings, stats), expected);
}

void TestReminder::messageCarriesTheFigureAsShown()
{
    QCOMPARE(ReminderMessage({{StatsKey::FormattedInactive, QStringLiteral("1.14 GB")}}),
             QStringLiteral("Your inactive memory has reached 1.14 GB. Do you want to free memory now?"));
    // A figure that itself looks like a placeholder is not expanded again.
    QCOMPARE(ReminderMessage({{StatsKey::FormattedInactive, QStringLiteral("%1")}}),
             QStringLiteral("Your inactive memory has reached %1. Do you want to free memory now?"));
}

QTEST_GUILESS_MAIN(TestReminder)
#include "tst_reminder.moc"
