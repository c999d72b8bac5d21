// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "VmStatReport.h"
#include "settings/SettingsKeys.h"

#include <QDebug>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <utility>

namespace {

// The first run's preferences, each with the type it is stored as.
const std::pair<QString, QVariant> FirstRun[] = {
    {SettingsKey::AutoHide, false},      {SettingsKey::AutoLaunch, false},    {SettingsKey::StayOnTop, true},
    {SettingsKey::WindowStyle, 0},       {SettingsKey::PieChartIcon, true},   {SettingsKey::MonoColor, false},
    {SettingsKey::Remind, false},        {SettingsKey::RemindThreshold, 1.0}, {SettingsKey::NoTitleBar, false},
    {SettingsKey::HideAtStartUp, false}, {SettingsKey::UpdateFrequency, 0},
};

// Builds the map afresh from the table. A QVariantMap keeps its keys sorted, so the order of the
// table's rows doesn't matter to Mismatch.
QVariantMap FirstRunMap()
{
    QVariantMap preferences;
    for (const auto& [key, value] : FirstRun)
        preferences.insert(key, value);
    return preferences;
}

// Takes the map by value, so the caller's defaults stay as they were for the next row. An existing
// key has its value replaced, type included.
QVariantMap With(QVariantMap preferences, const QString& key, const QVariant& value)
{
    preferences.insert(key, value);
    return preferences;
}

// Opens the file anew at each call. If nothing is stored the map is empty, which Mismatch reports
// as differing keys.
QVariantMap Stored(const ProgramSandbox& sandbox)
{
    return QSettings(sandbox.SettingsPath(), QSettings::IniFormat).value(SettingsKey::Stored).toMap();
}

// Empty when both maps hold the same keys with equal values of the same types.
QString Mismatch(const QVariantMap& actual, const QVariantMap& expected)
{
    QString mismatch;
    // Needed beside the loop below, which walks the expected keys only and would pass over an
    // extra one.
    if (actual.keys() != expected.keys())
        QDebug(&mismatch) << "keys" << actual.keys() << "\n";
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = actual.value(it.key());
        // The type is compared as well because QVariant finds numbers of different types equal: an
        // int 1 stored for the threshold 1.0 would pass by value alone.
        if (value != it.value() || value.metaType() != it.value().metaType())
            QDebug(&mismatch) << it.key() << "stored as" << value << "instead of" << it.value() << "\n";
    }
    return mismatch;
}

// Lets the copy quit as the platform asks it to, which stores its preferences.
QString Quit(QProcess* copy)
{
    ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
    // The tests read the settings after this returns, since the copy writes them as it quits.
    return EndOf(copy);
}

// Waits for xdotool to end. With --sync it sends the keys once the window has the focus, 100 ms
// apart. A missing or crashed xdotool gives a negative code, so the result is false.
bool PressKeys(quint64 window, const QStringList& keys)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                         QString::number(window), QStringLiteral("key"), QStringLiteral("--delay"),
                                         QStringLiteral("100")}
                                 + keys)
        == 0;
}

}

// What the real program stores at quit, as the preferences window shows and
// reads back what it was given, and what the reminder's answers leave there.
class TestStoredPreferences : public QObject
{
    Q_OBJECT

private slots:
    // A failure here keeps the test functions from running.
    void initTestCase();

    void storedBackAsShown_data();
    void storedBackAsShown();
    void reminderAnswerAtStartUp_data();
    void reminderAnswerAtStartUp();
};

void TestStoredPreferences::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
}

