// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "TrayHost.h"
#include "settings/SettingsKeys.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

// The real program's preferences window reached as a user reaches it, from
// the tray's menu, and a change made in it kept at quit.
class TestPreferencesMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void menuOpensThePreferencesAndAChangeIsKept();
};

void TestPreferencesMenu::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
    for (const QString& tool : {QStringLiteral("trayer"), QStringLiteral("xdotool")})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), qPrintable(QStringLiteral("needs ") + tool));
}

void TestPreferencesMenu::menuOpensThePreferencesAndAChangeIsKept()
{
    ProgramSandbox sandbox;
    TrayHost tray;
    QVERIFY(tray.Start());
    sandbox.StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QProcess* copy = sandbox.Start();
    const QString icon = AwaitEmbeddedIcon(tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));

    QVERIFY(ClickInto(icon));
    QTRY_VERIFY_WITH_TIMEOUT(HasMenuOpen(copy->processId()), StartLimitMilliseconds);
    // Up from no entry reaches "Quit", then "About Kestrova", then the preferences.
    QVERIFY(TypeKeys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")}));
    quint64 preferences = 0;
    QTRY_VERIFY_WITH_TIMEOUT((preferences = WindowNamed(QStringLiteral("Kestrova Preferences"))) != 0,
                             StartLimitMilliseconds);

    // The keyboard starts on "Classic"; the arrow moves the choice on to the dark style.
    QVERIFY(QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(preferences)})
            == 0);
    QVERIFY(TypeKeys({QStringLiteral("Right")}));
    ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));
    const QVariantMap stored =
        QSettings(sandbox.SettingsPath(), QSettings::IniFormat).value(SettingsKey::Stored).toMap();
    QCOMPARE(stored.value(SettingsKey::WindowStyle), QVariant(1));
}

QTEST_GUILESS_MAIN(TestPreferencesMenu)
#include "tst_preferencesmenu.moc"
