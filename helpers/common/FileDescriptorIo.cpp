#include "FileDescriptorIo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool HelperIo::ReadAll(int fd, std::string& into)
{
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0)
            into.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0)
            return true;
        else if (errno != EINTR)
            return false;
    }
}

bool HelperIo::WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count >= 0)
            data.remove_prefix(static_cast<std::size_t>(count));
        else if (errno != EINTR)
            return false;
    }
    return true;
}

bool HelperIo::ReadFile(const char* path, std::string& into)
{
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool complete = ReadAll(fd, into);
    const int readError = errno;
    ::close(fd);
    errno = readError;
    return complete;
}
