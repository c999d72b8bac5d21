// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <optional>

struct InterpreterRun
{
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = 0;
    QByteArray output;
    QByteArray errors;
};

// The test's own Resources folder, where the built helpers are copied.
QString ResourcesFolder();

inline const QStringList kArguments{QStringLiteral("-l"), QStringLiteral("AppleScript")};

// Far longer than any run of the interpreter takes.
constexpr int RunLimitMilliseconds = 30000;

// Runs the interpreter the way the program does: script on standard input,
// input closed, then read to the end; nothing when it is still running
// after RunLimitMilliseconds.
std::optional<InterpreterRun>
RunInterpreter(const QByteArray& script, const QStringList& arguments = kArguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
               const QString& resources = ResourcesFolder(), const QString& workingDirectory = QString());

// Writes a shell script that stands in for a program, making its folders.
bool WriteProgram(const QString& path, const QByteArray& shellBody);
