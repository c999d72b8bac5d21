// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ScriptFailure.h"
#include "platform/ScriptLimits.h"

#include <optional>

class QObject;
class QString;

namespace Global {

// Runs AppleScript text to the interpreter's end, within limitMilliseconds;
// nothing when it ended with status 0.
std::optional<ScriptFailure> RunAppleScriptToEnd(const QString& script, QObject* parent,
                                                 int limitMilliseconds = ScriptWaitLimit);

}
