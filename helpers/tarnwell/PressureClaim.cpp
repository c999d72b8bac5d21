/*
 * Holds a machine-wide claim by keeping a socket bound to one abstract name, retrying while
 * another holder has it and closing the socket to give it up.
 */
#include "PressureClaim.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(20);

// The bound socket, or -1 with errno set.
int TryClaim()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The leading NUL makes the name abstract: no file, no permissions.
    std::memcpy(address.sun_path + 1, Tarnwell::kPressureClaimName.data(), Tarnwell::kPressureClaimName.size());
    // Ends with the name's last byte, because in an abstract address trailing zeros would count as
    // part of the name.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + Tarnwell::kPressureClaimName.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return fd;
    const int bindError = errno;
    ::close(fd);
    errno = bindError;
    return -1;
}

}

Tarnwell::PressureClaim::PressureClaim(Clock::time_point giveUpAt)
{
    for (;;) {
        socket_ = TryClaim();
        if (socket_ >= 0)
            return;
        error_ = errno;
        // Tested after an attempt, so even a time already past gets one try; errors other than a
        // taken name end the wait at once.
        if (error_ != EADDRINUSE || Clock::now() >= giveUpAt)
            return;
        std::this_thread::sleep_for(kRetryInterval);
    }
}

Tarnwell::PressureClaim::~PressureClaim()
{
    if (socket_ >= 0)
        ::close(socket_);
}
