// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "ProcessProbe.h"
#include "ToolProbe.h"
#include "freeing/NothingFreedReason.h"
#include "freeing/WorkerThread.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs WorkerThread against small shell scripts installed in place of the tool, and checks which
// signals come out, in which order, and what becomes of the processes. Before a test, init() gives
// it an empty scratch folder, an empty event list and no installed tool. The test then installs a
// script, has Record() turn the worker's signals into strings in events, calls Start() and waits
// for the expected list. Scripts tell the test their arguments or process ids through files in the
// scratch folder. Record() must come before Start(), or early signals would be missed.
bool InstallTool(const QByteArray& body)
{
    return InstallFakeProgram(QStringLiteral("tarnwell"), body);
}

// Reads the peak resident size from the VmHWM line of Linux's process status. "VmHWM:" is six
// characters, so mid(6) leaves the padded figure and its unit, and the first word after trimming
// is the number. Gives -1 when there is no such line, which the caller rules out by asking for
// more than 0.
qint64 PeakResidentKiB()
{
    for (const QByteArray& line : ReadWhenThere(QStringLiteral("/proc/self/status")).split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Moves the test bundle's Resources folder aside for as long as it lives.
class ResourcesAside
{
public:
    ResourcesAside()
        : folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"))
        , aside(folder + QStringLiteral(".aside"))
    {
        // When the rename fails, moved stays false and the destructor leaves the folders alone.
        moved = QDir().rename(folder, aside);
    }
    // Also runs when a failed check returns early from the test, so later tests find the folder in
    // its place again.
    ~ResourcesAside()
    {
        if (moved)
            QDir().rename(aside, folder);
    }
    bool moved = false;

private:
    // Must stay declared before aside: members are initialized in the order of declaration, and
    // aside is built from folder.
    QString folder;
    QString aside;
};

}

class TestWorkerThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void toolGetsOneByteCount_data();
    void toolGetsOneByteCount();
    void missingToolFailsThenFinishes();
    void howTheToolEndsIsReported_data();
    void howTheToolEndsIsReported();
    void abortKillsAHangingTool();
    void toolThatSpeaksEndsTheRunAndIsStopped();
    void startDuringARunLeavesItAlone();
    void manyAbortsInARow();
    void abortEndsTheToolsChildren();
    void floodedStandardErrorIsNotKept();
    void toolPathWithoutResources();

private:
    std::unique_ptr<QTemporaryDir> scratch;
    QStringList events;
    void Record(WorkerThread& worker);
};

void TestWorkerThread::init()
{
    // Replacing the old QTemporaryDir deletes its folder along with the files the previous test's
    // scripts wrote.
    scratch = std::make_unique<QTemporaryDir>();
    events.clear();
    QFile::remove(WorkerThread::ToolPath());
}

// Delivered through the worker itself, so what an earlier test's worker
// left queued goes with it.
void TestWorkerThread::Record(WorkerThread& worker)
{
    // The worker object lives in the test's thread, so signals emitted from the running thread are
    // queued to it. The list is thus changed in one thread, and grows only while the event loop
    // turns, which is why the tests wait for it with QTRY macros.
    connect(&worker, &WorkerThread::Failed, &worker,
            [this](const ToolFailure& failure) { events << QStringLiteral("Failed: ") + failure.Reason(); });
    connect(&worker, &WorkerThread::terminated, &worker, [this] { events << QStringLiteral("terminated"); });
    connect(&worker, &WorkerThread::NothingFreed, &worker,
            [this](ToolReport report) { events << QStringLiteral("NothingFreed: ") + NothingFreedReason::Of(report); });
    connect(&worker, &QThread::finished, &worker, [this] { events << QStringLiteral("finished"); });
}

