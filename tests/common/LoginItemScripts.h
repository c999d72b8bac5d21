// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The two login-item scripts the program sends, typed out here on their own
// so that the tests do not take the program's word for them. The argument is
// the text as it stands inside the script's string literals, in UTF-8.
QByteArray AddLoginItemScript(const QByteArray& quotedPath);
QByteArray RemoveLoginItemScript(const QByteArray& quotedName);

// Text as the content of an AppleScript string literal: '\' and '"' escaped.
QByteArray AppleScriptStringContent(QByteArray text);
