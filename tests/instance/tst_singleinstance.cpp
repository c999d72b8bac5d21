// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "SocketProbe.h"
#include "TrayHost.h"
#include "instance/InstanceConnection.h"
#include "instance/InstanceSocket.h"
#include "settings/SettingsKeys.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Zero alone does not prove a delivery, since a first start with a sole -q ends the same way. The
// tests therefore also look at the running copy's window or at the start count.
const QString Delivered = QStringLiteral("exit 0");
const QString NotDelivered = QStringLiteral("exit 1");

// Call this only while the copy runs: processId() is 0 for a process that is not running, and
// kill() with 0 signals the test's whole process group.
pid_t Pid(const QProcess* copy)
{
    return static_cast<pid_t>(copy->processId());
}

// Each line in the returned file is one sample the copy took: the script
// interpreter it runs for every sample notes itself before doing its work.
QString CountSamples(const ProgramSandbox& sandbox)
{
    const QString interpreter = sandbox.ResourcesFolder() + QStringLiteral("/osascript");
    const QString log = sandbox.Path(QStringLiteral("samples"));
    // The wrapper takes over the interpreter's name and finds the real one through its own path
    // plus ".real". Doing this before the copy starts lets the log hold its first sample too.
    QFile::rename(interpreter, interpreter + QStringLiteral(".real"));
    QFile wrapper(interpreter);
    if (!wrapper.open(QIODevice::WriteOnly))
        return QString();
    // A bare echo appends one newline, so the number of newlines is the number of samples. The
    // exec then puts the real interpreter in the shell's place, which hands its output and exit
    // status on unchanged.
    wrapper.write("#!/bin/sh\necho >>'" + QFile::encodeName(log) + "'\nexec \"$0.real\" \"$@\"\n");
    // A file created through QFile is not executable, and the program could not run the wrapper
    // without this bit.
    wrapper.setPermissions(wrapper.permissions() | QFile::ExeOwner);
    return log;
}

// A file that cannot be opened counts as 0 lines, which suits a log that no sample has created
// yet.
int LineCount(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

// Entries in /proc/PID/fd are links, and those of sockets and pipes point at names that do not
// exist as files. QDir lists such links only with the System filter. Descriptors open on
// directories are left out.
int OpenDescriptors(qint64 processId)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(processId)).entryList(QDir::Files | QDir::System).size());
}

// Longer than the 108 bytes that Linux leaves for a path in a socket address, so a socket in such
// a folder cannot be addressed by its full path.
constexpr int LongPathLength = 120;

// A folder in the sandbox whose path is LongPathLength characters long.
QString LongFolder(const ProgramSandbox& sandbox)
{
    // The name fills what the sandbox path and one slash leave over: with a sandbox path of 40
    // characters it has 120 - 40 - 1 = 79 letters. The sandbox path has to be shorter than 119
    // characters for a name to remain.
    const QString path = sandbox.Path(QString(LongPathLength - sandbox.Path().size() - 1, QLatin1Char('h')));
    QDir().mkpath(path);
    return path;
}

// Environment edits: NAME=@FOLDER points NAME at a folder of the sandbox,
// NAME=@long at a long one; NAME= removes it.
QProcessEnvironment Edited(const ProgramSandbox& sandbox, const QStringList& edits)
{
    QProcessEnvironment environment = sandbox.Environment();
    for (const QString& edit : edits) {
        const QString name = edit.section(QLatin1Char('='), 0, 0);
        // Dropping the first character removes the @. "HOME=@long" gives "long", "TMPDIR=@home"
        // gives "home", and "XDG_RUNTIME_DIR=" gives an empty string, which the next step takes as
        // the order to remove the variable.
        const QString folder = edit.section(QLatin1Char('='), 1).mid(1);
        if (folder.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, folder == QLatin1String("long") ? LongFolder(sandbox) : sandbox.Path(folder));
    }
    return environment;
}

// Gives -1 when the process is gone or its status has no such line. From "VmRSS:   51234 kB" the
// first word after the colon is taken, here 51234.
int ResidentKilobytes(qint64 processId)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files in /proc report a size of 0, so the loop ends on an empty read instead of asking for
    // the end of the file. A blank line would still carry its newline and not end it early.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toInt();
    }
    return -1;
}

