// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How much the program has been used, and whether the user was asked for
// feedback about it.
namespace RunCounterKey {

inline const QString StartCount = QStringLiteral("Application/StartCount");
inline const QString ExecCount = QStringLiteral("Application/ExecCount");
inline const QString Feedback = QStringLiteral("Application/Feedback");

}
