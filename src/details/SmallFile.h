// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Reads a file of the kernel's into buffer, at most capacity bytes, with
// plain system calls: a scan reads thousands of such files, and each QFile
// costs more than the reading. Returns the count of bytes read, or -1 when
// the file cannot be opened or read (a process that has ended, a file the
// user may not read).
qsizetype ReadSmallFile(const char* path, char* buffer, std::size_t capacity);

// The whole of a small file as bytes; empty when it cannot be read.
QByteArray ReadSmallFile(const QString& path);
