// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include <memory>

class InstanceListener;
class InstanceLock;

// An application of which one copy runs per user and executable path. Later
// starts hand their message to the running copy instead of running.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(int& argc, char** argv);
    ~SingleApplication() override;

    // True when another copy of this program runs for this user.
    bool isRunning() const;
    // Hands message to the running copy; true once that copy has confirmed
    // it within timeout milliseconds.
    bool sendMessage(const QString& message, int timeout);

signals:
    void messageReceived(const QString& message);

private:
    std::unique_ptr<InstanceLock> lock;
    // Listens on the lock's socket, so it goes first.
    std::unique_ptr<InstanceListener> listener;
};
