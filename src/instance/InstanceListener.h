// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

class InstanceConnection;

// The running copy's ear for later starts. It takes connections of this user
// only and holds a bounded number of them, so a flood costs bounded memory
// and descriptors, and it outlives running out of either.
class InstanceListener : public QObject
{
    Q_OBJECT

public:
    // socket: a listening, non-blocking socket that stays the caller's.
    explicit InstanceListener(int socket);

    static constexpr int MaximumConnections = 32;
    static constexpr int PauseMilliseconds = 100;

signals:
    void received(const QString& message);

private:
    void AcceptPending();
    void Adopt(int peer);
    bool DropOldest();

    int socket;
    QSocketNotifier notifier;
    QTimer pause;
    // Oldest first.
    QList<QPointer<InstanceConnection>> connections;
};
