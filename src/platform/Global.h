// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ScriptFailure.h"
#include "platform/ScriptLimits.h"

#include <QString>

#include <optional>

class QObject;

namespace Global {

// The program's version, as the build's project declares it.
inline const QString VersionString = QStringLiteral(KESTROVA_VERSION);

// Runs AppleScript text through the platform's interpreter and returns what
// it first prints, trimmed. With wait false it returns an empty text at once
// and the running process stays a child of parent. A waiting call gives up
// on output that runs past outputLimit bytes or has not ended (paused, or
// the interpreter ended) within limitMilliseconds: it returns an empty text
// and kills the interpreter with everything it started.
QString RunAppleScript(const QString& script, QObject* parent, bool wait, int limitMilliseconds = ScriptWaitLimit,
                       qsizetype outputLimit = ScriptOutputLimit);

// Adds the program's bundle to the user's login items, or removes the item
// of the program's name, through the script interpreter, and says why that
// failed, if it did.
std::optional<ScriptFailure> SetAutoLaunch(bool on);

}
