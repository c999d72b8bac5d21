// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KESTROVA_HELPERS_LOGIN_ITEM_H
#define KESTROVA_HELPERS_LOGIN_ITEM_H

#include "common/TextBuffer.h"

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

// A login item as the desktop keeps it: an autostart entry, named after the
// item, that starts the program inside an application bundle.

// Adds, or brings up to date, the item for the bundle at bundlePath: its name
// is the bundle's name without ".app", its program Contents/MacOS/<name>.
// true on success, name receiving the item's name; false with a one-line
// reason appended to failure.
bool LoginItemMake(const char* bundlePath, TextBuffer* name, TextBuffer* failure);

// Removes the item of that name, if its entry is ours; false with a one-line
// reason appended to failure.
bool LoginItemDelete(const char* name, TextBuffer* failure);

#ifdef __cplusplus
}
#endif

#endif
