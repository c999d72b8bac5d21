// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "ProcessProbe.h"
#include "common/StarterVariable.h"
#include "platform/Global.h"
#include "platform/ResourcesFolder.h"
#include "platform/RunAppleScriptToEnd.h"
#include "platform/ScriptProcess.h"
#include "stats/StatsReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

bool InstallInterpreter(const QByteArray& body)
{
    return InstallFakeProgram(QStringLiteral("osascript"), body);
}

// Reads a number that a fake interpreter wrote into the Resources folder. The result is -1 if the
// file cannot be opened and 0 if it holds no number, which is why callers ask for more than 0.
qint64 RecordedNumber(const QString& name)
{
    QFile file(Global::ResourcesFolder() + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : -1;
}

// A signal's action as the kernel keeps it, in the layout of x86-64 and of
// the architectures that share the generic one. Set through the kernel
// itself, since glibc's sigaction refuses the two signals it keeps (32, 33).
struct KernelAction
{
    void (*handler)(int);
    unsigned long flags;
    // May stay null for SIG_IGN, since no handler ever runs that would have to return.
    void (*restorer)();
    // NSIG is 65 with glibc, so this is 64 / 8 = 8 bytes, one bit for each signal. The kernel
    // refuses a set of any other size.
    unsigned char mask[(NSIG - 1) / 8];
};

// Fills previous with the action that was in force, for restoring it later with a second call.
// previous may be null when nobody needs it.
bool SetKernelAction(int signalNumber, const KernelAction& action, KernelAction* previous)
{
    return ::syscall(SYS_rt_sigaction, signalNumber, &action, previous, sizeof action.mask) == 0;
}

// Hangs after writing down its own process id and that of a child that hangs too.
const QByteArray HangingInterpreter = "cat >/dev/null; sleep 300 & echo $! > \"${0%/*}/child\"; "
                                      "echo $$ > \"${0%/*}/self\"; wait";

// Writes down its own process id and that of a child that hangs, then hands
// over to writer, which writes without end. Should the runner never give up
// on it, the group kills itself after 10 s, so that the test fails where it
// checks instead of hanging.
QByteArray EndlessInterpreter(const QByteArray& writer)
{
    // The child's id is written before the interpreter's own, so a test that finds the file self
    // can count on child. kill -9 0 strikes the sender's whole process group, which spares the
    // test only because the runner gives the interpreter a group of its own.
    return "cat >/dev/null; sleep 300 & echo $! > \"${0%/*}/child\"; echo $$ > \"${0%/*}/self\"; "
           "(sleep 10; kill -9 0) & "
        + writer;
}

// The most memory this process has held at once, in KiB.
long PeakResidentKiB()
{
    // ru_maxrss is a high-water mark that never falls, so the difference of two readings shows
    // growth beyond the earlier peak and nothing else.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}

// Most tests put a shell script in the interpreter's place and judge the runner by what that
// script saw, printed or left running. The parent object declared in a test owns the ScriptProcess
// objects, so they can be counted as its children and are destroyed with it when the test returns.
class TestRunAppleScript : public QObject
{
    Q_OBJECT

private slots:
    void output_data();
    void output();
    void scriptArrivesOnStandardInput();
    void emptyScriptStillRunsTheInterpreter();
    void noWaitReturnsAtOnceAndLeavesTheProcessToItsParent();
    void onlyTheFirstBurstIsRead();
    void standardErrorIsNotKept();
    void outputBeyondAPipeBufferArrivesWhole();
    void onlyTheStandardChannelsAreInherited();
    void environmentIsOursWithUsAsStarter();
    void signalsAreNeitherIgnoredNorBlocked_data();
    void signalsAreNeitherIgnoredNorBlocked();
    void missingInterpreterGivesEmptyText();
    void interpreterLeadsAProcessGroupOfItsOwn();
    void hungInterpreterIsKilledWithWhatItStarted();
    void endlessOutputIsGivenUp_data();
    void endlessOutputIsGivenUp();
    void runToEnd_data();
    void runToEnd();
    void missingInterpreterCannotRunToEnd();
};

void TestRunAppleScript::output_data()
{
    QTest::addColumn<QByteArray>("interpreter");
    QTest::addColumn<QString>("result");

    // Only the ends are trimmed: the carriage return between the words has to survive.
    QTest::newRow("trailing line ending trimmed") << QByteArray("printf 'hello\\rworld\\n'") << "hello\rworld";
    QTest::newRow("blanks around trimmed") << QByteArray("printf '  two words \\n\\n'") << "two words";
    QTest::newRow("NUL ends the result") << QByteArray("printf 'abc\\000def'") << "abc";
    // The first two bytes are one letter in UTF-8, yet each byte must become a character of its
    // own, three in all.
    QTest::newRow("bytes above 127 are Latin-1")
        << QByteArray("printf '\\303\\251\\377'") << QString::fromLatin1("\xc3\xa9\xff");
    // The failing exit status does not show in the result either; the caller just gets empty text.
    QTest::newRow("standard error is not read") << QByteArray("echo oops >&2; exit 1") << "";
}

void TestRunAppleScript::output()
{
    QFETCH(QByteArray, interpreter);
    QFETCH(QString, result);
    // None of these interpreters reads its standard input, so the runner also has to cope with a
    // script that nobody takes.
    QVERIFY(InstallInterpreter(interpreter));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QStringLiteral("anything"), &parent, true), result);
}

