#pragma once

#include <QtGlobal>

// Discards every diagnostic: the program writes no log of its own or Qt's.
void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
