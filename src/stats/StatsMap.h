#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// Memory figures by key: byte counts under "Free", "Inactive", "Active",
// "Wired" and "Used", display texts under "FormattedFree" and the like.
using StatsMap = QMap<QString, QVariant>;