void TestRunAppleScript::scriptArrivesOnStandardInput()
{
    // printf repeats its format for each argument, so the bars show where one argument ends and
    // the next begins. The script itself must not be among the arguments, only on standard input.
    QVERIFY(InstallInterpreter("input=$(cat); printf '%s|' \"$@\" \"$input\""));
    QObject parent;
    const QString script = QStringLiteral("do shell script \"echo \\\"gr\u00fc\u00df\\\"\"\nsecond line");
    // The script goes out as UTF-8 and the answer is read as Latin-1, so the two bytes of the u
    // umlaut come back as two characters. The expected text is put through the same conversion.
    QCOMPARE(Global::RunAppleScript(script, &parent, true),
             QStringLiteral("-l|AppleScript|") + QString::fromLatin1(script.toUtf8()) + QLatin1Char('|'));
}

void TestRunAppleScript::emptyScriptStillRunsTheInterpreter()
{
    // wc prints its count only at the end of its input, so the runner must close the channel even
    // when it had nothing to send.
    QVERIFY(InstallInterpreter("wc -c"));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QString(), &parent, true), QStringLiteral("0"));
}

void TestRunAppleScript::noWaitReturnsAtOnceAndLeavesTheProcessToItsParent()
{
    QVERIFY(InstallInterpreter("cat >/dev/null; sleep 30"));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QStringLiteral("ignored"), &parent, false), QString());
    const auto processes = parent.findChildren<ScriptProcess*>();
    QCOMPARE(processes.size(), 1);
    // The interpreter sleeps for 30 s, so finding it still running shows that the call did not
    // wait for it.
    QVERIFY(processes.first()->IsRunning());
    // Carries out any deletion already queued. The process must still be there afterwards, since
    // it may only go with its parent or after its end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(parent.findChildren<ScriptProcess*>().size(), 1);
}

void TestRunAppleScript::onlyTheFirstBurstIsRead()
{
    // The pause of a second ends the answer: the runner takes what came before it and does not
    // wait for the interpreter to exit.
    QVERIFY(InstallInterpreter("printf first; sleep 1; printf second"));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QStringLiteral("ignored"), &parent, true), QStringLiteral("first"));
    // The waiting call hands its process to the event loop for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(parent.findChildren<ScriptProcess*>().isEmpty());
}

void TestRunAppleScript::standardErrorIsNotKept()
{
    // 4 MB is far more than a pipe holds, so an interpreter whose standard error stayed connected
    // but unread would block here and never reach its echo. The longer deadline leaves time for
    // that volume.
    QVERIFY(InstallInterpreter("head -c 4000000 /dev/zero >&2; echo done"));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QStringLiteral("ignored"), &parent, true, 10000), QStringLiteral("done"));
}

void TestRunAppleScript::outputBeyondAPipeBufferArrivesWhole()
{
    // A Linux pipe holds 64 KiB by default, so 300000 bytes arrive only if the runner goes on
    // reading while the interpreter writes. The zero bytes are turned into x because a NUL would
    // end the result.
    QVERIFY(InstallInterpreter("cat >/dev/null; head -c 300000 /dev/zero | tr '\\000' x; echo end"));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QStringLiteral("ignored"), &parent, true),
             QString(300000, QLatin1Char('x')) + QStringLiteral("end"));
}

