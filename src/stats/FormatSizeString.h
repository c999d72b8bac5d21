// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The one formatter of byte counts for display: 1024-based units, the
// default locale's digits, unit patterns translated in context "MainDialog".
QString FormatSizeString(qint64 bytes);
