// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KESTROVA_HELPERS_DESKTOP_ENTRY_H
#define KESTROVA_HELPERS_DESKTOP_ENTRY_H

#include "common/TextBuffer.h"

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The text of the autostart entries we write, by freedesktop.org's rules for
// desktop entries. The functions that make text append it to the buffer.

// Why no desktop can be trusted to start the program at this path, NULL if
// one can: it must be absolute UTF-8 without control characters, '=' (which
// the rules forbid in the program of an Exec line) or '%' (a field code to
// every reader, and GLib will not load an entry whose program holds the
// escaped "%%").
const char* DesktopEntryProblemWithProgram(const char* program);

// A value of type string: backslash, line breaks, tabs and a leading blank
// escaped.
void DesktopEntryStringValue(const char* text, TextBuffer* value);

// The Exec value that runs program with no arguments: quoted, with '"', '`',
// '$' and '\' escaped inside the quotes, then escaped as a string value.
void DesktopEntryExecValue(const char* program, TextBuffer* value);

// An entry that starts program at login, carrying our marker.
void DesktopEntryLoginItemEntry(const char* name, const char* program, TextBuffer* entry);

// Whether the length bytes at text are an entry of ours: its
// [Desktop Entry] group carries the marker.
bool DesktopEntryIsLoginItemEntry(const char* text, size_t length);

#ifdef __cplusplus
}
#endif

#endif