void TestRunAppleScript::onlyTheStandardChannelsAreInherited()
{
    // $$ is the shell's own id, so the listing shows what the interpreter inherited and not what
    // ls has open.
    QVERIFY(InstallInterpreter("cat >/dev/null; ls /proc/$$/fd | tr '\\n' ' '"));
    // Opened without O_CLOEXEC on purpose: it would pass into the interpreter unless the runner
    // sees to it. It has to be above 2 to be told from the standard channels.
    const int inheritable = ::open("/dev/null", O_RDONLY);
    QVERIFY(inheritable > 2);
    QObject parent;
    const QString descriptors = Global::RunAppleScript(QStringLiteral("ignored"), &parent, true);
    ::close(inheritable);
    // The shell keeps its script open on a descriptor of its own choosing.
    const QStringList listed = descriptors.split(QLatin1Char(' '));
    for (const QString& standard : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")})
        QVERIFY2(listed.contains(standard), qPrintable(descriptors));
    QVERIFY2(!listed.contains(QString::number(inheritable)), qPrintable(descriptors));
}

void TestRunAppleScript::environmentIsOursWithUsAsStarter()
{
    // As it reached the interpreter: a shell would fold repeated names into one.
    QVERIFY(InstallInterpreter("cat >/dev/null; tr '\\0' '\\n' </proc/$$/environ | "
                               "grep -E '^KESTROVA_(PROBE|INTERPRETER_STARTER)=' | sort | tr '\\n' ' '"));
    // Changed since the start, and a starter named by whoever started us.
    qputenv("KESTROVA_PROBE", "set late");
    // A stale value that the runner must replace with our process id. Had it merely added its own,
    // both entries would show up in the result.
    qputenv(StarterVariable, "1");
    QObject parent;
    const QString seen = Global::RunAppleScript(QStringLiteral("ignored"), &parent, true);
    // Undone before the comparison, because a failing QCOMPARE returns at once and would leave the
    // variables to later tests.
    qunsetenv("KESTROVA_PROBE");
    qunsetenv(StarterVariable);
    QCOMPARE(seen,
             QStringLiteral("KESTROVA_INTERPRETER_STARTER=%1 KESTROVA_PROBE=set late")
                 .arg(QCoreApplication::applicationPid()));
}

void TestRunAppleScript::signalsAreNeitherIgnoredNorBlocked_data()
{
    QTest::addColumn<QList<int>>("ignored");
    QTest::addColumn<QList<int>>("blocked");
    // Both survive the program's start unless undone; real-time signals too.
    QTest::newRow("ignored and blocked") << QList<int>{SIGINT, SIGRTMIN + 5} << QList<int>{SIGUSR2, SIGRTMAX};
    // As make leaves them for every command it runs, a package build's too.
    QTest::newRow("ignored signals that glibc keeps for itself") << QList<int>{32, 33} << QList<int>{};
}

void TestRunAppleScript::signalsAreNeitherIgnoredNorBlocked()
{
    QFETCH(QList<int>, ignored);
    QFETCH(QList<int>, blocked);
    QVERIFY(InstallInterpreter("cat >/dev/null; grep -E '^Sig(Blk|Ign)' /proc/$$/status | tr '\\n\\t' '  '"));
    // Zeroed apart from the handler: no flags and an empty mask.
    KernelAction ignore{};
    ignore.handler = SIG_IGN;
    std::vector<KernelAction> previousActions(ignored.size());
    bool allIgnored = true;
    // The call stands to the left of the && so that it is made for every signal, even after one
    // has failed. Otherwise some entries of previousActions would not hold the real earlier action
    // when they are put back.
    for (qsizetype i = 0; i < ignored.size(); ++i)
        allIgnored = SetKernelAction(ignored[i], ignore, &previousActions[i]) && allIgnored;
    sigset_t blockedSet;
    sigset_t previousMask;
    sigemptyset(&blockedSet);
    // The mask belongs to the calling thread, and a child starts with the mask of the thread that
    // created it, so blocking here is enough to put the runner to the test.
    for (const int signalNumber : blocked)
        sigaddset(&blockedSet, signalNumber);
    ::pthread_sigmask(SIG_BLOCK, &blockedSet, &previousMask);
    QObject parent;
    const QString seen = Global::RunAppleScript(QStringLiteral("ignored"), &parent, true);
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    // Actions and mask are restored before the checks below, which return from the test when they
    // fail.
    for (qsizetype i = 0; i < ignored.size(); ++i)
        SetKernelAction(ignored[i], previousActions[i], nullptr);
    QVERIFY(allIgnored);
    // Sixteen hexadecimal digits, one bit per signal with signal n at bit n - 1. Had SIGINT,
    // number 2, stayed ignored, SigIgn would end in 2 instead of 0.
    QCOMPARE(seen, QStringLiteral("SigBlk: 0000000000000000 SigIgn: 0000000000000000"));
}

void TestRunAppleScript::missingInterpreterGivesEmptyText()
{
    // The result is not checked, since the file may be gone already. Tests that need an
    // interpreter install their own, so nothing has to be put back.
    QFile::remove(Global::ResourcesFolder() + QStringLiteral("/osascript"));
    QObject parent;
    QCOMPARE(Global::RunAppleScript(QStringLiteral("do shell script \"vm_stat\""), &parent, true), QString());
}

void TestRunAppleScript::interpreterLeadsAProcessGroupOfItsOwn()
{
    // The fifth field of /proc/<pid>/stat is the process group. Four fields are skipped by
    // position, which works because the program's name, the second one, has no blank in it.
    QVERIFY(InstallInterpreter("read -r _ _ _ _ group _ < /proc/$$/stat; echo \"$group $$\""));
    QObject parent;
    const QStringList groupAndProcess =
        Global::RunAppleScript(QStringLiteral("ignored"), &parent, true).split(QLatin1Char(' '));
    QCOMPARE(groupAndProcess.size(), 2);
    // A process leads its group when the group's number is its own id. The tests of hung
    // interpreters build on this: one signal to the group then reaches the children too.
    QCOMPARE(groupAndProcess.first(), groupAndProcess.last());
}

void TestRunAppleScript::hungInterpreterIsKilledWithWhatItStarted()
{
    QVERIFY(InstallInterpreter(HangingInterpreter));
    // Removes the ids noted by an earlier test, whose processes have long ended and would make the
    // checks below pass for nothing.
    QFile::remove(Global::ResourcesFolder() + QStringLiteral("/self"));
    QObject parent;
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(Global::RunAppleScript(QStringLiteral("ignored"), &parent, true, 500), QString());
    // The deadline is 500 ms and the child sleeps for 300 s. Anything under 5 s therefore shows
    // that the runner gave up, with slack for a busy machine.
    QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));

    const qint64 interpreter = RecordedNumber(QStringLiteral("self"));
    const qint64 child = RecordedNumber(QStringLiteral("child"));
    QVERIFY(interpreter > 0 && child > 0);
    // Tried repeatedly because the processes may end shortly after the call has returned. The
    // waiting also runs the event loop, through which the process object gets deleted.
    QTRY_VERIFY(HasEnded(interpreter));
    QTRY_VERIFY(HasEnded(child));
    QTRY_VERIFY(parent.findChildren<ScriptProcess*>().isEmpty());
}

