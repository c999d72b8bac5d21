// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KESTROVA_HELPERS_AUTOSTART_H
#define KESTROVA_HELPERS_AUTOSTART_H

#include "common/TextBuffer.h"

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The user's autostart folder ($XDG_CONFIG_HOME/autostart, by default
// ~/.config/autostart), where the desktop finds what to start at login.
// Nothing is written through a symbolic link there: neither a link in place
// of the folder nor one in place of an entry is followed, and a folder of
// another user's, or one that others may write to, is not used.
// On failure both functions return false with the reason appended to failure.

// Puts an entry of ours, the length bytes at contents, under fileName,
// atomically and with mode 0644, replacing only an earlier entry of ours;
// the folder is made, mode 0700, when missing.
bool AutostartWriteEntry(const char* fileName, const char* contents, size_t length, TextBuffer* failure);

// Removes the entry under fileName if it is ours; a missing one, or someone
// else's file, is left as it is, and that is no failure.
bool AutostartRemoveEntry(const char* fileName, TextBuffer* failure);

#ifdef __cplusplus
}
#endif

#endif
