// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParsedScript.h"

ParsedScript::ParsedScript(const QByteArray& script)
{
    // The length goes along with the pointer, so the script's end does not depend on a NUL. The
    // result picks which of statement and error may be read.
    parsed = AppleScriptParse(script.constData(), static_cast<std::size_t>(script.size()), &statement, &error);
}

ParsedScript::~ParsedScript()
{
    // Exactly one of the two is released, chosen by parsed; a test that changed that public field
    // would have the wrong one released.
    if (parsed)
        AppleScriptReleaseStatement(&statement);
    else
        AppleScriptReleaseSyntaxError(&error);
}

QByteArray ParsedScript::errorDescription() const
{
    TextBuffer description = TEXT_BUFFER_INIT;
    AppleScriptDescribeSyntaxError(&error, &description);
    // The text has to be copied out before the buffer is released.
    const QByteArray text = TextOf(description);
    TextBufferRelease(&description);
    return text;
}

QByteArray TextOf(const TextBuffer& buffer)
{
    // This constructor copies the bytes, and the explicit length keeps any NUL among them.
    return QByteArray(TextBufferText(&buffer), static_cast<qsizetype>(buffer.length));
}

QByteArray ShellResultText(const QByteArray& shellOutput)
{
    TextBuffer printed = TEXT_BUFFER_INIT;
    AppleScriptShellResultText(shellOutput.constData(), static_cast<std::size_t>(shellOutput.size()), &printed);
    const QByteArray text = TextOf(printed);
    TextBufferRelease(&printed);
    return text;
}
