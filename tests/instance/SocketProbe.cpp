// SPDX-License-Identifier: GPL-3.0-or-later
#include "SocketProbe.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <climits>
#include <unistd.h>

namespace {

// Joins two views in /proc: the socket inodes behind a process's open descriptors, and the table
// of Unix sockets, whose rows are kept when their inode is among them and they listen.
constexpr int ListeningFlag = 0x10000;

QSet<QByteArray> SocketInodes(qint64 processId)
{
    QSet<QByteArray> inodes;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(processId));
    for (const QString& descriptor : descriptors.entryList(QDir::Files | QDir::System)) {
        char target[PATH_MAX];
        const ssize_t length =
            ::readlink(QFile::encodeName(descriptors.filePath(descriptor)).constData(), target, sizeof target);
        // readlink adds no terminator and returns -1 on failure, so length bounds the text and a
        // failed read gives an empty link, skipped below. "socket:[123]" yields "123".
        const QByteArray link(target, length > 0 ? length : 0);
        if (link.startsWith("socket:[") && link.endsWith(']'))
            inodes.insert(link.mid(8).chopped(1));
    }
    return inodes;
}

}

QByteArrayList ListeningAddresses(qint64 processId)
{
    const QSet<QByteArray> inodes = SocketInodes(processId);
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList addresses;
    table.readLine();
    while (!table.atEnd()) {
        // Num RefCount Protocol Flags Type St Inode Path
        const QByteArrayList fields = table.readLine().simplified().split(' ');
        // A socket without an address has only seven fields. Flags are hexadecimal.
        if (fields.size() < 8 || !inodes.contains(fields.at(6)) || !(fields.at(3).toInt(nullptr, 16) & ListeningFlag))
            continue;
        QByteArray address = fields.at(7);
        // The table prints an abstract name's leading NUL as '@'.
        if (address.startsWith('@'))
            address[0] = '\0';
        addresses << address;
    }
    return addresses;
}
