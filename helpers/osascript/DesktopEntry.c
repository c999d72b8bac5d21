/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "DesktopEntry.h"

#include <stdint.h>
#include <string.h>

// Entries already on disk are known by these exact bytes: after a change to either, Autostart
// would take them for someone else's and neither replace nor remove them.
static const char Group[] = "[Desktop Entry]";
static const char Marker[] = "X-Kestrova-Login-Item=true";

// The length of the UTF-8 sequence starting at text[at], with the code point
// it encodes in code; 0 for a malformed, overlong or surrogate sequence.
static size_t DecodeUtf8(const char* text, size_t length, size_t at, uint32_t* code)
{
    const unsigned char lead = (unsigned char)text[at];
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    size_t sequence = 4;
    uint32_t decoded = lead & 0x07;
    // The least code point that needs this many bytes. It exposes overlong forms: C0 AF decodes to
    // 0x2f, below 0x80, and is refused.
    uint32_t smallest = 0x10000;
    if ((lead & 0xe0) == 0xc0) {
        sequence = 2;
        decoded = lead & 0x1f;
        smallest = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        sequence = 3;
        decoded = lead & 0x0f;
        smallest = 0x800;
    } else if ((lead & 0xf8) != 0xf0) {
        // A continuation byte with no lead (0x80 to 0xbf) ends here, as does 0xf8 and above.
        return 0;
    }
    if (at + sequence > length)
        return 0;
    for (size_t i = 1; i < sequence; ++i) {
        const unsigned char next = (unsigned char)text[at + i];
        if ((next & 0xc0) != 0x80)
            return 0;
        // Each further byte adds six bits: C3 A9 starts as 0x03 and becomes 0xe9.
        decoded = (decoded << 6) | (next & 0x3f);
    }
    if (decoded < smallest || decoded > 0x10ffff || (decoded >= 0xd800 && decoded <= 0xdfff))
        return 0;
    *code = decoded;
    return sequence;
}

static bool IsControl(uint32_t code)
{
    // The upper range takes two bytes each from 0x80 on, so it can only be tested on decoded code
    // points.
    return code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

const char* DesktopEntryProblemWithProgram(const char* program)
{
    // An empty path fails here too, its first byte being the terminator.
    if (program[0] != '/')
        return "the path is not absolute";
    const size_t length = strlen(program);
    for (size_t at = 0; at < length;) {
        uint32_t code = 0;
        const size_t sequence = DecodeUtf8(program, length, at, &code);
        if (sequence == 0)
            return "the path is not UTF-8 text";
        if (IsControl(code))
            return "the path holds a line break or another control character";
        if (code == '=')
            return "the path holds '=', which a desktop entry cannot name in its program";
        if (code == '%')
            return "the path holds '%', which desktops take for a field code";
        at += sequence;
    }
    return NULL;
}

void DesktopEntryStringValue(const char* text, TextBuffer* value)
{
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '\\':
            TextBufferAppendText(value, "\\\\");
            break;
        case '\n':
            TextBufferAppendText(value, "\\n");
            break;
        case '\t':
            TextBufferAppendText(value, "\\t");
            break;
        case '\r':
            TextBufferAppendText(value, "\\r");
            break;
        case ' ':
            // A blank right after '=' would be taken for layout.
            TextBufferAppendText(value, c == text ? "\\s" : " ");
            break;
        default:
            TextBufferAppendChar(value, *c);
        }
    }
}

void DesktopEntryExecValue(const char* program, TextBuffer* value)
{
    TextBuffer quoted = TEXT_BUFFER_INIT;
    TextBufferAppendChar(&quoted, '"');
    // Quoting comes first and string escaping second, as a reader undoes them in the opposite
    // order. So /a$b becomes "/a\$b" and then "/a\\$b", and one backslash in the path ends up as
    // four.
    for (const char* c = program; *c; ++c) {
        if (*c == '"' || *c == '`' || *c == '$' || *c == '\\')
            TextBufferAppendChar(&quoted, '\\');
        TextBufferAppendChar(&quoted, *c);
    }
    TextBufferAppendChar(&quoted, '"');
    DesktopEntryStringValue(TextBufferText(&quoted), value);
    TextBufferRelease(&quoted);
}

void DesktopEntryLoginItemEntry(const char* name, const char* program, TextBuffer* entry)
{
    TextBufferAppendText(entry, Group);
    TextBufferAppendText(entry, "\nType=Application\nName=");
    DesktopEntryStringValue(name, entry);
    TextBufferAppendText(entry, "\nExec=");
    DesktopEntryExecValue(program, entry);
    // TryExec holds a bare path, not a command line, so it gets no quotes.
    TextBufferAppendText(entry, "\nTryExec=");
    DesktopEntryStringValue(program, entry);
    TextBufferAppendText(entry, "\nTerminal=false\n");
    TextBufferAppendText(entry, Marker);
    TextBufferAppendChar(entry, '\n');
}

static bool LineIs(const char* line, size_t length, const char* text, size_t textLength)
{
    return length == textLength && memcmp(line, text, length) == 0;
}

bool DesktopEntryIsLoginItemEntry(const char* text, size_t length)
{
    bool inGroup = false;
    const char* const end = text + length;
    for (const char* line = text; line < end;) {
        const char* lineFeed = memchr(line, '\n', (size_t)(end - line));
        const char* lineEnd = lineFeed ? lineFeed : end;
        size_t lineLength = (size_t)(lineEnd - line);
        // An entry saved with CRLF line ends is still recognised.
        if (lineLength > 0 && line[lineLength - 1] == '\r')
            --lineLength;
        // Any other group header ends ours, so a marker further down in a foreign group does not
        // count.
        if (lineLength > 0 && line[0] == '[')
            inGroup = LineIs(line, lineLength, Group, sizeof Group - 1);
        else if (inGroup && LineIs(line, lineLength, Marker, sizeof Marker - 1))
            return true;
        line = lineFeed ? lineFeed + 1 : end;
    }
    return false;
}
