#include "instance/InstanceConnection.h"

#include <QLocalSocket>
#include <QStringDecoder>
#include <QtEndian>

namespace {

constexpr qsizetype HeaderBytes = sizeof(quint32);

bool IsContinuationByte(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

}

InstanceConnection::InstanceConnection(QLocalSocket* peer, QObject* parent)
    : QObject(parent)
    , socket(peer)
{
    socket->setParent(this);
    socket->setReadBufferSize(HeaderBytes + MaximumMessageBytes);
    connect(socket, &QLocalSocket::readyRead, this, &InstanceConnection::ReadAvailable);
    connect(socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    patience.setSingleShot(true);
    connect(&patience, &QTimer::timeout, this, &QObject::deleteLater);
    patience.start(PatienceMilliseconds);
}

QByteArray InstanceConnection::Frame(const QString& message)
{
    QByteArray text = message.toUtf8();
    if (text.size() > qsizetype(MaximumMessageBytes)) {
        qsizetype end = MaximumMessageBytes;
        while (end > 0 && IsContinuationByte(text.at(end)))
            --end;
        text.truncate(end);
    }
    QByteArray frame(HeaderBytes, Qt::Uninitialized);
    qToBigEndian(quint32(text.size()), frame.data());
    return frame + text;
}

void InstanceConnection::ReadAvailable()
{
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
    // A frame that is not whole text came from no later start.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString message = decoder(QByteArrayView(buffer).sliced(HeaderBytes, length));
    if (decoder.hasError()) {
        deleteLater();
        return;
    }

    disconnect(socket, nullptr, this, nullptr);
    patience.stop();
    socket->write(&Acknowledgement, 1);
    socket->flush();
    socket->disconnectFromServer();
    deleteLater();
    emit received(message);
}
