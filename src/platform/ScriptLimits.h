// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace Global {

// How long a waiting call gives the interpreter unless told otherwise.
constexpr int ScriptWaitLimit = 2000;
// How much a waiting call takes of what the interpreter prints unless told
// otherwise: far more than any script of ours answers.
constexpr qsizetype ScriptOutputLimit = 1 << 20;

}
