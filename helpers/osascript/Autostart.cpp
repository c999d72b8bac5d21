#include "Autostart.h"

#include "DesktopEntry.h"
#include "common/FileDescriptorIo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace {

using Autostart::Failure;

// Our entries are a few hundred bytes; a larger file is not one of them.
constexpr off_t kLargestEntry = 64 * 1024;
constexpr int kTemporaryAttempts = 100;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

std::string Because(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

// As the XDG base directory rules have it, a relative XDG_CONFIG_HOME is
// ignored.
std::optional<std::string> ConfigHome()
{
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    if (configured && configured[0] == '/')
        return std::string(configured);
    // Looking the user up would need the shared NSS modules, which a static
    // program cannot rely on.
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return std::nullopt;
    return std::string(home) + "/.config";
}

int OpenFolder(int at, const char* path, int flags)
{
    int fd;
    do
        fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens the folder, making it first if it is missing and create is set.
int OpenOrMakeFolder(int at, const char* path, int flags, bool create)
{
    int fd = OpenFolder(at, path, flags);
    if (fd < 0 && errno == ENOENT && create && (::mkdirat(at, path, 0700) == 0 || errno == EEXIST))
        fd = OpenFolder(at, path, flags);
    return fd;
}

struct OpenedFolder {
    Descriptor folder;
    Failure failure;
    bool missing = false;
};

OpenedFolder OpenAutostartFolder(bool create)
{
    const std::optional<std::string> configHome = ConfigHome();
    if (!configHome)
        return {Descriptor(), std::string("no home folder is known"), false};
    // The configuration folder may well be a link into the user's own files.
    const Descriptor config(OpenOrMakeFolder(AT_FDCWD, configHome->c_str(), 0, create));
    if (!config.IsOpen()) {
        const int error = errno;
        if (error == ENOENT && !create)
            return {Descriptor(), Failure(), true};
        return {Descriptor(), Because(*configHome, error), false};
    }
    const std::string shown = *configHome + "/autostart";
    Descriptor folder(OpenOrMakeFolder(config.Get(), "autostart", O_NOFOLLOW, create));
    if (!folder.IsOpen()) {
        const int error = errno;
        if (error == ENOENT && !create)
            return {Descriptor(), Failure(), true};
        if (error == ELOOP || error == ENOTDIR)
            return {Descriptor(), shown + " is a symbolic link or not a folder; it is left alone", false};
        return {Descriptor(), Because(shown, error), false};
    }
    struct stat info {};
    if (::fstat(folder.Get(), &info) != 0)
        return {Descriptor(), Because(shown, errno), false};
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {Descriptor(), shown + " is not the user's own folder, or others may write to it", false};
    return {std::move(folder), Failure(), false};
}

enum class Existing { Nothing, Ours, SomeoneElses };

// Reads what lies under fileName without following a symbolic link or
// blocking on a pipe; a link, a pipe or a foreign file is someone else's.
// An entry of ours is read into text.
std::variant<Existing, std::string> ExistingEntry(int folder, const std::string& fileName, std::string& text)
{
    int fd;
    do
        fd = ::openat(folder, fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT)
            return Existing::Nothing;
        if (errno == ELOOP)
            return Existing::SomeoneElses;
        return Because(fileName, errno);
    }
    const Descriptor entry(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Because(fileName, errno);
    if (!S_ISREG(info.st_mode) || info.st_size > kLargestEntry)
        return Existing::SomeoneElses;
    if (!HelperIo::ReadAll(fd, text))
        return Because(fileName, errno);
    return DesktopEntry::IsLoginItemEntry(text) ? Existing::Ours : Existing::SomeoneElses;
}

// A name the desktop does not read as an entry. One left by an earlier run
// of the same process id, or planted there, is passed over.
std::variant<Descriptor, std::string> CreateTemporary(int folder, const std::string& fileName, std::string& name)
{
    int error = EEXIST;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        name = "." + fileName + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0)
            return Descriptor(fd);
        error = errno;
        if (error != EEXIST && error != EINTR)
            break;
    }
    return Because(name, error);
}

Failure ReplaceAtomically(int folder, const std::string& fileName, const std::string& contents)
{
    std::string temporaryName;
    std::variant<Descriptor, std::string> created = CreateTemporary(folder, fileName, temporaryName);
    if (auto* failure = std::get_if<std::string>(&created))
        return *failure;
    const int fd = std::get<Descriptor>(created).Get();
    // The mode must not depend on the umask we were started with.
    const bool written = ::fchmod(fd, 0644) == 0 && HelperIo::WriteAll(fd, contents) && ::fsync(fd) == 0;
    const int error = errno;
    if (written && ::renameat(folder, temporaryName.c_str(), folder, fileName.c_str()) == 0)
        return Failure();
    const int renameError = written ? errno : error;
    ::unlinkat(folder, temporaryName.c_str(), 0);
    return Because(fileName, renameError);
}

}

Failure Autostart::WriteEntry(const std::string& fileName, const std::string& contents)
{
    const OpenedFolder opened = OpenAutostartFolder(true);
    if (!opened.folder.IsOpen())
        return opened.failure;
    std::string current;
    const std::variant<Existing, std::string> existing = ExistingEntry(opened.folder.Get(), fileName, current);
    if (const auto* failure = std::get_if<std::string>(&existing))
        return *failure;
    if (std::get<Existing>(existing) == Existing::SomeoneElses)
        return fileName + " in the autostart folder is not an entry of ours; it is left alone";
    // Every start with the login item on asks for it again, while the disk
    // is busiest at login: the same entry is not written and flushed anew.
    if (std::get<Existing>(existing) == Existing::Ours && current == contents)
        return Failure();
    return ReplaceAtomically(opened.folder.Get(), fileName, contents);
}

Failure Autostart::RemoveEntry(const std::string& fileName)
{
    const OpenedFolder opened = OpenAutostartFolder(false);
    if (!opened.folder.IsOpen())
        return opened.missing ? Failure() : opened.failure;
    std::string current;
    const std::variant<Existing, std::string> existing = ExistingEntry(opened.folder.Get(), fileName, current);
    if (const auto* failure = std::get_if<std::string>(&existing))
        return *failure;
    if (std::get<Existing>(existing) != Existing::Ours)
        return Failure();
    if (::unlinkat(opened.folder.Get(), fileName.c_str(), 0) != 0 && errno != ENOENT)
        return Because(fileName, errno);
    return Failure();
}
