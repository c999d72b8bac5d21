// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace Global {

// Why a script did not end well.
struct ScriptFailure
{
    enum class Kind {
        NotStarted,
        TimedOut,
        Refused
    };
    Kind kind = Kind::Refused;
    // For a refusal, the interpreter's one line about it, when it gave one.
    QString reason;
};

}
