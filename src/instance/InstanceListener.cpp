// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceListener.h"

#include "instance/InstanceConnection.h"
#include "instance/InstanceSocket.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

InstanceListener::InstanceListener(int listeningSocket)
    : socket(listeningSocket)
    , notifier(listeningSocket, QSocketNotifier::Read)
{
    connect(&notifier, &QSocketNotifier::activated, this, &InstanceListener::AcceptPending);
    pause.setSingleShot(true);
    pause.setInterval(PauseMilliseconds);
    connect(&pause, &QTimer::timeout, &notifier, [this] { notifier.setEnabled(true); });
}

void InstanceListener::AcceptPending()
{
    // A bounded round per wake-up leaves a flood's victim its event loop.
    for (int round = 0; round < MaximumConnections; ++round) {
        const int peer = ::accept4(socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (peer >= 0) {
            Adopt(peer);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors or memory: the oldest connection makes room;
        // with none to give, the pending ones wait a moment in the queue,
        // and the socket keeps listening all the while.
        if (DropOldest())
            continue;
        notifier.setEnabled(false);
        pause.start();
        return;
    }
}

void InstanceListener::Adopt(int peer)
{
    if (!InstanceSocket::PeerIsOwnUser(peer)) {
        ::close(peer);
        return;
    }
    connections.removeIf([](const QPointer<InstanceConnection>& connection) { return connection.isNull(); });
    if (connections.size() >= MaximumConnections)
        DropOldest();
    auto* connection = new InstanceConnection(peer, this);
    connect(connection, &InstanceConnection::received, this, &InstanceListener::received);
    connections.append(connection);
}

bool InstanceListener::DropOldest()
{
    while (!connections.isEmpty()) {
        if (InstanceConnection* oldest = connections.takeFirst()) {
            delete oldest;
            return true;
        }
    }
    return false;
}
