// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KESTROVA_HELPERS_DESCRIPTOR_IO_H
#define KESTROVA_HELPERS_DESCRIPTOR_IO_H

#include "TextBuffer.h"

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Appends everything readable from fd until end of file. Interrupted and
// short reads are retried; false means a read error, with errno set.
bool HelperReadAll(int fd, TextBuffer* into);

// Writes all count bytes, retrying interrupted and short writes; false means
// a write error, with errno set.
bool HelperWriteAll(int fd, const char* data, size_t count);

// Reads a whole file; false when it cannot be opened or read, with errno set.
bool HelperReadFile(const char* path, TextBuffer* into);

#ifdef __cplusplus
}
#endif

#endif
