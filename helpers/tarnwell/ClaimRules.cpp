// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClaimRules.h"

#include <cerrno>

Tarnwell::ClaimStep Tarnwell::JudgeClaim(const ClaimAttempt& attempt, uid_t self, int refusedBefore)
{
    if (attempt.bindError == 0)
        return ClaimStep::Hold;
    if (attempt.bindError != EADDRINUSE)
        return ClaimStep::Fail;
    if (attempt.connectError == ECONNREFUSED)
        return refusedBefore + 1 < kRefusalsBeforePressingBeside ? ClaimStep::TryAgain : ClaimStep::PressBeside;
    // A full queue of connections is one more way for a stranger to make a
    // claim take none.
    if (attempt.connectError == EAGAIN)
        return ClaimStep::PressBeside;
    if (attempt.connectError != 0 || !attempt.holder)
        return ClaimStep::Fail;
    return *attempt.holder == self ? ClaimStep::WaitForHolder : ClaimStep::PressBeside;
}
