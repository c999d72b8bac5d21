// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace HelperIo {

// Appends everything readable from fd until end of file. Interrupted and
// short reads are retried; false means a read error, with errno set.
bool ReadAll(int fd, std::string& into);

// Writes all of data, retrying interrupted and short writes; false means a
// write error, with errno set.
bool WriteAll(int fd, std::string_view data);

// Reads a whole file; false when it cannot be opened or read, with errno set.
bool ReadFile(const char* path, std::string& into);

}
