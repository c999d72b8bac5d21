// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "freeing/ToolReport.h"

#include <QCoreApplication>
#include <QString>

// What the main window shows in place of the amount after a run that the
// tool says gave nothing back: that nothing came free, and why, in a few
// words of the user's language.
class NothingFreedReason
{
    Q_DECLARE_TR_FUNCTIONS(NothingFreedReason)

public:
    // Empty for a report that says nothing, or that something was freed.
    static QString Of(ToolReport report);
};
