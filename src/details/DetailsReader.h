// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/DetailsSnapshot.h"
#include "details/DetailsSources.h"
#include "details/ProportionalSizes.h"

#include <QString>

// Reads a snapshot from the files under sources; the user session's
// pressure from sessionPressurePath (see UserSessionPressurePath), none
// when it is empty.
DetailsSnapshot ReadDetails(const DetailsSources& sources, const QString& sessionPressurePath);

// The same for readings that follow each other, reading the processes' PSS
// only where remembered holds no good one.
DetailsSnapshot ReadDetails(const DetailsSources& sources, const QString& sessionPressurePath,
                            ProportionalSizes& remembered);
