// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "osascript/AppleScript.h"

#include <QByteArray>

// A script through the interpreter's parser, with what the parser filled
// in released along with it.
class ParsedScript
{
public:
    explicit ParsedScript(const QByteArray& script);
    ~ParsedScript();
    ParsedScript(const ParsedScript&) = delete;
    ParsedScript& operator=(const ParsedScript&) = delete;

    bool parsed = false;
    // statement when parsed, error when not.
    AppleScriptStatement statement{};
    SyntaxError error{};

    // The error as the interpreter prints it.
    QByteArray errorDescription() const;
};

QByteArray TextOf(const TextBuffer& buffer);

// AppleScriptShellResultText on bytes.
QByteArray ShellResultText(const QByteArray& shellOutput);
