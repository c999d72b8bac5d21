// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Writes a file into the test's own Resources folder, where the code under
// test looks for its interpreter, tool or data. The file is replaced in one
// rename, so a process still reading the old one keeps reading the old one.
bool WriteResource(const QString& name, const QByteArray& contents);

// The same for a shell script that stands in for a program.
bool InstallFakeProgram(const QString& name, const QByteArray& shellBody);
