/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "TextBuffer.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Keeps a growing byte string with a NUL behind it. The appends first go through Reserve, which
// makes room for the new bytes and the NUL or ends the process, so they have no failure to report.
// Growing may move the data, so a pointer taken from the buffer holds only until the next append.
enum { OutOfMemoryStatus = 70 };

static void OutOfMemory(void)
{
    static const char message[] = "out of memory\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(OutOfMemoryStatus);
}

// Room for count more bytes and the NUL after them.
static void Reserve(TextBuffer* buffer, size_t count)
{
    // Ensures that length + count + 1 below cannot wrap round to a small number.
    if (count >= (size_t)-1 - buffer->length)
        OutOfMemory();
    const size_t needed = buffer->length + count + 1;
    if (needed <= buffer->capacity)
        return;
    size_t capacity = buffer->capacity ? buffer->capacity : 64;
    // Doubling keeps many small appends cheap: 100 bytes into a new buffer need 101, so 64 becomes
    // 128. Where doubling would overflow, the exact need is taken.
    while (capacity < needed)
        capacity = capacity > (size_t)-1 / 2 ? needed : capacity * 2;
    char* data = realloc(buffer->data, capacity);
    if (!data)
        OutOfMemory();
    buffer->data = data;
    buffer->capacity = capacity;
}

void TextBufferAppend(TextBuffer* buffer, const char* bytes, size_t count)
{
    Reserve(buffer, count);
    if (count)
        memcpy(buffer->data + buffer->length, bytes, count);
    buffer->length += count;
    buffer->data[buffer->length] = '\0';
}

void TextBufferAppendText(TextBuffer* buffer, const char* text)
{
    TextBufferAppend(buffer, text, strlen(text));
}

void TextBufferAppendChar(TextBuffer* buffer, char c)
{
    TextBufferAppend(buffer, &c, 1);
}

void TextBufferAppendFormat(TextBuffer* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    // vsnprintf uses up its argument list, so measuring the length needs a copy.
    va_copy(measuring, arguments);
    const int count = vsnprintf(NULL, 0, format, measuring);
    va_end(measuring);
    if (count < 0)
        OutOfMemory();
    Reserve(buffer, (size_t)count);
    vsnprintf(buffer->data + buffer->length, (size_t)count + 1, format, arguments);
    va_end(arguments);
    buffer->length += (size_t)count;
}

void TextBufferClear(TextBuffer* buffer)
{
    buffer->length = 0;
    if (buffer->data)
        buffer->data[0] = '\0';
}

void TextBufferRelease(TextBuffer* buffer)
{
    free(buffer->data);
    buffer->data = NULL;
    buffer->length = 0;
    buffer->capacity = 0;
}

const char* TextBufferText(const TextBuffer* buffer)
{
    return buffer->data ? buffer->data : "";
}
