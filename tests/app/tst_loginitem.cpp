// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <csignal>

// The real program and the real interpreter substitute with a login item
// that cannot be made: no desktop can start a program whose path holds '='.
class TestLoginItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedLoginItemIsUntickedAndSaidWhy();
};

void TestLoginItem::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
}

void TestLoginItem::refusedLoginItemIsUntickedAndSaidWhy()
{
    ProgramSandbox sandbox;
    const QString folder = sandbox.Path(QStringLiteral("a=b"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::rename(sandbox.Path(QStringLiteral("Kestrova.app")), folder + QStringLiteral("/Kestrova.app")));
    sandbox.SetProgram(folder + QStringLiteral("/Kestrova.app/Contents/MacOS/Kestrova"));
    // With the main window hidden, the one window that can appear is what
    // the program says.
    sandbox.StorePreferences({{SettingsKey::AutoLaunch, true}, {SettingsKey::HideAtStartUp, true}});

    QProcess* copy = sandbox.Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));

    const QVariantMap stored =
        QSettings(sandbox.SettingsPath(), QSettings::IniFormat).value(SettingsKey::Stored).toMap();
    QCOMPARE(stored.value(SettingsKey::AutoLaunch), QVariant(false));
    QVERIFY(!QFileInfo::exists(sandbox.ConfigHome() + QStringLiteral("/autostart/Kestrova.desktop")));
}

QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_loginitem.moc"
