// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterpreterRun.h"
#include "MountNamespaceProbe.h"
#include "ParsedScript.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Compares two ways of answering "vm_stat": the bundle's program run directly, and the interpreter
// given a script that asks for it. RunOnFigures puts prepared texts over /proc/meminfo and
// /proc/vmstat in a private mount namespace, runs a program there under strace and returns its
// output together with counts taken from the trace. The data rows supply the figures, and the
// direct run supplies what the interpreter must then reproduce without creating a process. The
// last test leaves the program out of the bundle and expects one from PATH to be started instead.
const QByteArray kMemInfo = "MemTotal:        1048576 kB\n"
                            "MemFree:          409600 kB\n"
                            "Active:           307200 kB\n"
                            "Inactive:         204800 kB\n"
                            "Active(file):     204800 kB\n"
                            "Inactive(file):   153600 kB\n"
                            "AnonPages:        153600 kB\n";
const QByteArray kVmStat = "pgpgin 40000\npgpgout 8000\npswpin 30\npswpout 50\npgfault 123456\n";
// The same options serve the availability probe and the real runs, so a skip is decided on what
// RunOnFigures will ask for. Mapping the caller to root inside the user namespace is what permits
// the bind mounts.
const QStringList kFiguresNamespace{QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                    QStringLiteral("--mount")};

struct TracedRun
{
    // unshare and sh replace themselves by exec and strace passes on its tracee's status, so this
    // is the exit code of the traced program.
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    // Every program started from the first, which is the one asked for.
    int programStarts = 0;
    // Counted apart from programStarts, because a fork that is not followed by an exec would leave
    // that count at 1.
    int processesCreated = 0;
};

// Runs program where /proc/meminfo and /proc/vmstat read as the given texts,
// so two runs meet the same figures, and counts the processes it starts.
std::optional<TracedRun> RunOnFigures(const QString& program, const QStringList& arguments, const QByteArray& input,
                                      const QByteArray& memInfo, const QByteArray& vmStat)
{
    QTemporaryDir folder;
    QFile memInfoFile(folder.filePath(QStringLiteral("meminfo")));
    QFile vmStatFile(folder.filePath(QStringLiteral("vmstat")));
    if (!folder.isValid() || !memInfoFile.open(QIODevice::WriteOnly) || memInfoFile.write(memInfo) != memInfo.size()
        || !vmStatFile.open(QIODevice::WriteOnly) || vmStatFile.write(vmStat) != vmStat.size())
        return std::nullopt;
    // Closing flushes what QFile still buffers; the program would otherwise read a mounted file
    // that is not yet complete.
    memInfoFile.close();
    vmStatFile.close();
    const QString trace = folder.filePath(QStringLiteral("trace"));

    // The && chain ends the script if a mount fails. strace then never runs, no trace file appears
    // and the function returns nothing, so figures of the real machine are not mistaken for the
    // given ones.
    const QString script = QStringLiteral("mount --bind \"$1\" /proc/meminfo && mount --bind \"$2\" /proc/vmstat "
                                          "&& shift 2 && exec \"$@\"");
    QProcess run;
    // The lone "sh" fills $0, so the two files become $1 and $2 and the shift leaves the strace
    // command. strace starts after the mounts, which keeps the mount commands out of the counts.
    run.start(QStringLiteral("unshare"),
              kFiguresNamespace
                  + QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                                memInfoFile.fileName(), vmStatFile.fileName(), QStringLiteral("strace"),
                                QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                                QStringLiteral("trace=execve,fork,vfork,clone,clone3"), QStringLiteral("-o"), trace,
                                program}
                  + arguments);
    run.write(input);
    run.closeWriteChannel();
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit)
        return std::nullopt;

    QFile traceFile(trace);
    if (!traceFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    TracedRun traced{run.exitCode(), run.readAllStandardOutput(), run.readAllStandardError()};
    for (const QByteArray& line : traceFile.readAll().split('\n')) {
        // With -f and -o strace puts the process id first, hence the blank before the name. A call
        // split over two lines counts once, by its first half. A failed execve counts as well.
        if (line.contains(" execve(") && !line.contains("resumed>"))
            ++traced.programStarts;
        else if (QRegularExpression(QStringLiteral(" (fork|vfork|clone3?)\\("))
                     .match(QString::fromLatin1(line))
                     .hasMatch())
            ++traced.processesCreated;
    }
    return traced;
}

}

