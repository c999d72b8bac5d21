// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/PressureVerdict.h"

namespace {

// Some pressure from 10 % "some" over 10 s on: psi-notify, the tool desktop
// users run to be told of pressure, warns of memory pressure from there by
// default. Below it, a task waiting a few hundred milliseconds in ten
// seconds is the ordinary stir of page cache coming and going, not something
// to tell the user about.
constexpr double SomeBoundary = 10.0;

// Heavy from 10 % "full" over 10 s on: while "full" counts, no task that
// could run makes progress, so at that share the whole machine stands still
// a second in every ten, which the user feels as a stalling desktop. It is
// psi-notify's bar on the stricter line; systemd-oomd's default of 60 % full
// is where it starts killing, far past where the user should be told.
constexpr double HeavyBoundary = 10.0;

}

PressureVerdict JudgePressure(const PressureFigures& figures)
{
    if (figures.full && figures.full->avg10 >= HeavyBoundary)
        return PressureVerdict::Heavy;
    if (figures.some.avg10 >= SomeBoundary)
        return PressureVerdict::Some;
    return PressureVerdict::None;
}