void TestStoredPreferences::storedBackAsShown_data()
{
    QTest::addColumn<QVariantMap>("given");
    QTest::addColumn<QVariantMap>("expected");

    const QVariantMap defaults = FirstRunMap();
    // An empty map is never written, so this copy starts without stored preferences.
    QTest::newRow("first run") << QVariantMap() << defaults;
    QTest::newRow("without MonoColor") << With(defaults, SettingsKey::MonoColor, QVariant()) << defaults;
    // Out of range, the number comes back as 1 and not as the default 0.
    QTest::newRow("style 2") << With(defaults, SettingsKey::WindowStyle, 2)
                             << With(defaults, SettingsKey::WindowStyle, 1);
    QTest::newRow("frequency 7") << With(defaults, SettingsKey::UpdateFrequency, 7)
                                 << With(defaults, SettingsKey::UpdateFrequency, 1);
    // Given as an int and expected as a double, so the type has to change along with the value.
    QTest::newRow("threshold 150") << With(defaults, SettingsKey::RemindThreshold, 150)
                                   << With(defaults, SettingsKey::RemindThreshold, 99.99);
    QTest::newRow("threshold -1") << With(defaults, SettingsKey::RemindThreshold, -1.0)
                                  << With(defaults, SettingsKey::RemindThreshold, 0.0);
    // The default is false, so a true here can only come from reading the text.
    QTest::newRow("text for a box") << With(defaults, SettingsKey::AutoHide, QStringLiteral("true"))
                                    << With(defaults, SettingsKey::AutoHide, true);
}

void TestStoredPreferences::storedBackAsShown()
{
    QFETCH(QVariantMap, given);
    QFETCH(QVariantMap, expected);
    ProgramSandbox sandbox;
    // Taken out of every row, so the false expected for this key is the program's own.
    given.remove(SettingsKey::MonoColor);
    if (!given.isEmpty())
        sandbox.StorePreferences(given);
    QProcess* copy = sandbox.Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    QCOMPARE(Quit(copy), QStringLiteral("exit 0"));
    const QString mismatch = Mismatch(Stored(sandbox), expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestStoredPreferences::reminderAnswerAtStartUp_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("remindStored");

    // Focus starts on "Yes"; "Do Not Remind Me" is two buttons on.
    QTest::newRow("Do Not Remind Me") << QStringList{"Tab", "Tab", "space"} << false;
    // One Tab leads from "Yes" to "No", and space presses it. The reminder stays on, as it does
    // after Escape.
    QTest::newRow("No") << QStringList{"Tab", "space"} << true;
    QTest::newRow("Escape") << QStringList{"Escape"} << true;
}

void TestStoredPreferences::reminderAnswerAtStartUp()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, remindStored);
    ProgramSandbox sandbox;
    // Inactive memory far past the threshold, whatever this machine holds.
    const QString interpreter = sandbox.ResourcesFolder() + QStringLiteral("/osascript");
    // If the path is a link, opening it for writing would change its target; removing it first
    // gives the sandbox a file of its own.
    QFile::remove(interpreter);
    QFile fake(interpreter);
    QVERIFY(fake.open(QIODevice::WriteOnly));
    // Reads the script from its input and answers only one that mentions vm_stat; for others it
    // prints nothing.
    fake.write("#!/bin/sh\ncase \"$(cat)\" in *vm_stat*) " + PrintVmStatReport(QStringLiteral("much-inactive"))
               + ";; esac\n");
    fake.close();
    QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QVariantMap reminding = {
        {SettingsKey::Remind, true}, {SettingsKey::RemindThreshold, 1.0}, {SettingsKey::HideAtStartUp, true}};
    sandbox.StorePreferences(reminding);

    QProcess* copy = sandbox.Start();
    // With the main window hidden, the window on screen is the reminder.
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    const quint64 reminder = MappedWindow(copy->processId());
    QVERIFY(PressKeys(reminder, keys));
    // The answer has been taken once the window is gone; quitting sooner could store the
    // preferences before it counts.
    QTRY_VERIFY_WITH_TIMEOUT(!HasMappedWindow(copy->processId()), StartLimitMilliseconds);
    QCOMPARE(Quit(copy), QStringLiteral("exit 0"));
    // A missing key gives an invalid QVariant, which equals neither true nor false, so it fails
    // every row.
    QCOMPARE(Stored(sandbox).value(SettingsKey::Remind), QVariant(remindStored));
}

QTEST_GUILESS_MAIN(TestStoredPreferences)
#include "tst_storedpreferences.moc"