void TestRunAppleScript::endlessOutputIsGivenUp_data()
{
    QTest::addColumn<QByteArray>("writer");
    QTest::addColumn<qsizetype>("outputLimit");

    // 100 MB: far past every limit, yet no more than a runner that kept it
    // all could bear.
    const QByteArray flood = "yes 'Pages free: 262144.' | head -c 100000000";
    QTest::newRow("without pause, past a memory report's limit") << flood << LongestMemoryReport;
    QTest::newRow("without pause, past the limit of any script") << flood << Global::ScriptOutputLimit;
    // A line of 20 bytes every 20 ms comes to some 500 bytes before the deadline of 500 ms, so it
    // is time and not volume that ends this one.
    QTest::newRow("slowly, never pausing long enough to end its answer, until the deadline")
        << QByteArray("while :; do echo 'Pages free: 262144.'; sleep 0.02; done") << LongestMemoryReport;
}

void TestRunAppleScript::endlessOutputIsGivenUp()
{
    QFETCH(QByteArray, writer);
    QFETCH(qsizetype, outputLimit);
    QVERIFY(InstallInterpreter(EndlessInterpreter(writer)));
    QFile::remove(Global::ResourcesFolder() + QStringLiteral("/self"));
    QObject parent;
    // Taken just before the call, so that the peaks of earlier rows are already counted in it.
    const long peakBefore = PeakResidentKiB();
    QElapsedTimer waited;
    waited.start();
    // An answer given up on yields empty text, not the part that had arrived.
    QCOMPARE(Global::RunAppleScript(QStringLiteral("ignored"), &parent, true, 500, outputLimit), QString());
    QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
    // What it wrote was not kept: a few times the limit at most, in either form.
    QVERIFY2(PeakResidentKiB() - peakBefore < 16384, qPrintable(QString::number(PeakResidentKiB() - peakBefore)));

    const qint64 interpreter = RecordedNumber(QStringLiteral("self"));
    const qint64 child = RecordedNumber(QStringLiteral("child"));
    QVERIFY(interpreter > 0 && child > 0);
    QTRY_VERIFY(HasEnded(interpreter));
    QTRY_VERIFY(HasEnded(child));
    QTRY_VERIFY(parent.findChildren<ScriptProcess*>().isEmpty());
}

