// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <optional>

namespace Tarnwell {

// What one try at the machine's pressure claim found: the errno of binding
// its name and listening on it (0: this run holds it), and where the name
// was taken, the errno of connecting to its holder (0: connected) and the
// holder's effective user as its socket's peer credentials give it.
struct ClaimAttempt
{
    int bindError = 0;
    int connectError = 0;
    std::optional<uid_t> holder;
};

enum class ClaimStep {
    Hold,
    // A run of the same user presses: wait for it to end, then try again.
    WaitForHolder,
    // Refused: the holder has just ended, or is between binding and
    // listening; try again a moment later.
    TryAgain,
    // Held by another user, or by a socket that takes no connection: waiting
    // would let a stranger deny the run, so it presses at once, as if
    // another run pressed beside it.
    PressBeside,
    Fail,
};

// Refusals in a row before a bound name is taken for one that takes no
// connection; a holder listens a few microseconds after it binds.
constexpr int kRefusalsBeforePressingBeside = 3;

// The step after an attempt, given the run's own effective user and the
// attempts refused in a row before this one.
ClaimStep JudgeClaim(const ClaimAttempt& attempt, uid_t self, int refusedBefore);

}
