// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoginItemScripts.h"

// Builds AppleScript texts by plain concatenation, so a quote left unescaped in an argument would
// end its literal early.
QByteArray AddLoginItemScript(const QByteArray& quotedPath)
{
    return "tell application \"System Events\"\n"
           "    make login item at end with properties {path:\""
        + quotedPath + "\", kind:application}\nend tell\n";
}

QByteArray RemoveLoginItemScript(const QByteArray& quotedName)
{
    return "tell application \"System Events\"\n"
           "    get the name of every login item\n"
           "    if login item \""
        + quotedName + "\" exists then\n        delete login item \"" + quotedName + "\"\n    end if\nend tell\n";
}

QByteArray AppleScriptStringContent(QByteArray text)
{
    // Backslashes go first; otherwise the one put before a quote would be doubled too. Thus a"b
    // becomes a\"b.
    return text.replace('\\', "\\\\").replace('"', "\\\"");
}