// Peers that connect and then hold their connection open, saying nothing
// or only the start of a message.
class Flood
{
public:
    // The peers are closed nowhere else, so the flood lasts exactly as long as this object.
    ~Flood()
    {
        for (const int peer : peers)
            ::close(peer);
    }
    // Connects count times, waiting whenever the copy's queue is full;
    // false when the copy stopped taking connections.
    bool Connect(const QByteArray& address, int count, const QByteArray& saying)
    {
        // One deadline covers all the connections together, not each of them.
        const QDeadlineTimer deadline(StartLimitMilliseconds);
        while (int(peers.size()) < count && !deadline.hasExpired()) {
            const int peer = InstanceSocket::Connect(address);
            // A refused attempt is not counted as a failure. The short sleep gives the copy time
            // to accept what is queued, and the same peer is tried again until the deadline.
            if (peer < 0) {
                QThread::msleep(1);
                continue;
            }
            // Stored before anything is written, so that the destructor closes this peer even if
            // the write below fails.
            peers.push_back(peer);
            if (!saying.isEmpty() && ::write(peer, saying.constData(), size_t(saying.size())) != saying.size())
                return false;
        }
        return int(peers.size()) == count;
    }

private:
    std::vector<int> peers;
};

}

// One running copy per user: later starts of the real program hand their
// command line to it, however long, whatever the environment says, and
// however the running copy was started, killed, frozen or flooded.
// A tray stands on the display throughout: a copy started hidden without
// one shows its window by itself after a while, so only beside a tray does
// its window on screen show that a later start's message reached it.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void laterStartShowsHiddenWindow_data();
    void laterStartShowsHiddenWindow();
    void quitOptionAloneEndsFirstStartSilently();
    void quitOptionWithAnotherArgumentRuns();
    void startAfterKilledCopyTakesOver();
    void quitCopyLeavesNoSocketBehind();
    void simultaneousStartsLeaveOneCopy();
    void frozenCopyMakesLaterStartFail();
    void environmentDoesNotSplitCopies_data();
    void environmentDoesNotSplitCopies();
    void runtimeDirectoryAppearingKeepsOneCopy();
    void descriptorFloodLeavesCopyReachable_data();
    void descriptorFloodLeavesCopyReachable();

private:
    std::unique_ptr<ProgramSandbox> sandbox;
    std::unique_ptr<TrayHost> tray;
};

void TestSingleInstance::initTestCase()
{
    // When initTestCase() fails, QTest runs none of the test functions, so a missing display gives
    // one clear message instead of a time-out in each test.
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
}

void TestSingleInstance::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
    tray = std::make_unique<TrayHost>();
    QVERIFY2(tray->Start(), "needs trayer");
}

void TestSingleInstance::cleanup()
{
    sandbox.reset();
    tray.reset();
}

void TestSingleInstance::laterStartShowsHiddenWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no arguments") << QStringList();
    QTest::newRow("two arguments") << QStringList{QStringLiteral("open"), QStringLiteral("now")};
    QTest::newRow("sole -q while a copy runs") << QStringList{QStringLiteral("-q")};
    // More than a message may carry: the start still means "show the program".
    QTest::newRow("80 kB argument") << QStringList{QString(80000, QLatin1Char('x'))};
    // Each byte above 127 becomes two in the message, so the limit falls inside one.
    QTest::newRow("80 kB of two-byte characters, limit inside one")
        << QStringList{QStringLiteral("a") + QString(20000, QChar(0xE9)), QString(20000, QChar(0xE9))};
}

void TestSingleInstance::laterStartShowsHiddenWindow()
{
    QFETCH(QStringList, arguments);
    sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QProcess* first = sandbox->Start();
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 1, StartLimitMilliseconds);
    const QString icon = AwaitEmbeddedIcon(*tray, first);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    QVERIFY(StaysUnmapped(first->processId(), 1000));

    QCOMPARE(EndOf(sandbox->Start(arguments)), Delivered);
    QCOMPARE(AwaitWindow(first), WindowMapped);
    // A start that only delivered built no main window of its own.
    QCOMPARE(sandbox->StoredStartCount(), 1);
}

