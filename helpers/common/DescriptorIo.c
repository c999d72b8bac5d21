/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "DescriptorIo.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

/* Reads and writes whole streams over the raw system calls, whose counts may fall short of what
   was asked; the file reader opens a descriptor and hands it to the descriptor reader. */
bool HelperReadAll(int fd, TextBuffer* into)
{
    char chunk[8192];
    for (;;) {
        const ssize_t count = read(fd, chunk, sizeof chunk);
        if (count > 0)
            TextBufferAppend(into, chunk, (size_t)count);
        else if (count == 0)
            return true;
        else if (errno != EINTR)
            return false;
    }
}

bool HelperWriteAll(int fd, const char* data, size_t count)
{
    while (count > 0) {
        const ssize_t written = write(fd, data, count);
        if (written >= 0) {
            data += written;
            count -= (size_t)written;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool HelperReadFile(const char* path, TextBuffer* into)
{
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool complete = HelperReadAll(fd, into);
    /* close may set errno itself, so the read's value is kept across it for the caller to report. */
    const int readError = errno;
    close(fd);
    errno = readError;
    return complete;
}
