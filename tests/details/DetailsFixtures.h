// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The details' fixture files under tests/data/details:
//   proc             a fake proc root: meminfo, vmstat and pressure/memory
//                    of a machine under some pressure, self/cgroup in the
//                    user's systemd manager, and processes (see ProcessScan's
//                    test for what each holds)
//   proc-old-kernel  a kernel without pressure figures or swap counters
//   cgroup           the user manager's cgroup with its memory.pressure
//   pressure/NAME    pressure files' texts
inline QString DetailsFixture(const QString& name)
{
    return QStringLiteral(KESTROVA_DETAILS_DATA_DIR "/") + name;
}

inline QByteArray DetailsFixtureText(const QString& name)
{
    QFile file(DetailsFixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
