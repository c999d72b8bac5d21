// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleApplication.h"

#include "instance/InstanceConnection.h"
#include "instance/InstanceListener.h"
#include "instance/InstanceLock.h"
#include "instance/InstanceSocket.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

namespace {

constexpr int ConnectRetryMilliseconds = 25;

// Copies at other paths, or of other users, are other programs. The hash
// keeps the socket path short whatever the executable's path is.
QString InstanceIdentity()
{
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QByteArray key = QByteArray::number(::geteuid()) + '\0' + executable.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

// One attempt: true once the copy at address has confirmed frame.
bool Deliver(const QByteArray& address, const QByteArray& frame, const QDeadlineTimer& deadline)
{
    const int socket = InstanceSocket::ConnectToOwnServer(address);
    if (socket < 0)
        return false;
    const bool confirmed = InstanceSocket::SendAll(socket, frame, deadline)
        && InstanceSocket::ReceiveByte(socket, deadline) == InstanceConnection::Acknowledgement;
    ::close(socket);
    return confirmed;
}

}

SingleApplication::SingleApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , lock(std::make_unique<InstanceLock>(InstanceIdentity()))
{
    if (lock->ListeningSocket() < 0)
        return;
    listener = std::make_unique<InstanceListener>(lock->ListeningSocket());
    connect(listener.get(), &InstanceListener::received, this, &SingleApplication::messageReceived);
}

SingleApplication::~SingleApplication() = default;

bool SingleApplication::isRunning() const
{
    return !lock->IsHeld();
}

bool SingleApplication::sendMessage(const QString& message, int timeout)
{
    const QDeadlineTimer deadline(timeout);
    const QByteArray frame = InstanceConnection::Frame(message);
    // The running copy may have taken the claim a moment ago and not listen
    // yet, or, flooded, drop a connection before reading it: either way the
    // message is tried again until the end.
    for (;;) {
        if (Deliver(lock->ServerAddress(), frame, deadline))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(qMin<qint64>(ConnectRetryMilliseconds, deadline.remainingTime()));
    }
}
