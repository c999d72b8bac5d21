// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <optional>

// The count after key at the start of a line of a kernel's "Key: count" file
// (meminfo, vmstat, a process's status or smaps_rollup); key carries its own
// separator ("MemTotal:", "pswpin "). Nothing when the line is missing or the
// count is no whole number that 64 bits hold: a figure that cannot be read is
// no figure, where a zero would be a false one.
std::optional<quint64> KernelField(QByteArrayView text, QByteArrayView key);

// A count in kibibytes as bytes, the largest 64-bit signed figure where the
// bytes would pass it: such a figure is too large to tell from the largest.
qint64 KibibytesToBytes(quint64 kibibytes);
