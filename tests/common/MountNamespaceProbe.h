// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Why unshare cannot make a mount namespace with these options here, in one
// line, or empty when it can. In a plain chroot, as Debian's package builders
// run, the root is no mount point, so its propagation cannot be changed, and
// the kernel refuses a user namespace: a test that needs one skips at once
// instead of waiting for a program that never started.
QString MountNamespaceUnavailable(const QStringList& unshareOptions);
