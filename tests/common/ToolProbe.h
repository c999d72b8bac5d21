// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// What a fake tool left behind: a file it wrote, empty while there is none.
// Whether a process it wrote down has ended is ProcessProbe's: a killed child
// of the tool is reparented and a zombie until its new parent reaps it, and
// ended is what counts.
QByteArray ReadWhenThere(const QString& path);
