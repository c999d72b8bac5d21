// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MessageOutput.h"

#include "app/DisplayLossSave.h"

void myMessageOutput(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Passes every type on; NoteMessage itself picks out the Wayland warning.
    DisplayLossSave::NoteMessage(type, message);
}
