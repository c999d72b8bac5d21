#include "app/SingleApplication.h"

#include "app/InstanceConnection.h"
#include "app/InstanceLock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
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

}

SingleApplication::SingleApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , lock(std::make_unique<InstanceLock>(InstanceIdentity()))
{
    if (!lock->IsHeld() || lock->SocketPath().isEmpty())
        return;
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // The holder of the lock owns the socket path: whatever is left there
    // belongs to a copy that has died.
    QLocalServer::removeServer(lock->SocketPath());
    connect(server, &QLocalServer::newConnection, this, &SingleApplication::AcceptConnections);
    server->listen(lock->SocketPath());
}

SingleApplication::~SingleApplication() = default;

bool SingleApplication::isRunning() const
{
    return !lock->IsHeld();
}

bool SingleApplication::sendMessage(const QString& message, int timeout)
{
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    // The running copy may have taken the lock a moment ago and not be
    // listening yet, so a refused connection is tried again until the end.
    for (;;) {
        socket.connectToServer(lock->SocketPath());
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(qMin<qint64>(ConnectRetryMilliseconds, deadline.remainingTime()));
    }

    socket.write(InstanceConnection::Frame(message));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == InstanceConnection::Acknowledgement;
}

void SingleApplication::AcceptConnections()
{
    while (QLocalSocket* peer = server->nextPendingConnection()) {
        auto* connection = new InstanceConnection(peer, this);
        connect(connection, &InstanceConnection::received, this, &SingleApplication::messageReceived);
    }
}
