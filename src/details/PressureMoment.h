// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The memory pressure "some avg10", in percent, at a moment of the steady
// clock: what the history draws as its line.
struct PressureMoment
{
    qint64 steadyMsecs = 0;
    double someAvg10 = 0;
};
