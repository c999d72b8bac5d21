// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// Memory figures by key: byte counts, and the display text of each of the
// four that the menu lists.
using StatsMap = QMap<QString, QVariant>;

namespace StatsKey {

inline const QString Free = QStringLiteral("Free");
inline const QString Inactive = QStringLiteral("Inactive");
inline const QString Active = QStringLiteral("Active");
inline const QString Wired = QStringLiteral("Wired");
inline const QString Used = QStringLiteral("Used");
inline const QString FormattedFree = QStringLiteral("FormattedFree");
inline const QString FormattedInactive = QStringLiteral("FormattedInactive");
inline const QString FormattedActive = QStringLiteral("FormattedActive");
inline const QString FormattedWired = QStringLiteral("FormattedWired");

}
