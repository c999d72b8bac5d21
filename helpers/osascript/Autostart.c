/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "Autostart.h"

#include "DesktopEntry.h"
#include "common/DescriptorIo.h"
#include "common/ErrorText.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    // Our entries are a few hundred bytes; a larger file is not one of them.
    LargestEntry = 64 * 1024,
    TemporaryAttempts = 100,
};

typedef enum ExistingEntry {
    ExistingNothing,
    ExistingOurs,
    ExistingSomeoneElses,
    // Not known: the reason has been given.
    ExistingUnreadable,
} ExistingEntry;

static void AppendBecause(TextBuffer* failure, const char* what, int error)
{
    TextBufferAppendText(failure, what);
    TextBufferAppendText(failure, ": ");
    ErrorTextAppend(failure, error);
}

// Appends the configuration folder's path; false when none is known. As the
// XDG base directory rules have it, a relative XDG_CONFIG_HOME is ignored.
static bool AppendConfigHome(TextBuffer* path)
{
    const char* configured = getenv("XDG_CONFIG_HOME");
    if (configured && configured[0] == '/') {
        TextBufferAppendText(path, configured);
        return true;
    }
    // Looking the user up would need the shared NSS modules, which a static
    // program cannot rely on.
    const char* home = getenv("HOME");
    if (!home || home[0] != '/')
        return false;
    TextBufferAppendText(path, home);
    TextBufferAppendText(path, "/.config");
    return true;
}

static int OpenFolder(int at, const char* path, int flags)
{
    int fd;
    do
        fd = openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens the folder, making it first if it is missing and create is set.
static int OpenOrMakeFolder(int at, const char* path, int flags, bool create)
{
    int fd = OpenFolder(at, path, flags);
    if (fd < 0 && errno == ENOENT && create && (mkdirat(at, path, 0700) == 0 || errno == EEXIST))
        fd = OpenFolder(at, path, flags);
    return fd;
}

static bool IsUsersOwnFolder(int folder, const char* shown, TextBuffer* failure)
{
    struct stat info;
    if (fstat(folder, &info) != 0) {
        AppendBecause(failure, shown, errno);
        return false;
    }
    if (info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        TextBufferAppendText(failure, shown);
        TextBufferAppendText(failure, " is not the user's own folder, or others may write to it");
        return false;
    }
    return true;
}

// The autostart folder in the configuration folder whose path path holds;
// path grows to the autostart folder's. -1 when it cannot be used, with
// *missing set when one of the two folders is not there and create is not
// set, the reason given otherwise.
static int OpenInConfigHome(TextBuffer* path, bool create, bool* missing, TextBuffer* failure)
{
    // The configuration folder may well be a link into the user's own files.
    const int config = OpenOrMakeFolder(AT_FDCWD, TextBufferText(path), 0, create);
    if (config < 0) {
        const int error = errno;
        if (error == ENOENT && !create)
            *missing = true;
        else
            AppendBecause(failure, TextBufferText(path), error);
        return -1;
    }
    TextBufferAppendText(path, "/autostart");
    const int folder = OpenOrMakeFolder(config, "autostart", O_NOFOLLOW, create);
    const int error = errno;
    close(config);
    if (folder < 0) {
        if (error == ENOENT && !create) {
            *missing = true;
        } else if (error == ELOOP || error == ENOTDIR) {
            TextBufferAppendText(failure, TextBufferText(path));
            TextBufferAppendText(failure, " is a symbolic link or not a folder; it is left alone");
        } else {
            AppendBecause(failure, TextBufferText(path), error);
        }
        return -1;
    }
    if (!IsUsersOwnFolder(folder, TextBufferText(path), failure)) {
        close(folder);
        return -1;
    }
    return folder;
}

// As OpenInConfigHome, finding the configuration folder first.
static int OpenAutostartFolder(bool create, bool* missing, TextBuffer* failure)
{
    *missing = false;
    TextBuffer path = TEXT_BUFFER_INIT;
    int folder = -1;
    if (AppendConfigHome(&path))
        folder = OpenInConfigHome(&path, create, missing, failure);
    else
        TextBufferAppendText(failure, "no home folder is known");
    TextBufferRelease(&path);
    return folder;
}

static ExistingEntry ReadOpenedEntry(int fd, const char* fileName, TextBuffer* text, TextBuffer* failure)
{
    struct stat info;
    if (fstat(fd, &info) != 0) {
        AppendBecause(failure, fileName, errno);
        return ExistingUnreadable;
    }
    if (!S_ISREG(info.st_mode) || info.st_size > LargestEntry)
        return ExistingSomeoneElses;
    if (!HelperReadAll(fd, text)) {
        AppendBecause(failure, fileName, errno);
        return ExistingUnreadable;
    }
    return DesktopEntryIsLoginItemEntry(TextBufferText(text), text->length) ? ExistingOurs : ExistingSomeoneElses;
}

// Reads what lies under fileName without following a symbolic link or
// blocking on a pipe; a link, a pipe or a foreign file is someone else's.
// An entry of ours is read into text.
static ExistingEntry ReadExistingEntry(int folder, const char* fileName, TextBuffer* text, TextBuffer* failure)
{
    int fd;
    do
        fd = openat(folder, fileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT)
            return ExistingNothing;
        if (errno == ELOOP)
            return ExistingSomeoneElses;
        AppendBecause(failure, fileName, errno);
        return ExistingUnreadable;
    }
    const ExistingEntry existing = ReadOpenedEntry(fd, fileName, text, failure);
    close(fd);
    return existing;
}

