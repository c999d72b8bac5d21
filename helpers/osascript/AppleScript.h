// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KESTROVA_HELPERS_APPLE_SCRIPT_H
#define KESTROVA_HELPERS_APPLE_SCRIPT_H

#include "common/TextBuffer.h"

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Byte offsets into the script, as the interpreter's messages quote them.
typedef struct SourceRange {
    size_t begin;
    size_t end;
} SourceRange;

// One kind per statement the interpreter can run; the parser picks the
// statement by its first words, so a new one is a new kind and a new branch
// there.
typedef enum AppleScriptStatementKind {
    // do shell script "C"
    AppleScriptDoShellScript,
    // tell application "System Events"
    //     make login item at end with properties {path:"P", kind:application}
    // end tell
    AppleScriptMakeLoginItem,
    // tell application "System Events"
    //     get the name of every login item
    //     if login item "N" exists then
    //         delete login item "N"
    //     end if
    // end tell
    AppleScriptDeleteLoginItem,
} AppleScriptStatementKind;

// Each statement has one string operand, named after what it is for the
// statement's kind. Strings never hold a NUL, so the operand's text can go
// to the C library as it is.
typedef struct AppleScriptStatement {
    AppleScriptStatementKind kind;
    union {
        TextBuffer command;
        TextBuffer bundlePath;
        TextBuffer name;
    };
    SourceRange range;
} AppleScriptStatement;

typedef struct SyntaxError {
    TextBuffer message;
    int code;
    SourceRange range;
} SyntaxError;

// Parses the length bytes of script: true with statement filled in, false
// with error filled in. The caller releases the one filled in.
bool AppleScriptParse(const char* script, size_t length, AppleScriptStatement* statement, SyntaxError* error);

void AppleScriptReleaseStatement(AppleScriptStatement* statement);
void AppleScriptReleaseSyntaxError(SyntaxError* error);

// Appends "begin:end: syntax error: message (code)", the platform
// interpreter's form.
void AppleScriptDescribeSyntaxError(const SyntaxError* error, TextBuffer* into);

// Appends what the interpreter prints for a shell command's output: one
// trailing line ending dropped, the others turned into carriage returns, as
// `do shell script` hands results back, then the line feed that ends every
// printed result.
void AppleScriptShellResultText(const char* shellOutput, size_t length, TextBuffer* into);

#ifdef __cplusplus
}
#endif

#endif
