// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One line of a pressure stall file: the share of time, in percent, that
// tasks waited for memory over the last 10, 60 and 300 seconds.
struct PressureLine
{
    double avg10 = 0;
    double avg60 = 0;
    double avg300 = 0;
};

// "some": at least one task waited; "full": every task that could run
// waited at once. A file of the kernel's without the "full" line has none.
struct PressureFigures
{
    PressureLine some;
    std::optional<PressureLine> full;
};

// The figures of a pressure file's text (/proc/pressure/memory or a
// cgroup's memory.pressure); nothing when the "some" line is missing or a
// line's figures are no percentages.
std::optional<PressureFigures> ParsePressure(const QByteArray& text);

// The figures of the file at path; nothing when it is missing or cannot be
// read, as on a kernel started with psi=0, whose file fails on reading.
std::optional<PressureFigures> ReadPressure(const QString& path);
