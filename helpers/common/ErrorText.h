// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KESTROVA_HELPERS_ERROR_TEXT_H
#define KESTROVA_HELPERS_ERROR_TEXT_H

#include "TextBuffer.h"

#ifdef __cplusplus
extern "C" {
#endif

// Appends the description of the errno value error in glibc's words,
// whichever C library the helper is built on: musl words most errors
// differently, and the helpers' messages must not change with the library
// they are linked against.
void ErrorTextAppend(TextBuffer* into, int error);

#ifdef __cplusplus
}
#endif

#endif