// The expected argument is free + inactive + a margin of 104857600 bytes, held at 2^63 - 1. For
// example, 1073741824 + 2147483648 + 104857600 = 3326083072.
void TestWorkerThread::toolGetsOneByteCount_data()
{
    QTest::addColumn<qlonglong>("free");
    QTest::addColumn<qlonglong>("inactive");
    QTest::addColumn<QByteArray>("argument");

    QTest::newRow("nothing free adds the margin") << 0LL << 0LL << QByteArray("104857600");
    QTest::newRow("past 2^31") << 2147483648LL << 0LL << QByteArray("2252341248");
    QTest::newRow("free and inactive") << 1073741824LL << 2147483648LL << QByteArray("3326083072");
    // Cut to 32 bits, this sum would shrink to the bare margin of 104857600, so the row tells a
    // narrow count from a wide one.
    QTest::newRow("past 2^32") << 4294967296LL << 4294967296LL << QByteArray("8694792192");
    // The largest figures a report may give: their sum stays at the largest count.
    QTest::newRow("sum past 2^63") << 9223372036854771712LL << 9223372036854771712LL
                                   << QByteArray("9223372036854775807");
    QTest::newRow("past 2^63 by the margin alone") << 9223372036854771712LL << 0LL << QByteArray("9223372036854775807");
    // The sum is 9223372036854775800, seven below the largest count, and must come through exact,
    // not rounded up to the limit.
    QTest::newRow("just inside 2^63 with the margin")
        << 9223372036749918200LL << 0LL << QByteArray("9223372036854775800");
}

void TestWorkerThread::toolGetsOneByteCount()
{
    QFETCH(qlonglong, free);
    QFETCH(qlonglong, inactive);
    QFETCH(QByteArray, argument);
    const QString record = scratch->filePath(QStringLiteral("arguments"));
    // printf repeats its format for each argument, so the record holds the argument count on the
    // first line and then one argument to a line. The leading "1" expected below shows that
    // nothing else was passed.
    QVERIFY(InstallTool("printf '%s\\n' \"$#\" \"$@\" > '" + record.toUtf8() + "'"));

    WorkerThread worker;
    Record(worker);
    worker.Start(free, inactive);
    QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{QStringLiteral("finished")}, 10000);
    QCOMPARE(ReadWhenThere(record), "1\n" + argument + '\n');
}

// Installs nothing and relies on init() having removed the tool.
void TestWorkerThread::missingToolFailsThenFinishes()
{
    WorkerThread worker;
    Record(worker);
    worker.Start(0, 0);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QTRY_COMPARE_WITH_TIMEOUT(
        events, (QStringList{QStringLiteral("Failed: The freeing tool is missing."), QStringLiteral("finished")}),
        10000);
}

void TestWorkerThread::howTheToolEndsIsReported_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QStringList>("expected");

    const QString finished = QStringLiteral("finished");
    const auto nothingFreed = [&finished](const char* why) {
        return QStringList{QStringLiteral("NothingFreed: Nothing: ") + QLatin1String(why), finished};
    };
    const auto failed = [&finished](const char* why) {
        return QStringList{QStringLiteral("Failed: The freeing tool ") + QLatin1String(why), finished};
    };
    // Ends at "result=" so that each row below can add its own result and details.
    const QByteArray head = "echo freed=0 cache_released=0 method=memory-pressure result=";
    QTest::newRow("freed") << QByteArray("echo freed=8192 cache_released=8192 method=cgroup-reclaim result=complete")
                           << true << QStringList{finished};
    QTest::newRow("out of reach") << head + "stopped rule=out-of-reach" << true
                                  << nothingFreed("out of reach above the safety floor");
    QTest::newRow("busy") << head + "busy" << true << nothingFreed("another run is under way");
    QTest::newRow("already free") << head + "nothing-to-do reason=already-free" << true
                                  << nothingFreed("enough is already free");
    QTest::newRow("silent success") << QByteArray("exit 0") << true << QStringList{finished};
    // The script's own words on standard error must not turn up in the reported reason.
    QTest::newRow("gave up") << QByteArray("echo 'tarnwell: no' >&2; exit 1") << true << failed("ended with status 1.");
    QTest::newRow("usage") << QByteArray("exit 2") << true << failed("ended with status 2.");
    // $$ is the shell's own process id, so the script dies by the signal and does not exit with a
    // status.
    QTest::newRow("killed") << QByteArray("kill -KILL $$") << true << failed("was killed by signal 9.");
    QTest::newRow("alarm") << QByteArray("kill -ALRM $$") << true << failed("was killed by signal 14.");
    QTest::newRow("not executable") << QByteArray("exit 0") << false << failed("could not be started.");
}

