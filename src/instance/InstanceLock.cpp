// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceLock.h"

#include "instance/InstanceSocket.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A folder holding a lock file and the holder's socket, or, with no folder,
// a name in the abstract namespace that is itself the claim.
struct InstanceLock::Place
{
    QByteArray directory;
    bool create = false;
    QByteArray address;
};

namespace {

// Another user can bind any abstract name first; a few spare names keep a
// squatter on one of them from stopping the user's copy.
constexpr int AbstractNames = 8;
// A name bound a moment ago listens a moment later.
constexpr int DeafNameRetries = 8;
constexpr int DeafNameRetryMilliseconds = 25;

// A folder that no other user can enter or have prepared for us: a real
// directory (not a link), owned by us, closed to group and others.
bool IsPrivateDirectory(const QByteArray& path)
{
    struct stat info
    {
    };
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}

QByteArray LockPath(const InstanceLock::Place& place)
{
    return place.address.left(place.address.lastIndexOf('.')) + ".lock";
}

std::vector<InstanceLock::Place> Places(const QString& identity)
{
    const QByteArray uid = QByteArray::number(::geteuid());
    const QByteArray name = "kestrova-" + identity.toLatin1();
    const QByteArray abstractName = "kestrova-" + uid + '-' + identity.toLatin1() + '-';
    std::vector<InstanceLock::Place> places;
    // The login manager makes the runtime directory; /tmp is everyone's, so
    // our folder there may have been taken by someone else first.
    for (const auto& [directory, create] : {std::pair{"/run/user/" + uid, false}, {"/tmp/kestrova-" + uid, true}})
        places.push_back({directory, create, directory + '/' + name + ".socket"});
    for (int index = 0; index < AbstractNames; ++index)
        places.push_back({{}, false, '\0' + abstractName + QByteArray::number(index)});
    return places;
}

bool ReachesOwnCopy(const InstanceLock::Place& place)
{
    if (!place.directory.isEmpty() && !IsPrivateDirectory(place.directory))
        return false;
    const int socket = InstanceSocket::ConnectToOwnServer(place.address);
    if (socket < 0)
        return false;
    ::close(socket);
    return true;
}

}

InstanceLock::InstanceLock(const QString& identity)
{
    const std::vector<Place> places = Places(identity);
    for (auto place = places.begin(); place != places.end(); ++place) {
        const Outcome outcome = Claim(*place);
        if (outcome == Outcome::Unusable)
            continue;
        if (outcome == Outcome::TakenByOwnCopy) {
            serverAddress = place->address;
            return;
        }
        // A copy that found this place taken or missing when it started
        // runs from a later one, and stays the one copy.
        const auto older = std::find_if(place + 1, places.end(), ReachesOwnCopy);
        if (older != places.end()) {
            Release();
            serverAddress = older->address;
            return;
        }
        bHeld = true;
        if (!place->directory.isEmpty()) {
            // The holder of the lock owns the socket path: whatever is left
            // there belongs to a copy that has died.
            ::unlink(place->address.constData());
            listener = InstanceSocket::Listen(place->address);
            if (listener >= 0)
                socketPath = place->address;
        }
        return;
    }
    // Other users hold every place: the user is better served by a copy that
    // just runs than by none.
    bHeld = true;
}

InstanceLock::~InstanceLock()
{
    // Still holding the lock, no later holder can have bound the path anew.
    if (!socketPath.isEmpty())
        ::unlink(socketPath.constData());
    Release();
}

InstanceLock::Outcome InstanceLock::Claim(const Place& place)
{
    return place.directory.isEmpty() ? ClaimName(place) : ClaimDirectory(place);
}

InstanceLock::Outcome InstanceLock::ClaimDirectory(const Place& place)
{
    if (place.create)
        ::mkdir(place.directory.constData(), 0700);
    if (!IsPrivateDirectory(place.directory))
        return Outcome::Unusable;
    const int file = ::open(LockPath(place).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return Outcome::Unusable;
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(file);
        // Only this user can enter the folder, so the holder is a copy of ours.
        return taken ? Outcome::TakenByOwnCopy : Outcome::Unusable;
    }
    lockFile = file;
    return Outcome::Claimed;
}

InstanceLock::Outcome InstanceLock::ClaimName(const Place& place)
{
    for (int attempt = 0;; ++attempt) {
        listener = InstanceSocket::Listen(place.address);
        if (listener >= 0)
            return Outcome::Claimed;
        if (errno != EADDRINUSE)
            return Outcome::Unusable;
        const int peer = InstanceSocket::ConnectToOwnServer(place.address);
        if (peer >= 0) {
            ::close(peer);
            return Outcome::TakenByOwnCopy;
        }
        // A server of another user, or a name that stays deaf, is not ours.
        const bool deaf = errno == ECONNREFUSED || errno == EAGAIN;
        if (!deaf || attempt == DeafNameRetries)
            return Outcome::Unusable;
        QThread::msleep(DeafNameRetryMilliseconds);
    }
}

void InstanceLock::Release()
{
    if (listener >= 0)
        ::close(listener);
    if (lockFile >= 0)
        ::close(lockFile);
    listener = -1;
    lockFile = -1;
}