void TestSingleInstance::quitOptionAloneEndsFirstStartSilently()
{
    // The watch has to run before the program starts, or a window that appeared briefly could be
    // missed.
    MapWatch watch;
    QVERIFY(watch.Start());

    QCOMPARE(EndOf(sandbox->Start({QStringLiteral("-q")})), QStringLiteral("exit 0"));
    QVERIFY(watch.Sync());
    QVERIFY(!watch.SawMap());
    const QDir config(sandbox->ConfigHome());
    // Hidden entries are listed too: the silent end must leave no settings file or folder of any
    // kind, so this start was not counted either.
    QCOMPARE(config.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestSingleInstance::quitOptionWithAnotherArgumentRuns()
{
    // A sole -q ends a first start, but with a second argument beside it the start is an ordinary
    // one with a window and a count.
    QProcess* copy = sandbox->Start({QStringLiteral("-q"), QStringLiteral("later")});
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    QCOMPARE(copy->state(), QProcess::Running);
    // Counted once the window is on the screen.
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 1, StartLimitMilliseconds);
}

void TestSingleInstance::startAfterKilledCopyTakesOver()
{
    QProcess* killed = sandbox->Start();
    QCOMPARE(AwaitWindow(killed), WindowMapped);
    // On Unix this sends SIGKILL, which a process cannot catch, so the copy gets no chance to tidy
    // up after itself.
    killed->kill();
    // Waiting for the end matters: a successor started too early could still meet the living copy.
    QCOMPARE(EndOf(killed), QStringLiteral("killed by signal %1").arg(SIGKILL));

    // The dead copy's lock and socket are still on disk; neither may hold up its successor.
    QProcess* successor = sandbox->Start();
    QCOMPARE(AwaitWindow(successor), WindowMapped);
    QCOMPARE(successor->state(), QProcess::Running);
    // A third start shows that the successor not only runs but also took over listening for later
    // ones.
    QCOMPARE(EndOf(sandbox->Start()), Delivered);
}

void TestSingleInstance::quitCopyLeavesNoSocketBehind()
{
    QProcess* copy = sandbox->Start();
    QByteArrayList addresses;
    // The assignment inside the condition keeps the addresses of the last poll for the checks
    // below, which need exactly one.
    QTRY_COMPARE_WITH_TIMEOUT((addresses = ListeningAddresses(copy->processId())).size(), 1, StartLimitMilliseconds);
    // Seeing the socket file now gives its absence at the end a meaning: it was there and has been
    // removed.
    QVERIFY(QFileInfo::exists(QFile::decodeName(addresses.first())));
    ::kill(Pid(copy), SIGTERM);
    // An exit code, and not "killed by signal", shows that the copy handled SIGTERM and ended in
    // its own way, which is when the socket can be removed.
    QCOMPARE(EndOf(copy), QStringLiteral("exit 0"));
    QVERIFY(!QFileInfo::exists(QFile::decodeName(addresses.first())));
}

void TestSingleInstance::simultaneousStartsLeaveOneCopy()
{
    std::vector<QProcess*> starts;
    // None of the starts is waited for, so that they compete for the place of the first copy.
    for (int i = 0; i < 20; ++i)
        starts.push_back(sandbox->Start());
    const auto ended = [&starts] {
        return int(std::count_if(starts.begin(), starts.end(),
                                 [](const QProcess* start) { return start->state() == QProcess::NotRunning; }));
    };
    // Waiting for at least 19 and then comparing with 19 separates two failures: too many
    // survivors run into the time-out, while 20 ended starts pass the wait and fail the comparison
    // with the number shown.
    QTRY_VERIFY_WITH_TIMEOUT(ended() >= 19, StartLimitMilliseconds);
    QCOMPARE(ended(), 19);

    // Reading the survivor below relies on the count just checked; if all 20 had ended, the search
    // would return the end of the list.
    const auto survivor = std::find_if(starts.begin(), starts.end(),
                                       [](const QProcess* start) { return start->state() == QProcess::Running; });
    for (QProcess* start : starts) {
        if (start != *survivor)
            QCOMPARE(EndOf(start), Delivered);
    }
    QCOMPARE(AwaitWindow(*survivor), WindowMapped);
    QCOMPARE((*survivor)->state(), QProcess::Running);
}

void TestSingleInstance::frozenCopyMakesLaterStartFail()
{
    // A stopped process still has its listening socket, and the kernel goes on queueing
    // connections for it. The later start can therefore connect but gets no answer, which leads to
    // a time-out and not to an immediate refusal.
    QProcess* frozen = sandbox->Start();
    QCOMPARE(AwaitWindow(frozen), WindowMapped);
    ::kill(Pid(frozen), SIGSTOP);

    QElapsedTimer waited;
    waited.start();
    QCOMPARE(EndOf(sandbox->Start()), NotDelivered);
    // The program gives up after its 5-second time-out, not before, not much later.
    const qint64 elapsed = waited.elapsed();
    QVERIFY2(elapsed >= 4500 && elapsed < 15000, qPrintable(QStringLiteral("gave up after %1 ms").arg(elapsed)));

    // The thawed copy finds the abandoned connection first and must survive it.
    ::kill(Pid(frozen), SIGCONT);
    QCOMPARE(EndOf(sandbox->Start()), Delivered);
    QCOMPARE(frozen->state(), QProcess::Running);
}

void TestSingleInstance::environmentDoesNotSplitCopies_data()
{
    QTest::addColumn<QStringList>("firstEdits");
    QTest::addColumn<QStringList>("laterEdits");
    QTest::addColumn<bool>("runtimeDirectory");
    const QString noRuntime = QStringLiteral("XDG_RUNTIME_DIR=");
    const QString longHome = QStringLiteral("HOME=@long");
    for (const bool runtimeDirectory : {false, true}) {
        const char* where = runtimeDirectory ? "user's runtime directory" : "no runtime directory";
        QTest::addRow("%s: runtime variable set, then unset", where)
            << QStringList() << QStringList{noRuntime} << runtimeDirectory;
        QTest::addRow("%s: runtime variable unset, then set", where)
            << QStringList{noRuntime} << QStringList() << runtimeDirectory;
        QTest::addRow("%s: temporary folders differ", where)
            << QStringList() << QStringList{QStringLiteral("TMPDIR=@home")} << runtimeDirectory;
        QTest::addRow("%s: 120-character home, no runtime variable", where)
            << QStringList{longHome, noRuntime} << QStringList{longHome, noRuntime} << runtimeDirectory;
    }
}

void TestSingleInstance::environmentDoesNotSplitCopies()
{
    QFETCH(QStringList, firstEdits);
    QFETCH(QStringList, laterEdits);
    QFETCH(bool, runtimeDirectory);
    QStringList launcher;
    if (runtimeDirectory) {
        if (::geteuid() != 0)
            QSKIP("only root can give the program a runtime directory of the test's own");
        if (const QString unavailable = ProgramSandbox::PrivateWorldUnavailable(); !unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        const QString runtime = sandbox->WorldRunUser() + QLatin1Char('/') + QString::number(::geteuid());
        QVERIFY(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        launcher = sandbox->InPrivateWorld();
    }
    sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QProcess* first = sandbox->Start({}, Edited(*sandbox, firstEdits), launcher);
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 1, StartLimitMilliseconds);
    const QString icon = AwaitEmbeddedIcon(*tray, first);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    QVERIFY(!HasMappedWindow(first->processId()));

    QCOMPARE(EndOf(sandbox->Start({}, Edited(*sandbox, laterEdits), launcher)), Delivered);
    QCOMPARE(AwaitWindow(first), WindowMapped);
    QCOMPARE(sandbox->StoredStartCount(), 1);
    if (runtimeDirectory) {
        const QDir runtime(sandbox->WorldRunUser() + QLatin1Char('/') + QString::number(::geteuid()));
        QVERIFY(!runtime.entryList({QStringLiteral("kestrova-*.lock")}, QDir::Files).isEmpty());
    }
}

void TestSingleInstance::runtimeDirectoryAppearingKeepsOneCopy()
{
    if (::geteuid() != 0)
        QSKIP("only root can give the program a runtime directory of the test's own");
    if (const QString unavailable = ProgramSandbox::PrivateWorldUnavailable(); !unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QProcess* first = sandbox->Start({}, sandbox->Environment(), sandbox->InPrivateWorld());
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 1, StartLimitMilliseconds);
    const QString icon = AwaitEmbeddedIcon(*tray, first);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));

    // As when the user logs in while a copy started outside any session runs.
    const QString runtime = sandbox->WorldRunUser() + QLatin1Char('/') + QString::number(::geteuid());
    QVERIFY(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!HasMappedWindow(first->processId()));
    QCOMPARE(EndOf(sandbox->Start({}, sandbox->Environment(), sandbox->InPrivateWorld())), Delivered);
    QCOMPARE(AwaitWindow(first), WindowMapped);
    QCOMPARE(sandbox->StoredStartCount(), 1);
}

