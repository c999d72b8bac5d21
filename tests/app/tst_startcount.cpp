// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "MapGate.h"
#include "ProgramSandbox.h"
#include "freeing/RunCounterKeys.h"

#include <QSettings>
#include <QTest>

#include <csignal>

// The real program counts its start in the settings file, and writing the
// settings flushes them to the disk: at login, when the disk is busiest,
// that must not hold back the window. So nothing is written until the
// window is on the screen.
class TestStartCount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writtenOnceTheWindowIsMapped();
};

void TestStartCount::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
}

void TestStartCount::writtenOnceTheWindowIsMapped()
{
    ProgramSandbox sandbox;
    MapGate gate;
    QVERIFY2(gate.Start(), "another window manager runs on the display");
    QSettings(sandbox.SettingsPath(), QSettings::IniFormat).setValue(RunCounterKey::StartCount, 7);

    QProcess* copy = sandbox.Start();
    if (!QTest::qWaitFor([&gate] { return gate.Holds(); }, StartLimitMilliseconds))
        QFAIL(qPrintable(QStringLiteral("no window asked to be mapped; the copy: ") + EndOf(copy)));
    // Start-up is over and the window waits for the screen: long enough
    // for any write that does not wait for the window.
    QTest::qWait(1500);
    QCOMPARE(sandbox.StoredStartCount(), 7);

    gate.LetThrough();
    QTRY_COMPARE_WITH_TIMEOUT(sandbox.StoredStartCount(), 8, StartLimitMilliseconds);
    ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));
}

QTEST_GUILESS_MAIN(TestStartCount)
#include "tst_startcount.moc"
