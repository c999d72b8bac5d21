// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterpreterRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ResourcesFolder()
{
    // canonicalPath() resolves the ".." and any symbolic links, and gives an empty string when the
    // folder does not exist.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")).canonicalPath();
}

std::optional<InterpreterRun> RunInterpreter(const QByteArray& script, const QStringList& arguments,
                                             const QProcessEnvironment& environment, const QString& resources,
                                             const QString& workingDirectory)
{
    QProcess interpreter;
    interpreter.setProcessEnvironment(environment);
    interpreter.setWorkingDirectory(workingDirectory);
    interpreter.start(resources + QStringLiteral("/osascript"), arguments);
    interpreter.write(script);
    // The script is still in QProcess's buffer here; the channel closes once it has been written,
    // so the interpreter reads all of it and then meets end of file.
    interpreter.closeWriteChannel();
    // An interpreter that never ends is a failed run, not a test that hangs
    // until CTest gives up on it.
    if (!interpreter.waitForFinished(RunLimitMilliseconds)) {
        // The second wait collects the killed process, so that QProcess is not destroyed while its
        // child still runs.
        interpreter.kill();
        interpreter.waitForFinished();
        return std::nullopt;
    }
    // A crash or a non-zero exit code is still a result; the caller has to look at exitStatus and
    // exitCode itself.
    return InterpreterRun{interpreter.exitStatus(), interpreter.exitCode(), interpreter.readAllStandardOutput(),
                          interpreter.readAllStandardError()};
}

bool WriteProgram(const QString& path, const QByteArray& shellBody)
{
    QFile program(path);
    // The chain stops at the first step that fails. flush() pushes the buffered text out, so a
    // failed write counts in the result, and the owner's execute right lets the script be started
    // by its path.
    return QDir().mkpath(QFileInfo(path).path()) && program.open(QIODevice::WriteOnly)
        && program.write("#!/bin/sh\n" + shellBody + '\n') > 0 && program.flush()
        && program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
