#pragma once

#include <QString>

// The claim of one running copy per user and executable. The claim is a
// flock on a file in a directory only the user can enter, so the kernel drops
// it the moment its holder dies, however it dies.
class InstanceLock
{
public:
    // identity names the program copy; it becomes part of two file names.
    explicit InstanceLock(const QString& identity);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process holds the claim, or when no private directory
    // could be had and so there is nothing to claim.
    bool IsHeld() const { return held; }
    // Where the holder listens; empty when there is no private directory.
    QString SocketPath() const { return socketPath; }

private:
    int lockFile = -1;
    bool held = false;
    QString socketPath;
};