void TestWorkerThread::howTheToolEndsIsReported()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, executable);
    QFETCH(QStringList, expected);
    QVERIFY(InstallTool(body));
    // Without the execute bit the file exists but cannot be run, which has to be reported
    // differently from a missing tool.
    if (!executable)
        QVERIFY(QFile::setPermissions(WorkerThread::ToolPath(), QFile::ReadOwner | QFile::WriteOwner));

    WorkerThread worker;
    Record(worker);
    worker.Start(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(events, expected, 10000);
    // Leaves time for a late or doubled signal, which the second comparison would then show.
    QTest::qWait(100);
    QCOMPARE(events, expected);
}

void TestWorkerThread::abortKillsAHangingTool()
{
    const QString pidFile = scratch->filePath(QStringLiteral("pid"));
    // exec replaces the shell and keeps its process id, so the recorded id is that of the sleep
    // itself.
    QVERIFY(InstallTool("echo $$ > '" + pidFile.toUtf8() + "'; exec sleep 60"));

    WorkerThread worker;
    Record(worker);
    worker.Start(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ReadWhenThere(pidFile).isEmpty(), 10000);
    const QByteArray pid = ReadWhenThere(pidFile);

    worker.Abort();
    // Abort() must return with the thread already ended, though its signals may still wait in the
    // queue for the next line.
    QVERIFY(!worker.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{QStringLiteral("terminated"), QStringLiteral("finished")}), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(HasEnded(ProcessId(pid)), 10000);
}

