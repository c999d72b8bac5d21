// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// One boot of the test guest (guest/run-guest: Debian's cloud kernel under
// qemu) and what its script reported on the serial console, in lines of
// "@@ CASE WORD key=value...". A later case adds its lines to the script and
// its checks to a test; the boot stays one.
class GuestRun
{
public:
    // Boots the guest with the script and the static programs, and waits for
    // it to power off; false, with the reason in failure(), when the guest
    // could not be booted or did not finish its script.
    bool Boot(const QString& script, const QStringList& programs, const QString& workFolder);

    // The key=value pairs of one report line; the whole text after the word
    // is under "text". Empty when the guest wrote no such line.
    QMap<QString, QString> Report(const QString& caseName, const QString& word) const;

    QString failure() const { return failure_; }

private:
    QMap<QString, QMap<QString, QString>> reports_;
    QString failure_;
};
