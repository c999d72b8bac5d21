#include "app/InstanceLock.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A folder that no other user can enter or have prepared for us: a real
// directory (not a link), owned by us, closed to group and others.
bool IsPrivateDirectory(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0
        && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool MakePrivateDirectory(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    return IsPrivateDirectory(path);
}

bool FitsSocketAddress(const QString& path)
{
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

QString PrivateDirectory(const QString& socketName)
{
    const QString uid = QString::number(::geteuid());
    const QStringList fallbacks{
        QDir::tempPath() + QStringLiteral("/kestrova-") + uid,
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/kestrova-") + uid,
    };
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateDirectory(runtime) && FitsSocketAddress(runtime + socketName))
        return runtime;
    for (const QString& candidate : fallbacks) {
        if (FitsSocketAddress(candidate + socketName) && MakePrivateDirectory(candidate))
            return candidate;
    }
    return QString();
}

}

InstanceLock::InstanceLock(const QString& identity)
{
    const QString socketName = QStringLiteral("/kestrova-%1.socket").arg(identity);
    const QString directory = PrivateDirectory(socketName);
    if (directory.isEmpty()) {
        // Without a private directory any claim could be faked or blocked by
        // another user; the user is better served by a copy that just runs.
        held = true;
        return;
    }
    socketPath = directory + socketName;
    const QByteArray lockPath = QFile::encodeName(directory + QStringLiteral("/kestrova-%1.lock").arg(identity));
    lockFile = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    held = lockFile >= 0 && ::flock(lockFile, LOCK_EX | LOCK_NB) == 0;
}

InstanceLock::~InstanceLock()
{
    if (lockFile >= 0)
        ::close(lockFile);
}