// A name the desktop does not read as an entry, into name. One left by an
// earlier run of the same process id, or planted there, is passed over.
static int CreateTemporary(int folder, const char* fileName, TextBuffer* name, TextBuffer* failure)
{
    int error = EEXIST;
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        TextBufferClear(name);
        TextBufferAppendFormat(name, ".%s.%ld-%d.tmp", fileName, (long)getpid(), attempt);
        const int fd = openat(folder, TextBufferText(name), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0)
            return fd;
        error = errno;
        if (error != EEXIST && error != EINTR)
            break;
    }
    AppendBecause(failure, TextBufferText(name), error);
    return -1;
}

static bool ReplaceAtomically(int folder, const char* fileName, const char* contents, size_t length,
                              TextBuffer* failure)
{
    TextBuffer temporaryName = TEXT_BUFFER_INIT;
    const int fd = CreateTemporary(folder, fileName, &temporaryName, failure);
    bool replaced = false;
    if (fd >= 0) {
        // The mode must not depend on the umask we were started with.
        const bool written = fchmod(fd, 0644) == 0 && HelperWriteAll(fd, contents, length) && fsync(fd) == 0;
        const int error = errno;
        replaced = written && renameat(folder, TextBufferText(&temporaryName), folder, fileName) == 0;
        if (!replaced) {
            const int replaceError = written ? errno : error;
            unlinkat(folder, TextBufferText(&temporaryName), 0);
            AppendBecause(failure, fileName, replaceError);
        }
        close(fd);
    }
    TextBufferRelease(&temporaryName);
    return replaced;
}

static bool WriteInFolder(int folder, const char* fileName, const char* contents, size_t length, TextBuffer* failure)
{
    TextBuffer current = TEXT_BUFFER_INIT;
    const ExistingEntry existing = ReadExistingEntry(folder, fileName, &current, failure);
    bool written = false;
    if (existing == ExistingSomeoneElses) {
        TextBufferAppendText(failure, fileName);
        TextBufferAppendText(failure, " in the autostart folder is not an entry of ours; it is left alone");
    } else if (existing != ExistingUnreadable) {
        // Every start with the login item on asks for it again, while the
        // disk is busiest at login: the same entry is not written and
        // flushed anew.
        written = (existing == ExistingOurs && current.length == length
                   && memcmp(TextBufferText(&current), contents, length) == 0)
                  || ReplaceAtomically(folder, fileName, contents, length, failure);
    }
    TextBufferRelease(&current);
    return written;
}

bool AutostartWriteEntry(const char* fileName, const char* contents, size_t length, TextBuffer* failure)
{
    bool missing;
    const int folder = OpenAutostartFolder(true, &missing, failure);
    if (folder < 0)
        return false;
    const bool written = WriteInFolder(folder, fileName, contents, length, failure);
    close(folder);
    return written;
}

static bool RemoveInFolder(int folder, const char* fileName, TextBuffer* failure)
{
    TextBuffer current = TEXT_BUFFER_INIT;
    const ExistingEntry existing = ReadExistingEntry(folder, fileName, &current, failure);
    TextBufferRelease(&current);
    if (existing == ExistingUnreadable)
        return false;
    if (existing != ExistingOurs)
        return true;
    if (unlinkat(folder, fileName, 0) != 0 && errno != ENOENT) {
        AppendBecause(failure, fileName, errno);
        return false;
    }
    return true;
}

bool AutostartRemoveEntry(const char* fileName, TextBuffer* failure)
{
    bool missing;
    const int folder = OpenAutostartFolder(false, &missing, failure);
    if (folder < 0)
        return missing;
    const bool removed = RemoveInFolder(folder, fileName, failure);
    close(folder);
    return removed;
}
