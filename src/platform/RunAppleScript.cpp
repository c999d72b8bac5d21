#include "platform/Global.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int KillWaitMilliseconds = 100;

QString InterpreterPath()
{
    const QString configured = QStringLiteral(KESTROVA_SCRIPT_INTERPRETER);
    if (QDir::isAbsolutePath(configured))
        return configured;
    return Global::ResourcesFolder() + QLatin1Char('/') + configured;
}

// The interpreter leads a process group of its own, so that it can be
// killed with whatever it started, and dies with the program, however the
// program ends. What it writes to the unread channel goes nowhere; kept, it
// would pile up.
QProcess* StartInterpreter(const QString& script, QObject* parent, QProcess::ProcessChannel unread)
{
    const QStringList arguments{QStringLiteral("-l"), QStringLiteral("AppleScript")};
    auto* process = new QProcess(parent);
    if (unread == QProcess::StandardError)
        process->setStandardErrorFile(QProcess::nullDevice());
    else
        process->setStandardOutputFile(QProcess::nullDevice());
    process->setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process->start(InterpreterPath(), arguments, QIODevice::ReadWrite);
    // Bytes written before the interpreter is up are buffered by QProcess.
    process->write(script.toUtf8());
    process->closeWriteChannel();
    return process;
}

// Deleting a running QProcess waits for its end, up to 30 s; an interpreter
// that a killing does not end at once (stuck in a hung file system) is let
// go once the event loop has seen it end.
void Release(QProcess* process)
{
    if (process->state() != QProcess::NotRunning) {
        ::kill(-pid_t(process->processId()), SIGKILL);
        if (!process->waitForFinished(KillWaitMilliseconds)) {
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            return;
        }
    }
    process->deleteLater();
}

// "begin:end: execution error: message (code)", as the platform's
// interpreter words it, gives the message.
QString ReasonFrom(const QByteArray& standardError)
{
    const QStringList lines = QString::fromUtf8(standardError).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return QString();
    static const QRegularExpression decoration(
        QStringLiteral("^\\s*\\d+:\\d+:\\s*(execution|syntax) error:\\s*|\\s*\\(-?\\d+\\)\\s*$"));
    return QString(lines.last()).remove(decoration).trimmed();
}

}

QString Global::RunAppleScript(const QString& script, QObject* parent, bool wait, int limitMilliseconds)
{
    QProcess* process = StartInterpreter(script, parent, QProcess::StandardError);
    if (!wait)
        return QString();

    process->waitForReadyRead(limitMilliseconds);
    QByteArray output = process->readAllStandardOutput();
    Release(process);

    const qsizetype nul = output.indexOf('\0');
    if (nul >= 0)
        output.truncate(nul);
    return QString::fromLatin1(output).trimmed();
}

std::optional<Global::ScriptFailure> Global::RunAppleScriptToEnd(const QString& script, QObject* parent,
                                                                 int limitMilliseconds)
{
    QProcess* process = StartInterpreter(script, parent, QProcess::StandardOutput);
    const bool ended = process->waitForFinished(limitMilliseconds);
    const QProcess::ProcessError error = process->error();
    const bool succeeded = ended && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const QByteArray complaint = process->readAllStandardError();
    Release(process);

    if (succeeded)
        return std::nullopt;
    if (error == QProcess::FailedToStart)
        return ScriptFailure{ScriptFailure::Kind::NotStarted, QString()};
    if (!ended)
        return ScriptFailure{ScriptFailure::Kind::TimedOut, QString()};
    return ScriptFailure{ScriptFailure::Kind::Refused, ReasonFrom(complaint)};
}