void TestRunAppleScript::runToEnd_data()
{
    QTest::addColumn<QByteArray>("interpreter");
    QTest::addColumn<bool>("fails");
    // Carried as an int, so that the enumeration need not be made known to Qt's meta-type system
    // for the table.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");

    const int refused = int(Global::ScriptFailure::Kind::Refused);
    // The 0 only fills the column: runToEnd returns before it compares the kind of a success.
    QTest::newRow("status 0") << QByteArray("cat >/dev/null; echo result") << false << 0 << QString();
    // The position and "execution error:" in front and the error number in brackets behind are cut
    // off, leaving the sentence meant for the user.
    QTest::newRow("refusal in the platform's words")
        << QByteArray("echo '0:115: execution error: The login item cannot be made: no room. (-10000)' >&2; exit 1")
        << true << refused << QStringLiteral("The login item cannot be made: no room.");
    // The blank line is not taken for the last one, and a status of 3 counts as a refusal just as
    // 1 does.
    QTest::newRow("last line of several")
        << QByteArray("printf 'warming up\\nfirst: cold\\n\\n' >&2; echo 'second: worse' >&2; exit 3") << true
        << refused << QStringLiteral("second: worse");
    QTest::newRow("status without a word") << QByteArray("exit 1") << true << refused << QString();
    // Death by a signal that the runner did not send is a refusal without a reason, not a timeout.
    QTest::newRow("killed by a signal") << QByteArray("kill -9 $$") << true << refused << QString();
    QTest::newRow("hung") << HangingInterpreter << true << int(Global::ScriptFailure::Kind::TimedOut) << QString();
    // exec lets yes take over the shell's process. What it has complained of by the deadline is
    // not passed on: the reason stays empty.
    QTest::newRow("complaining without end") << EndlessInterpreter("exec yes 'no room' >&2") << true
                                             << int(Global::ScriptFailure::Kind::TimedOut) << QString();
}

void TestRunAppleScript::runToEnd()
{
    QFETCH(QByteArray, interpreter);
    QFETCH(bool, fails);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QVERIFY(InstallInterpreter(interpreter));
    QObject parent;
    // Unlike RunAppleScript, this waits for the interpreter's exit and not for a pause in its
    // output. The 500 ms is the limit for the whole run.
    const std::optional<Global::ScriptFailure> failure =
        Global::RunAppleScriptToEnd(QStringLiteral("ignored"), &parent, 500);
    QCOMPARE(failure.has_value(), fails);
    if (!failure)
        return;
    QCOMPARE(int(failure->kind), kind);
    QCOMPARE(failure->reason, reason);
}

void TestRunAppleScript::missingInterpreterCannotRunToEnd()
{
    QFile::remove(Global::ResourcesFolder() + QStringLiteral("/osascript"));
    QObject parent;
    const std::optional<Global::ScriptFailure> failure = Global::RunAppleScriptToEnd(QString(), &parent);
    QVERIFY(failure);
    // A program that could not be started is told apart from one that ran and refused, which would
    // give Refused.
    QCOMPARE(failure->kind, Global::ScriptFailure::Kind::NotStarted);
}

QTEST_GUILESS_MAIN(TestRunAppleScript)
#include "tst_runapplescript.moc"
