#pragma once

#include <QString>

// What the main window keeps of itself between runs.
namespace MainWindowKey {

inline const QString Warning = QStringLiteral("MainWindow/Warning");
inline const QString Position = QStringLiteral("MainWindow/Position");

}
