#pragma once

#include <cerrno>
#include <chrono>
#include <string_view>

namespace Tarnwell {

// The abstract socket name whose holder is the machine's one pressure run:
// every user may bind it, and the kernel frees it when its holder ends,
// however it ends.
constexpr std::string_view kPressureClaimName = "kestrova-tarnwell-memory-pressure";

class PressureClaim {
public:
    using Clock = std::chrono::steady_clock;

    // Takes the claim, waiting for another run to end until giveUpAt.
    // Neither held nor busy is a failure of the socket calls, with error()
    // the errno.
    explicit PressureClaim(Clock::time_point giveUpAt);
    ~PressureClaim();
    PressureClaim(const PressureClaim&) = delete;
    PressureClaim& operator=(const PressureClaim&) = delete;

    bool held() const { return socket_ >= 0; }
    bool busy() const { return socket_ < 0 && error_ == EADDRINUSE; }
    int error() const { return error_; }

private:
    int socket_ = -1;
    int error_ = 0;
};

}