// The interpreter answers "vm_stat" with the bundle's own code, linked in:
// the same bytes as running the program, without starting it.
class OsascriptVmStatTest : public QObject
{
    Q_OBJECT

private slots:
    void answersAsTheProgramWould_data();
    void answersAsTheProgramWould();
    void startsTheProgramWhenTheBundleHasNone();
};

void OsascriptVmStatTest::answersAsTheProgramWould_data()
{
    QTest::addColumn<QByteArray>("memInfo");
    QTest::addColumn<QByteArray>("vmStat");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("whole report") << kMemInfo << kVmStat << 0;
    QTest::newRow("no event counters") << kMemInfo << QByteArray() << 0;
    // The rows share kMemInfo, and replace changes its object in place, so this one works on a
    // copy. Without the MemTotal name the program must fail, which covers the error path.
    QTest::newRow("memory report without its total")
        << QByteArray(kMemInfo).replace("MemTotal", "MemWhole") << kVmStat << 1;
}

// The direct run comes first and is checked against the row, so that the interpreter is compared
// with a result already known to be right.
void OsascriptVmStatTest::answersAsTheProgramWould()
{
    QFETCH(QByteArray, memInfo);
    QFETCH(QByteArray, vmStat);
    QFETCH(int, exitCode);
    if (const QString unavailable = MountNamespaceUnavailable(kFiguresNamespace); !unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));

    const QString resources = ResourcesFolder();
    const std::optional<TracedRun> program =
        RunOnFigures(resources + QStringLiteral("/vm_stat"), {}, QByteArray(), memInfo, vmStat);
    QVERIFY(program);
    QCOMPARE(program->exitCode, exitCode);
    QCOMPARE(program->programStarts, 1);

    const std::optional<TracedRun> answer = RunOnFigures(resources + QStringLiteral("/osascript"), kArguments,
                                                         "do shell script \"vm_stat\"", memInfo, vmStat);
    QVERIFY(answer);
    QCOMPARE(answer->programStarts, 1);
    // No fork, vfork or clone in the trace means that the interpreter produced the answer itself,
    // not through a shell or a child.
    QCOMPARE(answer->processesCreated, 0);
    QCOMPARE(answer->exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY(program->output.startsWith("Mach Virtual Memory Statistics:"));
        QCOMPARE(answer->output, ShellResultText(program->output));
        QCOMPARE(answer->errors, QByteArray());
    } else {
        // The program's complaint first, then the interpreter's own line.
        QCOMPARE(answer->output, QByteArray());
        // The whole script is 25 characters, 16 up to the quote and 9 for the quoted word, so 0:25
        // spans the command.
        QVERIFY2(answer->errors.startsWith(program->errors + "0:25: execution error: "), answer->errors.constData());
        QVERIFY(program->errors.startsWith("vm_stat: /proc/meminfo: "));
    }
}

// Only the bundle's own program is known to be the code linked in; without
// it the word means whatever the search path finds, as in a shell.
void OsascriptVmStatTest::startsTheProgramWhenTheBundleHasNone()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString resources = root.filePath(QStringLiteral("Kestrova.app/Contents/Resources"));
    QVERIFY(QDir().mkpath(resources));
    // Only the interpreter is copied, so the new bundle folder holds no vm_stat.
    QVERIFY(QFile::copy(ResourcesFolder() + QStringLiteral("/osascript"), resources + QStringLiteral("/osascript")));
    const QString tools = root.filePath(QStringLiteral("tools"));
    QVERIFY(WriteProgram(tools + QStringLiteral("/vm_stat"), "echo found on the path"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tools folder comes first, so its vm_stat wins over one in the system folders, which stay
    // on the path for the shell itself.
    environment.insert(QStringLiteral("PATH"), tools + QStringLiteral(":/usr/bin:/bin"));
    const std::optional<InterpreterRun> run =
        RunInterpreter("do shell script \"vm_stat\"", kArguments, environment, resources);
    QVERIFY(run);
    QCOMPARE(run->exitCode, 0);
    QCOMPARE(run->output, QByteArray("found on the path\n"));
}

QTEST_GUILESS_MAIN(OsascriptVmStatTest)
#include "tst_osascript_vmstat.moc"
