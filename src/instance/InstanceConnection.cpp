// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceConnection.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qsizetype HeaderBytes = sizeof(quint32);
constexpr qsizetype MaximumFrameBytes = HeaderBytes + InstanceConnection::MaximumMessageBytes;

bool IsContinuationByte(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

}

InstanceConnection::InstanceConnection(int peer, QObject* parent)
    : QObject(parent)
    , socket(peer)
    , notifier(peer, QSocketNotifier::Read)
{
    buffer.reserve(HeaderBytes);
    connect(&notifier, &QSocketNotifier::activated, this, &InstanceConnection::ReadAvailable);
    patience.setSingleShot(true);
    connect(&patience, &QTimer::timeout, this, &InstanceConnection::Drop);
    patience.start(PatienceMilliseconds);
}

InstanceConnection::~InstanceConnection()
{
    // The event loop must not watch a descriptor that may be reused.
    notifier.setEnabled(false);
    ::close(socket);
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

void InstanceConnection::Drop()
{
    notifier.setEnabled(false);
    patience.stop();
    deleteLater();
}

void InstanceConnection::ReadAvailable()
{
    // Never more than one frame: whatever follows it is no later start's.
    const qsizetype had = buffer.size();
    const qsizetype wanted =
        (had < HeaderBytes ? HeaderBytes : HeaderBytes + qFromBigEndian<quint32>(buffer.constData())) - had;
    buffer.resize(had + wanted);
    ssize_t got = 0;
    do
        got = ::recv(socket, buffer.data() + had, size_t(wanted), 0);
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        buffer.resize(had);
        return;
    }
    if (got <= 0) {
        Drop();
        return;
    }
    buffer.resize(had + got);
    if (buffer.size() < HeaderBytes)
        return;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > MaximumMessageBytes) {
        Drop();
        return;
    }
    if (buffer.size() < HeaderBytes + qsizetype(length)) {
        // The whole frame's room at once, not one step per read.
        buffer.reserve(HeaderBytes + qsizetype(length));
        return;
    }
    // A frame that is not whole text came from no later start.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString message = decoder(QByteArrayView(buffer).sliced(HeaderBytes, length));
    Drop();
    if (decoder.hasError())
        return;
    // A fresh socket has room for one byte; a peer that cannot take it is
    // gone, and the message counts all the same.
    (void)::send(socket, &Acknowledgement, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    emit received(message);
}
