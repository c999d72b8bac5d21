// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

// The process id a process wrote down, alone on its line; 0 for anything
// else (nothing yet, or two ids from two starts), which no check takes for a
// process.
qint64 ProcessId(const QByteArray& recorded);

// Whether the process has ended. A zombie has ended too: only its reaping,
// by its parent or whoever adopted it, is left. An id of no process (0 or
// less) has not ended, so an id that was never written down fails the wait.
bool HasEnded(qint64 processId);
