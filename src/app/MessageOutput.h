// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Discards every diagnostic: the program writes no log of its own or Qt's.
// Qt's warning that the display is lost still saves what quit would save.
void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
