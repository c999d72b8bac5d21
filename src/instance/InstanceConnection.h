// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

// One later start talking to the running copy. Reading is asynchronous and
// bounded in size and time, so a silent or flooding peer costs the event
// loop nothing and is dropped.
class InstanceConnection : public QObject
{
    Q_OBJECT

public:
    // socket: a connected, non-blocking socket that this object closes.
    InstanceConnection(int socket, QObject* parent);
    ~InstanceConnection() override;

    // The frame both sides speak: a 32-bit big-endian length, then UTF-8.
    // Whatever a later start says means "show the program", so a longer
    // message is cut to the limit, before the character that would cross it.
    static QByteArray Frame(const QString& message);
    static constexpr char Acknowledgement = '\x06';
    static constexpr quint32 MaximumMessageBytes = 64 * 1024;
    static constexpr int PatienceMilliseconds = 5000;

signals:
    void received(const QString& message);

private:
    void ReadAvailable();
    // Stops listening and has this object deleted; the socket goes with it.
    void Drop();

    int socket;
    QSocketNotifier notifier;
    QByteArray buffer;
    QTimer patience;
};