void TestWorkerThread::toolThatSpeaksEndsTheRunAndIsStopped()
{
    const QString pidFile = scratch->filePath(QStringLiteral("pid"));
    // "working" is no report line, yet any output is to end the run. The sleep of 60 seconds
    // outlasts both waits, so the process has to be stopped for the test to pass.
    QVERIFY(InstallTool("echo $$ > '" + pidFile.toUtf8() + "'; echo working; exec sleep 60"));

    WorkerThread worker;
    Record(worker);
    worker.Start(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{QStringLiteral("finished")}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(HasEnded(ProcessId(ReadWhenThere(pidFile))), 10000);
}

void TestWorkerThread::startDuringARunLeavesItAlone()
{
    const QString starts = scratch->filePath(QStringLiteral("starts"));
    // Appends, so a second tool would add a line of its own: 105906176, from 1048576 plus the
    // margin.
    QVERIFY(InstallTool("echo \"$1\" >> '" + starts.toUtf8() + "'; exec sleep 60"));

    WorkerThread worker;
    Record(worker);
    worker.Start(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ReadWhenThere(starts).isEmpty(), 10000);
    worker.Start(1048576, 0);
    QTest::qWait(200);
    QVERIFY(worker.isRunning());
    worker.Abort();
    QCOMPARE(ReadWhenThere(starts), QByteArray("104857600\n"));
}

void TestWorkerThread::manyAbortsInARow()
{
    const QString pidFile = scratch->filePath(QStringLiteral("pid"));
    QVERIFY(InstallTool("echo $$ > '" + pidFile.toUtf8() + "'; exec sleep 60"));

    for (int i = 0; i < 200; ++i) {
        // Without this, the wait below could be satisfied by the process id of the round before.
        QFile::remove(pidFile);
        events.clear();
        WorkerThread worker;
        Record(worker);
        worker.Start(0, 0);
        // Every third abort comes while the thread is still starting the tool.
        if (i % 3 != 0)
            QTRY_VERIFY_WITH_TIMEOUT(!ReadWhenThere(pidFile).isEmpty(), 10000);
        worker.Abort();
        QVERIFY(!worker.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{QStringLiteral("terminated"), QStringLiteral("finished")}),
                                  10000);
        const QByteArray pid = ReadWhenThere(pidFile);
        // In a round aborted at once, the script may not have got as far as writing its id, and
        // there is then no process to look for.
        if (!pid.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(HasEnded(ProcessId(pid)), 10000);
    }
}

void TestWorkerThread::abortEndsTheToolsChildren()
{
    const QString childFile = scratch->filePath(QStringLiteral("child"));
    const QString pidFile = scratch->filePath(QStringLiteral("pid"));
    // The child's id is written before the shell's, so once pidFile has content childFile is
    // complete. The closing wait keeps the shell alive beside its child.
    QVERIFY(
        InstallTool("sleep 60 & echo $! > '" + childFile.toUtf8() + "'; echo $$ > '" + pidFile.toUtf8() + "'; wait"));

    WorkerThread worker;
    Record(worker);
    worker.Start(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ReadWhenThere(pidFile).isEmpty(), 10000);
    const QByteArray child = ReadWhenThere(childFile);
    QVERIFY(ProcessId(child) > 0);
    // Shows the child alive before the abort; otherwise its end afterwards would prove nothing.
    QVERIFY(!HasEnded(ProcessId(child)));

    worker.Abort();
    QTRY_VERIFY_WITH_TIMEOUT(HasEnded(ProcessId(ReadWhenThere(pidFile))), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(HasEnded(ProcessId(child)), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{QStringLiteral("terminated"), QStringLiteral("finished")}), 10000);
}

void TestWorkerThread::floodedStandardErrorIsNotKept()
{
    // Writes 512 MiB to standard error first and speaks on standard output only afterwards, so the
    // word that ends the run follows the flood.
    QVERIFY(InstallTool("head -c 536870912 /dev/zero >&2; echo done"));
    // The peak can only grow, so it has to be read before the run for the difference to show what
    // the run added. Keeping the whole flood would add about 524288 KiB against the 51200 allowed.
    const qint64 before = PeakResidentKiB();
    QVERIFY(before > 0);

    WorkerThread worker;
    Record(worker);
    worker.Start(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{QStringLiteral("finished")}, 60000);
    // Half a gigabyte went by; the program's peak may not move by a tenth of it.
    QVERIFY2(PeakResidentKiB() - before < 51200, QByteArray::number(PeakResidentKiB() - before));
}

void TestWorkerThread::toolPathWithoutResources()
{
    const QString contents = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    QCOMPARE(WorkerThread::ToolPath(), contents + QStringLiteral("/Resources/tarnwell"));

    const QString record = scratch->filePath(QStringLiteral("arguments"));
    const QString tool = contents + QStringLiteral("/tarnwell");
    {
        // The block bounds the time the folder is away; leaving it puts Resources back.
        ResourcesAside aside;
        QVERIFY(aside.moved);
        QCOMPARE(WorkerThread::ToolPath(), tool);

        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" > '" + record.toUtf8() + "'\n");
        // Must be closed before the worker starts it: closing writes out what is buffered, and
        // Linux refuses to execute a file still open for writing.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        WorkerThread worker;
        Record(worker);
        worker.Start(0, 0);
        QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{QStringLiteral("finished")}, 10000);
        // init() removes just the path ToolPath() gives at that time, which is the one under
        // Resources once the folder is back, so this script has to be removed here.
        QFile::remove(tool);
    }
    QCOMPARE(ReadWhenThere(record), QByteArray("104857600\n"));
}

// No widgets are used, so a core application is enough to supply the event loop and the
// application's folder.
QTEST_GUILESS_MAIN(TestWorkerThread)
#include "tst_workerthread.moc"
