// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KESTROVA_HELPERS_TEXT_BUFFER_H
#define KESTROVA_HELPERS_TEXT_BUFFER_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Bytes that grow as they are appended to, always followed by a NUL so that
// data can be handed to the C library as a string; data may itself hold NULs.
// A buffer starts as TEXT_BUFFER_INIT and owns data until released.
typedef struct TextBuffer {
    char* data;
    size_t length;
    size_t capacity;
} TextBuffer;

#define TEXT_BUFFER_INIT {NULL, 0, 0}

// A helper that cannot get a few kilobytes has nothing useful left to say:
// the appends end the process with status 70 when memory runs out.
void TextBufferAppend(TextBuffer* buffer, const char* bytes, size_t count);
void TextBufferAppendText(TextBuffer* buffer, const char* text);
void TextBufferAppendChar(TextBuffer* buffer, char c);
void TextBufferAppendFormat(TextBuffer* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Empties the buffer, keeping its room.
void TextBufferClear(TextBuffer* buffer);
void TextBufferRelease(TextBuffer* buffer);

// The text so far, "" for a buffer never appended to.
const char* TextBufferText(const TextBuffer* buffer);

#ifdef __cplusplus
}
#endif

#endif
