// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>

// The sockets a running copy listens on, as addresses: a path, or a NUL and
// a name in the abstract namespace. Read from /proc as any user can.
QByteArrayList ListeningAddresses(qint64 processId);
