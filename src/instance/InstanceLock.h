// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The claim of one running copy per user and executable. Its places follow
// from the user id alone, whatever the environment says: a lock file in the
// user's runtime directory, else in a private folder in /tmp, else a name in
// the abstract socket namespace. The kernel drops each kind of claim the
// moment its holder dies, however it dies.
class InstanceLock
{
public:
    // identity names the program copy; it becomes part of every place.
    explicit InstanceLock(const QString& identity);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process holds the claim, or when other users hold every
    // place and so there is nothing to claim.
    bool IsHeld() const { return bHeld; }
    // Where the holder listens; -1 when there is nothing to listen on.
    int ListeningSocket() const { return listener; }
    // Where the running copy listens, when another process holds the claim.
    QByteArray ServerAddress() const { return serverAddress; }

    struct Place;

private:
    enum class Outcome {
        Claimed,
        TakenByOwnCopy,
        Unusable
    };

    Outcome Claim(const Place& place);
    Outcome ClaimDirectory(const Place& place);
    Outcome ClaimName(const Place& place);
    void Release();

    int lockFile = -1;
    int listener = -1;
    bool bHeld = false;
    QByteArray serverAddress;
    // The socket file this holder bound.
    QByteArray socketPath;
};
