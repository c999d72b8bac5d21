// SPDX-License-Identifier: GPL-3.0-or-later
#include "PressureClaim.h"

#include "ClaimRules.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using Tarnwell::ClaimAttempt;
using Tarnwell::PressureClaim;

constexpr auto kRetryInterval = std::chrono::milliseconds(20);

struct ClaimAddress
{
    sockaddr_un address{};
    socklen_t length = 0;
};

ClaimAddress Address()
{
    ClaimAddress claim;
    claim.address.sun_family = AF_UNIX;
    // The leading NUL makes the name abstract: no file, no permissions.
    std::memcpy(claim.address.sun_path + 1, Tarnwell::kPressureClaimName.data(), Tarnwell::kPressureClaimName.size());
    claim.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + Tarnwell::kPressureClaimName.size());
    return claim;
}

int CloseKeepingErrno(int fd)
{
    const int error = errno;
    ::close(fd);
    return error;
}

// A socket bound to the name and listening, or -1 with the errno in error.
// Waiting runs stay in its queue without being accepted: the kernel tells
// them when the holder ends, and the largest queue leaves room for all.
int Bind(int& error)
{
    const int fd = Tarnwell::BindClaimName();
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::listen(fd, SOMAXCONN) == 0)
        return fd;
    error = CloseKeepingErrno(fd);
    return -1;
}

// Connects to the holder without blocking on a full queue; the connected
// socket, or -1 with the errno in error.
int Connect(int& error)
{
    const ClaimAddress claim = Address();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&claim.address), claim.length) == 0)
        return fd;
    error = CloseKeepingErrno(fd);
    return -1;
}

// Binds the name, else connects to whoever holds it; fd is the bound
// socket or the connection, -1 for neither.
ClaimAttempt Attempt(int& fd)
{
    ClaimAttempt attempt;
    fd = Bind(attempt.bindError);
    if (fd >= 0 || attempt.bindError != EADDRINUSE)
        return attempt;
    fd = Connect(attempt.connectError);
    if (fd < 0)
        return attempt;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0)
        attempt.holder = credentials.uid;
    else
        attempt.connectError = errno;
    return attempt;
}

// Whether the holder behind the connection ended before giveUpAt: its end
// closes the connection it never accepted.
bool HolderEnded(int connection, PressureClaim::Clock::time_point giveUpAt)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUpAt - PressureClaim::Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd watch{connection, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left));
        if (ready > 0)
            return true;
        // Short of memory for the poll: look again in a moment.
        if (ready < 0 && errno != EINTR)
            std::this_thread::sleep_for(kRetryInterval);
    }
}

}

int Tarnwell::BindClaimName()
{
    const ClaimAddress claim = Address();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&claim.address), claim.length) == 0)
        return fd;
    errno = CloseKeepingErrno(fd);
    return -1;
}

Tarnwell::PressureClaim::PressureClaim(Clock::time_point giveUpAt)
{
    const uid_t self = ::geteuid();
    int refused = 0;
    for (;;) {
        int fd = -1;
        const ClaimAttempt attempt = Attempt(fd);
        switch (JudgeClaim(attempt, self, refused)) {
        case ClaimStep::Hold:
            socket_ = fd;
            outcome_ = Outcome::Held;
            return;
        case ClaimStep::WaitForHolder: {
            refused = 0;
            const bool ended = HolderEnded(fd, giveUpAt);
            ::close(fd);
            if (!ended) {
                outcome_ = Outcome::Busy;
                return;
            }
            break;
        }
        case ClaimStep::TryAgain:
            ++refused;
            std::this_thread::sleep_for(kRetryInterval);
            break;
        case ClaimStep::PressBeside:
            if (fd >= 0)
                ::close(fd);
            outcome_ = Outcome::Beside;
            return;
        case ClaimStep::Fail:
            if (fd >= 0)
                ::close(fd);
            error_ = attempt.connectError != 0 ? attempt.connectError : attempt.bindError;
            return;
        }
    }
}

Tarnwell::PressureClaim::~PressureClaim()
{
    if (socket_ >= 0)
        ::close(socket_);
}
