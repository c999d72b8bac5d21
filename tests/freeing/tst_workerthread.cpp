#include "FakeResource.h"
#include "freeing/WorkerThread.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool InstallTool(const QByteArray& body)
{
    return InstallFakeProgram(QStringLiteral("tarnwell"), body);
}

QByteArray ReadWhenThere(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool ProcessGone(const QByteArray& pid)
{
    return !pid.isEmpty() && !QFile::exists(QStringLiteral("/proc/%1").arg(QString::fromLatin1(pid.trimmed())));
}

}

class TestWorkerThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void toolGetsOneByteCount_data();
    void toolGetsOneByteCount();
    void missingToolFailsThenFinishes();
    void abortKillsAHangingTool();
    void toolThatSpeaksEndsTheRunAndIsStopped();
    void startDuringARunLeavesItAlone();

private:
    std::unique_ptr<QTemporaryDir> scratch;
    QStringList events;
    void Record(WorkerThread& worker);
};

void TestWorkerThread::init()
{
    scratch = std::make_unique<QTemporaryDir>();
    events.clear();
    QFile::remove(WorkerThread::ToolPath());
}

void TestWorkerThread::Record(WorkerThread& worker)
{
    connect(&worker, &WorkerThread::Failed, this, [this] { events << QStringLiteral("Failed"); });
    connect(&worker, &WorkerThread::terminated, this, [this] { events << QStringLiteral("terminated"); });
    connect(&worker, &QThread::finished, this, [this] { events << QStringLiteral("finished"); });
}

void TestWorkerThread::toolGetsOneByteCount_data()
{
    QTest::addColumn<qlonglong>("free");
    QTest::addColumn<qlonglong>("inactive");
    QTest::addColumn<QByteArray>("argument");

    QTest::newRow("nothing free adds the margin") << 0LL << 0LL << QByteArray("104857600");
    QTest::newRow("past 2^31") << 2147483648LL << 0LL << QByteArray("2252341248");
    QTest::newRow("free and inactive") << 1073741824LL << 2147483648LL << QByteArray("3326083072");
    QTest::newRow("past 2^32") << 4294967296LL << 4294967296LL << QByteArray("8694792192");
}

void TestWorkerThread::toolGetsOneByteCount()
{
    QFETCH(qlonglong, free);
    QFETCH(qlonglong, inactive);
    QFETCH(QByteArray, argument);
    const QString record = scratch->filePath(QStringLiteral("arguments"));
    QVERIFY(InstallTool("printf '%s\\n' \"$#\" \"$@\" > '" + record.toUtf8() + "'"));

    WorkerThread worker;
    Record(worker);
    worker.Start(free, inactive);
    QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{QStringLiteral("finished")}, 10000);
    QCOMPARE(ReadWhenThere(record), "1\n" + argument + '\n');
}

void TestWorkerThread::missingToolFailsThenFinishes()
{
    WorkerThread worker;
    Record(worker);
    worker.Start(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{QStringLiteral("Failed"), QStringLiteral("finished")}), 10000);
}

void TestWorkerThread::abortKillsAHangingTool()
{
    const QString pidFile = scratch->filePath(QStringLiteral("pid"));
    QVERIFY(InstallTool("echo $$ > '" + pidFile.toUtf8() + "'; exec sleep 60"));

    WorkerThread worker;
    Record(worker);
    worker.Start(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ReadWhenThere(pidFile).isEmpty(), 10000);
    const QByteArray pid = ReadWhenThere(pidFile);

    worker.Abort();
    QVERIFY(!worker.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{QStringLiteral("terminated"), QStringLiteral("finished")}), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ProcessGone(pid), 10000);
}

void TestWorkerThread::toolThatSpeaksEndsTheRunAndIsStopped()
{
    const QString pidFile = scratch->filePath(QStringLiteral("pid"));
    QVERIFY(InstallTool("echo $$ > '" + pidFile.toUtf8() + "'; echo working; exec sleep 60"));

    WorkerThread worker;
    Record(worker);
    worker.Start(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{QStringLiteral("finished")}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ProcessGone(ReadWhenThere(pidFile)), 10000);
}

void TestWorkerThread::startDuringARunLeavesItAlone()
{
    const QString starts = scratch->filePath(QStringLiteral("starts"));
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

QTEST_GUILESS_MAIN(TestWorkerThread)
#include "tst_workerthread.moc"
