// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The fake memory reports the tests hand the program, each kept once under
// tests/data/vm_stat and found by its name:
//   worked-example  the platform's own layout: free 250000 pages, active
//                   400000, inactive 300000, speculative 20000, wired 75000
//   quarters        free and inactive 1 GiB each, active 1.5 GiB, wired
//                   0.5 GiB, so a chart's slices are quarters and halves
//   no-inactive     no inactive memory, so no reminder but the test's own
//   few-pages       free 1000 pages and inactive 2000, nothing else
//   much-inactive   inactive far past any reminder's threshold
QString VmStatReportPath(const QString& name);

// The report's bytes; empty when there is no report of that name.
QByteArray VmStatReport(const QString& name);

// A shell command that prints the report, for a fake interpreter's answer.
QByteArray PrintVmStatReport(const QString& name);
