// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string_view>

namespace Tarnwell {

// The abstract socket name whose holder is the machine's one pressure run:
// every user may bind it, and the kernel frees it when its holder ends,
// however it ends. The holder listens on it, so that a run that finds it
// taken can connect and learn from the peer credentials whose run it is.
constexpr std::string_view kPressureClaimName = "kestrova-tarnwell-memory-pressure";

// A socket bound to the claim's name, not yet listening, or -1 with errno
// set. Bound and never listening, it is a claim that takes no connection.
int BindClaimName();

class PressureClaim
{
public:
    using Clock = std::chrono::steady_clock;

    // Takes the claim, waiting until giveUpAt for a run of the same user
    // that holds it to end. A claim held by another user, or by a socket
    // that takes no connection, is not waited for: the run presses beside
    // it. None of these is a failure of the socket calls, with error() the
    // errno.
    explicit PressureClaim(Clock::time_point giveUpAt);
    ~PressureClaim();
    PressureClaim(const PressureClaim&) = delete;
    PressureClaim& operator=(const PressureClaim&) = delete;

    bool held() const { return outcome_ == Outcome::Held; }
    bool busy() const { return outcome_ == Outcome::Busy; }
    bool besideAnother() const { return outcome_ == Outcome::Beside; }
    int error() const { return error_; }

private:
    enum class Outcome {
        Held,
        Busy,
        Beside,
        Failed
    };

    Outcome outcome_ = Outcome::Failed;
    int socket_ = -1;
    int error_ = 0;
};

}
