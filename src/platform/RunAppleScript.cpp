// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Global.h"
#include "platform/ResourcesFolder.h"
#include "platform/RunAppleScriptToEnd.h"
#include "platform/ScriptProcess.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Found once: the bundle does not move under a running program, and every
// sample would otherwise clean the same path again.
const QString& InterpreterPath()
{
    static const QString path = [] {
        const QString configured = QStringLiteral(KESTROVA_SCRIPT_INTERPRETER);
        if (QDir::isAbsolutePath(configured))
            return configured;
        return Global::ResourcesFolder() + QLatin1Char('/') + configured;
    }();
    return path;
}

bool StartInterpreter(ScriptProcess* process, const QString& script, ScriptProcess::Channel read)
{
    return process->Start(InterpreterPath(), {QStringLiteral("-l"), QStringLiteral("AppleScript")}, script.toUtf8(),
                          read);
}

// "begin:end: execution error: message (code)", as the platform's
// interpreter words it, gives the message.
QString ReasonFrom(const QByteArray& standardError)
{
    const QStringList lines = QString::fromUtf8(standardError).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return QString();
    // Both alternatives are removed, so "0:5: execution error: No access. (-10)" leaves "No
    // access."
    static const QRegularExpression decoration(
        QStringLiteral("^\\s*\\d+:\\d+:\\s*(execution|syntax) error:\\s*|\\s*\\(-?\\d+\\)\\s*$"));
    return QString(lines.last()).remove(decoration).trimmed();
}

}

QString Global::RunAppleScript(const QString& script, QObject* parent, bool wait, int limitMilliseconds,
                               qsizetype outputLimit)
{
    // Unread, output would pile up in a pipe until the interpreter blocks.
    auto* process = new ScriptProcess(parent);
    const bool started =
        StartInterpreter(process, script, wait ? ScriptProcess::Channel::StandardOutput : ScriptProcess::Channel::None);
    if (!wait) {
        process->LetRunOn();
        return QString();
    }

    const std::optional<QByteArray> read =
        started ? process->ReadFirstOutput(QDeadlineTimer(limitMilliseconds), outputLimit) : std::nullopt;
    process->Release();
    if (!read)
        return QString();

    QByteArray output = *read;
    const qsizetype nul = output.indexOf('\0');
    if (nul >= 0)
        output.truncate(nul);
    return QString::fromLatin1(output).trimmed();
}

std::optional<Global::ScriptFailure> Global::RunAppleScriptToEnd(const QString& script, QObject* parent,
                                                                 int limitMilliseconds)
{
    auto* process = new ScriptProcess(parent);
    const bool started = StartInterpreter(process, script, ScriptProcess::Channel::StandardError);
    const bool ended = started && process->WaitForEnd(QDeadlineTimer(limitMilliseconds));
    // Taken before Release, which may kill the run and so change how it ended.
    const bool succeeded = process->ExitedWithSuccess();
    const QByteArray complaint = process->Output();
    process->Release();

    if (succeeded)
        return std::nullopt;
    if (!started)
        return ScriptFailure{ScriptFailure::Kind::NotStarted, QString()};
    if (!ended)
        return ScriptFailure{ScriptFailure::Kind::TimedOut, QString()};
    return ScriptFailure{ScriptFailure::Kind::Refused, ReasonFrom(complaint)};
}
