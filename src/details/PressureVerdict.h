// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/PressureFigures.h"

// What the pressure figures mean for the user: none, some (programs wait
// for memory now and then) or heavy (the machine is slowed down by lack of
// memory).
enum class PressureVerdict {
    None,
    Some,
    Heavy,
};

// The verdict of the last 10 seconds, the window the user looks at.
PressureVerdict JudgePressure(const PressureFigures& figures);
