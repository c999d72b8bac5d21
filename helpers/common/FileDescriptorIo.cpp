// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileDescriptorIo.h"
#include "DescriptorIo.h"

namespace {

// The C helpers' reading, handed on as a string.
bool Take(bool complete, TextBuffer& read, std::string& into)
{
    // Data is null when the file could not be opened or held nothing, so "" stands in for it.
    // Bytes read before an error are appended too.
    into.append(read.data ? read.data : "", read.length);
    TextBufferRelease(&read);
    return complete;
}

}

bool HelperIo::ReadAll(int fd, std::string& into)
{
    TextBuffer read = TEXT_BUFFER_INIT;
    // The call fills read before Take's body runs, and Take gets it by reference.
    return Take(HelperReadAll(fd, &read), read, into);
}

bool HelperIo::WriteAll(int fd, std::string_view data)
{
    return HelperWriteAll(fd, data.data(), data.size());
}

bool HelperIo::ReadFile(const char* path, std::string& into)
{
    TextBuffer read = TEXT_BUFFER_INIT;
    return Take(HelperReadFile(path, &read), read, into);
}
