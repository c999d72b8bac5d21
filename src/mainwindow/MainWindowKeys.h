// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the main window keeps of itself between runs.
namespace MainWindowKey {

// True when the user asked not to be warned before freeing memory. The
// key's text stays as settings have always stored it, so they still read.
inline const QString NoWarning = QStringLiteral("MainWindow/Warning");
inline const QString Position = QStringLiteral("MainWindow/Position");

}
