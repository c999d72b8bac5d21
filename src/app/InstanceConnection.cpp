/*
 * Reads one message from a local socket, a four-byte big-endian length followed by UTF-8 text,
 * answers with one byte and hands the text on through received. The object deletes itself after
 * the message, on disconnection, on an oversized length or when patience runs out.
 */
#include "app/InstanceConnection.h"

#include <QLocalSocket>
#include <QtEndian>

namespace {

constexpr qsizetype HeaderBytes = sizeof(quint32);

}

InstanceConnection::InstanceConnection(QLocalSocket* peer, QObject* parent)
    : QObject(parent)
    , socket(peer)
{
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, this, &InstanceConnection::ReadAvailable);
    connect(socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    patience.setSingleShot(true);
    connect(&patience, &QTimer::timeout, this, &QObject::deleteLater);
    patience.start(PatienceMilliseconds);
    ReadAvailable();
}

QByteArray InstanceConnection::Frame(const QString& message)
{
    const QByteArray text = message.toUtf8();
    QByteArray frame(HeaderBytes, Qt::Uninitialized);
    qToBigEndian(quint32(text.size()), frame.data());
    return frame + text;
}

void InstanceConnection::ReadAvailable()
{
    // Asks for no more than the rest of the largest frame, so the buffer stays bounded whatever
    // the peer sends.
    buffer += socket->read(HeaderBytes + MaximumMessageBytes - buffer.size());
    if (buffer.size() < HeaderBytes)
        return;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > MaximumMessageBytes) {
        deleteLater();
        return;
    }
    if (buffer.size() < HeaderBytes + qsizetype(length))
        return;

    // Cut off first, so that closing the socket below cannot call back into this object.
    disconnect(socket, nullptr, this, nullptr);
    patience.stop();
    socket->write(&Acknowledgement, 1);
    socket->flush();
    socket->disconnectFromServer();
    deleteLater();
    emit received(QString::fromUtf8(buffer.constData() + HeaderBytes, length));
}
