// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProcessProbe.h"
#include "ProgramSandbox.h"
#include "VmStatReport.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <csignal>

namespace {

// Shell lines that write down the interpreter's process id, then hang
// with a child that hangs too, writing that one's down as well.
const QByteArray HangWithAChild = "echo $$ >> \"$here/processes\"; sleep 300 & echo $! >> \"$here/processes\"; wait";
// The same with an interpreter that writes without end instead of hanging.
const QByteArray WriteWithoutEnd = "echo $$ >> \"$here/processes\"; sleep 300 & echo $! >> \"$here/processes\"; "
                                   "exec yes 'Pages free: 262144.'";
// The bundle's own interpreter hangs in a command: only it can tie itself to
// the program's end.
const QString OurInterpreter = QStringLiteral("osascript-ours");
const QByteArray HangInOurInterpreter =
    R"(echo $$ >> "$here/processes"; )"
    R"(echo "do shell script \"echo \$\$ >> '$here/processes'; exec sleep 300\"" > "$here/hang"; )"
    R"(exec "$here/osascript-ours" -l AppleScript < "$here/hang")";
const QByteArray Answer = PrintVmStatReport(QStringLiteral("worked-example"));
const QByteArray Succeed = "exit 0";

// An interpreter in the sandbox's bundle that does onSample for the memory
// report and onLoginItem for the login-item scripts; the bundle's own one is
// kept beside it.
bool InstallInterpreter(const ProgramSandbox& sandbox, const QByteArray& onSample, const QByteArray& onLoginItem)
{
    const QString path = sandbox.ResourcesFolder() + QStringLiteral("/osascript");
    QFile::rename(path, sandbox.ResourcesFolder() + QLatin1Char('/') + OurInterpreter);
    QFile::remove(path);
    QFile file(path);
    const QByteArray body = "#!/bin/sh\nhere=$(dirname \"$0\")\ncase \"$(cat)\" in\n*vm_stat*) " + onSample + ";;\n*) "
        + onLoginItem + ";;\nesac\n";
    return file.open(QIODevice::WriteOnly) && file.write(body) == body.size()
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Every process the interpreters wrote down.
QList<qint64> Recorded(const ProgramSandbox& sandbox)
{
    QFile file(sandbox.ResourcesFolder() + QStringLiteral("/processes"));
    QList<qint64> processes;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                processes << line.toLongLong();
        }
    }
    return processes;
}

QList<qint64> StillRunning(const QList<qint64>& processes)
{
    QList<qint64> running;
    for (qint64 process : processes) {
        if (!HasEnded(process))
            running << process;
    }
    return running;
}

// The most memory the process has held at once, in KiB; -1 when unknown.
qint64 PeakResidentKiB(qint64 processId)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QString Quit(QProcess* copy)
{
    ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
    return EndOf(copy);
}

}

// The real program with an interpreter that never answers: it must go on
// answering its user, its later starts and the platform, and leave nothing
// of the interpreter behind.
class TestHungInterpreter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hungSamplesLeaveTheProgramAnswering();
    void endlessSamplesLeaveTheProgramAnswering();
    void killedProgramTakesItsInterpreterAlong();
    void hungLoginItemIsUnticked();

private:
    std::unique_ptr<ProgramSandbox> sandbox;
};

void TestHungInterpreter::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
}

void TestHungInterpreter::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
}

void TestHungInterpreter::cleanup()
{
    sandbox.reset();
}

void TestHungInterpreter::hungSamplesLeaveTheProgramAnswering()
{
    QVERIFY(InstallInterpreter(*sandbox, HangWithAChild, Succeed));
    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);

    QCOMPARE(EndOf(sandbox->Start()), QStringLiteral("exit 0"));
    // Each sample given up on took its interpreter and that one's child along.
    QTRY_VERIFY_WITH_TIMEOUT(Recorded(*sandbox).size() >= 8, 20000);
    QTRY_VERIFY(StillRunning(Recorded(*sandbox).mid(0, 6)).isEmpty());

    QCOMPARE(Quit(copy), QStringLiteral("exit 0"));
    QVERIFY(QSettings(sandbox->SettingsPath(), QSettings::IniFormat).contains(SettingsKey::Stored));
    QTRY_COMPARE(StillRunning(Recorded(*sandbox)), QList<qint64>());
}

void TestHungInterpreter::endlessSamplesLeaveTheProgramAnswering()
{
    QVERIFY(InstallInterpreter(*sandbox, WriteWithoutEnd, Succeed));
    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);

    QCOMPARE(EndOf(sandbox->Start()), QStringLiteral("exit 0"));
    QTRY_VERIFY_WITH_TIMEOUT(Recorded(*sandbox).size() >= 8, 20000);
    QTRY_VERIFY(StillRunning(Recorded(*sandbox).mid(0, 6)).isEmpty());
    // What the interpreters wrote was not kept: the program holds what it
    // holds without them (some 35 MB), not the gigabytes they wrote.
    const qint64 peak = PeakResidentKiB(copy->processId());
    QVERIFY2(peak > 0 && peak < 128 * 1024, qPrintable(QString::number(peak)));

    QCOMPARE(Quit(copy), QStringLiteral("exit 0"));
    QTRY_COMPARE(StillRunning(Recorded(*sandbox)), QList<qint64>());
}

void TestHungInterpreter::killedProgramTakesItsInterpreterAlong()
{
    QVERIFY(InstallInterpreter(*sandbox, HangInOurInterpreter, Succeed));
    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    QTRY_VERIFY(!StillRunning(Recorded(*sandbox)).isEmpty());

    copy->kill();
    QCOMPARE(EndOf(copy), QStringLiteral("killed by signal 9"));
    QTRY_COMPARE(StillRunning(Recorded(*sandbox)), QList<qint64>());
}

// A home on a hung network file system hangs the login-item script.
void TestHungInterpreter::hungLoginItemIsUnticked()
{
    QVERIFY(InstallInterpreter(*sandbox, Answer, HangWithAChild));
    sandbox->StorePreferences({{SettingsKey::AutoLaunch, true}});
    QProcess* copy = sandbox->Start();
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    QCOMPARE(EndOf(sandbox->Start()), QStringLiteral("exit 0"));

    QCOMPARE(Quit(copy), QStringLiteral("exit 0"));
    const QVariantMap stored =
        QSettings(sandbox->SettingsPath(), QSettings::IniFormat).value(SettingsKey::Stored).toMap();
    QCOMPARE(stored.value(SettingsKey::AutoLaunch), QVariant(false));
    QVERIFY(!Recorded(*sandbox).isEmpty());
    QTRY_COMPARE(StillRunning(Recorded(*sandbox)), QList<qint64>());
}

QTEST_GUILESS_MAIN(TestHungInterpreter)
#include "tst_hunginterpreter.moc"
