// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

class QDeadlineTimer;

// The stream sockets that copies of one user talk through. An address is a
// file path, or, after a leading NUL, a name in Linux's abstract namespace,
// which no file permission guards: so both ends check who is at the other.
namespace InstanceSocket {

// A non-blocking socket connected to whatever listens at address, or -1
// with errno set.
int Connect(const QByteArray& address);

// A non-blocking socket listening at address, or -1 with errno set.
int Listen(const QByteArray& address);
// A non-blocking socket connected to a server of this user at address, or -1
// with errno set; EACCES when a server of another user answered there.
int ConnectToOwnServer(const QByteArray& address);
bool PeerIsOwnUser(int socket);

// Blocking exchanges on a non-blocking socket, each given up at deadline.
bool SendAll(int socket, QByteArrayView data, const QDeadlineTimer& deadline);
std::optional<char> ReceiveByte(int socket, const QDeadlineTimer& deadline);

}
