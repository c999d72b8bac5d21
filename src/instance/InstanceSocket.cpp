// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceSocket.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Later starts that find the queue full try again; a flood waits in the
// kernel no longer than this many connections deep.
constexpr int Backlog = 64;

int CloseKeepingError(int socket)
{
    const int error = errno;
    ::close(socket);
    errno = error;
    return -1;
}

bool ToSocketAddress(const QByteArray& address, sockaddr_un& socketAddress, socklen_t& length)
{
    socketAddress = {};
    socketAddress.sun_family = AF_UNIX;
    if (address.isEmpty() || address.size() >= qsizetype(sizeof socketAddress.sun_path))
        return false;
    std::memcpy(socketAddress.sun_path, address.constData(), size_t(address.size()));
    // An abstract name is exactly as long as given; a path ends at its NUL.
    const bool abstract = address.front() == '\0';
    length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(address.size()) + (abstract ? 0 : 1));
    return true;
}

// True once socket is ready for events, false at deadline or on an error.
bool AwaitReady(int socket, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd watched{socket, events, 0};
        const int result = ::poll(&watched, 1, int(deadline.remainingTime()));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

// A non-blocking socket at address that step has bound or connected, or -1
// with errno set.
template <typename Step> int SocketAt(const QByteArray& address, Step step)
{
    sockaddr_un socketAddress;
    socklen_t length = 0;
    if (!ToSocketAddress(address, socketAddress, length)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    return step(socket, reinterpret_cast<const sockaddr*>(&socketAddress), length) ? socket : CloseKeepingError(socket);
}

}

int InstanceSocket::Listen(const QByteArray& address)
{
    return SocketAt(address, [](int socket, const sockaddr* socketAddress, socklen_t length) {
        return ::bind(socket, socketAddress, length) == 0 && ::listen(socket, Backlog) == 0;
    });
}

int InstanceSocket::Connect(const QByteArray& address)
{
    return SocketAt(address, [](int socket, const sockaddr* socketAddress, socklen_t length) {
        int result = 0;
        do
            result = ::connect(socket, socketAddress, length);
        while (result != 0 && errno == EINTR);
        return result == 0;
    });
}

int InstanceSocket::ConnectToOwnServer(const QByteArray& address)
{
    const int socket = Connect(address);
    if (socket < 0)
        return -1;
    if (!PeerIsOwnUser(socket)) {
        ::close(socket);
        errno = EACCES;
        return -1;
    }
    return socket;
}

bool InstanceSocket::PeerIsOwnUser(int socket)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer
        && peer.uid == ::geteuid();
}

bool InstanceSocket::SendAll(int socket, QByteArrayView data, const QDeadlineTimer& deadline)
{
    while (!data.isEmpty()) {
        // A peer gone away is an answer, not a reason to die of SIGPIPE.
        const ssize_t sent = ::send(socket, data.data(), size_t(data.size()), MSG_NOSIGNAL);
        if (sent > 0) {
            data = data.sliced(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && AwaitReady(socket, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

std::optional<char> InstanceSocket::ReceiveByte(int socket, const QDeadlineTimer& deadline)
{
    for (;;) {
        char byte = 0;
        const ssize_t got = ::recv(socket, &byte, 1, 0);
        if (got == 1)
            return byte;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && AwaitReady(socket, POLLIN, deadline))
            continue;
        return std::nullopt;
    }
}