void TestSingleInstance::descriptorFloodLeavesCopyReachable_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("halfSent");
    QTest::newRow("128 descriptors, silent peers") << QStringLiteral("128") << false;
    // Here the held connections alone exhaust the limit, so accepting fails.
    QTest::newRow("a few descriptors to spare, silent peers") << QStringLiteral("few") << false;
    // Only the copy's own bound keeps what it holds small.
    QTest::newRow("no limit, half-sent messages") << QString() << true;
}

void TestSingleInstance::descriptorFloodLeavesCopyReachable()
{
    QFETCH(QString, limit);
    QFETCH(bool, halfSent);
    rlimit descriptors{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &descriptors), 0);
    descriptors.rlim_cur = descriptors.rlim_max;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &descriptors), 0);
    const QString samples = CountSamples(*sandbox);
    QVERIFY(!samples.isEmpty());

    sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QStringList launcher;
    if (limit == QLatin1String("128"))
        launcher = QStringList{QStringLiteral("prlimit"), QStringLiteral("--nofile=128")};
    QProcess* copy = sandbox->Start({}, sandbox->Environment(), launcher);
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 1, StartLimitMilliseconds);
    const QString icon = AwaitEmbeddedIcon(*tray, copy);
    QVERIFY2(icon.startsWith(QLatin1String("0x")), qPrintable(icon));
    QByteArrayList addresses;
    QTRY_COMPARE_WITH_TIMEOUT((addresses = ListeningAddresses(copy->processId())).size(), 1, StartLimitMilliseconds);
    if (limit == QLatin1String("few")) {
        const QString few = QStringLiteral("--nofile=%1").arg(OpenDescriptors(copy->processId()) + 12);
        QCOMPARE(QProcess::execute(QStringLiteral("prlimit"),
                                   {QStringLiteral("--pid"), QString::number(copy->processId()), few}),
                 0);
    }
    // A header that promises the largest message, and half of it.
    QByteArray saying;
    if (halfSent)
        saying = InstanceConnection::Frame(QString(InstanceConnection::MaximumMessageBytes, QLatin1Char('x')))
                     .left(InstanceConnection::MaximumMessageBytes / 2);
    const int residentBefore = ResidentKilobytes(copy->processId());

    {
        Flood flood;
        const bool flooded = flood.Connect(addresses.first(), 1000, saying);
        const int residentGrowth = ResidentKilobytes(copy->processId()) - residentBefore;
        QVERIFY(!HasMappedWindow(copy->processId()));
        QCOMPARE(EndOf(sandbox->Start()), Delivered);
        QVERIFY(flooded);
        // 32 connections of at most 64 KiB each hold 2 MiB; the rest is the
        // allocator's slack. Holding every connection costs over 40 MiB here.
        QVERIFY2(residentGrowth < 8 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(residentGrowth)));
    }
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    const int taken = LineCount(samples);
    QTRY_VERIFY_WITH_TIMEOUT(LineCount(samples) > taken, StartLimitMilliseconds);
    QCOMPARE(EndOf(sandbox->Start()), Delivered);
}

// The test process shows no windows itself; only the programs it starts need the display.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
