// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/DetailsSources.h"

#include <QByteArray>
#include <QString>

// The cgroup of the user's systemd manager (".../user@1000.service") from the
// text of /proc/self/cgroup: the user@UID.service the program runs in, or
// the one of the user-UID.slice it runs in (a program started by a login
// session's scope, beside the manager). Empty without a cgroup v2 line
// ("0::/..."), as on cgroup v1, and outside any user's slice.
QString UserSessionCgroup(const QByteArray& ownCgroups);

// The memory.pressure file of that cgroup under sources.cgroupRoot, found
// from the program's own cgroup under sources.procRoot; empty when there is
// no such cgroup or it has no pressure file.
QString UserSessionPressurePath(const DetailsSources& sources);
